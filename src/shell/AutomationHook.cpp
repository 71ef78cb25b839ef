/*
 * Lets a test process drive the window over the standard streams. installIfRequested creates the
 * hook only when OXNET_AUTOMATION is exactly "1", and a socket notifier then watches standard
 * input. Incoming bytes are buffered until a newline, and each "type " line is replayed as key
 * presses into the editor before "typed" is answered. As a draft prompt, the hook prints the
 * offered drafts on its first call and answers every call with a discard of the first draft.
 */
#include "AutomationHook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QWidget>

#include <unistd.h>

AutomationHook *AutomationHook::installIfRequested(QWidget *editor, QObject *parent)
{
    if (qEnvironmentVariable("OXNET_AUTOMATION") != QStringLiteral("1"))
        return nullptr;
    return new AutomationHook(editor, parent);
}

AutomationHook::AutomationHook(QWidget *editor, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
{
    m_notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &AutomationHook::readCommands);
}

void AutomationHook::say(const QByteArray &line)
{
    const QByteArray bytes = line + '\n';
    // write may accept fewer bytes than asked, so the loop resumes from the offset; an error or a
    // zero write ends it silently.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

DraftOfferPrompt::Choice AutomationHook::choose(const QList<DraftOffer> &offers)
{
    if (!m_printed) {
        m_printed = true;
        for (const DraftOffer &offer : offers)
            say("draft\t" + offer.entry.label.toUtf8().toBase64() + '\t'
                + offer.entry.fields.value(QStringLiteral("SQL_BEFEHL")).toBase64());
    }
    // Printing happens only on the first call, so the drafts left after each discard are not
    // listed again; discarding index 0 empties the list, and an empty list gets the default Later
    // choice.
    return offers.isEmpty() ? Choice{} : Choice{Action::Discard, 0};
}

void AutomationHook::ready()
{
    say("ready");
}

void AutomationHook::readCommands()
{
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // Disabling the notifier stops any further read attempts on standard input.
    if (n <= 0) {
        // The driver went away: nothing more will come.
        m_notifier->setEnabled(false);
        return;
    }
    // A command may arrive split over several reads, so bytes wait here until a newline completes
    // a line; lines that do not start with "type " are dropped.
    m_pending.append(buffer, n);
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
        if (line.startsWith(QStringLiteral("type "))) {
            type(line.mid(5));
            say("typed");
        }
    }
}

void AutomationHook::type(const QString &text)
{
    m_editor->window()->activateWindow();
    m_editor->setFocus();
    for (const QChar ch : text) {
        // Letters and digits take the upper-case character's code as key, space takes Key_Space,
        // and anything else takes key 0; the text always carries the original character, e.g. 'a'
        // gives key 0x41 with text "a".
        const int key = ch.isLetterOrNumber() ? ch.toUpper().unicode() : (ch == u' ' ? int(Qt::Key_Space) : 0);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(m_editor, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(m_editor, &release);
    }
}
