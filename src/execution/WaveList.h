#pragma once
// The sound list LMDWaveList1: the four feedback clips held in the program's resources, played
// asynchronously by name. A new clip cuts off the one still playing; without an audio output
// nothing is heard and nothing is reported.

#include "SoundPlayer.h"

#include <QHash>
#include <QObject>
#include <QStringList>

class QSoundEffect;

class WaveList : public QObject, public SoundPlayer
{
    Q_OBJECT

public:
    explicit WaveList(QObject *parent = nullptr);
    ~WaveList() override;

    void play(const QString &name) override;

    // The clip names in the order of their idents (0 = "ERROR" … 3 = "OK").
    static const QStringList &clipNames();
    // The ident of a clip, -1 for a name that is not in the list (exact letter case).
    static int identOf(const QString &name);
    // Where a clip's WAV file lives in the resources.
    static QString resourcePath(const QString &name);

    // The name of the clip started last, empty before the first one.
    QString lastPlayed() const { return m_lastPlayed; }

private:
    QSoundEffect *effectFor(const QString &name);

    QHash<QString, QSoundEffect *> m_effects;
    QString m_lastPlayed;
};
