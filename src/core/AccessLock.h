#pragma once
// The service access lock's logic: the site test over the library connection and the marker
// files, the code of the day, and the check of an entered code. No widgets: the window shows
// the prompt and the banner and acts on the outcome.

#include "Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QSqlDatabase;

// The prompt that asks for the code: the window shows a dialog, tests answer as told.
class AccessCodePrompt
{
public:
    virtual ~AccessCodePrompt() = default;

    struct Answer
    {
        int button = 0; // AccessLock::ButtonOk or AccessLock::ButtonAbbruch
        QString text;   // the entry's text when the dialog closed
    };
    virtual Answer ask() = 0;
};

class AccessLock
{
public:
    static constexpr int ButtonOk = 100;
    static constexpr int ButtonAbbruch = 101;
    static constexpr int MaxCodeLength = 10;

    // Name of the marker file that makes a workstation internal, in the program folder or in MEMOS.
    static QString markerFileName();
    // The site test's query, exactly as the suite expects it.
    static QString siteQuery();

    // The salt and the salted SHA-256 hashes (hex) of the fixed access codes.
    struct FixedCodes
    {
        QByteArray salt;
        QList<QByteArray> hashes;
        static FixedCodes fromBuild();
        // For tests: the hashes of the given codes under the given salt.
        static FixedCodes of(const QByteArray &salt, const QStringList &codes);
    };

    // The installation's names from VARIABLEOXN (empty when the table has no row).
    struct Site
    {
        QString userName;
        QString companyName;
    };

    using Clock = std::function<QDateTime()>;

    AccessLock(QString programFolder, QString memosFolder, Clock clock = {},
               FixedCodes codes = FixedCodes::fromBuild(), QString makerCompany = defaultMakerCompany());

    static QString defaultMakerCompany();

    // Reads the first row of VARIABLEOXN; the query is released before this returns.
    static Result<Site> readSite(const QSqlDatabase &library);

    // `IstInternerArbeitsplatz`: true when no prompt is needed. Runs the site query first, so a
    // broken library connection or a missing table is an error even on a marked workstation.
    Result<bool> IstInternerArbeitsplatz(const QSqlDatabase &library) const;
    // The decision once the site's names are known.
    bool isInternal(const Site &site) const;

    // `QUERSUMME`: the sum of the decimal digits; 0 for 0.
    static int QUERSUMME(quint64 x);
    // The code of the day for a moment (at most MaxCodeLength characters).
    static QString codeOfDay(const QDateTime &moment);
    // `ErmittleTagespasswort`: the code of the day at the clock's moment; remembered in tagespasswort().
    QString ErmittleTagespasswort();
    QString tagespasswort() const { return m_tagespasswort; }

    // True for the code of the day (computed now) or one of the fixed codes, letter case included.
    bool accepts(const QString &entered);
    // The fixed codes alone, compared by hash in constant time.
    bool matchesFixedCode(const QString &entered) const;

private:
    QString m_programFolder;
    QString m_memosFolder;
    Clock m_clock;
    FixedCodes m_codes;
    QString m_makerCompany;
    QString m_tagespasswort;
};
