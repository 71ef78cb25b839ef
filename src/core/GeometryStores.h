#pragma once
// The three per-user geometry stores, as INI files in one folder of the user's configuration:
// the window placement (FORM.INI, section FrmlSQL), the snippet list's width
// (ORVEX-SQLGenerator.ini, section SQLScripte) and the splitter panel's bars (section Common
// of the program's own store).

#include "WindowPlacement.h"

#include <QString>

class GeometryStores
{
public:
    // `folder` empty: the program's folder in the user's configuration folder.
    explicit GeometryStores(QString folder = {});

    static QString defaultFolder();
    QString folder() const { return m_folder; }
    QString placementFile() const;
    QString listWidthFile() const;
    QString splitPanelFile() const;

    WindowPlacement::Stored readPlacement() const;
    void writePlacement(const WindowPlacement::Stored &stored) const;

    // -1 when nothing is stored.
    int readListWidth() const;
    void writeListWidth(int width) const;

    struct SplitPanel
    {
        QList<int> bars = SplitBars::kDesignPercents;
        QList<int> barsOld = SplitBars::kDesignPercents;
        QList<int> paneOrder = SplitBars::kDesignPaneOrder;
        QList<int> paneVisible = SplitBars::kDesignPaneVisible;
    };
    // The design values where nothing usable is stored.
    SplitPanel readSplitPanel() const;
    void writeSplitPanel(const SplitPanel &values) const;

private:
    QString m_folder;
};
