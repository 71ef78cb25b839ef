#pragma once
// German spelling through Hunspell: finds the dictionary, checks and suggests words, keeps the
// words ignored for this session and the user's personal dictionary (a file in the user's data
// folder, loaded at start and written whole on every addition). The dictionary loads in the
// background; checks made before it is there wait for it.

#include "Result.h"
#include "SpellWords.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <future>
#include <memory>
#include <optional>

class Hunspell;

class Speller : public QObject
{
    Q_OBJECT

public:
    // Looks for de_DE (then other German variants) in `folders`; the personal dictionary lives
    // at `personalPath` (none when empty).
    Speller(QStringList folders, QString personalPath, QObject *parent = nullptr);
    ~Speller() override;

    // The speller the editors share, made on first use from sharedFolders().
    static Speller *shared();
    // Where shared() looks for dictionaries; setting it drops the shared speller, so tests can
    // point it at an empty folder. An empty list restores the default folders.
    static void setSharedFolders(const QStringList &folders);
    static QStringList sharedFolders();
    static QStringList defaultFolders();
    static QString defaultPersonalPath();
    // The .aff file of the German dictionary in `folders`, empty when there is none.
    static QString findDictionary(const QStringList &folders);

    // Starts loading in the background; later calls do nothing. Emits ready() when done.
    void startLoading();
    bool isLoaded() const { return m_loaded; }
    // Waits for the dictionary (starting the load if needed); true when one is there.
    bool waitUntilLoaded();
    bool isAvailable() const { return m_hunspell != nullptr; }
    QString dictionaryPath() const { return m_affPath; }

    // The verdict for a word (as SpellWords gives it) when it is already known, without asking
    // the dictionary; empty when it would take a dictionary look-up.
    std::optional<bool> knownVerdict(QStringView word, bool dotAfter) const;
    // Checks a word; a word followed by a full stop may be an abbreviation ("usw.").
    bool isCorrect(QStringView word, bool dotAfter = false);
    // The misspelt words of a text, in order.
    QList<SpellWord> misspellings(QStringView text);
    QStringList suggestions(QStringView word);

    // The word counts as correct until the program ends.
    void ignoreAll(const QString &word);
    // Adds the word to the personal dictionary and writes that file; the word counts as correct
    // even when the file cannot be written (the error says why).
    Status addToPersonal(const QString &word);
    QStringList personalWords() const { return m_personal; }

    // Grows whenever a word list changes, so underlines made before can be told apart.
    int generation() const { return m_generation; }

signals:
    void ready();
    // A word became correct through ignoring or the personal dictionary.
    void wordsChanged();

private:
    void finishLoading();
    void loadPersonal();
    bool lookUp(const QString &word);
    bool checkUncached(const QString &word, bool dotAfter);
    QByteArray encode(const QString &word, bool *ok) const;
    QString decode(const std::string &bytes) const;

    QStringList m_folders;
    QString m_personalPath;
    QString m_affPath;
    std::future<std::unique_ptr<Hunspell>> m_loading;
    std::unique_ptr<Hunspell> m_hunspell;
    bool m_started = false;
    bool m_loaded = false;
    bool m_utf8 = true;
    QStringList m_personal;
    QSet<QString> m_ignored;
    // Verdicts by word, with "." appended when a full stop follows it.
    QHash<QString, bool> m_verdicts;
    int m_generation = 0;
};
