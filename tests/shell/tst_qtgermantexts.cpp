// Qt's own dialog texts come out German once the program has loaded Qt's translation.
#include "QtGermanTexts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

class TestQtGermanTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standardButtonsAreGerman();
};

void TestQtGermanTexts::standardButtonsAreGerman()
{
    // The translation goes in before the box is built, so the buttons below are created with it in
    // place.
    QVERIFY(QtGermanTexts::install(QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Frage"), QStringLiteral("Weiter?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Removing '&' drops the keyboard-shortcut marker, so a text such as "&Ja" compares equal to
    // "Ja" wherever the translation puts the marker.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Ja"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(u'&'), QStringLiteral("Nein"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Abbrechen"));
}

// QTEST_MAIN supplies the application instance that install receives above.
QTEST_MAIN(TestQtGermanTexts)
#include "tst_qtgermantexts.moc"
