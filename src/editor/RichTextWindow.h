#pragma once
// The separate description editor window "Edit Rich Text": menus, tool bar, ruler, status bar,
// load / save as, print, find and replace over a working copy of one description.

#include <QMainWindow>

#include <memory>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QPrinter;
class QTextDocument;
class QTextEdit;
class QToolBar;
class RichTextRuler;
class UserPrompts;

class RichTextWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit RichTextWindow(UserPrompts *prompts, QWidget *parent = nullptr);
    ~RichTextWindow() override;

    // Opens the window modally on a copy of `document`. Returns true when the user left with
    // "&speichern und verlassen" (or answered "Änderungen speichern?" with OK): the copy's content
    // has then replaced the content of `document`. False leaves `document` untouched.
    static bool editDocument(QTextDocument *document, UserPrompts *prompts, QWidget *parent);

    QTextEdit *editor() const { return m_editor; }

    // Works on a copy of `source` from now on, unmodified.
    void setDocumentContent(const QTextDocument &source);
    // Replaces the content of `target` with the working copy's, pictures included, as one undo step.
    void copyContentInto(QTextDocument *target) const;
    // True once the window was left through saving (or an OK to "Änderungen speichern?").
    bool savedOnExit() const { return m_saveOnExit; }

    // Load and save without the file dialog; errors are shown. True on success.
    bool loadFile(const QString &path);
    bool saveFile(const QString &path);

    // The commands of the menus and tool bars that are the window's own.
    void newDocument();
    void load();
    void saveAs();
    void saveAndExit();
    void printPreview();
    void printDocument();
    void pageSetup();
    void deleteSelection();
    void insertDateTime();
    void insertPicture();
    void chooseColor();
    void toggleHighlight();
    void toggleJustify();
    void toggleIndent();
    void toggleNumbering();
    void showOptions();

    QPrinter *printer();

Q_SIGNALS:
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void formatChanged();
    void setAlignment(Qt::Alignment alignment);
    void updateLockIndicators();
    bool ask(const QString &text);
    QString printHeader() const;

    UserPrompts *m_prompts;
    QTextEdit *m_editor;
    RichTextRuler *m_ruler;
    QToolBar *m_toolBar = nullptr;
    QToolBar *m_formatBar = nullptr;
    QAction *m_bold = nullptr;
    QAction *m_italic = nullptr;
    QAction *m_underline = nullptr;
    QAction *m_alignLeft = nullptr;
    QAction *m_alignCenter = nullptr;
    QAction *m_alignRight = nullptr;
    QAction *m_justify = nullptr;
    QFontComboBox *m_fontBox = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QLabel *m_caps = nullptr;
    QLabel *m_num = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    QString m_fileName;
    bool m_capsOn = false;
    bool m_numOn = false;
    bool m_saveOnExit = false;
    bool m_leaving = false; // the way out is decided: no question on close
};
