// The connection's configuration and failures, and how it keeps the
// embedded shop's files (on both layouts of the fixture).
#include "db/localfiles.h"
#include "db/shopconnection.h"
#include "db/shopstatements.h"
#include "db/testing/testshop.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace shopdb;

// Registers Backend with Qt's meta-type system, so serverLine_data can put it in a QTest column
// and serverLine can read it back with QFETCH.
Q_DECLARE_METATYPE(shopdb::Backend)

class ShopConnectionTest : public QObject
{
    Q_OBJECT

private slots:
    void winIniLines_data();
    void winIniLines();
    void winIniTooShort_data();
    void winIniTooShort();
    void winIniMissing();
    void serverLine_data();
    void serverLine();
    void odbcStringKeepsValuesInside_data();
    void odbcStringKeepsValuesInside();
    void sqliteFolderMustHoldTheShop_data();
    void sqliteFolderMustHoldTheShop();
    void sqlServerRefusedConnection();
    void postgresRefusedConnection();
    void statementsNeedAnOpenConnection();
    void nulInWinIniIsShownNotCut_data();
    void nulInWinIniIsShownNotCut();
    void shopFilesCommitTogether_data();
    void shopFilesCommitTogether();
    void statisticsFollowTheShop();
    void walShopIsSwitchedWhenAlone_data();
    void walShopIsSwitchedWhenAlone();

private:
    // Writes the bytes as win.ini in the temporary folder and returns the path. An empty path
    // means the file could not be opened or was written short. Callers pass even an empty path
    // straight to readWinIni, so such a failure shows up there.
    static QString writeFile(const QTemporaryDir &dir, const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("win.ini"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }
};

// Each row gives raw file bytes and the four values readWinIni must return, in order: server,
// database, user, password. The password keeps its semicolon, quote and trailing blank, so lines
// are split only at line breaks and never trimmed.
void ShopConnectionTest::winIniLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    const QStringList four{QStringLiteral("srv\\SQL"), QStringLiteral("TeyraDryCleaningSystem"),
                           QStringLiteral("sa"), QStringLiteral("p; w'd ")};
    QTest::newRow("CR LF, last line without break")
            << QByteArray("srv\\SQL\r\nTeyraDryCleaningSystem\r\nsa\r\np; w'd ") << four;
    QTest::newRow("CR LF everywhere") << QByteArray("srv\\SQL\r\nTeyraDryCleaningSystem\r\nsa\r\np; w'd \r\n")
                                      << four;
    // Bare LF breaks must give the same four values as CR LF, so no CR may be left at the end of a
    // value.
    QTest::newRow("LF only") << QByteArray("srv\\SQL\nTeyraDryCleaningSystem\nsa\np; w'd \n") << four;
    // Lines after the fourth are passed over without error.
    QTest::newRow("further lines ignored")
            << QByteArray("srv\\SQL\r\nTeyraDryCleaningSystem\r\nsa\r\np; w'd \r\nextra\r\nmore") << four;
    // Empty third and fourth lines still count as lines: they give an empty user and password, not
    // a too-short error.
    QTest::newRow("empty user and password")
            << QByteArray("sqlite:shop\r\nTeyraDryCleaningSystem\r\n\r\n\r\n")
            << QStringList{QStringLiteral("sqlite:shop"), QStringLiteral("TeyraDryCleaningSystem"), QString(),
                           QString()};
}

// If the reader refuses the file, its own message is shown. The four fields are compared as one
// list, so a mismatch shows all of them at once.
void ShopConnectionTest::winIniLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = writeFile(dir, bytes);
    WinIni ini;
    QString error;
    QVERIFY2(readWinIni(path, &ini, &error), qPrintable(error));
    QCOMPARE(QStringList({ini.server, ini.database, ini.user, ini.password}), expected);
}

void ShopConnectionTest::winIniTooShort_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("missing");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("database server (line 1)");
    QTest::newRow("three lines") << QByteArray("srv\r\ndb\r\nuser\r\n") << QStringLiteral("password (line 4)");
    QTest::newRow("two lines, no break") << QByteArray("srv\r\ndb") << QStringLiteral("user (line 3)");
}

// A short file must be refused, and its message must name both the file's path and the missing
// line.
void ShopConnectionTest::winIniTooShort()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, missing);
    QTemporaryDir dir;
    const QString path = writeFile(dir, bytes);
    WinIni ini;
    QString error;
    QVERIFY(!readWinIni(path, &ini, &error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY2(error.contains(missing), qPrintable(error));
}

// Neither reader may succeed on a file that is not there. Both messages must name their file, and
// the win.ini message must also say it does not exist. RegAddress.inf is never created in this
// folder.
void ShopConnectionTest::winIniMissing()
{
    QTemporaryDir dir;
    WinIni ini;
    QString error;
    QVERIFY(!readWinIni(dir.filePath(QStringLiteral("win.ini")), &ini, &error));
    QVERIFY2(error.contains(QStringLiteral("win.ini")) && error.contains(QStringLiteral("does not exist")),
             qPrintable(error));

    QString key;
    QVERIFY(!readRegAddress(dir.filePath(QStringLiteral("RegAddress.inf")), &key, &error));
    QVERIFY2(error.contains(QStringLiteral("RegAddress.inf")), qPrintable(error));
}

// Each row gives a server line as win.ini holds it and what fromWinIni must make of it, with
// "/opt/station" as the program folder. Rows with problem set check only the backend and that a
// problem text exists; their host, port and folder are not compared.
void ShopConnectionTest::serverLine_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<shopdb::Backend>("backend");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("problem");

    // The one-letter names keep each table row on a single line.
    const Backend S = Backend::Sqlite, P = Backend::PostgreSql, M = Backend::SqlServer;
    auto row = [](const char *name, const char *server, Backend b, const char *host, int port,
                  const char *folder, bool problem) {
        QTest::newRow(name) << QString::fromUtf8(server) << b << QString::fromUtf8(host) << port
                            << QString::fromUtf8(folder) << problem;
    };
    // A relative sqlite path is joined to the program folder, e.g. "data/shop" gives
    // "/opt/station/data/shop". An absolute path is kept as it is.
    row("sqlite relative", "sqlite:data/shop", S, "", -1, "/opt/station/data/shop", false);
    row("sqlite absolute", "sqlite:/var/lib/shop", S, "", -1, "/var/lib/shop", false);
    // The prefix is matched without regard to case, and surrounding blanks are dropped, so "
    // SQLITE:shop  " still gives "/opt/station/shop".
    row("sqlite upper case, blanks", "  SQLITE:shop  ", S, "", -1, "/opt/station/shop", false);
    // Nothing after the prefix means the program folder itself.
    row("sqlite empty = program folder", "sqlite:", S, "", -1, "/opt/station", false);
    // Port -1 stands for no port given in the line.
    row("pg host", "postgresql://db.shop.lan", P, "db.shop.lan", -1, "", false);
    row("pg host port", "postgresql://10.0.0.5:5433", P, "10.0.0.5", 5433, "", false);
    // A third slash marks a socket folder. The host is then that folder's path, and a trailing
    // ":number" after it is the port.
    row("pg socket folder", "postgresql:///run/shop/pgsock", P, "/run/shop/pgsock", -1, "", false);
    row("pg socket folder port", "postgresql:///run/shop/pgsock:55432", P, "/run/shop/pgsock", 55432, "", false);
    // An IPv6 address needs brackets, and they are dropped from the host. Without brackets, or
    // with an unclosed one, the line is a problem.
    row("pg ipv6", "postgresql://[::1]:5432", P, "::1", 5432, "", false);
    // A port of 99999 or 0 is refused, and so is a port written with letters.
    row("pg bad port", "postgresql://host:99999", P, "", -1, "", true);
    row("pg no host", "postgresql://", P, "", -1, "", true);
    row("pg junk", "postgresql://host:port/x", P, "", -1, "", true);
    row("pg port 0", "postgresql://host:0", P, "", -1, "", true);
    // User info, a query part or a path after the host are refused, not ignored.
    row("pg user in address", "postgresql://shop@host:5432", P, "", -1, "", true);
    row("pg query", "postgresql://host?sslmode=disable", P, "", -1, "", true);
    row("pg ipv6 unclosed", "postgresql://[::1:5432", P, "", -1, "", true);
    row("pg ipv6 without brackets", "postgresql://::1", P, "", -1, "", true);
    // A colon inside a socket folder path is refused, since it could not be told apart from the
    // one before a port.
    row("pg socket folder with colon", "postgresql:///run/a:b/pgsock", P, "", -1, "", true);
    row("pg other scheme spelling", "postgres://db.shop.lan:6000", P, "db.shop.lan", 6000, "", false);
    // A line with neither prefix is read as SQL Server. A backslash instance name stays in the
    // host whole.
    row("sql server instance", "SHOPPC\\SQLEXPRESS", M, "SHOPPC\\SQLEXPRESS", -1, "", false);
    row("sql server port", "10.0.0.9,1433", M, "10.0.0.9", 1433, "", false);
    row("sql server bad port", "10.0.0.9,x", M, "", -1, "", true);
    // An empty line still picks SQL Server, but it carries a problem.
    row("empty line", "", M, "", -1, "", true);
}

// Every accepted line must pass the database name through untouched; that is checked last.
void ShopConnectionTest::serverLine()
{
    QFETCH(QString, server);
    QFETCH(shopdb::Backend, backend);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QString, folder);
    QFETCH(bool, problem);
    const ConnectionConfig c = ConnectionConfig::fromWinIni(
            {server, QStringLiteral("TeyraDryCleaningSystem"), QStringLiteral("u"), QStringLiteral("p")},
            QStringLiteral("/opt/station"));
    QCOMPARE(c.backend, backend);
    // Only whether a problem text exists is compared, not its wording.
    QCOMPARE(!c.problem.isEmpty(), problem);
    if (problem)
        return;
    QCOMPARE(c.host, host);
    QCOMPARE(c.port, port);
    QCOMPARE(c.sqliteFolder, folder);
    QCOMPARE(c.database, QStringLiteral("TeyraDryCleaningSystem"));
}

// Each row gives a password and the exact PWD part the ODBC string must contain. A plain value
// goes in bare. A value with a semicolon or a leading blank is wrapped in braces, and a closing
// brace inside them is doubled: "a}b;" becomes "PWD={a}}b;};". Left bare, "x;DATABASE=master"
// would add a second DATABASE keyword.
void ShopConnectionTest::odbcStringKeepsValuesInside_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("pwdPart");
    QTest::newRow("plain") << QStringLiteral("pqmzrtw") << QStringLiteral("PWD=pqmzrtw;");
    QTest::newRow("semicolon would add a keyword") << QStringLiteral("x;DATABASE=master") << QStringLiteral("PWD={x;DATABASE=master};");
    QTest::newRow("closing brace doubled") << QStringLiteral("a}b;") << QStringLiteral("PWD={a}}b;};");
    QTest::newRow("leading blank kept") << QStringLiteral(" pw") << QStringLiteral("PWD={ pw};");
}

// The driver name is set after fromWinIni, so odbcConnectionString must take it from the config
// field. The prefix check also fixes the order: driver, server, database, user.
void ShopConnectionTest::odbcStringKeepsValuesInside()
{
    QFETCH(QString, password);
    QFETCH(QString, pwdPart);
    ConnectionConfig c = ConnectionConfig::fromWinIni(
            {QStringLiteral("SHOPPC\\SQLEXPRESS"), QStringLiteral("TeyraDryCleaningSystem"), QStringLiteral("sa"),
             password},
            QStringLiteral("/opt"));
    c.odbcDriver = QStringLiteral("FreeTDS");
    const QString s = odbcConnectionString(c);
    QVERIFY2(s.startsWith(QStringLiteral("DRIVER={FreeTDS};SERVER=SHOPPC\\SQLEXPRESS;DATABASE=TeyraDryCleaningSystem;"
                                         "UID=sa;")),
             qPrintable(s));
    QVERIFY2(s.contains(pwdPart), qPrintable(s));
    // The string must also ask for UTF-8 client text.
    QVERIFY(s.contains(QStringLiteral("ClientCharset=UTF-8")));
}

// Each row lists the files to create in the shop folder. An empty list means the folder itself is
// never made. A lone empty name makes the folder but no file. The three names leave out sms.db.
// message is the part lastError must contain.
void ShopConnectionTest::sqliteFolderMustHoldTheShop_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message");
    QTest::newRow("no folder") << QStringList() << QStringLiteral("does not exist");
    QTest::newRow("empty folder") << QStringList{QString()} << QStringLiteral("FTR.db is missing");
    QTest::newRow("sms missing") << QStringList{QStringLiteral("FTR.db"), QStringLiteral("Setting.db"), QStringLiteral("velmora.db")}
                               << QStringLiteral("sms.db is missing");
}

// The server line "sqlite:shop" is resolved against the temporary folder, so folder is exactly the
// path open must name.
void ShopConnectionTest::sqliteFolderMustHoldTheShop()
{
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shop"));
    // Only the "no folder" row has an empty list, so every other row gets the folder.
    if (!files.isEmpty())
        QVERIFY(QDir().mkpath(folder));
    for (const QString &f : files) {
        // An empty name stands for no file; it serves only to make the folder exist.
        if (f.isEmpty())
            continue;
        QFile file(QDir(folder).filePath(f));
        // Opening for writing creates an empty file, which is enough for the existence check.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The database, user and password are empty; an embedded shop reads only the server line here.
    ShopConnection db(ConnectionConfig::fromWinIni({QStringLiteral("sqlite:shop"), QString(), QString(), QString()},
                                                   dir.path()));
    QVERIFY(!db.open());
    QVERIFY2(db.lastError().contains(message) && db.lastError().contains(folder), qPrintable(db.lastError()));
    // Opening must not have made an empty shop where there was none.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), files.filter(QRegularExpression(QStringLiteral(".+"))).size());
}

// The port after the comma is 1, so this is a SQL Server config aimed at a closed port on this
// machine. The connect should then be refused at once rather than time out.
void ShopConnectionTest::sqlServerRefusedConnection()
{
    // Nothing listens on port 1 of the loopback address.
    ShopConnection db(ConnectionConfig::fromWinIni(
            {QStringLiteral("127.0.0.1,1"), QStringLiteral("TeyraDryCleaningSystem"), QStringLiteral("sa"),
             QStringLiteral("pw")},
            QStringLiteral("/opt")));
    QCOMPARE(db.backend(), Backend::SqlServer);
    QElapsedTimer t;
    t.start();
    // A failed open must also leave isOpen false.
    QVERIFY(!db.open());
    QVERIFY(!db.isOpen());
    QVERIFY2(db.lastError().contains(QStringLiteral("SQL Server database \"TeyraDryCleaningSystem\" on 127.0.0.1")),
             qPrintable(db.lastError()));
    // The timer starts just before open, so this limit covers the open alone.
    QVERIFY2(t.elapsed() < 30000, "a refused connection must fail promptly");
    // The statements then fail too, instead of pretending to have found nothing.
    QVERIFY(!db.select(QStringLiteral("select 1")).ok());
}

// The server line makes the temporary folder a socket folder with port 1. No PostgreSQL server
// listens there, so open must fail, and its message must name both the database and the folder.
void ShopConnectionTest::postgresRefusedConnection()
{
    QTemporaryDir dir;
    ShopConnection db(ConnectionConfig::fromWinIni({QStringLiteral("postgresql://") + dir.path() + QStringLiteral(":1"),
                                                    QStringLiteral("shop"), QStringLiteral("shop"), QString()},
                                                   QStringLiteral("/opt")));
    QVERIFY(!db.open());
    QVERIFY2(db.lastError().contains(QStringLiteral("PostgreSQL database \"shop\" on ") + dir.path()),
             qPrintable(db.lastError()));
}

// Statements are run without open ever being called, and the folder does not exist either. select
// must give a failed, empty result, and execute must fail with an error saying the connection is
// not open.
void ShopConnectionTest::statementsNeedAnOpenConnection()
{
    ShopConnection db(ConnectionConfig::fromWinIni({QStringLiteral("sqlite:nowhere"), QString(), QString(), QString()},
                                                   QStringLiteral("/nonexistent")));
    const ShopRows rows = db.select(QStringLiteral("select 1"));
    QVERIFY(!rows.ok());
    QVERIFY(rows.isEmpty());
    // The bound 1 fills the single placeholder; its value does not matter, since nothing runs.
    const ExecResult r = db.execute(QStringLiteral("delete from x where y = ?"), {1});
    QVERIFY(!r.ok);
    QVERIFY(r.error.contains(QStringLiteral("not open")));
}

// line is the index of the win.ini value that gets a NUL and "tail" appended. For the server line,
// the message must show the NUL spelled as "\0" followed by the rest. For the other three, the
// message is checked only for naming the line, counted from 1.
void ShopConnectionTest::nulInWinIniIsShownNotCut_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("server line") << 0 << QStringLiteral("\\0tail");
    QTest::newRow("database") << 1 << QStringLiteral("line 2");
    QTest::newRow("user") << 2 << QStringLiteral("line 3");
    QTest::newRow("password") << 3 << QStringLiteral("line 4");
}

// A driver would read the line only up to the NUL (another server, say); the
// message names the problem and goes on past it.
void ShopConnectionTest::nulInWinIniIsShownNotCut()
{
    QFETCH(int, line);
    QFETCH(QString, shown);
    QStringList lines{QStringLiteral("10.0.0.9"), QStringLiteral("TeyraDryCleaningSystem"), QStringLiteral("sa"),
                      QStringLiteral("pw")};
    // The NUL comes after the whole value, so the readable part is unchanged and only the NUL can
    // make open fail.
    lines[line] += QString(QChar(0)) + QStringLiteral("tail");
    ShopConnection db(ConnectionConfig::fromWinIni({lines[0], lines[1], lines[2], lines[3]}, QStringLiteral("/opt")));
    QVERIFY(!db.open());
    const QString message = db.lastError();
    QVERIFY2(message.contains(shown), qPrintable(message));
    QVERIFY(message.contains(QStringLiteral("NUL")));
    // The message itself must hold no NUL character.
    QVERIFY(!message.contains(QChar(0)));
}

// The fixture builds the shop once with the project's own table and column names and once with
// foreign ones. The enum goes through the data column as an int.
void ShopConnectionTest::shopFilesCommitTogether_data()
{
    QTest::addColumn<int>("names");
    QTest::newRow("own names") << int(testing::Names::Own);
    QTest::newRow("foreign names") << int(testing::Names::Foreign);
}

// The files hang off Shop.db in rollback-journal mode, so a transaction over
// several of them commits through a super-journal (the crash suite shows
// that it holds when the process dies).
void ShopConnectionTest::shopFilesCommitTogether()
{
    QFETCH(int, names);
    testing::ShopOptions options;
    options.names = testing::Names(names);
    QString error;
    auto shop = testing::createShop(options, &error);
    QVERIFY2(shop, qPrintable(error));
    ShopConnection &db = shop->db();
    for (const QString &schema : sqliteSchemaNames()) {
        const ShopRows mode = db.select(QStringLiteral("PRAGMA %1.journal_mode").arg(schema));
        QCOMPARE(mode.text(0, 0).toLower(), QStringLiteral("truncate"));
        QCOMPARE(db.select(QStringLiteral("PRAGMA %1.synchronous").arg(schema)).text(0, 0), QStringLiteral("2"));
    }
    // Row 0 of database_list is the main database, and column 2 is its file path. Its file name
    // must be the anchor name, the file the others hang off.
    const ShopRows files = db.select(QStringLiteral("PRAGMA database_list"));
    QCOMPARE(QFileInfo(files.text(0, 2)).fileName(), sqliteAnchorName());

    // Column 13 of the first garment row of this year's order 1 is that row's key. Both writes
    // below use it.
    const QString key = statements::selectGarmentRows(db, shop->year() + QStringLiteral("-1")).text(0, 13);
    // The two writes go to different files, FTR and velmora, so this one commit spans both.
    QVERIFY(db.beginTransaction());
    QVERIFY(statements::updateGarmentStatus(db, key, true, false, QStringLiteral("x")).ok);
    QVERIFY(statements::appendStatusLog(db, key, true, false, QStringLiteral("x")).ok);
    QVERIFY2(db.commitTransaction(), qPrintable(db.lastError()));
    // Nothing of the commit is left lying in the folder.
    const QDir folder(shop->config().sqliteFolder);
    // "*-mj*" matches super-journal files and "*-wal" matches WAL files. Either one left behind
    // would show an unfinished commit, or a file not in rollback mode.
    QCOMPARE(folder.entryList({QStringLiteral("*-mj*"), QStringLiteral("*-wal")}, QDir::Files), QStringList());
    // A second connection must find the log row, so the commit is stored in the files and not just
    // seen by this connection.
    auto other = shop->openAnother(&error);
    QVERIFY2(other, qPrintable(error));
    QCOMPARE(other->select(QStringLiteral("select * from velmora.Client")).size(), 1);
}

// The test runs once with the WAL file left alone, and once with a raw connection still reading it
// while the shop opens.
void ShopConnectionTest::walShopIsSwitchedWhenAlone_data()
{
    QTest::addColumn<bool>("otherProgramOpen");
    QTest::newRow("alone") << false;
    QTest::newRow("another program has it open") << true;
}

// A shop made in WAL mode (as this project's tool once made them) commits
// file by file: it is switched on open, which SQLite allows only while no
// other connection has the file; otherwise the open says so and changes nothing.
void ShopConnectionTest::walShopIsSwitchedWhenAlone()
{
    QFETCH(bool, otherProgramOpen);
    QString error;
    auto shop = testing::createShop(testing::ShopOptions(), &error);
    QVERIFY2(shop, qPrintable(error));
    // The fixture's own connection is closed first, so it does not count as another user of the
    // files.
    shop->db().close();
    const QDir folder(shop->config().sqliteFolder);
    // Each row gets its own Qt connection name, "wal-0" or "wal-1", so removeDatabase below drops
    // exactly that one.
    const QString name = QStringLiteral("wal-%1").arg(otherProgramOpen);
    {
        // A plain Qt SQLite connection, outside ShopConnection, switches FTR.db to WAL mode.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        raw.setDatabaseName(folder.filePath(QStringLiteral("FTR.db")));
        QVERIFY(raw.open());
        QSqlQuery q(raw);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
        q.finish();
        // In the alone case, the query and the connection are both let go, so nothing holds the
        // file when ShopConnection opens.
        if (!otherProgramOpen) {
            q = QSqlQuery();
            raw.close();
        } else {
            // The count query stays positioned on its first row, so this connection keeps the WAL
            // file in use.
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM FactorSell")) && q.next());
        }
        ShopConnection db(shop->config());
        const bool opened = db.open();
        // open must succeed exactly when it is alone, and fail while the reader is present.
        QCOMPARE(opened, !otherProgramOpen);
        if (otherProgramOpen) {
            // The refusal names the file and the wal mode it found there.
            QVERIFY2(db.lastError().contains(QStringLiteral("FTR.db")) && db.lastError().contains(QStringLiteral("wal")),
                     qPrintable(db.lastError()));
        } else {
            // After a successful open, the file reports truncate mode and the shop's data still
            // reads.
            QCOMPARE(db.select(QStringLiteral("PRAGMA FTR.journal_mode")).text(0, 0), QStringLiteral("truncate"));
            QCOMPARE(statements::selectOrderHeader(db, shop->year() + QStringLiteral("-1")).size(), 1);
        }
        // The query is dropped before close, so the connection holds no statement. The closing
        // brace then destroys raw.
        q = QSqlQuery();
        raw.close();
    }
    // removeDatabase runs only after raw has gone out of scope, since Qt cannot fully remove a
    // connection that is still referenced.
    QSqlDatabase::removeDatabase(name);
    if (otherProgramOpen) {
        // Once the other program has gone, the next start switches it.
        ShopConnection db(shop->config());
        // With the raw reader gone, a fresh ShopConnection must switch the file itself.
        QVERIFY2(db.open(), qPrintable(db.lastError()));
        QCOMPARE(db.select(QStringLiteral("PRAGMA FTR.journal_mode")).text(0, 0), QStringLiteral("truncate"));
    }
}

// Expands to a main function without a GUI application, which runs every private slot of this
// class.
QTEST_GUILESS_MAIN(ShopConnectionTest)
// The lists need statistics to take their fast plan: a made shop has them,
// and a shop that lost them (or never had any) gets them back when the
// station that used it closes.
void ShopConnectionTest::statisticsFollowTheShop()
{
    QString error;
    // The shop is made with 300 orders so its garment table has rows enough to be analysed.
    auto shop = testing::createShop(Backend::Sqlite, &error, testing::Content::Orders, 300);
    QVERIFY2(shop, qPrintable(error));
    // sqlite_stat1 holds rows for analysed tables and their indexes. A count above 0 for
    // FactorSellColor means that table has statistics.
    const QString garments = QStringLiteral("select count(*) from FTR.sqlite_stat1 where tbl = 'FactorSellColor'");
    QVERIFY(shop->db().select(garments).value(0, 0).toInt() > 0);

    // The station's connection is closed, so another connection can remove the statistics.
    shop->db().close();
    {
        // The braces end the other connection before the station reopens.
        auto other = shop->openAnother(&error);
        QVERIFY2(other, qPrintable(error));
        QVERIFY(other->execute(QStringLiteral("delete from FTR.sqlite_stat1")).ok);
    }
    ShopConnection &db = shop->db();
    QVERIFY2(db.open(), qPrintable(db.lastError()));
    // Reopening alone does not bring the statistics back.
    QCOMPARE(db.select(garments).value(0, 0).toInt(), 0);
    // The station uses the shop with a list statement before closing, as a real station would.
    QVERIFY(statements::selectOrderNumbersByStatus(db, QStringLiteral("1")).size() > 0);
    // Closing is what restores the statistics, as the next open shows.
    db.close();
    QVERIFY2(db.open(), qPrintable(db.lastError()));
    QVERIFY(db.select(garments).value(0, 0).toInt() > 0);
}

#include "tst_shopconnection.moc"
