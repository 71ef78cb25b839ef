/*
 * Checks German words against a Hunspell dictionary that is read on a worker thread, and caches
 * each verdict keyed by the word and whether a full stop follows it. startLoading finds the
 * .aff/.dic pair and starts std::async; the worker queues finishLoading back to this object, which
 * takes the Hunspell instance, notes its encoding and adds the personal words. Every check first
 * calls waitUntilLoaded, so finishLoading may run synchronously before the queued call arrives,
 * and m_loaded makes the later call return at once. ignoreAll and addToPersonal drop stale
 * verdicts, raise the generation and emit wordsChanged.
 */
#include "Speller.h"

#include "TextFile.h"

#include <hunspell/hunspell.hxx>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>

namespace {

// A QPointer turns null when the speller is deleted, by setSharedFolders or with the application,
// so shared() then builds a fresh one.
QPointer<Speller> s_shared;
QStringList s_sharedFolders;

// More distinct words than any description holds; past it the verdicts start afresh.
constexpr qsizetype kMaxVerdicts = 200000;

// "usw" with dotAfter gives the key "usw.", so the two verdicts are stored apart; ignoreAll
// removes both keys.
QString cacheKey(QStringView word, bool dotAfter)
{
    return dotAfter ? word.toString() + u'.' : word.toString();
}

// The word as the dictionary spells it: no soft hyphens, umlauts composed (text from some
// systems carries "u" plus a combining diaeresis).
QString dictionaryForm(QStringView word)
{
    QString w = word.toString();
    w.remove(QChar(0x00AD));
    // Normalizes only when a combining mark is present, so most words skip the cost; "u" plus
    // U+0308 becomes "ü".
    if (std::any_of(w.cbegin(), w.cend(), [](QChar c) { return c.isMark(); }))
        w = w.normalized(QString::NormalizationForm_C);
    return w;
}

} // namespace

Speller::Speller(QStringList folders, QString personalPath, QObject *parent)
    : QObject(parent), m_folders(std::move(folders)), m_personalPath(std::move(personalPath))
{
}

Speller::~Speller()
{
    // The loader posts to this object when done; it must not outlive it.
    if (m_loading.valid())
        m_loading.wait();
}

Speller *Speller::shared()
{
    if (!s_shared)
        s_shared = new Speller(sharedFolders(), defaultPersonalPath(), QCoreApplication::instance());
    return s_shared;
}

void Speller::setSharedFolders(const QStringList &folders)
{
    s_sharedFolders = folders;
    // Deleting the speller nulls s_shared through the QPointer, and the next shared() uses the new
    // folders; deleting null does nothing.
    delete s_shared.data();
}

QStringList Speller::sharedFolders()
{
    return s_sharedFolders.isEmpty() ? defaultFolders() : s_sharedFolders;
}

QStringList Speller::defaultFolders()
{
    QStringList folders;
    // Hunspell's own variable for extra dictionary folders comes first.
    for (const QString &f : qEnvironmentVariable("DICPATH").split(u':', Qt::SkipEmptyParts))
        folders << f;
    // Each data location adds three candidate folders, after any DICPATH entries.
    for (const QString &base : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << base + QStringLiteral("/hunspell") << base + QStringLiteral("/myspell")
                << base + QStringLiteral("/myspell/dicts");
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/share/myspell");
    // removeDuplicates keeps the first occurrence, so the search order stays as built.
    folders.removeDuplicates();
    return folders;
}

QString Speller::defaultPersonalPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
           + QStringLiteral("/Benutzerwoerterbuch.dic");
}

QString Speller::findDictionary(const QStringList &folders)
{
    static const char *const names[] = {"de_DE", "de_DE_frami", "de_AT", "de_CH", "de_BE", "de_LU", "de_LI", "de"};
    // Variants form the outer loop: de_DE in any folder wins over de_AT in an earlier folder. A
    // pair counts only when both files exist.
    for (const char *name : names) {
        for (const QString &folder : folders) {
            const QString base = folder + u'/' + QLatin1String(name);
            if (QFileInfo(base + QStringLiteral(".aff")).isFile() && QFileInfo(base + QStringLiteral(".dic")).isFile())
                return base + QStringLiteral(".aff");
        }
    }
    return {};
}

void Speller::startLoading()
{
    if (m_started)
        return;
    m_started = true;
    m_affPath = findDictionary(m_folders);
    // Without a dictionary, m_loading stays invalid, m_hunspell stays null and ready() is still
    // emitted.
    if (m_affPath.isEmpty()) {
        finishLoading();
        return;
    }
    const QByteArray aff = QFile::encodeName(m_affPath);
    // chopped(4) strips ".aff"; the paths are captured as bytes so the worker touches no members
    // but the object pointer for the queued call.
    const QByteArray dic = QFile::encodeName(m_affPath.chopped(4) + QStringLiteral(".dic"));
    // Reading the German dictionary takes a noticeable moment; the editor stays responsive meanwhile.
    m_loading = std::async(std::launch::async, [this, aff, dic] {
        auto hunspell = std::make_unique<Hunspell>(aff.constData(), dic.constData());
        // Runs on this object's thread when its event loop turns; if waitUntilLoaded already
        // finished loading, m_loaded makes it a no-op.
        QMetaObject::invokeMethod(this, &Speller::finishLoading, Qt::QueuedConnection);
        return hunspell;
    });
}

void Speller::finishLoading()
{
    if (m_loaded)
        return;
    // get() blocks until the worker returns and leaves the future invalid, so it is taken once.
    if (m_loading.valid())
        m_hunspell = m_loading.get();
    m_loaded = true;
    if (m_hunspell)
        m_utf8 = QString::fromStdString(m_hunspell->get_dict_encoding()).compare(u"UTF-8", Qt::CaseInsensitive) == 0;
    // Must follow the encoding check, since encode() depends on m_utf8.
    loadPersonal();
    emit ready();
}

bool Speller::waitUntilLoaded()
{
    startLoading();
    finishLoading();
    return isAvailable();
}

void Speller::loadPersonal()
{
    if (m_personalPath.isEmpty() || !QFileInfo(m_personalPath).isFile())
        return;
    const Result<QByteArray> bytes = TextFile::readBytes(m_personalPath);
    if (!bytes)
        return;
    for (const QString &line : TextFile::splitLines(TextFile::decode(*bytes))) {
        const QString word = line.trimmed();
        if (word.isEmpty() || m_personal.contains(word))
            continue;
        m_personal << word;
        bool ok = false;
        const QByteArray encoded = encode(word, &ok);
        if (m_hunspell && ok)
            m_hunspell->add(encoded.toStdString());
    }
}

QByteArray Speller::encode(const QString &word, bool *ok) const
{
    *ok = true;
    // The Latin-1 bytes are returned even when *ok is false; callers must test ok before using
    // them.
    if (m_utf8)
        return word.toUtf8();
    // The other German dictionaries are Latin-1; a word outside it cannot be in them.
    for (QChar c : word)
        if (c.unicode() > 0xFF)
            *ok = false;
    return word.toLatin1();
}

QString Speller::decode(const std::string &bytes) const
{
    return m_utf8 ? QString::fromStdString(bytes) : QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

bool Speller::lookUp(const QString &word)
{
    if (m_ignored.contains(word))
        return true;
    bool ok = false;
    const QByteArray encoded = encode(word, &ok);
    // Reached only with a dictionary: isCorrect gets here only after knownVerdict found m_hunspell
    // set.
    return ok && m_hunspell->spell(encoded.toStdString());
}

bool Speller::checkUncached(const QString &word, bool dotAfter)
{
    // Tries in order: the word, the word with its full stop, the ASCII-apostrophe form, then the
    // hyphen parts.
    if (lookUp(word) || (dotAfter && lookUp(word + u'.')))
        return true;
    if (word.contains(u'\u2019')) {
        QString plain = word;
        plain.replace(u'\u2019', u'\'');
        if (lookUp(plain))
            return true;
    }
    // A hyphenated word is right when each of its word parts is: "SQL-Befehl", "Daten- und".
    if (!word.contains(u'-'))
        return false;
    // SkipEmptyParts turns "Daten-" into the single part "Daten"; in "Straßen-Nr." with dotAfter,
    // the last part may match as "Nr.".
    const QStringList parts = word.split(u'-', Qt::SkipEmptyParts);
    for (qsizetype k = 0; k < parts.size(); ++k) {
        const QString &part = parts[k];
        if (SpellWords::isExemptPart(part))
            continue;
        const bool last = k + 1 == parts.size();
        if (!lookUp(part) && !(last && dotAfter && lookUp(part + u'.')))
            return false;
    }
    return true;
}

std::optional<bool> Speller::knownVerdict(QStringView word, bool dotAfter) const
{
    if (!m_loaded)
        return std::nullopt;
    if (!m_hunspell)
        return true; // without a dictionary nothing is marked
    // Keys use the word as given, not its dictionary form, so composed and decomposed spellings
    // are cached separately.
    const auto it = m_verdicts.constFind(cacheKey(word, dotAfter));
    if (it != m_verdicts.cend())
        return *it;
    if (m_ignored.contains(word.toString()))
        return true;
    return std::nullopt;
}

bool Speller::isCorrect(QStringView word, bool dotAfter)
{
    waitUntilLoaded();
    if (const std::optional<bool> known = knownVerdict(word, dotAfter))
        return *known;
    // The look-up uses the dictionary form while the cache keeps the given form.
    const bool correct = checkUncached(dictionaryForm(word), dotAfter);
    // When full, the whole cache is dropped and later words are asked afresh.
    if (m_verdicts.size() >= kMaxVerdicts)
        m_verdicts.clear();
    m_verdicts.insert(cacheKey(word, dotAfter), correct);
    return correct;
}

QList<SpellWord> Speller::misspellings(QStringView text)
{
    QList<SpellWord> wrong;
    // split's offsets index the text itself, so the slice is the word.
    for (const SpellWord &w : SpellWords::split(text))
        if (!isCorrect(text.sliced(w.start, w.length), w.dotAfter))
            wrong << w;
    return wrong;
}

QStringList Speller::suggestions(QStringView word)
{
    // Empty without a dictionary, and for a word a Latin-1 dictionary cannot encode.
    if (!waitUntilLoaded())
        return {};
    bool ok = false;
    const QByteArray encoded = encode(dictionaryForm(word), &ok);
    if (!ok)
        return {};
    QStringList out;
    for (const std::string &s : m_hunspell->suggest(encoded.toStdString()))
        out << decode(s);
    return out;
}

void Speller::ignoreAll(const QString &word)
{
    m_ignored.insert(word);
    // Cached verdicts of the word (with and without a full stop after it) are stale now.
    m_verdicts.remove(word);
    m_verdicts.remove(word + u'.');
    // Lets callers tell underlines drawn before this change from later ones.
    ++m_generation;
    emit wordsChanged();
}

Status Speller::addToPersonal(const QString &word)
{
    waitUntilLoaded();
    const QString clean = dictionaryForm(word).trimmed();
    if (clean.isEmpty())
        return {};
    if (!m_personal.contains(clean)) {
        m_personal << clean;
        bool ok = false;
        const QByteArray encoded = encode(clean, &ok);
        if (m_hunspell && ok)
            m_hunspell->add(encoded.toStdString());
        else
            m_ignored.insert(clean);
    }
    m_verdicts.clear(); // the word may also make hyphenated words right
    ++m_generation;
    emit wordsChanged();
    if (m_personalPath.isEmpty())
        return {};
    // Our own per-user file: UTF-8 with its mark, so every word survives; CR LF like our other files.
    QByteArray bytes("\xEF\xBB\xBF");
    // The whole list is rewritten in insertion order: words read from the file first, then new
    // ones.
    for (const QString &w : std::as_const(m_personal))
        bytes += w.toUtf8() + "\r\n";
    // Creates the data folder on the first write.
    QDir().mkpath(QFileInfo(m_personalPath).absolutePath());
    const Status written = TextFile::writeBytes(m_personalPath, bytes);
    if (!written)
        return errorResult(QStringLiteral("Das Benutzerwörterbuch %1 kann nicht geschrieben werden: %2")
                               .arg(QDir::toNativeSeparators(m_personalPath), written.error()));
    return {};
}
