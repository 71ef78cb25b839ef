// The real program, killed while the user types: typing goes in through the automation hook,
// the process gets SIGKILL at a random moment, and the next start must offer every change that
// was typed longer ago than the journal's promise (one second; OXNET_DRAFT_PROMISE_MS sets another).
// OXNET_DRAFT_CYCLES sets the number of cycles (bench/draft_killloop.sh runs many); OXNET_DRAFT_SEED
// repeats a run.

#include "SuiteFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

#include <unistd.h>

namespace {


class App
{
public:
    // `further`: a further copy beside a running one (the second argument asks for it).
    bool start(const SuiteFixture &suite, bool further = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("OXNET_AUTOMATION"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), suite.root() + QStringLiteral("/data"));
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(suite.work());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(suite.program(), further ? QStringList{QStringLiteral("-"), QStringLiteral("weitere")}
                                                 : QStringList{});
        return m_process.waitForStarted(10000);
    }

    // The next line of output, or a null array after the timeout or the end of the process.
    QByteArray readLine(int timeoutMs = 15000)
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine()) {
            if (waited.elapsed() > timeoutMs || !m_process.waitForReadyRead(timeoutMs))
                return {};
        }
        return m_process.readLine().trimmed();
    }

    // Offered drafts' SQL texts, read until the window says it is ready.
    bool waitReady(QList<QByteArray> *offeredSql)
    {
        for (QByteArray line = readLine(); !line.isNull(); line = readLine()) {
            if (line == "ready")
                return true;
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() == 3 && parts.at(0) == "draft")
                offeredSql->append(QByteArray::fromBase64(parts.at(2)));
        }
        return false;
    }

    bool type(const QByteArray &text)
    {
        m_process.write("type " + text + '\n');
        return readLine() == "typed";
    }

    void killHard()
    {
        m_process.kill(); // SIGKILL: no close sequence, no destructor
        m_process.waitForFinished(10000);
    }

    ~App()
    {
        if (m_process.state() != QProcess::NotRunning)
            killHard();
    }

private:
    QProcess m_process;
};

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class TestDraftProcess : public QObject
{
    Q_OBJECT

private:
    static bool prepare(SuiteFixture &suite)
    {
        if (!suite.isValid()
            || !suite.addStatements({{QStringLiteral("Alpha"), QStringLiteral("VERKAUF"), "select 'Alpha'\r\n"}}))
            return false;
        // A link, not a copy: the program finds its alias catalogue beside the path it runs from.
        return ::link(OXNET_APP_PATH, QFile::encodeName(suite.program()).constData()) == 0
               || QFile::copy(QStringLiteral(OXNET_APP_PATH), suite.program());
    }

    static bool offers(const QList<QByteArray> &offered, const QByteArray &text)
    {
        return std::any_of(offered.cbegin(), offered.cend(), [&](const QByteArray &sql) { return sql.contains(text); });
    }

private slots:
    // A copy that still runs keeps its drafts to itself; once it is killed the next start offers them.
    void liveCopysDraftsAreNotOffered()
    {
        SuiteFixture suite;
        QVERIFY(prepare(suite));
        App first;
        QVERIFY(first.start(suite));
        QList<QByteArray> offered;
        QVERIFY(first.waitReady(&offered));
        QVERIFY(first.type(" 4711"));
        QTest::qWait(1500);

        App second;
        QVERIFY(second.start(suite, true));
        QVERIFY(second.waitReady(&offered));
        QVERIFY(offered.isEmpty());

        first.killHard();
        App third;
        QVERIFY(third.start(suite, true));
        QVERIFY(third.waitReady(&offered));
        QVERIFY(offers(offered, "4711"));
    }

    void killedWhileTypingLosesNothing()
    {
        SuiteFixture suite;
        QVERIFY(prepare(suite));

        const int cycles = envInt("OXNET_DRAFT_CYCLES", 3);
        // Changes typed at least this long before the kill must come back.
        const qint64 promiseMs = envInt("OXNET_DRAFT_PROMISE_MS", 1000);
        const quint32 seed = quint32(envInt("OXNET_DRAFT_SEED", int(QRandomGenerator::global()->bounded(1 << 30))));
        QRandomGenerator random(seed);
        int checked = 0;
        int losses = 0;
        QByteArray expected; // the newest change the next start must offer
        for (int cycle = 0; cycle <= cycles; ++cycle) {
            App app;
            QVERIFY(app.start(suite));
            QList<QByteArray> offered;
            QVERIFY2(app.waitReady(&offered), "the window did not get ready");
            if (!expected.isEmpty()) {
                ++checked;
                if (!offers(offered, expected)) {
                    ++losses;
                    qWarning("cycle %d: \"%s\" typed before the kill was not offered (seed %u)", cycle,
                             expected.constData(), seed);
                }
            }
            if (cycle == cycles)
                break;
            // Type in bursts with pauses and kill at a random moment, mid-write included.
            QElapsedTimer since;
            since.start();
            const qint64 killAt = 600 + random.bounded(2400);
            QList<std::pair<qint64, QByteArray>> typed;
            for (int chunk = 0; since.elapsed() < killAt; ++chunk) {
                const QByteArray text = ' ' + QByteArray::number(900000 + cycle * 1000 + chunk);
                QVERIFY(app.type(text));
                typed.append({since.elapsed(), text.mid(1)});
                QTest::qSleep(random.bounded(250));
            }
            const qint64 killedAt = since.elapsed();
            app.killHard();
            expected.clear();
            for (const auto &[when, text] : std::as_const(typed))
                if (when <= killedAt - promiseMs)
                    expected = text;
        }
        qInfo("draft kill loop: %d cycles, %d checked, %d losses (promise %lld ms, seed %u)", cycles, checked,
              losses, promiseMs, seed);
        QCOMPARE(losses, 0);
    }
};

QTEST_GUILESS_MAIN(TestDraftProcess)
#include "tst_draftprocess.moc"
