#pragma once
// The SQL highlighting scheme "AdvSQLMemoStyler1": colours SQL in a QsciScintilla with SqlTokenizer
// and holds the auto-completion list that the editor offers.

#include <Qsci/qscilexercustom.h>

#include <QColor>
#include <QFont>
#include <QStringList>

#include <vector>

class QsciScintilla;

// One element style of the scheme: the style number the editor draws it with, its name, its key words.
struct SqlElementStyle {
    int style = 0;
    QString name;
    QStringList keyWords;
};

class SqlStyler : public QsciLexerCustom
{
    Q_OBJECT

public:
    // Style numbers; equal to SqlTokenizer::Element, so a scanned buffer is written unchanged.
    enum Style { Default = 0, KeyWord = 1, DoubleQuoted = 2, Symbol = 3, SingleQuoted = 4, Comment = 5, Number = 6 };

    explicit SqlStyler(QObject *parent = nullptr);

    // Scheme identity.
    static QString schemeName() { return QStringLiteral("SQL"); }
    static QString schemeDescription() { return QStringLiteral("SQL"); }
    static QString fileFilter() { return QStringLiteral("SQL Files (*.sql)|*.sql"); }
    static QString defaultExtension() { return QStringLiteral(".sql"); }
    static QString extensions() { return QStringLiteral("sql"); }

    // Element styles in order: key words, double-quoted, symbols, single-quoted.
    int elementStyleCount() const { return int(m_elementStyles.size()); }
    const SqlElementStyle &elementStyle(int index) const { return m_elementStyles.at(index); }
    // The first element style's key words (what window creation appends to the completion list).
    int keyWordCount() const { return int(m_elementStyles.front().keyWords.size()); }
    QString keyWord(int index) const { return m_elementStyles.front().keyWords.at(index); }

    // The auto-completion list, in the order the editor offers it (duplicates are kept).
    const QStringList &autoCompletionList() const { return m_completion; }
    void appendAutoCompletionWord(const QString &word);
    // Appends every key word of the first element style, in its order, after the current entries.
    void appendKeyWordsToAutoCompletion();

    // Every style takes this font (bold where the scheme says so) and the default style these colours.
    // Attaching to an editor adopts its font and colours, and a later QWidget font change is followed;
    // QsciScintilla::setFont/setColor/setPaper do nothing once a scheme is set, so call these then.
    void setControlFont(const QFont &font);
    void setControlColors(const QColor &text, const QColor &paper);

    // QsciLexer
    const char *language() const override { return "SQL"; }
    QString description(int style) const override;
    const char *keywords(int set) const override;
    bool caseSensitive() const override { return false; }
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    QFont defaultFont(int style) const override;
    void setEditor(QsciScintilla *editor) override;
    void styleText(int start, int end) override;

Q_SIGNALS:
    void autoCompletionListChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void adoptEditorLook(QsciScintilla *editor);

    std::vector<SqlElementStyle> m_elementStyles;
    QStringList m_completion;
    QByteArray m_keyWordText;
    QFont m_controlFont;
    QColor m_controlText;
    QColor m_controlPaper;
    std::vector<unsigned char> m_styleBuffer; // reused, so a keystroke allocates nothing
};
