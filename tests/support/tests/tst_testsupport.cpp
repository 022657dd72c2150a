// The helpers every suite relies on to reach its servers: a fault here shows
// up as a skipped or wrongly passing suite elsewhere, so they get their own.
#include "support/environment.h"
#include "support/privatecups.h"
#include "support/privatepostgres.h"
#include "support/process.h"
#include "support/sharedservers.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

// Opens a fresh connection and asks the server one question.
bool answers(const PostgresEndpoint &e, QString *error)
{
    // Each call registers its connection under a new name, so it never replaces a connection an
    // earlier call made.
    static int n = 0;
    const QString name = QStringLiteral("probe%1").arg(++n);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(e.host);
        db.setPort(e.port);
        db.setUserName(e.user);
        db.setDatabaseName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery q(db);
            // The server must compute the sum, so a connection that opens but cannot run a query
            // still fails.
            ok = q.exec(QStringLiteral("SELECT 41 + 1")) && q.next() && q.value(0).toInt() == 42;
            if (!ok)
                *error = q.lastError().text();
        } else {
            *error = db.lastError().text();
        }
    }
    // This runs after the block has destroyed db and q, so no handle still uses the connection
    // when it is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

class TestTestSupport : public QObject
{
    Q_OBJECT
private slots:
    void envOverrideRestores();
    void isolatedHome();
    void presence_data();
    void presence();
    void privatePostgresStopsAndRestarts();
    void privateCupsEmptyServer();
};

void TestTestSupport::envOverrideRestores()
{
    // TS_SET starts with a value and TS_UNSET with none, so restoration is checked both ways.
    qputenv("TS_SET", "before");
    qunsetenv("TS_UNSET");
    {
        EnvOverride env;
        // Two sets and an unset of one name must still restore the value from before the first
        // set.
        env.set("TS_SET", QByteArray("first"));
        env.set("TS_SET", QStringLiteral("second"));
        env.set("TS_UNSET", QByteArray("now set"));
        QCOMPARE(qgetenv("TS_SET"), QByteArray("second"));
        env.unset("TS_SET");
        QVERIFY(!qEnvironmentVariableIsSet("TS_SET"));
    }
    QCOMPARE(qgetenv("TS_SET"), QByteArray("before"));
    QVERIFY(!qEnvironmentVariableIsSet("TS_UNSET"));
}

void TestTestSupport::isolatedHome()
{
    const QByteArray realHome = qgetenv("HOME");
    // A printer choice in the real environment must be hidden inside IsolatedHome and come back
    // after it.
    qputenv("LPDEST", "someone_elses_printer");
    QString path;
    {
        IsolatedHome home;
        QVERIFY(home.isValid());
        path = home.path();
        QCOMPARE(QString::fromLocal8Bit(qgetenv("HOME")), path);
        QCOMPARE(QDir::homePath(), path);
        QVERIFY(!qEnvironmentVariableIsSet("LPDEST"));
        QVERIFY(QFileInfo(home.filePath(QStringLiteral(".cups"))).isDir());
        // An lpoptions file is written so that clearCupsUserDefaults has something to remove.
        QFile f(home.lpoptionsPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Default somewhere\n");
        f.close();
        home.clearCupsUserDefaults();
        QVERIFY(!QFile::exists(home.lpoptionsPath()));
    }
    QCOMPARE(qgetenv("HOME"), realHome);
    QCOMPARE(qgetenv("LPDEST"), QByteArray("someone_elses_printer"));
    // The home folder must be gone once the object is destroyed.
    QVERIFY(!QFileInfo::exists(path));
    qunsetenv("LPDEST");
}

void TestTestSupport::presence_data()
{
    QTest::addColumn<QString>("pgHost");
    QTest::addColumn<QString>("cupsServer");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("found");
    // "@" stands for a folder holding both sockets.
    QTest::newRow("nothing set") << "" << "" << false << false;
    QTest::newRow("nothing set, required") << "" << "" << true << false;
    QTest::newRow("sockets present") << "@" << "@" << true << true;
    // A socket path under a missing folder counts as absent even though the variable is set.
    QTest::newRow("socket folder gone") << "/nonexistent/pgsock" << "/nonexistent/cups.sock" << true << false;
    // Values without a leading '/' are host names and are found without any check.
    QTest::newRow("host names") << "dbhost" << "printhost:631" << false << true;
}

void TestTestSupport::presence()
{
    QFETCH(QString, pgHost);
    QFETCH(QString, cupsServer);
    QFETCH(bool, required);
    QFETCH(bool, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Empty files at the socket paths are enough, since presence only checks that a path exists;
    // the PostgreSQL name ends in the port 6543 set below.
    QFile(dir.filePath(QStringLiteral(".s.PGSQL.6543"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("cups.sock"))).open(QIODevice::WriteOnly);
    if (pgHost == QLatin1String("@"))
        pgHost = dir.path();
    if (cupsServer == QLatin1String("@"))
        cupsServer = dir.filePath(QStringLiteral("cups.sock"));

    EnvOverride env;
    env.set("SHOP_PG_HOST", pgHost);
    env.set("SHOP_PG_PORT", QByteArray("6543"));
    env.set("CUPS_SERVER", cupsServer);
    // When a server is not required, the two flags get "0" and "" respectively, so both spellings
    // are checked to leave required off.
    env.set("SHOP_REQUIRE_PG", QByteArray(required ? "1" : "0"));
    env.set("SHOP_REQUIRE_CUPS", QByteArray(required ? "1" : ""));
    // Both servers get matching settings from each row, so every check must give the same answer
    // for both.
    for (const ServerPresence &p : {sharedPostgres(), sharedCups()}) {
        QCOMPARE(p.found, found);
        QCOMPARE(p.required, required);
        QCOMPARE(p.message.isEmpty(), found);
    }
    QCOMPARE(sharedPostgresEndpoint().port, 6543);
}

// What the connection-loss suite does with it: the server goes away and
// comes back with its data, on a socket no other suite uses.
void TestTestSupport::privatePostgresStopsAndRestarts()
{
    PrivatePostgres server;
    QString error;
    if (!server.start(&error))
        TESTSUPPORT_SKIP_OR_FAIL_POSTGRES(error);
    const PostgresEndpoint e = server.endpoint();
    // The socket folder must lie inside this server's own run folder, apart from the shared
    // server's.
    QVERIFY(e.host.startsWith(server.runFolder()));
    QVERIFY2(answers(e, &error), qPrintable(error));

    QVERIFY2(server.stop(&error), qPrintable(error));
    // A stopped server must refuse a fresh connection; the error text this writes is overwritten
    // by the next call.
    QVERIFY(!answers(e, &error));
    // After a restart the server answers again on the same endpoint.
    QVERIFY2(server.start(&error), qPrintable(error));
    QVERIFY2(answers(e, &error), qPrintable(error));

    EnvOverride env;
    // While env lives, sharedPostgresEndpoint and sharedPostgres must read exactly what the
    // endpoint exported.
    e.exportTo(env);
    QCOMPARE(sharedPostgresEndpoint().host, e.host);
    QVERIFY(sharedPostgres().found);
    QCOMPARE(e.processEnvironment().value(QStringLiteral("SHOP_PG_HOST")), e.host);
}

void TestTestSupport::privateCupsEmptyServer()
{
    auto cups = std::make_unique<PrivateCups>();
    QString error;
    if (!cups->start(&error)) {
        if (qEnvironmentVariable("SHOP_REQUIRE_CUPS") == QLatin1String("1"))
            QFAIL(qPrintable(error));
        QSKIP(qPrintable(error));
    }
    // Each lpstat call gets the private server's environment, so it asks that scheduler and not
    // the shared one.
    const RunResult running = run(QStringLiteral("lpstat"), {QStringLiteral("-r")}, cups->processEnvironment());
    QCOMPARE(running.out.trimmed(), QStringLiteral("scheduler is running"));
    const RunResult queues = run(QStringLiteral("lpstat"), {QStringLiteral("-e")}, cups->processEnvironment());
    QVERIFY2(queues.ok(), qPrintable(queues.output()));
    // A new server has no queues, so lpstat -e must print nothing.
    QCOMPARE(queues.out, QString());
    QVERIFY2(cups->stop(&error), qPrintable(error));
    // Stopping must remove the socket; the run folder is checked separately, after the object is
    // destroyed.
    QVERIFY(!QFileInfo::exists(cups->socketPath()));
    const QString folder = cups->runFolder();
    cups.reset();
    QVERIFY(!QFileInfo::exists(folder));
}

// No window is shown, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestTestSupport)
#include "tst_testsupport.moc"
