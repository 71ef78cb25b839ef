#pragma once
// The main window TForm1: owns every component and the window's fields, runs the creation and
// close sequences, and forwards each handler to the area that does the work.

#include <QMainWindow>
#include <QString>

class QSlider;

class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // True when the creation sequence asked the program to end (access lock refused or cancelled).
    // The entry then leaves the event loop as soon as it starts, without the close sequence.
    bool terminationRequested() const { return m_terminationRequested; }

    // Window fields, spelled as the rest of the program knows them.
    QString sAlias;
    QString sPfadOXNetLocal;
    QString sPfadMemosLocal;
    QString sTagespasswort;
    bool L_Abbruch = false;
    bool L_SQLCodeListe_wurde_verändert = false;

private:
    bool m_terminationRequested = false;
};
