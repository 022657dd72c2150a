#include "stationfixture.h"

#include "solarcalendar.h"
#include "stationtext.h"

#include <QDebug>

namespace stationtest {

using shopdb::Backend;

QDateTime demoNow()
{
    return QDateTime(shopdb::testing::demoToday(), QTime(10, 15, 30));
}

QDateTime lastSecondOfSolarYear()
{
    const QDate today = shopdb::testing::demoToday();
    const QString year = modCalendar::ToSolarDate(today).left(4);
    QDate day = today;
    while (modCalendar::ToSolarDate(day.addDays(1)).left(4) == year)
        day = day.addDays(1);
    return QDateTime(day, QTime(23, 59, 59));
}

Backend backendNamed(const QString &name)
{
    return name == QLatin1String("postgres") ? Backend::PostgreSql : Backend::Sqlite;
}

QStringList backendNames()
{
    return {QStringLiteral("sqlite"), QStringLiteral("postgres")};
}

std::unique_ptr<Counter> Counter::create(Backend backend, QString *error, const QDateTime &now)
{
    std::unique_ptr<Counter> c(new Counter);
    c->m_shop = shopdb::testing::createShop(backend, error);
    if (!c->m_shop)
        return nullptr;
    c->m_stationDb = c->m_shop->openAnother(error);
    if (!c->m_stationDb)
        return nullptr;
    c->m_clock.set(now);
    c->m_year = modCalendar::ToSolarDate(shopdb::testing::demoToday()).mid(2, 2);
    c->m_station = std::make_unique<station::CounterStation>(*c->m_stationDb, c->m_clock);
    c->m_station->setListener(c.get());
    c->m_station->setSettings(shopdb::LoadShopSettings(*c->m_stationDb));
    c->m_station->setYear(c->m_year);
    return c;
}

Counter::~Counter()
{
    // The station's connection goes before the shop drops its database.
    m_station.reset();
    m_stationDb.reset();
}

void Counter::stationError(const QString &message, const QString &detail)
{
    Q_UNUSED(detail);
    errors << message;
}

QList<QStringList> Counter::rows(const QString &sql, const QVariantList &values)
{
    const auto r = db().select(sql, values);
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

int Counter::count(const QString &sql, const QVariantList &values)
{
    const auto r = rows(sql, values);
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
        const bool done = !stored.isEmpty() && station::readFlag(stored[0][0]);
        const bool returned = !stored.isEmpty() && station::readFlag(stored[0][1]);
        if (done != row.done || returned != row.returned) {
            *why = QStringLiteral("row %1 shows done %2 returned %3, the database holds %4 %5")
                           .arg(row.rowPK).arg(row.done).arg(row.returned).arg(done).arg(returned);
            return false;
        }
        ready += done ? 1 : 0;
    }
    const QString count = station::readyCountText(ready, int(st.rows().size()));
    if (st.countText() != count) {
        *why = QStringLiteral("count line \"%1\", the database gives \"%2\"").arg(st.countText(), count);
        return false;
    }
    return true;
}

} // namespace stationtest
