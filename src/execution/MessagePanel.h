#pragma once
// The message panel MessageMemo: a read-only text area that shows the outcome of the last run
// in the success or failure colours. Its font is fixed; a scheme stays until another is set.

#include <QPlainTextEdit>
#include <QStringList>

class MessagePanel : public QPlainTextEdit
{
    Q_OBJECT

public:
    enum class Scheme { Initial, Success, Failure };

    explicit MessagePanel(QWidget *parent = nullptr);

    static const QString &initialText();
    static QColor successBackground();
    static QColor successText();
    static QColor failureBackground();
    static QColor failureText();

    // White background, green (0, 128, 0) text.
    void setSuccessScheme();
    // Light rose (255, 230, 230) background, maroon (128, 0, 0) text.
    void setFailureScheme();
    Scheme scheme() const { return m_scheme; }

    void clearLines();
    void addLine(const QString &line);
    QStringList lines() const;

    // What a run does: the scheme, then the panel holding just this text.
    void showSuccess(const QString &text);
    void showFailure(const QString &text);
    // What is going on while a run works: the text alone, in the colours the panel has.
    void showProgress(const QString &text);

    QColor backgroundColour() const;
    QColor textColour() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColours(const QColor &background, const QColor &text);
    void applyFont();

    Scheme m_scheme = Scheme::Initial;
    bool m_applyingFont = false;
};
