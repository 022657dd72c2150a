// Kills a station part-way through one clerk's action and checks that the
// shop holds either all of the action or none of it: garment flags, log
// rows, the ready notice, its withdrawal and the message event together.
// SQLite: the process is killed at its first write to each shop file in
// turn (strace's fault injection). PostgreSQL: its server backend is
// terminated while the action waits on a lock held by the test.
#include "db/shopconnection.h"
#include "db/shopstatements.h"
#include "db/testing/testshop.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace shopdb;
namespace st = shopdb::statements;

namespace {

// One action of the suite: what the driver is told, and the order it touches.
struct Action {
    QString name;
    QStringList args;   // after WININI YEAR
    QString number;     // order number
};

QList<Action> actions()
{
    const QString wideKey = QString::number(testing::kWideGarmentKey);
    return {
        // Order 6: its second garment is the last one undone; marking it
        // queues the ready notice and the message event.
        {QStringLiteral("mark"), {QStringLiteral("mark"), QStringLiteral("6"), QStringLiteral("2")}, QStringLiteral("6")},
        // Order 2 is all done and its notice is queued: un-marking withdraws it.
        {QStringLiteral("unmark"), {QStringLiteral("unmark"), QStringLiteral("2"), QStringLiteral("1")}, QStringLiteral("2")},
        // 100 garments, every third done: all of them, then the notice.
        {QStringLiteral("all-items"), {QStringLiteral("all"), QString::fromLatin1(testing::kLargeOrderNumber)},
         QString::fromLatin1(testing::kLargeOrderNumber)},
        // A scan of the one garment of its order: loads, marks, notifies.
        {QStringLiteral("scan"), {QStringLiteral("scan"), wideKey}, QString::fromLatin1(testing::kWideKeyOrderNumber)},
    };
}

// What the action may change, read by position or through the columns the
// shop's contract names, so a foreign shop reads the same. The request's
// date and time are left out: they come from the clock of each run.
QStringList shopState(ShopConnection &db, const QString &factorId, QString *error)
{
    QStringList state;
    const ShopRows garments = st::selectGarmentRows(db, factorId);
    const ShopRows log = db.select(QStringLiteral("select * from velmora.Client order by RowID"));
    const ShopRows notices = db.select(QStringLiteral("Select * From sms.RequestSendSMS order by SMSRowID"));
    const ShopRows events = db.select(QStringLiteral("Select * From sms.SMSBox order by ID"));
    for (const ShopRows *rows : {&garments, &log, &notices, &events}) {
        if (!rows->ok()) {
            *error = rows->error();
            return {};
        }
    }
    for (int r = 0; r < garments.size(); ++r)
        state << QStringLiteral("garment %1 done %2 returned %3 note %4")
                         .arg(garments.text(r, 13), garments.text(r, 11), garments.text(r, 15), garments.text(r, 16));
    for (int r = 0; r < log.size(); ++r)
        state << QStringLiteral("log %1 %2 %3 %4").arg(log.text(r, 0), log.text(r, 1), log.text(r, 2), log.text(r, 3));
    for (int r = 0; r < notices.size(); ++r)
        state << QStringLiteral("notice %1 for %2: %3").arg(notices.text(r, 1), notices.text(r, 5), notices.text(r, 2));
    for (int r = 0; r < events.size(); ++r)
        state << QStringLiteral("event %1 %2 %3").arg(events.text(r, 1), events.text(r, 2), events.text(r, 3));
    return state;
}

QString driverPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/crashdriver");
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QStringList files = QDir(from).entryList(QDir::Files);
    for (const QString &f : files) {
        if (!QFile::copy(QDir(from).filePath(f), QDir(to).filePath(f)))
            return false;
    }
    return true;
}

bool writeIni(const QString &folder, const WinIni &ini)
{
    QFile file(QDir(folder).filePath(QStringLiteral("win.ini")));
    return file.open(QIODevice::WriteOnly) && file.write(winIniText(ini)) > 0;
}

} // namespace

class CrashTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sqliteKilledAtFirstWrite_data();
    void sqliteKilledAtFirstWrite();
    void postgresBackendTerminated_data();
    void postgresBackendTerminated();

private:
    std::unique_ptr<testing::TestShop> prepare(Backend backend, testing::Names names, const Action &action);
    QString m_strace;
};

void CrashTest::initTestCase()
{
    QVERIFY2(QFileInfo(driverPath()).isExecutable(), qPrintable(driverPath()));
    m_strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    QVERIFY2(!m_strace.isEmpty(), "strace is not installed (scripts/install-deps.sh installs it)");
    // A sandbox may forbid tracing: that is a setup fault, not a pass.
    QProcess probe;
    probe.start(m_strace, {QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                           QStringLiteral("true")});
    QVERIFY(probe.waitForFinished(20000));
    QVERIFY2(probe.exitCode() == 0, qPrintable(QString::fromLocal8Bit(probe.readAllStandardError())));
}

std::unique_ptr<testing::TestShop> CrashTest::prepare(Backend backend, testing::Names names, const Action &action)
{
    testing::ShopOptions options;
    options.backend = backend;
    options.names = names;
    options.largeOrderGarments = 100;
    options.wideKeyOrder = true;
    QString error;
    auto shop = testing::createShop(options, &error);
    if (!shop) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    if (action.name == QLatin1String("unmark")) {
        const ExecResult r = st::appendNoticeRequest(shop->db(), QStringLiteral("09351234567"), QStringLiteral("ready"),
                                                     QStringLiteral("1405/09/21"), QStringLiteral("10:00:00"),
                                                     action.number);
        if (!r.ok) {
            qWarning("%s", qPrintable(r.error));
            return nullptr;
        }
    }
    return shop;
}

void CrashTest::sqliteKilledAtFirstWrite_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<bool>("written");
    // The first write to each file, and the end of each journal: a file's
    // commit is final once its journal is cut, so between two of those the
    // files would disagree unless the commit spans them all.
    const QString writes = QStringLiteral("write,pwrite64,writev,pwritev,pwritev2");
    const QString ends = QStringLiteral("ftruncate,truncate,unlink,unlinkat");
    const QList<Action> all = actions();
    for (int a = 0; a < all.size(); ++a) {
        for (const char *file : {"FTR.db-journal", "FTR.db", "sms.db-journal", "sms.db", "velmora.db-journal",
                                 "velmora.db", "Setting.db"}) {
            const QString name = QString::fromLatin1(file);
            // Settings are only read; the all-items action keeps no log rows.
            const bool written = !name.startsWith(QLatin1String("Setting"))
                                 && !(all.at(a).name == QLatin1String("all-items") && name.startsWith(QLatin1String("velmora")));
            QTest::addRow("%s, first write to %s", qPrintable(all.at(a).name), file) << a << name << writes << written;
            if (name.endsWith(QLatin1String("-journal")))
                QTest::addRow("%s, end of %s", qPrintable(all.at(a).name), file) << a << name << ends << written;
        }
    }
}

void CrashTest::sqliteKilledAtFirstWrite()
{
    QFETCH(int, action);
    QFETCH(QString, file);
    QFETCH(QString, calls);
    QFETCH(bool, written);
    const Action act = actions().at(action);
    auto shop = prepare(Backend::Sqlite, testing::Names::Own, act);
    QVERIFY(shop);
    const QString factorId = shop->year() + u'-' + act.number;
    QString error;
    const QStringList before = shopState(shop->db(), factorId, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    shop->db().close();

    // The same action run to its end on a copy gives the "all" state.
    QTemporaryDir work;
    const QString reference = work.filePath(QStringLiteral("reference"));
    const QString crashed = work.filePath(QStringLiteral("crashed"));
    for (const QString &folder : {reference, crashed}) {
        QVERIFY(copyFolder(shop->config().sqliteFolder, folder));
        WinIni ini = shop->winIni();
        ini.server = QStringLiteral("sqlite:") + folder;
        QVERIFY(writeIni(folder, ini));
    }
    const QStringList args = QStringList{QStringLiteral("win.ini"), shop->year()} + act.args;
    QProcess run;
    run.setWorkingDirectory(reference);
    run.start(driverPath(), QStringList{QDir(reference).filePath(QStringLiteral("win.ini"))} + args.mid(1));
    QVERIFY(run.waitForFinished(60000));
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(run.readAllStandardError())));
    ConnectionConfig refConfig = shop->config();
    refConfig.sqliteFolder = reference;
    ShopConnection refDb(refConfig);
    QVERIFY2(refDb.open(), qPrintable(refDb.lastError()));
    const QStringList after = shopState(refDb, factorId, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(after != before);

    // Killed as it enters the first of those calls on the file, before it runs.
    const QString target = QDir(crashed).filePath(file);
    QProcess killed;
    killed.start(m_strace, QStringList{QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                                       QStringLiteral("/dev/null"), QStringLiteral("-P"), target,
                                       QStringLiteral("-e"), QStringLiteral("trace=") + calls,
                                       QStringLiteral("-e"), QStringLiteral("inject=%1:signal=KILL").arg(calls),
                                       driverPath(), QDir(crashed).filePath(QStringLiteral("win.ini"))}
                                   + args.mid(1));
    QVERIFY(killed.waitForFinished(60000));
    // strace dies of the signal its tracee got.
    const bool wasKilled = killed.exitStatus() == QProcess::CrashExit || killed.exitCode() == 128 + 9;
    QVERIFY2(wasKilled || killed.exitCode() == 0, qPrintable(QString::fromLocal8Bit(killed.readAllStandardError())));
    QCOMPARE(wasKilled, written);

    ConnectionConfig crashConfig = shop->config();
    crashConfig.sqliteFolder = crashed;
    ShopConnection crashDb(crashConfig);
    QVERIFY2(crashDb.open(), qPrintable(crashDb.lastError()));
    const QStringList found = shopState(crashDb, factorId, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (found != before && found != after) {
        qWarning("before:\n%s\nafter:\n%s\nfound:\n%s", qPrintable(before.join(u'\n')),
                 qPrintable(after.join(u'\n')), qPrintable(found.join(u'\n')));
        QFAIL("the shop holds part of the action");
    }
    if (!wasKilled)
        QCOMPARE(found, after);
}

void CrashTest::postgresBackendTerminated_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("lockedTable");
    // The lock stops each action after some of its rows are written.
    QTest::newRow("mark: garment stored, log waits") << 0 << QStringLiteral("velmora.Client");
    QTest::newRow("unmark: garment and log stored, withdrawal waits") << 1 << QStringLiteral("sms.RequestSendSMS");
    QTest::newRow("all-items: 100 garments stored, notice waits") << 2 << QStringLiteral("sms.RequestSendSMS");
    QTest::newRow("scan: garment, log and notice stored, event waits") << 3 << QStringLiteral("sms.SMSBox");
}

void CrashTest::postgresBackendTerminated()
{
    TESTSUPPORT_REQUIRE_POSTGRES();
    QFETCH(int, action);
    QFETCH(QString, lockedTable);
    const Action act = actions().at(action);
    // The foreign layout has the 64-bit garment key the scan needs.
    auto shop = prepare(Backend::PostgreSql, testing::Names::Foreign, act);
    QVERIFY(shop);
    const QString factorId = shop->year() + u'-' + act.number;
    QString error;
    const QStringList before = shopState(shop->db(), factorId, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QTemporaryDir program;
    QVERIFY(shop->writeWinIni(program.path(), &error));
    auto blocker = shop->openAnother(&error);
    QVERIFY2(blocker, qPrintable(error));
    QVERIFY(blocker->beginTransaction());
    QVERIFY(blocker->execute(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(lockedTable)).ok);

    QProcess driver;
    driver.start(driverPath(), QStringList{QDir(program.path()).filePath(QStringLiteral("win.ini")), shop->year()}
                                       + act.args);
    QVERIFY(driver.waitForStarted());
    QString pid;
    QDeadlineTimer deadline(30000);
    while (pid.isEmpty() && !deadline.hasExpired() && driver.state() == QProcess::Running) {
        const ShopRows waiting = shop->db().select(
                QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                               "AND wait_event_type = 'Lock' AND pid <> pg_backend_pid()"));
        if (waiting.ok() && waiting.size() == 1)
            pid = waiting.text(0, 0);
        else
            QThread::msleep(20);
    }
    QVERIFY2(!pid.isEmpty(), "the action never reached the locked table");
    const ShopRows terminated =
            shop->db().select(QStringLiteral("SELECT pg_terminate_backend(CAST(? AS INTEGER))"), {pid});
    QVERIFY2(terminated.ok(), qPrintable(terminated.error()));
    blocker->rollbackTransaction();
    QVERIFY(driver.waitForFinished(60000));
    // The station saw the failure: it must not report success.
    QCOMPARE(driver.exitCode(), 1);

    const QStringList found = shopState(shop->db(), factorId, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(found, before);
}

QTEST_GUILESS_MAIN(CrashTest)
#include "tst_crash.moc"
