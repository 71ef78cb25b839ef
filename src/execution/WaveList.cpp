#include "WaveList.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

// Resources compiled into a static library are not registered until someone asks.
static void initFeedbackResources()
{
    Q_INIT_RESOURCE(feedback);
}

WaveList::WaveList(QObject *parent)
    : QObject(parent)
{
    initFeedbackResources();
    setObjectName(QStringLiteral("LMDWaveList1"));
}

WaveList::~WaveList() = default;

const QStringList &WaveList::clipNames()
{
    static const QStringList names = {QStringLiteral("ERROR"), QStringLiteral("GESPEICHERT"),
                                      QStringLiteral("ABGEBROCHEN"), QStringLiteral("OK")};
    return names;
}

int WaveList::identOf(const QString &name)
{
    return clipNames().indexOf(name);
}

QString WaveList::resourcePath(const QString &name)
{
    return QStringLiteral(":/feedback/sounds/%1.wav").arg(name);
}

QSoundEffect *WaveList::effectFor(const QString &name)
{
    if (QSoundEffect *effect = m_effects.value(name))
        return effect;
    // Each clip is decoded once and then played from memory; the first play waits for the load
    // inside QSoundEffect, never in our caller.
    auto *effect = new QSoundEffect(this);
    effect->setSource(QUrl(QStringLiteral("qrc") + resourcePath(name)));
    m_effects.insert(name, effect);
    return effect;
}

void WaveList::play(const QString &name)
{
    if (identOf(name) < 0)
        return;
    m_lastPlayed = name;
    // No output device: stay silent (no warning per click, no stand-in beep).
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QSoundEffect *effect = effectFor(name);
    // The default output may have changed (headset plugged in) since the clip was loaded.
    if (effect->audioDevice() != device)
        effect->setAudioDevice(device);
    for (QSoundEffect *other : std::as_const(m_effects)) {
        if (other != effect)
            other->stop();
    }
    // Restart a clip that is still sounding instead of letting the new request fall through.
    effect->stop();
    effect->play();
}
