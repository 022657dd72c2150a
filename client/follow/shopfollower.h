#pragma once
#include "changeprobe.h"
#include "rowmerge.h"

#include "db/shopstatements.h"
#include "db/textcolumn.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

class QTimer;

namespace shopdb { class ShopConnection; }
namespace shop { class Clock; }

namespace station {
class CounterStation;
}

namespace station::follow {

/// What a list on screen was made from, so it can be made again.
using ListQuery = shopdb::statements::OrderListQuery;

/// What one look at the shop did (for the tests and the idle measurement).
struct FollowTick
{
    bool looked = false;  ///< false: the clerk was busy, nothing was sent
    ChangeProbe::Result probe = ChangeProbe::Result::Unchanged;
    bool orderRead = false;
    bool listRead = false;
    int statements = 0;
};

/// Keeps an idle station in step with the shop. On a short period, while
/// the clerk leaves the station alone, it asks the change probe whether
/// anyone wrote; only then does it read again, with the catalogue's own
/// statements, the garment rows of the order on screen (one keyed
/// statement) and the list on screen (its list statement), and hands the
/// results over: rowsFollowed with the rows merged into the working copy
/// (notes being written kept), listFollowed with the new list when it
/// differs from the one shown.
///
/// Without a probe (SQL Server) the order on screen is read again on a
/// slower period and the list slower still. A list whose statement is
/// costly (a very large shop) is read again no more often than a fixed share
/// of the time, so following never becomes the station's main work.
class ShopFollower : public QObject
{
    Q_OBJECT
public:
    /// The station is read, never changed, here; the wiring applies what is
    /// handed over. The clock gives the times; all three outlive the follower.
    ShopFollower(shopdb::ShopConnection &db, const CounterStation &station, const shop::Clock &clock,
                 QObject *parent = nullptr);
    ShopFollower(shopdb::ShopConnection &db, const CounterStation &station, const shop::Clock &clock,
                 ChangeProbe::Kind probe, QObject *parent = nullptr);
    ~ShopFollower() override;

    /// Whether the clerk leaves the station alone now; by default always.
    void setIdleTest(std::function<bool()> idle) { m_idle = std::move(idle); }

    /// Looks at the shop on a timer from now on.
    void start();
    void stop();
    bool isRunning() const;
    int periodMs() const;

    /// The order now on screen ("05-1234"), as it was loaded; empty when
    /// none is. The year box may change before the next load, so the key is
    /// taken at the load, not read from the station later.
    void followOrder(const QString &factorId);
    QString orderFollowed() const { return m_orderId; }

    /// The list now on screen and what it was made from. A list shown only
    /// in part (a page failed) is `stale`: it is read again at the next look.
    void followList(const ListQuery &query, const shopdb::TextColumn &shown, bool stale = false);
    void stopFollowingList();
    std::optional<ListQuery> listQuery() const { return m_list; }

    /// Reads again at the next idle look even when the probe is quiet (the
    /// station's own change, which a SQLite probe does not see).
    void markStale() { m_stale = true; }

    /// One look, as the timer takes it.
    FollowTick tick();

    /// Totals since construction, for the idle measurement.
    qint64 statementsSent() const { return m_statements; }
    qint64 looks() const { return m_looks; }

    /// With the clerk's quiet time before a look, a change elsewhere reaches
    /// an idle screen well inside two seconds.
    static constexpr int kProbePeriodMs = 750;
    static constexpr int kBlindOrderPeriodMs = 5000;
    static constexpr int kBlindListPeriodMs = 60000;
    /// A list read costing t may come again only after this many times t.
    static constexpr int kListCostFactor = 10;
    static constexpr int kListHoldoffCapMs = 60000;
    /// After a failed look (the server gone), the shop is left alone this
    /// long: the clerk's next action reopens the connection and says why.
    static constexpr int kFailureRestMs = 10000;

signals:
    void rowsFollowed(const QString &factorId, const station::follow::FollowedRows &rows);
    void listFollowed(const shopdb::TextColumn &numbers);
    /// A read failed; work goes on, the next look tries again.
    void followFailed(const QString &detail);

private:
    bool readOrder(FollowTick &tick);
    void failed(const QString &detail);
    bool readList(FollowTick &tick);

    shopdb::ShopConnection &m_db;
    const CounterStation &m_station;
    const shop::Clock &m_clock;
    ChangeProbe m_probe;
    QTimer *m_timer;
    std::function<bool()> m_idle;

    QString m_orderId;
    std::optional<ListQuery> m_list;
    shopdb::TextColumn m_shownList;

    bool m_stale = true;        // the order on screen wants a read
    bool m_listStale = true;    // the list on screen wants a read
    qint64 m_lastOrderRead = 0; // blind mode only
    qint64 m_lastListRead = 0;
    qint64 m_listHoldoffMs = 0;
    std::optional<qint64> m_failedAt;
    qint64 m_statements = 0;
    qint64 m_looks = 0;
};

} // namespace station::follow
