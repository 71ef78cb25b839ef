/*
 * Builds a fixed-height status bar with five panels. Panels 0, 2, 3 and 4 are rich-text labels,
 * and panel 1 is a progress bar that stays at 0. setPanelText keeps the caller's markup in
 * m_markup and shows its rich-text form, so panelText gives back the markup and panelPlainText
 * gives back what is shown. A one-second timer calls updateClock, which writes time and date
 * straight into panels 3 and 4. It reads the injected clock if one is set, else the system time.
 */
#include "OfficeStatusBar.h"

#include "BannerMarkup.h"

#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QTextDocument>
#include <QTimer>

OfficeStatusBar::OfficeStatusBar(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("AdvOfficeStatusBar1"));
    setSizeGripEnabled(false);
    setFixedHeight(19);
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    setFont(f);
    // Light panel look: a border line on top, the gradient fill, a splitter line before each panel.
    setStyleSheet(QStringLiteral(
        "QStatusBar { border-top: 1px solid #8DB2E3;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #C6DDFA, stop:1 #82A9E2); }"
        "QStatusBar::item { border: none; }"
        "QLabel { padding: 0 4px; }"
        "QLabel#AdvOfficeStatusBar1Panel2, QLabel#AdvOfficeStatusBar1Panel3, QLabel#AdvOfficeStatusBar1Panel4"
        " { border-left: 1px solid #8DB2E3; }"));

    // Every index except 1 gets a QLabel in m_panels; m_panels[1] stays null, and the progress bar
    // is held in m_progress.
    for (int i = 0; i < kPanelCount; ++i) {
        if (i == 1) {
            // Panel 1 is a progress bar that the program never advances.
            m_progress = new QProgressBar(this);
            m_progress->setObjectName(QStringLiteral("AdvOfficeStatusBar1Panel1"));
            m_progress->setRange(0, 100);
            m_progress->setValue(0);
            m_progress->setFormat(QStringLiteral("%p %"));
            m_progress->setFixedWidth(200);
            m_progress->setStyleSheet(QStringLiteral(
                "QProgressBar { border: 1px solid white; background: transparent; text-align: center; }"
                "QProgressBar::chunk { background: #82A9E2; }"));
            // Added as a permanent widget, so it sits on the right side with panels 2 to 4, in
            // creation order.
            addPermanentWidget(m_progress);
            continue;
        }
        auto *label = new QLabel(this);
        label->setObjectName(QStringLiteral("AdvOfficeStatusBar1Panel%1").arg(i));
        label->setTextFormat(Qt::RichText);
        m_panels[i] = label;
        // Only panel 0 is a normal widget with stretch 1, so it takes all the width the permanent
        // panels leave.
        if (i == 0)
            addWidget(label, 1);
        else
            addPermanentWidget(label);
    }
    setPanelText(2, QStringLiteral("RUZ Odeduz 1.1"));

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &OfficeStatusBar::updateClock);
    m_clock->start();
    // Filled once at once, so the clock panels are not empty for the first second.
    updateClock();
}

void OfficeStatusBar::setPanelText(int index, const QString &markup)
{
    // Index 1 is refused here because m_panels[1] is null; the progress bar cannot take markup.
    if (index < 0 || index >= kPanelCount || !m_panels[index])
        return;
    // The raw markup is kept so panelText returns exactly what was passed in, not the converted
    // HTML.
    m_markup[index] = markup;
    m_panels[index]->setText(BannerMarkup::toRichText(markup));
}

QString OfficeStatusBar::panelText(int index) const
{
    // The clock panels are written by updateClock without touching m_markup, so this returns an
    // empty string for them.
    return index >= 0 && index < kPanelCount ? m_markup[index] : QString();
}

QString OfficeStatusBar::panelPlainText(int index) const
{
    // The progress bar's text uses the format "%p %", so at value 0 this returns "0 %".
    if (index == 1)
        return m_progress->text();
    if (index < 0 || index >= kPanelCount || !m_panels[index])
        return {};
    QTextDocument doc;
    // The label's rich text is parsed again, so tags and entities vanish and only the visible
    // characters are returned.
    doc.setHtml(m_panels[index]->text());
    return doc.toPlainText();
}

void OfficeStatusBar::setClock(std::function<QDateTime()> clock)
{
    m_now = std::move(clock);
    // Refreshes at once, so a clock injected in a test shows in panels 3 and 4 without waiting for
    // the timer.
    updateClock();
}

void OfficeStatusBar::updateClock()
{
    // An empty std::function is false, so passing an empty clock falls back to the system time.
    const QDateTime now = m_now ? m_now() : QDateTime::currentDateTime();
    m_panels[3]->setText(now.toString(QStringLiteral("hh:mm:ss")));
    m_panels[4]->setText(now.toString(QStringLiteral("dd.MM.yy")));
}
