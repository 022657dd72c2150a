/*
 * Creates and seeds shop databases for tests on SQLite or PostgreSQL. createSqliteShop attaches
 * one file per schema to an in-memory connection. createPostgresShop and copyPostgresShop work
 * through an admin connection to the postgres database. Both builders run the schema script
 * through runScript and then fill the tables with seed. exec runs each statement, preparing and
 * binding only when values are given, and puts the failing SQL and its error in *error when that
 * pointer is set. writeProgramFiles writes the RegAddress.inf and win.ini that a station reads.
 */
#include "testshop.h"

#include "solarcalendar.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace testshop {

QString currentYear()
{
    // The two-digit Solar year of today's date, e.g. "1403/05/01" gives "03".
    return modCalendar::ToSolarDate(QDate::currentDate()).mid(2, 2);
}

QString previousYear()
{
    // Adding 99 modulo 100 steps back one year with wraparound, e.g. "03" gives "02" and "00"
    // gives "99", padded to two digits.
    return QStringLiteral("%1").arg((currentYear().toInt() + 99) % 100, 2, 10, QLatin1Char('0'));
}

bool exec(QSqlDatabase db, const QString &sql, const QVariantList &values, QString *error)
{
    QSqlQuery q(db);
    // PostgreSQL cannot prepare schema statements; they carry no values anyway.
    if (values.isEmpty()) {
        if (!q.exec(sql)) {
            if (error)
                *error = sql + QStringLiteral(": ") + q.lastError().text();
            return false;
        }
        return true;
    }
    // With values, the statement is prepared and each value is bound in order to the ?
    // placeholders.
    if (!q.prepare(sql)) {
        if (error)
            *error = sql + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        if (error)
            *error = sql + QStringLiteral(": ") + q.lastError().text();
        return false;
    }
    return true;
}

bool createSqliteShop(const QString &folder, QString *error)
{
    QDir().mkpath(folder);
    // A unique connection name, so repeated calls never share a QSqlDatabase registration.
    const QString name = QUuid::createUuid().toString();
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ok = db.open();
        // Each schema is its own file in the folder, attached under the schema's name so names
        // like FTR.FactorSell resolve.
        for (const char *schema : {"FTR", "sms", "Setting", "velmora"}) {
            // Each step runs only while ok is still true, so *error keeps the first failure.
            ok = ok && exec(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(schema)),
                            {QDir(folder).filePath(QLatin1String(schema) + QStringLiteral(".db"))}, error);
        }
        // A test shop need not survive a power cut: no waiting for the disk.
        for (const char *schema : {"FTR", "sms", "Setting", "velmora"})
            ok = ok && exec(db, QStringLiteral("PRAGMA %1.synchronous = OFF").arg(QLatin1String(schema)), {}, error);
        // Schema and seed run in one transaction, and a failure skips the commit.
        ok = ok && db.transaction();
        ok = ok && runScript(db, qEnvironmentVariable("SHOP_SOURCE_DIR") + QStringLiteral("/db/sqlite.sql"), error);
        ok = ok && seed(db, error);
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool runScript(QSqlDatabase db, const QString &path, QString *error)
{
    QFile script(path);
    if (!script.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    // Lines collect until one ends in a semicolon. Whole-line -- comments are dropped, e.g.
    // "CREATE TABLE x (" and "a INT);" run as one statement without the final semicolon.
    const QString text = QString::fromUtf8(script.readAll());
    QString statement;
    for (const QString &line : text.split(u'\n')) {
        if (line.trimmed().startsWith(QStringLiteral("--")))
            continue;
        statement += line + u'\n';
        if (line.trimmed().endsWith(u';')) {
            if (!exec(db, statement.trimmed().chopped(1), {}, error))
                return false;
            statement.clear();
        }
    }
    return true;
}

namespace {

QSqlDatabase pgConnection(const QString &name, const QString &database)
{
    // The connection is configured from SHOP_PG_HOST, SHOP_PG_PORT and SHOP_PG_USER.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(qEnvironmentVariable("SHOP_PG_HOST"));
    db.setPort(qEnvironmentVariableIntValue("SHOP_PG_PORT"));
    db.setUserName(qEnvironmentVariable("SHOP_PG_USER"));
    db.setDatabaseName(database);
    return db;
}

} // namespace

bool postgresAvailable(QString *why)
{
    // Without SHOP_PG_HOST no connection is tried, and the reason names the variable.
    if (qEnvironmentVariableIsEmpty("SHOP_PG_HOST")) {
        *why = QStringLiteral("SHOP_PG_HOST is not set (start it with scripts/pg-server.sh)");
        return false;
    }
    const QString name = QUuid::createUuid().toString();
    bool ok;
    {
        // Opening the postgres maintenance database is enough to show the server is reachable.
        QSqlDatabase db = pgConnection(name, QStringLiteral("postgres"));
        ok = db.open();
        if (!ok)
            *why = db.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool createPostgresShop(const QString &databaseName, QString *serverLine, QString *error)
{
    bool ok;
    const QString admin = QUuid::createUuid().toString();
    {
        QSqlDatabase db = pgConnection(admin, QStringLiteral("postgres"));
        ok = db.open();
        // A database name cannot be a bound value; the tests choose plain names.
        ok = ok && exec(db, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(databaseName), {}, error);
        ok = ok && exec(db, QStringLiteral("CREATE DATABASE %1").arg(databaseName), {}, error);
    }
    QSqlDatabase::removeDatabase(admin);
    if (!ok)
        return false;
    const QString name = QUuid::createUuid().toString();
    {
        // The schema script and the seed run on the new database through a second connection.
        QSqlDatabase db = pgConnection(name, databaseName);
        ok = db.open();
        ok = ok && runScript(db, qEnvironmentVariable("SHOP_SOURCE_DIR") + QStringLiteral("/db/postgresql.sql"), error);
        ok = ok && seed(db, error);
    }
    QSqlDatabase::removeDatabase(name);
    // A socket folder begins with '/', which makes the third slash of the address.
    *serverLine = QStringLiteral("postgresql://%1:%2").arg(qEnvironmentVariable("SHOP_PG_HOST"))
                      .arg(qEnvironmentVariableIntValue("SHOP_PG_PORT"));
    return ok;
}

bool copyPostgresShop(const QString &templateName, const QString &databaseName, QString *error)
{
    bool ok;
    const QString admin = QUuid::createUuid().toString();
    {
        QSqlDatabase db = pgConnection(admin, QStringLiteral("postgres"));
        ok = db.open();
        ok = ok && exec(db, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(databaseName), {}, error);
        // Copies an already seeded database as a template instead of running the script and the
        // seed again.
        ok = ok && exec(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(databaseName, templateName), {}, error);
    }
    QSqlDatabase::removeDatabase(admin);
    return ok;
}

namespace {

// A null QString binds as NULL; the shop's text columns hold empty text.
QString t(const QString &s)
{
    // A null string becomes an empty one, e.g. QString() for a missing note.
    return s.isNull() ? QStringLiteral("") : s;
}

// ok carries across inserts: after the first failure, later run calls do nothing, so *error keeps
// the first error.
struct Seeder
{
    QSqlDatabase db;
    QString *error;
    bool ok = true;

    void run(const QString &sql, const QVariantList &values)
    {
        ok = ok && exec(db, sql, values, error);
    }
    void order(const QString &year, const QString &number, int customerId, const QString &name,
               const QString &phone, const QString &dateIn, double sum)
    {
        run(QStringLiteral("INSERT INTO FTR.FactorSell (FactorID, FactorNumber, FactorYear, DateIN, TimeIN, "
                           "CustomerID, CustomerName, CustomerPhone, FactorSum) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {year + u'-' + number, number, year, dateIn, QStringLiteral("10:00"), customerId, name, phone, sum});
    }
    void garment(int rowPK, const QString &year, const QString &number, int rowId, const QString &clothing,
                 int rowIdColor, const QString &colour, const QString &descriptions, int done, int returned,
                 const QString &note)
    {
        run(QStringLiteral("INSERT INTO FTR.FactorSellColor (RowPK, RowID, ClothingName, RowIDColor, ColorName, "
                           "Descriptions, FactorNumber, FactorID, StatusDo, StatusDoBack, StatusDoDescription) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {rowPK, rowId, t(clothing), rowIdColor, t(colour), t(descriptions), number, year + u'-' + number, done,
             returned, t(note)});
    }
    void service(int rowPK, const QString &year, const QString &number, int rowIdColor, const QString &name)
    {
        run(QStringLiteral("INSERT INTO FTR.FactorSellService (RowPK, FactorID, RowIDColor, ServiceName) "
                           "VALUES (?, ?, ?, ?)"),
            {rowPK, year + u'-' + number, rowIdColor, name});
    }
};

} // namespace

bool seed(QSqlDatabase db, QString *error)
{
    Seeder s{db, error};
    const QString y = currentYear();
    const QString py = previousYear();
    const QString today = modCalendar::ToSolarDate(QDate::currentDate());
    // A date in the current Solar year, day 15 of month 1, e.g. "1403/01/15" for year 03.
    const QString earlier = QStringLiteral("14%1/01/15").arg(y);

    // The first order's garments are in three states: 501 open, 502 done with a note, and 503
    // returned with a note holding quotes and a newline.
    s.order(y, kOrderWithMobile, 17, QStringLiteral(u"رضا احمدي"), QStringLiteral("02188776655-09351112233"), today, kTotal1001);
    s.garment(501, y, kOrderWithMobile, 1, QStringLiteral(u"کت"), 11, QStringLiteral(u"مشکي"), QStringLiteral(u"جيب پاره"), 0, 0, QString());
    s.garment(502, y, kOrderWithMobile, 2, QStringLiteral(u"شلوار"), 12, QStringLiteral(u"طوسي"), QString(), 1, 0, QStringLiteral(u"آماده"));
    s.garment(503, y, kOrderWithMobile, 3, QStringLiteral(u"پيراهن"), 13, QStringLiteral(u"سفيد"), QString(), 0, 1,
              QStringLiteral(u"it's \"torn\"\nسمت چپ"));
    // Services attach to garments through RowIDColor, e.g. 11 ties these two services to garment
    // 501.
    s.service(1, y, kOrderWithMobile, 11, QStringLiteral(u"خشکشويي"));
    s.service(2, y, kOrderWithMobile, 11, QStringLiteral(u"اتو"));
    s.service(3, y, kOrderWithMobile, 12, QStringLiteral(u"لکه گيري"));
    s.service(4, y, kOrderWithMobile, 12, QStringLiteral(u"اتو"));
    s.service(5, y, kOrderWithMobile, 12, QStringLiteral(u"بسته بندي"));
    s.run(QStringLiteral("INSERT INTO FTR.FactorSellPayment (RowPK, FactorID, Amount) VALUES (?, ?, ?)"),
          {1, y + QStringLiteral("-") + kOrderWithMobile, 500000});

    s.order(y, kOrderNoMobile, 18, QStringLiteral(u"مريم کريمي"), QStringLiteral("0912 123 4567"), earlier, 80000);
    s.garment(601, y, kOrderNoMobile, 1, QStringLiteral(u"مانتو"), 21, QStringLiteral(u"آبي"), QString(), 0, 0, QString());
    s.garment(602, y, kOrderNoMobile, 2, QStringLiteral(u"روسري"), 22, QStringLiteral(u"قرمز"), QString(), 0, 0, QString());

    // An order with no garments.
    s.order(y, kOrderEmpty, 19, QStringLiteral(u"علي"), QStringLiteral("09121234567"), earlier, 0);

    s.order(y, kOrderAllDone, 20, QStringLiteral(u"سارا"), QStringLiteral("09127654321"), earlier, 300000);
    s.garment(801, y, kOrderAllDone, 1, QStringLiteral(u"پالتو"), 41, QStringLiteral(u"قهوه اي"), QString(), 1, 0, QString());

    // Dated in month 12 of the previous year.
    s.order(py, kOrderLastYear, 21, QStringLiteral(u"حسن"), QStringLiteral("09131112222"), QStringLiteral("14%1/12/25").arg(py), 50000);
    s.garment(701, py, kOrderLastYear, 1, QStringLiteral(u"کاپشن"), 51, QStringLiteral(u"سبز"), QString(), 0, 0, QString());

    s.order(y, kOrderBig, 22, QStringLiteral(u"هتل پارس"), QStringLiteral("09350000000"), earlier, 9000000);
    // 100 garments, every third one done (i = 3, 6, … 99, 33 in all). Each has two services whose
    // RowPKs, 10000+2i and 10001+2i, never collide across i. The loop stops early once an insert
    // fails.
    for (int i = 1; i <= 100 && s.ok; ++i) {
        s.garment(10000 + i, y, kOrderBig, i, QStringLiteral(u"حوله"), 1000 + i, QStringLiteral(u"سفيد"),
                  QStringLiteral("#%1").arg(i), i % 3 == 0 ? 1 : 0, 0, QString());
        s.service(10000 + 2 * i, y, kOrderBig, 1000 + i, QStringLiteral(u"شستشو"));
        s.service(10001 + 2 * i, y, kOrderBig, 1000 + i, QStringLiteral(u"اتو"));
    }

    // A single settings row with ModelNumber 0.
    s.run(QStringLiteral("INSERT INTO Setting.BasicSetting (ID, BusName, PhoneNumbers, ModelNumber) VALUES (1, ?, ?, 0)"),
          {QStringLiteral(u"خشکشويي ولورا"), QStringLiteral("021-44556677")});
    s.run(QStringLiteral("INSERT INTO Setting.Factor (ID, PrintNumber) VALUES (1, ?)"), {true});
    s.run(QStringLiteral("INSERT INTO Setting.SMSIDCaller (ID, SMSText, SMSTextDetailFlag) VALUES (1, ?, 1)"),
          {QStringLiteral(u"مشتري گرامي، لباس شما آماده است")});
    return s.ok;
}

void writeProgramFiles(const QString &programFolder, const QString &serverLine, const QString &database,
                       const QString &user, const QString &password)
{
    QDir().mkpath(programFolder);
    QFile reg(QDir(programFolder).filePath(QStringLiteral("RegAddress.inf")));
    if (reg.open(QIODevice::WriteOnly))
        reg.write("STATIONTEST\r\n");
    QFile ini(QDir(programFolder).filePath(QStringLiteral("win.ini")));
    if (ini.open(QIODevice::WriteOnly))
        ini.write((serverLine + QStringLiteral("\r\n") + database + QStringLiteral("\r\n") + user
                   + QStringLiteral("\r\n") + password + QStringLiteral("\r\n")).toUtf8());
}

} // namespace testshop
