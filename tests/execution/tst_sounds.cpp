// The four feedback clips: what the resources hold and how the sound list plays them.

#include "SoundRecorder.h"
#include "WaveList.h"

#include <QFile>
#include <QSoundEffect>
#include <QtEndian>
#include <QtTest>

namespace {

// fmt fields are read as little-endian integers and samples holds the data chunk's bytes. A
// non-empty error means the walk stopped early.
struct WaveHeader
{
    QString error;
    int format = 0;
    int channels = 0;
    int bits = 0;
    int rate = 0;
    int blockAlign = 0;
    QByteArray samples;
};

// Walks the RIFF chunks the way a strict player does: sizes must add up to the file.
WaveHeader readWave(const QByteArray &bytes)
{
    WaveHeader header;
    const auto u16 = [&](qsizetype at) { return int(qFromLittleEndian<quint16>(bytes.constData() + at)); };
    const auto u32 = [&](qsizetype at) { return qint64(qFromLittleEndian<quint32>(bytes.constData() + at)); };
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        header.error = QStringLiteral("no RIFF/WAVE header");
        return header;
    }
    // The RIFF size counts everything after its own 8 bytes; for example, a 1044-byte file must
    // say 1036.
    if (u32(4) + 8 != bytes.size()) {
        header.error = QStringLiteral("RIFF size %1 does not match the file size %2").arg(u32(4) + 8).arg(bytes.size());
        return header;
    }
    qsizetype at = 12;
    // Each chunk is an 8-byte id and size followed by its body. A body that runs past the end is
    // rejected.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = u32(at + 4);
        if (at + 8 + size > bytes.size()) {
            header.error = QStringLiteral("chunk %1 runs past the end").arg(QString::fromLatin1(id));
            return header;
        }
        if (id == "fmt ") {
            header.format = u16(at + 8);
            header.channels = u16(at + 10);
            header.rate = int(u32(at + 12));
            header.blockAlign = u16(at + 20);
            header.bits = u16(at + 22);
        } else if (id == "data") {
            header.samples = bytes.mid(at + 8, size);
        }
        // Odd chunks are padded to even length: a 5-byte chunk advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1);
    }
    // A missing fmt chunk leaves rate at 0, and a missing data chunk leaves samples empty.
    if (header.rate == 0 || header.samples.isEmpty())
        header.error = QStringLiteral("fmt or data chunk missing");
    return header;
}

// Sample i scaled to -1..1 (8-bit PCM is unsigned, 16-bit signed).
double sampleAt(const WaveHeader &wave, qsizetype i)
{
    // For 8-bit data, byte 0 gives -1.0, 128 gives 0 and 255 gives about 0.992. Mono 16-bit
    // samples are two bytes apart, hence 2 * i.
    if (wave.bits == 8)
        return (quint8(wave.samples[i]) - 128) / 128.0;
    return qFromLittleEndian<qint16>(wave.samples.constData() + 2 * i) / 32768.0;
}

} // namespace

class TestSounds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Constructing a WaveList registers the clip resources, and the object is kept only for
        // that.
        WaveList registersResources;
        Q_UNUSED(registersResources);
    }

    void clipFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("ident");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("milliseconds");
        // ERROR is 8-bit at 22050 Hz; the other three are 16-bit at 44100 Hz. Their idents run 0
        // to 3.
        QTest::newRow("ERROR") << "ERROR" << 0 << 8 << 22050 << 530;
        QTest::newRow("GESPEICHERT") << "GESPEICHERT" << 1 << 16 << 44100 << 2000;
        QTest::newRow("ABGEBROCHEN") << "ABGEBROCHEN" << 2 << 16 << 44100 << 1810;
        QTest::newRow("OK") << "OK" << 3 << 16 << 44100 << 1310;
    }

    void clipFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, ident);
        QFETCH(int, bits);
        QFETCH(int, rate);
        QFETCH(int, milliseconds);

        QCOMPARE(WaveList::identOf(name), ident);
        QFile file(WaveList::resourcePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const WaveHeader wave = readWave(file.readAll());
        QVERIFY2(wave.error.isEmpty(), qPrintable(wave.error));
        QCOMPARE(wave.format, 1); // PCM
        QCOMPARE(wave.channels, 1);
        QCOMPARE(wave.bits, bits);
        QCOMPARE(wave.rate, rate);
        // Mono, so one frame is bits / 8 bytes.
        QCOMPARE(wave.blockAlign, bits / 8);
        const qsizetype frames = wave.samples.size() / wave.blockAlign;
        // For example, 530 ms at 22050 Hz is about 11687 frames; the duration may differ by 3 ms
        // at most.
        QVERIFY2(qAbs(frames * 1000.0 / rate - milliseconds) <= 3.0,
                 qPrintable(QStringLiteral("%1 frames").arg(frames)));

        // Audible, not clipped, and silent at both ends so starting or cutting it never clicks.
        double peak = 0;
        for (qsizetype i = 0; i < frames; ++i)
            peak = qMax(peak, qAbs(sampleAt(wave, i)));
        // The peak must lie between 0.25 and 0.99, loud enough without reaching full scale.
        QVERIFY2(peak > 0.25 && peak < 0.99, qPrintable(QString::number(peak)));
        QVERIFY(qAbs(sampleAt(wave, 0)) < 0.02);
        QVERIFY(qAbs(sampleAt(wave, frames - 1)) < 0.02);
    }

    // Qt's own decoder accepts every clip (or the machine has no audio at all).
    void clipsDecode()
    {
        for (const QString &name : WaveList::clipNames()) {
            QSoundEffect effect;
            // Loads the same resource path QFile opened, made a URL by the qrc prefix.
            effect.setSource(QUrl(QStringLiteral("qrc") + WaveList::resourcePath(name)));
            // Waits until loading has ended either way, then requires the Ready status.
            QTRY_VERIFY_WITH_TIMEOUT(effect.status() != QSoundEffect::Loading
                                         && effect.status() != QSoundEffect::Null, 10000);
            QVERIFY2(effect.status() == QSoundEffect::Ready, qPrintable(name));
        }
    }

    // Names compare exactly; without an audio device every call returns and nothing breaks.
    void playByExactName()
    {
        WaveList sounds;
        QCOMPARE(sounds.objectName(), QStringLiteral("LMDWaveList1"));
        // Lower case, an extension and an empty name all fail to match, so lastPlayed stays empty.
        sounds.play(QStringLiteral("ok"));
        sounds.play(QStringLiteral("GESPEICHERT.wav"));
        sounds.play(QString());
        QCOMPARE(sounds.lastPlayed(), QString());

        // Three rounds replay every clip, and lastPlayed must follow each call.
        for (int round = 0; round < 3; ++round) {
            for (const QString &name : WaveList::clipNames()) {
                sounds.play(name);
                QCOMPARE(sounds.lastPlayed(), name);
            }
        }
        QTest::qWait(200); // let the loads finish while the list is alive, then tear down
    }

    void recorderKeepsOrder()
    {
        SoundRecorder recorder;
        // Calling through the SoundPlayer base reference reaches the recorder's override. onPlay
        // sees the same order as played().
        SoundPlayer &player = recorder;
        QStringList seen;
        recorder.onPlay = [&](const QString &name) { seen.append(name); };
        player.play(QStringLiteral("ERROR"));
        player.play(QStringLiteral("ABGEBROCHEN"));
        QCOMPARE(recorder.played(), (QStringList{QStringLiteral("ERROR"), QStringLiteral("ABGEBROCHEN")}));
        QCOMPARE(seen, recorder.played());
    }
};

QTEST_MAIN(TestSounds)
#include "tst_sounds.moc"
