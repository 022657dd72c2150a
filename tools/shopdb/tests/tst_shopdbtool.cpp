// The shopdb program as an administrator (or `make run`) calls it.
#include "db/shopconnection.h"
#include "db/shopsettings.h"
#include "db/shopstatements.h"
#include "db/testing/testshop.h"
#include "db/testing/shopbuilder.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace shopdb;

// Runs the built shopdb binary as a separate process and checks its exit code, its output and what
// it leaves on disk or in the database.
class ShopDbToolTest : public QObject
{
    Q_OBJECT

private slots:
    void demoShopWithWinIni();
    void existingShopIsKept();
    void badArguments_data();
    void badArguments();
    void helpAndVersion_data();
    void helpAndVersion();
    void winIniToMissingFolderCreatesNothing();
    void demoShopOnEveryLayout_data();
    void demoShopOnEveryLayout();
    void generatedShop();
    void postgresDemoShop();

private:
    // An exitCode of -1 marks a run that timed out or did not exit normally.
    struct Run {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Finds the binary under $SHOP_BINARY_DIR/bin and waits up to 120 s; on timeout the default
    // Run is returned, with -1 and empty output.
    static Run shopdb(const QStringList &args)
    {
        QProcess p;
        p.setProgram(qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/bin/shopdb"));
        p.setArguments(args);
        p.start();
        if (!p.waitForFinished(120000))
            return {};
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
};

void ShopDbToolTest::demoShopWithWinIni()
{
    QTemporaryDir dir;
    // The folder is made first because --write-winini refuses a folder that does not exist.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(bin));
    const Run r = shopdb({QStringLiteral("--backend"), QStringLiteral("sqlite"), QStringLiteral("--target"),
                          dir.filePath(QStringLiteral("bin/demo")), QStringLiteral("--demo"),
                          QStringLiteral("--write-winini"), bin + QStringLiteral("/win.ini")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));

    // The station reads that win.ini from its folder and reaches the shop.
    WinIni ini;
    QString error;
    QVERIFY2(readWinIni(bin + QStringLiteral("/win.ini"), &ini, &error), qPrintable(error));
    // The shop in bin/demo is written relative to the win.ini in bin, so the station can resolve
    // it against its own folder.
    QCOMPARE(ini.server, QStringLiteral("sqlite:demo"));
    ShopConnection db(ConnectionConfig::fromWinIni(ini, bin));
    QVERIFY2(db.open(), qPrintable(db.lastError()));
    // The demo shop has 31 orders; the "-" tag lists every one.
    QCOMPARE(statements::selectOrderNumbersByStatus(db, QStringLiteral("-")).size(), 31);
}

void ShopDbToolTest::existingShopIsKept()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("shop"));
    QCOMPARE(shopdb({QStringLiteral("--server"), QStringLiteral("sqlite:") + target, QStringLiteral("--demo"),
                     QStringLiteral("--quiet")})
                     .exitCode,
             0);
    // The initializer fills server, database, user and password in that order; SQLite needs only
    // the server line.
    ShopConnection db(ConnectionConfig::fromWinIni({QStringLiteral("sqlite:") + target, {}, {}, {}}, dir.path()));
    QVERIFY(db.open());
    // One table is changed on purpose so the checksums can tell a rebuilt shop from the kept one.
    QVERIFY(statements::updateGarmentFlags(db, QStringLiteral("1"), true, true).ok);
    const auto before = testing::tableChecksums(db);

    // Neither --replace nor --if-missing is given, so the existing shop makes the tool fail with
    // exit 1.
    Run r = shopdb({QStringLiteral("--server"), QStringLiteral("sqlite:") + target, QStringLiteral("--demo")});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("already exists")), qPrintable(r.err));
    r = shopdb({QStringLiteral("--server"), QStringLiteral("sqlite:") + target, QStringLiteral("--demo"),
                QStringLiteral("--if-missing")});
    QCOMPARE(r.exitCode, 0);
    // --if-missing exits 0 and no table checksum changes.
    QCOMPARE(testing::changedTables(before, testing::tableChecksums(db)), QStringList());

    // Closed so the connection does not hold the files that --replace deletes.
    db.close();
    r = shopdb({QStringLiteral("--server"), QStringLiteral("sqlite:") + target, QStringLiteral("--demo"),
                QStringLiteral("--replace")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(db.open());
    // After --replace the fresh demo shop no longer has the flag change, so the test expects only
    // the garment table to differ from the checksums taken after that change.
    QCOMPARE(testing::changedTables(before, testing::tableChecksums(db)), QStringList{"FTR.FactorSellColor"});
}

void ShopDbToolTest::badArguments_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("exitCode");
    // Each row gives the arguments, text the stderr must contain, and the expected exit code.
    QTest::newRow("no content") << QStringList{"--server", "sqlite:x"} << QStringLiteral("exactly one of") << 2;
    QTest::newRow("two contents") << QStringList{"--server", "sqlite:x", "--demo", "--empty"}
                                  << QStringLiteral("exactly one of") << 2;
    QTest::newRow("orders not a number") << QStringList{"--server", "sqlite:x", "--orders", "many"}
                                         << QStringLiteral("--orders") << 2;
    QTest::newRow("no target") << QStringList{"--demo"} << QStringLiteral("target") << 2;
    QTest::newRow("bad backend") << QStringList{"--backend", "oracle", "--target", "x", "--demo"}
                                 << QStringLiteral("--backend") << 2;
    // Port 70000 is out of range and is caught while the config is built, before anything is
    // created.
    QTest::newRow("bad pg address") << QStringList{"--server", "postgresql://h:70000", "--demo"}
                                    << QStringLiteral("port") << 2;
    // An unknown option has to give 2 here, not the 1 that QCommandLineParser::process would give.
    QTest::newRow("unknown option") << QStringList{"--server", "sqlite:x", "--demo", "--colour"}
                                    << QStringLiteral("colour") << 2;
    QTest::newRow("value missing") << QStringList{"--demo", "--server"} << QStringLiteral("server") << 2;
    QTest::newRow("stray argument") << QStringList{"--server", "sqlite:x", "--demo", "x"}
                                    << QStringLiteral("unexpected argument") << 2;
    // Expected exit 1, so this is rejected after argument checking, and no usage text is required.
    QTest::newRow("database name with quote") << QStringList{"--server", "postgresql:///tmp:1", "--database",
                                                             "x\"; DROP DATABASE postgres; --", "--demo"}
                                              << QStringLiteral("letters, digits") << 1;
}

void ShopDbToolTest::badArguments()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    // Running in an empty temporary folder means a relative "sqlite:x" would land there, which the
    // last check uses. The current directory stays changed for later tests in this process.
    QDir::setCurrent(dir.path());
    const Run r = shopdb(args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // Bad arguments show how to call the tool.
    if (exitCode == 2)
        QVERIFY2(r.err.contains(QStringLiteral("Usage:")), qPrintable(r.err));
    QVERIFY2(!QFileInfo::exists(dir.filePath(QStringLiteral("x"))), "nothing may be created");
}

void ShopDbToolTest::helpAndVersion_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    // Checking for the --foreign-names option shows that the full option list was printed.
    QTest::newRow("--help") << QStringLiteral("--help") << QStringLiteral("--foreign-names");
    QTest::newRow("-h") << QStringLiteral("-h") << QStringLiteral("Usage:");
    QTest::newRow("--version") << QStringLiteral("--version") << QStringLiteral("shopdb " SHOP_VERSION);
}

void ShopDbToolTest::helpAndVersion()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    // Even with a full command line, nothing is created.
    const Run r = shopdb({option, QStringLiteral("--server"), QStringLiteral("sqlite:x"), QStringLiteral("--demo")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(expected), qPrintable(r.out));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
}

// A win.ini that cannot be written must not leave a shop behind: the retry
// would then be told that one already exists.
void ShopDbToolTest::winIniToMissingFolderCreatesNothing()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("shop"));
    const QStringList args{QStringLiteral("--server"), QStringLiteral("sqlite:") + target, QStringLiteral("--demo"),
                           QStringLiteral("--write-winini")};
    // The win.ini folder does not exist, so the tool must stop before creating the shop.
    Run r = shopdb(args + QStringList{dir.filePath(QStringLiteral("no/such/folder/win.ini"))});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(QStringLiteral("does not exist")), qPrintable(r.err));
    QVERIFY(!QFileInfo::exists(target));
    // The same target works on retry, which shows the failed run left no shop behind.
    r = shopdb(args + QStringList{dir.filePath(QStringLiteral("win.ini"))});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("win.ini"))));
}

void ShopDbToolTest::demoShopOnEveryLayout_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("names");
    // One row per backend and layout combination reported by the test support library.
    for (const testing::ShopKind &kind : testing::allShopKinds())
        QTest::newRow(qPrintable(testing::describe(kind.backend, kind.names))) << int(kind.backend) << int(kind.names);
}

// The demo shop reads the same through the statements whatever its layout.
void ShopDbToolTest::demoShopOnEveryLayout()
{
    QFETCH(int, backend);
    QFETCH(int, names);
    QTemporaryDir dir;
    // A fixed --today keeps the demo orders' dates and accounting year the same on every run.
    QStringList args{QStringLiteral("--demo"), QStringLiteral("--today"), QStringLiteral("2026-12-12"),
                     QStringLiteral("--quiet")};
    if (names == int(testing::Names::Foreign))
        args << QStringLiteral("--foreign-names");
    WinIni ini;
    if (backend == int(Backend::PostgreSql)) {
        // The PostgreSQL rows are skipped unless the test support setup provides a server.
        TESTSUPPORT_REQUIRE_POSTGRES();
        ini.server = QStringLiteral("postgresql://") + qEnvironmentVariable("SHOP_PG_HOST") + u':'
                     + qEnvironmentVariable("SHOP_PG_PORT", QStringLiteral("5432"));
        // The process id and layout number give each run and layout its own database name.
        ini.database = QStringLiteral("shoptool_%1_layout%2").arg(QCoreApplication::applicationPid()).arg(names);
        ini.user = qEnvironmentVariable("SHOP_PG_USER", QStringLiteral("shop"));
        // --replace keeps a database left over from an earlier run from failing the test.
        args << QStringLiteral("--replace");
    } else {
        ini.server = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("shop"));
    }
    // For SQLite the database and user are passed as empty values.
    args << QStringLiteral("--server") << ini.server << QStringLiteral("--database") << ini.database
         << QStringLiteral("--user") << ini.user;
    const Run r = shopdb(args);
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const ConnectionConfig config = ConnectionConfig::fromWinIni(ini, dir.path());
    {
        ShopConnection db(config);
        QVERIFY2(db.open(), qPrintable(db.lastError()));
        QCOMPARE(statements::selectOrderNumbersByStatus(db, QStringLiteral("-")).size(), 31);
        // Columns are read by position, so the same positions must hold on every layout, including
        // the one with foreign names.
        const ShopRows header = statements::selectOrderHeader(db, QStringLiteral("05-3"));
        QCOMPARE(header.size(), 1);
        QCOMPARE(header.text(0, 8), QStringLiteral("حسین محمدی"));
        const ShopRows garments = statements::selectGarmentRows(db, QStringLiteral("05-1"));
        QCOMPARE(garments.size(), 3);
        QCOMPARE(garments.text(2, 7), QStringLiteral("یقه لک دارد"));
        const ShopRows services = statements::selectGarmentServices(db, QStringLiteral("05-1"), garments.text(0, 4));
        QCOMPARE(services.size(), 3);
        QCOMPARE(services.text(1, 4), QStringLiteral("اتو"));
        // The order total comes back as text.
        QCOMPARE(statements::selectOrderTotal(db, QStringLiteral("05-1")), std::optional<QString>(QStringLiteral("500000")));
        QCOMPARE(LoadShopSettings(db).ModelNumber, qint16(10));
    }
    QString error;
    QVERIFY2(builder::dropTarget(config, &error), qPrintable(error));
}

void ShopDbToolTest::generatedShop()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("big"));
    // 2000 generated orders with a fixed --today, so the newest order's date is known.
    const Run r = shopdb({QStringLiteral("--server"), QStringLiteral("sqlite:") + target, QStringLiteral("--orders"),
                          QStringLiteral("2000"), QStringLiteral("--today"), QStringLiteral("2026-12-12")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    ShopConnection db(ConnectionConfig::fromWinIni({QStringLiteral("sqlite:") + target, {}, {}, {}}, dir.path()));
    QVERIFY(db.open());
    QCOMPARE(statements::selectOrderNumbersByStatus(db, QStringLiteral("-")).size(), 2000);
    // Every order has garments, each with at least one service, and the
    // order's sum is what its garments cost.
    const ShopRows check = db.select(QStringLiteral(
            "select f.FactorID, f.FactorSum, (select sum(c.Price) from FTR.FactorSellColor c where c.FactorID = f.FactorID), "
            "(select count(*) from FTR.FactorSellColor c where c.FactorID = f.FactorID and not exists "
            "(select 1 from FTR.FactorSellService s where s.FactorID = c.FactorID and s.RowIDColor = c.RowIDColor)) "
            "from FTR.FactorSell f"));
    QCOMPARE(check.size(), 2000);
    for (int i = 0; i < check.size(); ++i) {
        // The stored order sum has to match the sum of its garment prices.
        QCOMPARE(check.text(i, 1), check.text(i, 2));
        QCOMPARE(check.text(i, 3), QStringLiteral("0"));
    }
    // Both filters have orders to list, and the newest orders came in on the given day.
    QVERIFY(statements::selectOrderNumbersByStatus(db, QStringLiteral("0")).size() > 0);
    QVERIFY(statements::selectOrderNumbersByStatus(db, QStringLiteral("1")).size() > 0);
    // Order 2000 is the newest, and its intake date is expected to be the --today day in the
    // shop's date format.
    QCOMPARE(statements::selectOrderHeader(db, QStringLiteral("05-2000")).text(0, 3), QStringLiteral("1405/09/20"));
}

void ShopDbToolTest::postgresDemoShop()
{
    TESTSUPPORT_REQUIRE_POSTGRES();
    const QString server = QStringLiteral("postgresql://") + qEnvironmentVariable("SHOP_PG_HOST") + u':'
                           + qEnvironmentVariable("SHOP_PG_PORT", QStringLiteral("5432"));
    // The process id gives this run its own database name.
    const QString database = QStringLiteral("shoptool_%1").arg(QCoreApplication::applicationPid());
    const QStringList target{QStringLiteral("--server"), server, QStringLiteral("--database"), database,
                             QStringLiteral("--user"), qEnvironmentVariable("SHOP_PG_USER", QStringLiteral("shop"))};
    Run r = shopdb(target + QStringList{QStringLiteral("--demo"), QStringLiteral("--replace")});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // No password and an empty base folder, which is fine because only SQLite uses the folder.
    const ConnectionConfig config = ConnectionConfig::fromWinIni(
            {server, database, qEnvironmentVariable("SHOP_PG_USER", QStringLiteral("shop")), QString()}, QString());
    {
        ShopConnection db(config);
        QVERIFY2(db.open(), qPrintable(db.lastError()));
        QCOMPARE(statements::selectOrderNumbersByStatus(db, QStringLiteral("-")).size(), 31);
        // Without --replace an existing database is left alone.
        r = shopdb(target + QStringList{QStringLiteral("--empty")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(statements::selectOrderNumbersByStatus(db, QStringLiteral("-")).size(), 31);
    }
    QString error;
    // The test drops its own database so the server is left as it was found.
    QVERIFY2(builder::dropTarget(config, &error), qPrintable(error));
}

QTEST_GUILESS_MAIN(ShopDbToolTest)
#include "tst_shopdbtool.moc"
