#include "MessagePanel.h"

#include <QEvent>
#include <QFont>
#include <QPalette>

MessagePanel::MessagePanel(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("MessageMemo"));
    setReadOnly(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Long error texts wrap at word boundaries; a single overlong word makes the bar appear.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    applyFont();
    // The greeting sits on the system's window colour until the first run picks a scheme.
    applyColours(palette().color(QPalette::Window), successText());
    setPlainText(initialText());
}

const QString &MessagePanel::initialText()
{
    static const QString text = QStringLiteral("Hier erscheint die Vollzugsmeldung");
    return text;
}

QColor MessagePanel::successBackground() { return QColor(255, 255, 255); }
QColor MessagePanel::successText() { return QColor(0, 128, 0); }
QColor MessagePanel::failureBackground() { return QColor(255, 230, 230); }
QColor MessagePanel::failureText() { return QColor(128, 0, 0); }

void MessagePanel::setSuccessScheme()
{
    m_scheme = Scheme::Success;
    applyColours(successBackground(), successText());
}

void MessagePanel::setFailureScheme()
{
    m_scheme = Scheme::Failure;
    applyColours(failureBackground(), failureText());
}

void MessagePanel::clearLines()
{
    clear();
}

void MessagePanel::addLine(const QString &line)
{
    appendPlainText(line);
}

QStringList MessagePanel::lines() const
{
    if (document()->isEmpty())
        return {};
    return toPlainText().split(QLatin1Char('\n'));
}

void MessagePanel::showSuccess(const QString &text)
{
    setSuccessScheme();
    clearLines();
    addLine(text);
}

void MessagePanel::showFailure(const QString &text)
{
    setFailureScheme();
    clearLines();
    addLine(text);
}

void MessagePanel::showProgress(const QString &text)
{
    setPlainText(text);
}

QColor MessagePanel::backgroundColour() const
{
    return palette().color(QPalette::Active, QPalette::Base);
}

QColor MessagePanel::textColour() const
{
    return palette().color(QPalette::Active, QPalette::Text);
}

void MessagePanel::applyColours(const QColor &background, const QColor &text)
{
    QPalette colours = palette();
    // Every colour group alike: a read-only or inactive panel must not turn grey.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colours.setColor(group, QPalette::Base, background);
        colours.setColor(group, QPalette::Text, text);
    }
    setPalette(colours);
}

void MessagePanel::applyFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    m_applyingFont = true;
    setFont(font);
    m_applyingFont = false;
}

void MessagePanel::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    // A style sheet or an explicit setFont from outside would change the panel's look; put it back.
    if (event->type() == QEvent::FontChange && !m_applyingFont) {
        const QFont current = font();
        if (current.family() != QLatin1String("Arial") || current.pixelSize() != 16 || !current.bold())
            applyFont();
    }
}
