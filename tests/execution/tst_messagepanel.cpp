// The message panel MessageMemo: greeting, the two colour schemes and the fixed font.

#include "MessagePanel.h"

#include <QScrollBar>
#include <QtTest>

class TestMessagePanel : public QObject
{
    Q_OBJECT

private:
    // The font every panel must keep whatever is done to it: Arial, 16 pixels, bold.
    static void verifyFont(const MessagePanel &panel)
    {
        QCOMPARE(panel.font().family(), QStringLiteral("Arial"));
        QCOMPARE(panel.font().pixelSize(), 16);
        QVERIFY(panel.font().bold());
    }

private Q_SLOTS:
    void initialState()
    {
        MessagePanel panel;
        QCOMPARE(panel.objectName(), QStringLiteral("MessageMemo"));
        QVERIFY(panel.isReadOnly());
        QCOMPARE(panel.lines(), QStringList{QStringLiteral("Hier erscheint die Vollzugsmeldung")});
        QCOMPARE(panel.scheme(), MessagePanel::Scheme::Initial);
        QCOMPARE(panel.textColour(), QColor(0, 128, 0));
        // The initial background is the Window colour of a default QWidget, meaning the panel has
        // no colour of its own yet.
        QCOMPARE(panel.backgroundColour(), QWidget().palette().color(QPalette::Window));
        QCOMPARE(panel.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(panel.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        verifyFont(panel);
    }

    void schemes_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::newRow("success") << true << QColor(255, 255, 255) << QColor(0, 128, 0);
        QTest::newRow("failure") << false << QColor(255, 230, 230) << QColor(128, 0, 0);
    }

    // Each scheme wins over the other one and survives later lines and a disabled panel.
    void schemes()
    {
        QFETCH(bool, success);
        QFETCH(QColor, background);
        QFETCH(QColor, text);

        MessagePanel panel;
        // Each row first sets the opposite scheme, which proves that showSuccess and showFailure
        // replace it.
        if (success) {
            panel.setFailureScheme();
            panel.showSuccess(QStringLiteral("Befehl korrekt in 0,01 Sekunden ausgeführt"));
        } else {
            panel.setSuccessScheme();
            panel.showFailure(QStringLiteral("no such table: X"));
        }
        QCOMPARE(panel.scheme(), success ? MessagePanel::Scheme::Success : MessagePanel::Scheme::Failure);
        panel.addLine(QStringLiteral("noch eine Zeile"));
        panel.setEnabled(false);
        // All three colour groups are checked after setEnabled(false), so each scheme must be
        // written into the Disabled group as well.
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            QCOMPARE(panel.palette().color(group, QPalette::Base), background);
            QCOMPARE(panel.palette().color(group, QPalette::Text), text);
        }
        verifyFont(panel);
    }

    void twoFailuresLeaveTheSecondText()
    {
        MessagePanel panel;
        panel.showFailure(QStringLiteral("erster Fehler"));
        // The second failure replaces the first one's text, and its newline splits it into two
        // lines.
        panel.showFailure(QStringLiteral("zweiter Fehler\nin zwei Zeilen"));
        QCOMPARE(panel.lines(), (QStringList{QStringLiteral("zweiter Fehler"), QStringLiteral("in zwei Zeilen")}));
        QCOMPARE(panel.scheme(), MessagePanel::Scheme::Failure);
        QCOMPARE(panel.backgroundColour(), QColor(255, 230, 230));

        // clearLines removes the text but keeps the failure colours.
        panel.clearLines();
        QVERIFY(panel.lines().isEmpty());
        QCOMPARE(panel.textColour(), QColor(128, 0, 0));
    }

    void fontNeverChanges()
    {
        QWidget window;
        auto *panel = new MessagePanel(&window);
        // The font is changed through the parent, through setFont and through a style sheet, and
        // none of these may alter the panel's font.
        window.setFont(QFont(QStringLiteral("Courier"), 9));
        verifyFont(*panel);
        panel->setFont(QFont(QStringLiteral("Courier"), 9));
        verifyFont(*panel);
        panel->setStyleSheet(QStringLiteral("font: 8pt \"Courier\";"));
        verifyFont(*panel);
    }

    void scrollBarAppearsForLongText()
    {
        MessagePanel panel;
        panel.resize(300, 120);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // A panel 120 px high shows no vertical bar at first. Forty lines must overflow it and
        // make the bar appear.
        QTRY_VERIFY(!panel.verticalScrollBar()->isVisible());
        for (int i = 0; i < 40; ++i)
            panel.addLine(QStringLiteral("Zeile %1").arg(i));
        QTRY_VERIFY(panel.verticalScrollBar()->isVisible());
    }
};

QTEST_MAIN(TestMessagePanel)
#include "tst_messagepanel.moc"
