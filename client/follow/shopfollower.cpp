#include "shopfollower.h"

#include "storedrows.h"

#include "counterstation.h"
#include "orderlistreader.h"
#include "db/shopconnection.h"
#include "db/shopstatements.h"
#include "shopclock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace station::follow {

namespace st = shopdb::statements;

ShopFollower::ShopFollower(shopdb::ShopConnection &db, const CounterStation &station, const shop::Clock &clock,
                           QObject *parent)
    : ShopFollower(db, station, clock, ChangeProbe::kindFor(db), parent)
{
}

ShopFollower::ShopFollower(shopdb::ShopConnection &db, const CounterStation &station, const shop::Clock &clock,
                           ChangeProbe::Kind probe, QObject *parent)
    : QObject(parent), m_db(db), m_station(station), m_clock(clock), m_probe(db, probe), m_timer(new QTimer(this))
{
    // Without a probe the cheapest useful look is the blind order re-read,
    // which needs no finer tick than its own period.
    m_timer->setInterval(probe == ChangeProbe::Kind::None ? kBlindOrderPeriodMs : kProbePeriodMs);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
}

ShopFollower::~ShopFollower() = default;

void ShopFollower::start() { m_timer->start(); }
void ShopFollower::stop() { m_timer->stop(); }
bool ShopFollower::isRunning() const { return m_timer->isActive(); }
int ShopFollower::periodMs() const { return m_timer->interval(); }

void ShopFollower::followOrder(const QString &factorId)
{
    m_orderId = factorId;
    // Just loaded: what is on screen is what is stored.
    m_stale = false;
    m_lastOrderRead = m_clock.elapsedMs();
}

void ShopFollower::followList(const ListQuery &query, const shopdb::TextColumn &shown, bool stale)
{
    m_list = query;
    m_shownList = shown;
    m_listStale = stale;
    m_lastListRead = m_clock.elapsedMs();
}

void ShopFollower::stopFollowingList()
{
    m_list.reset();
    m_shownList.clear();
}

FollowTick ShopFollower::tick()
{
    FollowTick t;
    // An action in progress (its transaction open) or a connection the
    // station has yet to reopen is left to the station.
    if ((m_idle && !m_idle()) || m_db.inTransaction() || !m_db.isOpen())
        return t;
    const qint64 now = m_clock.elapsedMs();
    if (m_failedAt && now - *m_failedAt < kFailureRestMs)
        return t;
    m_failedAt.reset();
    t.looked = true;
    ++m_looks;

    if (m_probe.kind() == ChangeProbe::Kind::None) {
        t.probe = ChangeProbe::Result::NoProbe;
        if (now - m_lastOrderRead >= kBlindOrderPeriodMs)
            m_stale = true;
        if (now - m_lastListRead >= kBlindListPeriodMs)
            m_listStale = true;
    } else {
        t.probe = m_probe.poll();
        ++t.statements;
        if (t.probe == ChangeProbe::Result::Failed) {
            m_statements += t.statements;
            failed(m_probe.lastError());
            return t;
        }
        if (t.probe == ChangeProbe::Result::Changed) {
            m_stale = true;
            m_listStale = true;
        }
    }

    if (m_stale && readOrder(t))
        m_lastOrderRead = now;
    if (m_listStale && m_list && now - m_lastListRead >= m_listHoldoffMs && readList(t))
        m_lastListRead = now;
    m_statements += t.statements;
    return t;
}

void ShopFollower::failed(const QString &detail)
{
    m_failedAt = m_clock.elapsedMs();
    emit followFailed(detail);
}

bool ShopFollower::readOrder(FollowTick &t)
{
    if (m_orderId.isEmpty() || !m_station.orderShown()) {
        m_stale = false;
        return true;
    }
    t.orderRead = true;
    const StoredRows stored = readStoredRows(m_db, m_orderId, m_station.rows());
    t.statements += stored.statements;
    if (!stored.ok) {
        failed(stored.error);
        return false;
    }
    const FollowedRows followed = mergeStoredRows(m_station.rows(), stored.rows);
    // A change that waits for the clerk's note is looked for again.
    m_stale = followed.layoutDeferred;
    if (followed.changed())
        emit rowsFollowed(m_orderId, followed);
    return true;
}

bool ShopFollower::readList(FollowTick &t)
{
    t.listRead = true;
    QElapsedTimer cost;
    cost.start();
    // Page by page, as the window fills it: no page holds the shop's lock
    // while the next is read, so other stations' writes go on between them.
    OrderListReader reader(m_db, *m_list);
    shopdb::TextColumn numbers;
    const bool ok = reader.readAll(numbers);
    t.statements += reader.statementsSent();
    m_listHoldoffMs = qMin<qint64>(kListHoldoffCapMs, cost.elapsed() * kListCostFactor);
    if (!ok) {
        failed(reader.error());
        return false;
    }
    m_listStale = false;
    if (!(numbers == m_shownList)) {
        m_shownList = numbers;
        emit listFollowed(numbers);
    }
    return true;
}

} // namespace station::follow
