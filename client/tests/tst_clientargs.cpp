// The station program's own arguments: answered before any window, registry
// or database is touched (no display is needed for them).
#include <QtTest>

// Runs the built station program as a child process once per argument set and checks its exit code
// and both output streams. No display is needed, because the program must answer these arguments
// before it opens a window.
class TestClientArgs : public QObject
{
    Q_OBJECT
private slots:
    void arguments_data();
    void arguments();
};

// Accepted arguments end with status 0 and their text on stdout. Anything the program rejects ends
// with status 2 and the usage text on stderr. An empty out or err column means that stream must
// stay empty.
void TestClientArgs::arguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: Client" << "";
    QTest::newRow("-h after a Qt option") << QStringList{"-platform", "offscreen", "-h"} << 0 << "Usage: Client" << "";
    // The adjacent literals join at compile time. Because the value ends with a newline,
    // arguments() compares the whole of stdout instead of only its start.
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "Client " SHOP_VERSION "\n" << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << "" << "unknown argument \"--bogus\"";
    QTest::newRow("stray word") << QStringList{"shop"} << 2 << "" << "Usage: Client";
    QTest::newRow("Qt option without its value") << QStringList{"-platform"} << 2 << "" << "Usage: Client";
}

void TestClientArgs::arguments()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess p;
    // No display and a program folder without files: anything past the
    // arguments would fail loudly rather than pass.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Forcing xcb while no display is set means a program that went on to start its platform would
    // fail, so a pass shows the arguments were handled first.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SHOP_PROGRAM_DIR"), QDir::tempPath() + QStringLiteral("/no-such-program-folder"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(CLIENT_EXE), args);
    // The 20-second bound turns a child that never exits into a failure rather than a hung test.
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), status);
    const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
    const QString stderrText = QString::fromUtf8(p.readAllStandardError());
    // The out column picks the check: empty demands no stdout at all, a trailing newline demands
    // that exact text, and otherwise a prefix is enough, since the usage text continues past
    // "Usage: Client".
    if (out.isEmpty())
        QCOMPARE(stdoutText, QString());
    else if (out.endsWith(u'\n'))
        QCOMPARE(stdoutText, out);
    else
        QVERIFY2(stdoutText.startsWith(out), qPrintable(stdoutText));
    // Each rejected argument must print the usage text on stderr as well as its own message.
    if (err.isEmpty())
        QCOMPARE(stderrText, QString());
    else
        QVERIFY2(stderrText.contains(err) && stderrText.contains(QStringLiteral("Usage: Client")), qPrintable(stderrText));
}

QTEST_GUILESS_MAIN(TestClientArgs)
#include "tst_clientargs.moc"
