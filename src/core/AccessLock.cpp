#include "AccessLock.h"

#include "AccessLockBuild.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Part one: QUERSUMME(month * kMonthFactor + day); parts two and three: month and hour plus
// kAddend as characters; part four: hour * kHourFactor. With 65 every month (B..M) and every
// hour (A..X) is an upper-case letter, which the upper-casing entry leaves as it is.
constexpr int kMonthFactor = 37;
constexpr int kHourFactor = 7;
constexpr int kAddend = 65;

QByteArray saltedHash(const QByteArray &salt, const QString &code)
{
    return QCryptographicHash::hash(salt + code.toUtf8(), QCryptographicHash::Sha256).toHex();
}

// Looks at every byte whatever the first difference, so the time taken says nothing of the code.
bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool isMarker(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    return QFileInfo(QDir(folder).filePath(AccessLock::markerFileName())).isFile();
}

} // namespace

QString AccessLock::markerFileName()
{
    return QStringLiteral("OXNET-SQL-INTERN.MRK");
}

QString AccessLock::siteQuery()
{
    return QStringLiteral("SELECT ANWENDER_NAME, ANWENDER_FIRMENNAME FROM VARIABLEOXN ; ");
}

QString AccessLock::defaultMakerCompany()
{
    return QString::fromUtf8(AccessLockBuild::makerCompany);
}

AccessLock::FixedCodes AccessLock::FixedCodes::fromBuild()
{
    return {QByteArray(AccessLockBuild::salt),
            {QByteArray(AccessLockBuild::codeHash1), QByteArray(AccessLockBuild::codeHash2)}};
}

AccessLock::FixedCodes AccessLock::FixedCodes::of(const QByteArray &salt, const QStringList &codes)
{
    FixedCodes fixed{salt, {}};
    for (const QString &code : codes)
        fixed.hashes << saltedHash(salt, code);
    return fixed;
}

AccessLock::AccessLock(QString programFolder, QString memosFolder, Clock clock, FixedCodes codes,
                       QString makerCompany)
    : m_programFolder(std::move(programFolder))
    , m_memosFolder(std::move(memosFolder))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_codes(std::move(codes))
    , m_makerCompany(std::move(makerCompany))
{
}

Result<AccessLock::Site> AccessLock::readSite(const QSqlDatabase &library)
{
    Site site;
    {
        QSqlQuery query(library);
        query.setForwardOnly(true);
        if (!query.exec(siteQuery()))
            return errorResult(query.lastError().text());
        if (query.next()) {
            site.userName = query.value(0).toString();
            site.companyName = query.value(1).toString();
        }
    }
    return site;
}

Result<bool> AccessLock::IstInternerArbeitsplatz(const QSqlDatabase &library) const
{
    const Result<Site> site = readSite(library);
    if (!site)
        return errorResult(site.error());
    return isInternal(*site);
}

bool AccessLock::isInternal(const Site &site) const
{
    if (isMarker(m_programFolder) || isMarker(m_memosFolder))
        return true;
    // Fixed-width columns pad with blanks; an empty name on either side never matches.
    const QString company = site.companyName.trimmed();
    const QString maker = m_makerCompany.trimmed();
    return !company.isEmpty() && !maker.isEmpty() && company == maker;
}

int AccessLock::QUERSUMME(quint64 x)
{
    int sum = 0;
    for (; x > 0; x /= 10)
        sum += int(x % 10);
    return sum;
}

QString AccessLock::codeOfDay(const QDateTime &moment)
{
    const int hour = moment.time().hour();
    const int month = moment.date().month();
    const int day = moment.date().day();
    const QString code = QString::number(QUERSUMME(quint64(month * kMonthFactor + day)))
                         + QChar(month + kAddend) + QChar(hour + kAddend)
                         + QString::number(hour * kHourFactor);
    return code.left(MaxCodeLength);
}

QString AccessLock::ErmittleTagespasswort()
{
    m_tagespasswort = codeOfDay(m_clock());
    return m_tagespasswort;
}

bool AccessLock::matchesFixedCode(const QString &entered) const
{
    const QByteArray hash = saltedHash(m_codes.salt, entered);
    bool match = false;
    for (const QByteArray &fixed : m_codes.hashes)
        match |= equalInConstantTime(hash, fixed);
    return match;
}

bool AccessLock::accepts(const QString &entered)
{
    // Worked out for every answer, so sTagespasswort always holds the code of the moment of OK.
    const QString code = ErmittleTagespasswort();
    const bool ofTheDay = !entered.isEmpty() && entered == code;
    return matchesFixedCode(entered) || ofTheDay;
}
