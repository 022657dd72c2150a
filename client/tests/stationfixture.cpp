/*
 * Builds a demo shop per backend for station tests and checks what the station stores.
 * Counter::create makes a TestShop, opens a second connection for a CounterStation that runs on a
 * FixedClock, and becomes the station's listener, collecting error messages and counting loaded
 * orders. Queries through db(), the shop's first connection, read back what the station wrote.
 * screenMatchesDatabase compares the station's rows and count line with the stored flags.
 * Destruction releases the station and its connection before the shop.
 */
#include "stationfixture.h"

#include "solarcalendar.h"
#include "stationtext.h"

#include <QDebug>

#include <algorithm>

namespace stationtest {

using shopdb::Backend;

// Where the garment view holds the garment's key, whatever the column is called.
constexpr int kGarmentViewKey = 13;

QDateTime demoNow()
{
    // The demo shop's fixed today at 10:15:30, so tests do not depend on the wall clock.
    return QDateTime(shopdb::testing::demoToday(), QTime(10, 15, 30));
}

QDateTime lastSecondOfSolarYear()
{
    const QDate today = shopdb::testing::demoToday();
    const QString year = modCalendar::ToSolarDate(today).left(4);
    QDate day = today;
    // Steps forward one day at a time while the next day is in the same Solar year. The day it
    // stops on is the last day of the year.
    while (modCalendar::ToSolarDate(day.addDays(1)).left(4) == year)
        day = day.addDays(1);
    return QDateTime(day, QTime(23, 59, 59));
}

Backend backendNamed(const QString &kind)
{
    // Any kind starting with "postgres" is PostgreSQL and everything else is SQLite, e.g.
    // "postgres foreign" gives PostgreSql.
    return kind.startsWith(QLatin1String("postgres")) ? Backend::PostgreSql : Backend::Sqlite;
}

shopdb::testing::Names namesOf(const QString &kind)
{
    // A kind ending in "foreign" uses the foreign table names.
    return kind.endsWith(QLatin1String("foreign")) ? shopdb::testing::Names::Foreign : shopdb::testing::Names::Own;
}

QStringList backendNames()
{
    return {QStringLiteral("sqlite"), QStringLiteral("sqlite foreign"), QStringLiteral("postgres"),
            QStringLiteral("postgres foreign")};
}

std::unique_ptr<Counter> Counter::create(const QString &kind, QString *error, const QDateTime &now, bool wideKeyOrder)
{
    std::unique_ptr<Counter> c(new Counter);
    shopdb::testing::ShopOptions options;
    options.backend = backendNamed(kind);
    options.names = namesOf(kind);
    options.wideKeyOrder = wideKeyOrder;
    c->m_shop = shopdb::testing::createShop(options, error);
    // On failure the error from createShop is left in *error and nullptr is returned.
    if (!c->m_shop)
        return nullptr;
    c->m_stationDb = c->m_shop->openAnother(error);
    if (!c->m_stationDb)
        return nullptr;
    c->m_clock.set(now);
    // The year is two digits of the Solar date, e.g. a date beginning "1403" gives "03".
    c->m_year = modCalendar::ToSolarDate(shopdb::testing::demoToday()).mid(2, 2);
    c->m_station = std::make_unique<station::CounterStation>(*c->m_stationDb, c->m_clock);
    // The Counter itself receives the station's error and order-loaded callbacks.
    c->m_station->setListener(c.get());
    c->m_station->setSettings(shopdb::LoadShopSettings(*c->m_stationDb));
    c->m_station->setYear(c->m_year);
    return c;
}

Counter::~Counter()
{
    // The station's connection goes before the shop drops its database.
    m_station.reset();
    // Released after the station, which was built on this connection, and before the members
    // holding the shop go.
    m_stationDb.reset();
}

void Counter::stationError(const QString &message, const QString &detail)
{
    Q_UNUSED(detail);
    // Only the message is kept, for tests to compare with what they expect.
    errors << message;
}

QStringList Counter::garmentKeys(const QString &factorId)
{
    QList<qlonglong> keys;
    for (const QStringList &row : rows(QStringLiteral("Select * From FTR.FactorSellDetailColorShow where FactorID = ?"), {factorId}))
        keys << row.value(kGarmentViewKey).toLongLong();
    // Sorted as 64-bit numbers before turning to text, so 10 sorts after 9 and keys beyond 32 bits
    // keep their value.
    std::sort(keys.begin(), keys.end());
    QStringList out;
    for (const qlonglong k : keys)
        out << QString::number(k);
    return out;
}

QList<QStringList> Counter::rowsAt(const QString &table, const QList<int> &positions)
{
    QList<QStringList> out;
    for (const QStringList &row : rows(QStringLiteral("Select * From %1").arg(table))) {
        QStringList picked;
        for (const int p : positions)
            picked << row.value(p);
        out << picked;
    }
    return out;
}

QMap<QString, QByteArray> Counter::checksums()
{
    return shopdb::testing::tableChecksums(db(), m_shop->names());
}

QList<QStringList> textRows(shopdb::ShopConnection &db, const QString &sql, const QVariantList &values)
{
    const auto r = db.select(sql, values);
    if (!r.ok())
        qWarning() << "check query failed:" << sql << r.error();
    QList<QStringList> out;
    for (int i = 0; i < r.size(); ++i) {
        QStringList line;
        for (int c = 0; c < r.columnCount(); ++c)
            line << r.text(i, c);
        out << line;
    }
    return out;
}

QList<QStringList> Counter::rows(const QString &sql, const QVariantList &values)
{
    return textRows(db(), sql, values);
}

int Counter::count(const QString &sql, const QVariantList &values)
{
    const auto r = rows(sql, values);
    // Gives -1 when there are no rows, e.g. after a failed query. Otherwise gives the first column
    // of the first row as an integer.
    return r.isEmpty() ? -1 : r.first().value(0).toInt();
}

bool Counter::exec(const QString &sql, const QVariantList &values)
{
    const auto r = db().execute(sql, values);
    if (!r.ok)
        qWarning() << "check statement failed:" << sql << r.error;
    return r.ok;
}

bool Counter::screenMatchesDatabase(QString *why)
{
    const auto &st = station();
    if (!st.orderShown()) {
        if (!st.rows().isEmpty()) {
            *why = QStringLiteral("an order not shown still has rows");
            return false;
        }
        return true;
    }
    int ready = 0;
    for (const auto &row : st.rows()) {
        const auto stored = rows(QStringLiteral("SELECT StatusDo, StatusDoBack FROM FTR.FactorSellColor WHERE RowPK = ?"),
                                 {row.rowPK.toLongLong()});
        // A garment missing from the table counts as neither done nor returned.
        const bool done = !stored.isEmpty() && station::readFlag(stored[0][0]);
        const bool returned = !stored.isEmpty() && station::readFlag(stored[0][1]);
        if (done != row.done || returned != row.returned) {
            *why = QStringLiteral("row %1 shows done %2 returned %3, the database holds %4 %5")
                           .arg(row.rowPK).arg(row.done).arg(row.returned).arg(done).arg(returned);
            return false;
        }
        ready += done ? 1 : 0;
    }
    // The count line the station should show, built from the stored done flags and the number of
    // rows on screen.
    const QString count = station::readyCountText(ready, int(st.rows().size()));
    if (st.countText() != count) {
        *why = QStringLiteral("count line \"%1\", the database gives \"%2\"").arg(st.countText(), count);
        return false;
    }
    return true;
}

} // namespace stationtest
