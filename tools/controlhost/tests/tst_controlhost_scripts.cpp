// controlhost run as hosts and tests run it: `--script FILE --offscreen`,
// the event log on standard output compared with the one kept next to the
// script, failures on standard error with the script's line.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one child process. exitCode stays -1 when the process timed out or did not exit
// normally.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// If SHOP_SOURCE_DIR or SHOP_BINARY_DIR is unset, these paths start at the filesystem root.
QString sourceDir() { return qEnvironmentVariable("SHOP_SOURCE_DIR") + QStringLiteral("/tools/controlhost/tests"); }
QString binDir() { return qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/bin"); }

// Waits up to 120000 ms. On a timeout the process is killed and waited for again, and the result
// has exit code -1, "timed out" in err and no output.
Run runTool(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // A crash gives -1, so it can never pass as exit 0, 1 or 2.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// CUPS_SERVER must be set and must name a path that exists; being set alone is not enough.
bool haveCups()
{
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    return !server.isEmpty() && QFile::exists(server);
}

// Name of the print queue made for these tests and handed to the host through CONTROLHOST_QUEUE.
const QString kQueue = QStringLiteral("ch_Laser");

} // namespace

class TestControlHostScripts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void script_data();
    void script();
    void failure_data();
    void failure();
    void listsClasses();
    void formOption();
    void registration();
    void commandLine_data();
    void commandLine();

private:
    Run host(const QStringList &args);
    QTemporaryDir m_work;
    // Environment for every host run, completed in initTestCase.
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
};

void TestControlHostScripts::initTestCase()
{
    QVERIFY(m_work.isValid());
    QVERIFY2(QFile::exists(binDir() + QStringLiteral("/controlhost")), qPrintable(binDir()));
    m_env.insert(QStringLiteral("CONTROLHOST_WORK"), m_work.path());
    m_env.insert(QStringLiteral("CONTROLHOST_QUEUE"), kQueue);
    // The printer list keeps its default printer and log in the user's
    // folders: a private home keeps them out of the real ones.
    m_env.insert(QStringLiteral("HOME"), m_work.path());
    m_env.insert(QStringLiteral("SHOP_PLISTCTL_LOG_DIR"), m_work.filePath(QStringLiteral("state")));
    // The .cups folder is created in the private home before any run.
    QDir().mkpath(m_work.filePath(QStringLiteral(".cups")));
    if (haveCups()) {
        // Removes a queue left by an earlier run. The result is ignored because the queue may not
        // exist.
        runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue});
        // Creates an enabled queue (-E) whose device is /dev/null, so jobs go nowhere, with a
        // model from the sample driver.
        const Run r = runTool(QStringLiteral("lpadmin"),
                              {QStringLiteral("-p"), kQueue, QStringLiteral("-E"), QStringLiteral("-v"),
                               QStringLiteral("file:///dev/null"), QStringLiteral("-m"),
                               QStringLiteral("drv:///sample.drv/laserjet.ppd")});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    }
}

void TestControlHostScripts::cleanupTestCase()
{
    if (haveCups())
        runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue});
}

Run TestControlHostScripts::host(const QStringList &args)
{
    return runTool(binDir() + QStringLiteral("/controlhost"), args, m_env);
}

// Each name picks scripts/NAME.js and its expected output scripts/NAME.log. needsCups marks the
// row that needs a print server.
void TestControlHostScripts::script_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("needsCups");
    QTest::newRow("metro button") << QStringLiteral("metro") << false;
    QTest::newRow("caption buttons") << QStringLiteral("caption") << false;
    QTest::newRow("XP-style button") << QStringLiteral("xpskin") << false;
    QTest::newRow("printer list") << QStringLiteral("printerlist") << true;
}

void TestControlHostScripts::script()
{
    QFETCH(QString, name);
    QFETCH(bool, needsCups);
    // Without CUPS the row is skipped, unless SHOP_REQUIRE_CUPS is "1", which turns the skip into
    // a failure.
    if (needsCups && !haveCups()) {
        if (qEnvironmentVariable("SHOP_REQUIRE_CUPS") == QLatin1String("1"))
            QFAIL("CUPS_SERVER does not name a running CUPS server");
        QSKIP("no CUPS server (set CUPS_SERVER)");
    }
    const Run r = host({QStringLiteral("--offscreen"), QStringLiteral("--script"),
                        sourceDir() + QStringLiteral("/scripts/%1.js").arg(name)});
    QVERIFY2(r.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2\n%3").arg(r.exitCode).arg(r.err, r.out)));

    QFile expected(sourceDir() + QStringLiteral("/scripts/%1.log").arg(name));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    // Empty lines are dropped on both sides, so trailing and blank lines do not count.
    const QStringList want = QString::fromUtf8(expected.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList got = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Lines are compared with their 1-based number in front, so a mismatch names the first
    // differing line. The counts are compared afterwards, so a longer or shorter log still fails.
    for (int i = 0; i < std::min(want.size(), got.size()); ++i)
        QCOMPARE(QStringLiteral("%1: %2").arg(i + 1).arg(got[i]), QStringLiteral("%1: %2").arg(i + 1).arg(want[i]));
    QCOMPARE(got.size(), want.size());
}

// Each source is written as fail.js. Its error must appear on standard error, and standard output
// must start with logged; an empty logged matches any output.
void TestControlHostScripts::failure_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("logged");

    QTest::newRow("unknown ProgID")
        << QStringLiteral("form.create('Nobody.Button');")
        << QStringLiteral("fail.js:1: no loaded control library serves \"Nobody.Button\"") << QString();
    QTest::newRow("misspelt property")
        << QStringLiteral("form.create('TyMetroButtons.btnMetroStyle', 'b');\nb.Captoin = 'x';")
        << QStringLiteral("fail.js:2: b has no property Captoin") << QString();
    // The blank second line makes the error name the third line, where the assignment is.
    QTest::newRow("value that does not fit")
        << QStringLiteral("form.create('TyMetroButtons.btnMetroStyle', 'b');\n\nb.Alignment = 'left';")
        << QStringLiteral("fail.js:3: b.Alignment: \"left\" is not a whole number") << QString();
    // The "# one" line shows that form.log lines are written with "# " in front.
    QTest::newRow("failed check names the script's line")
        << QStringLiteral("form.log('one');\ncheckEqual(1 + 1, 3, 'sum');")
        << QStringLiteral("fail.js:2: check failed: sum: 2 is not 3") << QStringLiteral("# one\n");
    // The error names the line inside the handler, not the form.click line. The events and "#
    // after" show the script goes on after the handler throws, yet the run ends with exit 1.
    QTest::newRow("exception in an event handler")
        << QStringLiteral("form.create('TyCapButton.capButton', 'c');\nfunction c_Click() {\n  null.x = 1;\n}\nform.click('c');\nform.log('after');")
        << QStringLiteral("fail.js:3: in the handler of c.Click: ")
        << QStringLiteral("c HoldOn()\nc HoldOff()\nc Click()\n# after\n");
    QTest::newRow("handler for an event the control does not raise")
        << QStringLiteral("form.create('TyCapButton.capButton', 'c');\nc.on('DoubleClick', function () {});")
        << QStringLiteral("fail.js:2: c raises no event DoubleClick") << QString();
    QTest::newRow("duplicate name")
        << QStringLiteral("form.create('TyCapButton.capButton', 'c');\nform.create('xpskinbtn.XPStyleButton', 'C');")
        << QStringLiteral("fail.js:2: the form already has a control named C") << QString();
    // The first setText is refused and caught, and its message is logged. The controls stay as
    // they were. The second setText is uncaught and ends the run with its error at the fifth line.
    QTest::newRow("broken form file leaves the form as it was")
        << QStringLiteral("form.create('TyCapButton.capButton', 'keep');\n"
                          "try { form.setText('Begin TyCapButton.capButton c\\n    ForeColor = string \"red\"\\nEnd\\n'); }\n"
                          "catch (e) { form.log(e.message); }\n"
                          "checkEqual(form.controls(), ['keep']);\n"
                          "form.setText('Begin TyCapButton.capButton c\\n    @Left = string \"x\"\\nEnd\\n');")
        << QStringLiteral("fail.js:5: line 1: the place of c is not a number of twips")
        << QStringLiteral("# line 2: c refused its settings: ");
}

void TestControlHostScripts::failure()
{
    QFETCH(QString, source);
    QFETCH(QString, error);
    QFETCH(QString, logged);
    const QString path = m_work.filePath(QStringLiteral("fail.js"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(source.toUtf8());
    f.close();
    const Run r = host({QStringLiteral("--offscreen"), QStringLiteral("--script"), path});
    // Every row is a failed run, exit 1, not a usage error.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    QVERIFY2(r.out.startsWith(logged), qPrintable(r.out));
}

void TestControlHostScripts::listsClasses()
{
    // Every class of every control library in the build, by ProgID and class id.
    const Run r = host({QStringLiteral("--list")});
    QCOMPARE(r.exitCode, 0);
    // Each line holds ProgID, class id, class name and library file, separated by tabs. contains
    // is used, so the order and any further classes do not matter.
    const QStringList expected {
        QStringLiteral("TyMetroButtons.btnMetroStyle\t{87D710CD-E17B-49BA-8335-9CD255B4DDCE}\tbtnMetroStyle\tlibmetrobtn.so"),
        QStringLiteral("TyCapButton.capButton\t{9E4B748A-81FD-48B4-AEC1-F0D5B84EADBB}\tTyCapButton::capButton\tlibcapButton.so"),
        QStringLiteral("TyCapButtonResize.capButtonResize\t{C1056927-A5C2-487D-A6FE-E0C7C69D3B9A}\tTyCapButtonResize::capButtonResize\tlibcapButtonResize.so"),
        QStringLiteral("TyCapButtonResizeCenter.capButtonResize\t{F82DC56F-98B4-49D7-85BB-96FBB3EE4DF0}\tTyCapButtonResizeCenter::capButtonResize\tlibcapButtonResizeCenter.so"),
        QStringLiteral("xpskinbtn.XPStyleButton\t{B25DC033-FF2C-40EB-AEC3-C6822D8E1C22}\tXPStyleButton\tlibxpskinbtn.so"),
        QStringLiteral("PrnRosterCtrl.PrinterListCtrl.1\t{3574D77D-41DD-11D3-8994-000000000000}\tPrinterListCtrl\tlibplistctl.so"),
    };
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &e : expected)
        QVERIFY2(lines.contains(e), qPrintable(e + QStringLiteral("\nnot in\n") + r.out));

    // A folder without control libraries offers nothing and says so by its exit code.
    const Run empty = host({QStringLiteral("--list"), QStringLiteral("--lib-dir"), m_work.path()});
    // No classes means exit 1 and nothing at all on standard output.
    QCOMPARE(empty.exitCode, 1);
    QCOMPARE(empty.out, QString());
}

void TestControlHostScripts::formOption()
{
    // A form saved by one run is what the next run starts with.
    const QString script = m_work.filePath(QStringLiteral("make.js"));
    const QString formFile = m_work.filePath(QStringLiteral("start.form"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The first run creates a control, changes it and saves the form.
    f.write(QStringLiteral("form.create('TyCapButtonResize.capButtonResize', 'cmdGo');\ncmdGo.Caption = 'Go';\ncmdGo.Left = 600;\n"
                           "form.save('%1');\n").arg(formFile).toUtf8());
    f.close();
    QCOMPARE(host({QStringLiteral("--offscreen"), QStringLiteral("--script"), script}).exitCode, 0);

    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The second run starts from that file alone and checks what it holds. Standard output must
    // hold only the events of the click.
    f.write("checkEqual(form.controls(), ['cmdGo']);\ncheckEqual(cmdGo.Caption, 'Go');\ncheckEqual(cmdGo.Left, 600);\nform.click('cmdGo');\n");
    f.close();
    const Run r = host({QStringLiteral("--offscreen"), QStringLiteral("--form"), formFile, QStringLiteral("--script"), script});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QCOMPARE(r.out, QStringLiteral("cmdGo HoldOn()\ncmdGo HoldOff()\ncmdGo Click()\n"));

    const Run missing = host({QStringLiteral("--offscreen"), QStringLiteral("--form"), m_work.filePath(QStringLiteral("none.form")),
                              QStringLiteral("--script"), script});
    // A form file that does not exist is a usage error, exit 2, and its path is named on standard
    // error.
    QCOMPARE(missing.exitCode, 2);
    QVERIFY2(missing.err.contains(QStringLiteral("none.form")), qPrintable(missing.err));
}

void TestControlHostScripts::registration()
{
    // Registered libraries are found through the registry store alone, as
    // the shop's programs find a control by its ProgID.
    QProcessEnvironment env = m_env;
    // SHOP_REGISTRY_FILE points the registry store at a file in the work folder, so registrations
    // go there.
    env.insert(QStringLiteral("SHOP_REGISTRY_FILE"), m_work.filePath(QStringLiteral("registry.txt")));
    const QString host = binDir() + QStringLiteral("/controlhost");
    const QString empty = m_work.filePath(QStringLiteral("no-libraries"));
    QDir().mkpath(empty);

    // Nothing registered yet is a state to report, not a failure.
    Run r = runTool(host, {QStringLiteral("--registered"), QStringLiteral("--list")}, env);
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QLatin1String("No control classes are registered")), qPrintable(r.out));

    r = runTool(host, {QStringLiteral("--library"), binDir() + QStringLiteral("/libcapButton.so"),
                       QStringLiteral("--library"), binDir() + QStringLiteral("/libxpskinbtn.so"),
                       QStringLiteral("--register")}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // --register writes one line per class it registered: two libraries, each with one class, give
    // two lines.
    QCOMPARE(r.out.count(QLatin1Char('\n')), 2);

    r = runTool(host, {QStringLiteral("--registered"), QStringLiteral("--list")}, env);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QStringList progIds;
    for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        progIds << line.section(QLatin1Char('\t'), 0, 0);
    progIds.sort();
    QCOMPARE(progIds, (QStringList { QStringLiteral("TyCapButton.capButton"), QStringLiteral("xpskinbtn.XPStyleButton") }));

    // Unregistering one library leaves exactly the other's single class.
    r = runTool(host, {QStringLiteral("--library"), binDir() + QStringLiteral("/libxpskinbtn.so"), QStringLiteral("--unregister")}, env);
    QCOMPARE(r.exitCode, 0);
    r = runTool(host, {QStringLiteral("--registered"), QStringLiteral("--list")}, env);
    QCOMPARE(r.out.section(QLatin1Char('\t'), 0, 0), QStringLiteral("TyCapButton.capButton"));
    QCOMPARE(r.out.count(QLatin1Char('\n')), 1);
}

// Rows give the arguments, the expected exit code and text that standard output and standard error
// must contain; an empty text always matches.
void TestControlHostScripts::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutHas");
    QTest::addColumn<QString>("stderrHas");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--registered" << "";
    // SHOP_VERSION is a string macro joined to the literal at compile time.
    QTest::newRow("version") << QStringList{"--version"} << 0 << QStringLiteral("controlhost " SHOP_VERSION) << "";
    QTest::newRow("unknown option") << QStringList{"--lsit"} << 2 << "" << "lsit";
    QTest::newRow("option without its value") << QStringList{"--offscreen", "--script"} << 2 << "" << "script";
    QTest::newRow("stray argument") << QStringList{"--list", "extra"} << 2 << "" << "extra";
    // --offscreen alone is a usage error whose message names --script.
    QTest::newRow("offscreen without script") << QStringList{"--offscreen"} << 2 << "" << "--script";
}

void TestControlHostScripts::commandLine()
{
    // Usage errors (2) are told apart from runs that failed (1).
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutHas);
    QFETCH(QString, stderrHas);
    QProcessEnvironment env = m_env;
    // With no platform and no display, these rows show the options are judged and answered without
    // a window system.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    const Run r = runTool(binDir() + QStringLiteral("/controlhost"), args, env);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.out.contains(stdoutHas), qPrintable(r.out));
    QVERIFY2(r.err.contains(stderrHas), qPrintable(r.err));
}

// This test only starts processes, so it needs no GUI application.
QTEST_GUILESS_MAIN(TestControlHostScripts)
#include "tst_controlhost_scripts.moc"
