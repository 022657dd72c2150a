// An idle station following another station on one shop, without a window:
// the change probe, the keyed re-reads it allows, what they cost when
// nothing happens, and what the clerk is writing meanwhile. Real shops:
// SQLite files and the private PostgreSQL server.
#include "changeprobe.h"
#include "shopfollower.h"
#include "stationfixture.h"

#include "counterstation.h"
#include "db/shopstatements.h"
#include "stationtext.h"

#include <QElapsedTimer>
#include <QtTest>

using station::CounterStation;
using stationtest::Counter;
using namespace station::follow;
using Result = ChangeProbe::Result;

namespace {

// Station B (the fixture's station, on its own connection) follows; station
// A works on the same shop through a third connection.
struct TwoStations
{
    std::unique_ptr<Counter> b;
    std::unique_ptr<shopdb::ShopConnection> aDb;
    std::unique_ptr<CounterStation> a;
    shop::FixedClock clock{QDateTime(QDate(2026, 12, 1), QTime(9, 0))};
    std::unique_ptr<ShopFollower> follower;

    QList<FollowedRows> followedRows;
    QList<QStringList> followedLists;
    QStringList failures;

    bool make(const QString &kind, QString *error, std::optional<ChangeProbe::Kind> probe = {})
    {
        b = Counter::create(kind, error);
        if (!b)
            return false;
        aDb = b->shop().openAnother(error);
        if (!aDb)
            return false;
        a = std::make_unique<CounterStation>(*aDb, b->clock());
        a->setYear(b->year());
        a->setSettings(b->station().settings());
        follower = probe ? std::make_unique<ShopFollower>(b->stationDb(), b->station(), clock, *probe)
                         : std::make_unique<ShopFollower>(b->stationDb(), b->station(), clock);
        QObject::connect(follower.get(), &ShopFollower::rowsFollowed,
                         [this](const QString &, const FollowedRows &rows) { followedRows << rows; });
        QObject::connect(follower.get(), &ShopFollower::listFollowed,
                         [this](const shopdb::TextColumn &numbers) { followedLists << numbers.toStringList(); });
        QObject::connect(follower.get(), &ShopFollower::followFailed,
                         [this](const QString &detail) { failures << detail; });
        return true;
    }

    // B shows an order, as the window tells the follower after a load.
    bool showAtB(const QString &number)
    {
        if (!b->station().loadFactor(number))
            return false;
        follower->followOrder(station::factorId(b->year(), number));
        return true;
    }

    // Settles the probe's first answer, then forgets what that look did.
    void settle()
    {
        follower->tick();
        followedRows.clear();
        followedLists.clear();
    }

    FollowTick tickLater(int ms = 2000)
    {
        clock.advanceMs(ms);
        return follower->tick();
    }

    QString storedDone(const QString &number)
    {
        const auto rows = shopdb::statements::selectGarmentRows(b->db(), station::factorId(b->year(), number));
        QString out;
        for (int i = 0; i < rows.size(); ++i)
            out += station::readFlag(rows.text(i, 11)) ? u'1' : u'0';
        return out;
    }
};

QString doneFlags(const QVector<station::GarmentRow> &rows)
{
    QString out;
    for (const auto &r : rows)
        out += r.done ? u'1' : u'0';
    return out;
}

void bothBackends()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : stationtest::backendNames())
        QTest::newRow(qPrintable(kind)) << kind;
}

} // namespace

#define TWO_STATIONS(var)                                                                                \
    QFETCH(QString, kind);                                                                               \
    if (stationtest::backendNamed(kind) == shopdb::Backend::PostgreSql)                                 \
        TESTSUPPORT_REQUIRE_POSTGRES();                                                                         \
    TwoStations var;                                                                                     \
    {                                                                                                    \
        QString makeError;                                                                               \
        QVERIFY2(var.make(kind, &makeError), qPrintable(makeError));                                     \
    }

class ShopFollowerTest : public QObject
{
    Q_OBJECT
private slots:
    void probeWakesOnlyForOtherWriters_data() { bothBackends(); }
    void probeWakesOnlyForOtherWriters();
    void markElsewhereReachesTheOrderOnScreen_data() { bothBackends(); }
    void markElsewhereReachesTheOrderOnScreen();
    void noteBeingWrittenIsKept_data() { bothBackends(); }
    void noteBeingWrittenIsKept();
    void allItemsTakeWhatTheShopHolds_data() { bothBackends(); }
    void allItemsTakeWhatTheShopHolds();
    void rowDeletedElsewhereLeavesTheScreen_data() { bothBackends(); }
    void rowDeletedElsewhereLeavesTheScreen();
    void listsFollow_data();
    void listsFollow();
    void quietShopCostsOneProbePerLook_data() { bothBackends(); }
    void quietShopCostsOneProbePerLook();
    void busyClerkIsLeftAlone_data() { bothBackends(); }
    void busyClerkIsLeftAlone();
    void withoutAProbeTheOrderIsReadOnASlowerPeriod();
    void aFailedLookRestsThenResumes();
    void followsWithinTwoSecondsOnItsOwnTimer_data() { bothBackends(); }
    void followsWithinTwoSecondsOnItsOwnTimer();
};

void ShopFollowerTest::probeWakesOnlyForOtherWriters()
{
    TWO_STATIONS(s);
    const bool sqlite = s.b->shop().backend() == shopdb::Backend::Sqlite;
    ChangeProbe probe(s.b->stationDb());
    QVERIFY(probe.kind() != ChangeProbe::Kind::None);
    QCOMPARE(probe.poll(), Result::Changed);  // nothing to compare with yet
    QCOMPARE(probe.poll(), Result::Unchanged);

    // Other stations reading (and probing) must not wake anyone up.
    QVERIFY(s.a->filterList(2).has_value());
    QVERIFY(s.a->loadFactor(QStringLiteral("3")));
    ChangeProbe other(*s.aDb);
    other.poll();
    QCOMPARE(probe.poll(), Result::Unchanged);

    // A mark at the other station.
    QVERIFY(s.a->loadFactor(QStringLiteral("1")));
    s.a->pressStatus(1);
    QCOMPARE(probe.poll(), Result::Changed);
    QCOMPARE(probe.poll(), Result::Unchanged);

    // The shop's main program writing straight into the orders.
    QVERIFY(s.b->exec(QStringLiteral("UPDATE FTR.FactorSellColor SET StatusDoBack = 1 WHERE RowPK = ?"),
                      {s.b->garmentKeys(station::factorId(s.b->year(), QStringLiteral("9"))).value(0).toLongLong()}));
    QCOMPARE(probe.poll(), Result::Changed);

    // The station's own write: on screen already. SQLite's count leaves it
    // out; PostgreSQL's snapshot sees every writer, which costs one re-read.
    QVERIFY(s.b->station().loadFactor(QStringLiteral("9")));
    s.b->station().pressStatus(1);
    QCOMPARE(probe.poll(), sqlite ? Result::Unchanged : Result::Changed);
    if (sqlite) {
        // Notices and the log live in other files: no list or order changed.
        QVERIFY(s.b->exec(QStringLiteral("DELETE FROM sms.RequestSendSMS")));
        QCOMPARE(probe.poll(), Result::Unchanged);
    }

    // A reopened connection starts a new count: one re-read, never a miss.
    s.b->stationDb().close();
    QCOMPARE(probe.poll(), Result::Failed);
    QVERIFY(s.b->stationDb().open());
    QCOMPARE(probe.poll(), Result::Changed);
}

void ShopFollowerTest::markElsewhereReachesTheOrderOnScreen()
{
    TWO_STATIONS(s);
    QVERIFY(s.showAtB(QStringLiteral("1")));
    s.settle();
    QCOMPARE(doneFlags(s.b->station().rows()), QStringLiteral("000"));

    QVERIFY(s.a->loadFactor(QStringLiteral("1")));
    s.a->pressStatus(2);
    QCOMPARE(s.storedDone(QStringLiteral("1")), QStringLiteral("010"));

    const FollowTick t = s.tickLater();
    QVERIFY(t.looked);
    QCOMPARE(t.probe, Result::Changed);
    QVERIFY(t.orderRead);
    // The probe and the one keyed garment statement: the services of rows
    // already on screen are not read again.
    QCOMPARE(t.statements, 2);
    QCOMPARE(s.followedRows.size(), 1);
    const FollowedRows &f = s.followedRows.first();
    QCOMPARE(doneFlags(f.rows), QStringLiteral("010"));
    QCOMPARE(f.changedRows, QVector<int>{2});
    QVERIFY(!f.layoutChanged);
    // Everything else of the row is as the load showed it.
    QCOMPARE(f.rows.at(1).caption, s.b->station().row(2).caption);
    QCOMPARE(f.rows.at(1).columns.at(station::ColServices), s.b->station().row(2).columns.at(station::ColServices));
    QVERIFY(s.failures.isEmpty());

    // Taken into the station, the screen shows what the shop holds.
    s.b->station().adoptFollowedRows(f.rows);
    QString why;
    QVERIFY2(s.b->screenMatchesDatabase(&why), qPrintable(why));

    // Nothing new: nothing read, nothing handed over.
    const FollowTick quiet = s.tickLater();
    QCOMPARE(quiet.statements, 1);
    QVERIFY(!quiet.orderRead);
    QCOMPARE(s.followedRows.size(), 1);
}

void ShopFollowerTest::noteBeingWrittenIsKept()
{
    TWO_STATIONS(s);
    QVERIFY(s.showAtB(QStringLiteral("1")));
    s.settle();
    s.b->station().setNote(1, QStringLiteral(u"لکه روی یقه"));

    // A marks the same garment, with its own (stored) note.
    QVERIFY(s.a->loadFactor(QStringLiteral("1")));
    s.a->setNote(1, QStringLiteral("from A"));
    s.a->pressStatus(1);

    s.tickLater();
    QCOMPARE(s.followedRows.size(), 1);
    const auto &row = s.followedRows.first().rows.at(0);
    QVERIFY(row.done);
    QCOMPARE(row.note, QStringLiteral(u"لکه روی یقه"));
    QCOMPARE(row.columns.at(station::ColNote), QStringLiteral("from A"));
    QVERIFY(hasUnsavedNote(row));

    // B's next press works on what the shop holds (done, so it undoes it)
    // and stores B's own note.
    s.b->station().adoptFollowedRows(s.followedRows.first().rows);
    s.b->station().pressStatus(1);
    const auto stored = s.b->rows(QStringLiteral("SELECT StatusDo, StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = ?"),
                                  {row.rowPK.toLongLong()});
    QCOMPARE(stored.value(0), (QStringList{QStringLiteral("0"), QStringLiteral(u"لکه روی یقه")}));
}

void ShopFollowerTest::allItemsTakeWhatTheShopHolds()
{
    TWO_STATIONS(s);
    QVERIFY(s.showAtB(QStringLiteral("9")));
    s.settle();
    QVERIFY(!s.b->station().allItemsDoneSelected());
    QVERIFY(s.a->loadFactor(QStringLiteral("9")));
    s.a->pressStatus(0);

    s.tickLater();
    QCOMPARE(s.followedRows.size(), 1);
    s.b->station().adoptFollowedRows(s.followedRows.first().rows);
    QVERIFY(s.b->station().allItemsDoneSelected());
    QCOMPARE(s.b->station().countText(), station::readyCountText(2, 2));
    // So B's all-items press means "none done", as the clerk sees it.
    s.b->station().pressStatus(0);
    QCOMPARE(s.storedDone(QStringLiteral("9")), QStringLiteral("00"));
}

void ShopFollowerTest::rowDeletedElsewhereLeavesTheScreen()
{
    TWO_STATIONS(s);
    QVERIFY(s.showAtB(QStringLiteral("1")));
    s.settle();
    const QStringList keys = s.b->garmentKeys(station::factorId(s.b->year(), QStringLiteral("1")));
    QCOMPARE(keys.size(), 3);
    QVERIFY(s.b->exec(QStringLiteral("DELETE FROM FTR.FactorSellColor WHERE RowPK = ?"), {keys.at(1).toLongLong()}));

    s.tickLater();
    QCOMPARE(s.followedRows.size(), 1);
    const FollowedRows &f = s.followedRows.first();
    QVERIFY(f.layoutChanged);
    QCOMPARE(f.rows.size(), 2);
    QCOMPARE(f.rows.at(0).rowPK, keys.at(0));
    QCOMPARE(f.rows.at(1).rowPK, keys.at(2));
}

void ShopFollowerTest::listsFollow_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("filter");
    QTest::addColumn<bool>("byDate");
    for (const QString &kind : stationtest::backendNames()) {
        QTest::newRow(qPrintable(kind + QStringLiteral(" not ready"))) << kind << 1 << false;
        QTest::newRow(qPrintable(kind + QStringLiteral(" ready"))) << kind << 0 << false;
        QTest::newRow(qPrintable(kind + QStringLiteral(" not ready of today"))) << kind << 1 << true;
    }
}

void ShopFollowerTest::listsFollow()
{
    QFETCH(int, filter);
    QFETCH(bool, byDate);
    TWO_STATIONS(s);
    // Order 9 (today, two garments, none done; no other year has a 9) is
    // made all done at A.
    auto shown = s.b->station().filterList(filter);
    QVERIFY(shown);
    const QString today = s.b->rows(QStringLiteral("SELECT DateIN FROM FTR.FactorListClient WHERE FactorNumber = '9'"))
                              .value(0).value(0);
    QVERIFY(!today.isEmpty());
    if (byDate)
        shown = s.b->station().dateList(today);
    QVERIFY(shown);
    const ListQuery query{CounterStation::filterTag(filter), byDate ? std::optional<QString>(today) : std::nullopt};
    s.follower->followList(query, *shown);
    s.settle();
    QVERIFY(s.followedLists.isEmpty());  // the first look found the list as shown

    QVERIFY(s.a->loadFactor(QStringLiteral("9")));
    s.a->pressStatus(0);
    QCOMPARE(s.storedDone(QStringLiteral("9")), QStringLiteral("11"));

    const FollowTick t = s.tickLater();
    QVERIFY(t.listRead);
    QCOMPARE(s.followedLists.size(), 1);
    const QStringList now = s.followedLists.first();
    // Exactly what the station's own list action gives now.
    const auto fresh = byDate ? s.a->dateList(today) : s.a->filterList(filter);
    QVERIFY(fresh);
    QCOMPARE(now, fresh->toStringList());
    if (filter == 1)
        QVERIFY(shown->indexOf(QStringLiteral("9")) >= 0 && !now.contains(QStringLiteral("9")));
    else
        QVERIFY(shown->indexOf(QStringLiteral("9")) < 0 && now.contains(QStringLiteral("9")));
}

void ShopFollowerTest::quietShopCostsOneProbePerLook()
{
    TWO_STATIONS(s);
    QVERIFY(s.showAtB(QStringLiteral("3")));
    const auto list = s.b->station().filterList(1);
    QVERIFY(list);
    s.follower->followList({CounterStation::filterTag(1), std::nullopt}, *list);
    s.settle();
    const qint64 before = s.follower->statementsSent();
    int quiet = 0;
    for (int i = 0; i < 20; ++i) {
        // Other stations reading all the while.
        QVERIFY(s.a->filterList(2).has_value());
        QVERIFY(s.a->loadFactor(QString::number(1 + i % 12)));
        const FollowTick t = s.tickLater(1000);
        QVERIFY(t.looked);
        if (t.probe == Result::Unchanged) {
            ++quiet;
            QCOMPARE(t.statements, 1);
            QVERIFY(!t.orderRead && !t.listRead);
        }
    }
    // The server's snapshot also moves for the server's own housekeeping
    // (an automatic analyze writes statistics): a rare extra re-read, never
    // a change handed over. SQLite's count moves for commits alone.
    if (s.b->shop().backend() == shopdb::Backend::Sqlite) {
        QCOMPARE(quiet, 20);
        QCOMPARE(s.follower->statementsSent() - before, 20);
    } else {
        QVERIFY2(quiet >= 18, qPrintable(QString::number(quiet)));
    }
    QVERIFY(s.followedRows.isEmpty());
    QVERIFY(s.followedLists.isEmpty());
}

void ShopFollowerTest::busyClerkIsLeftAlone()
{
    TWO_STATIONS(s);
    QVERIFY(s.showAtB(QStringLiteral("1")));
    s.settle();
    bool idle = false;
    s.follower->setIdleTest([&idle] { return idle; });
    QVERIFY(s.a->loadFactor(QStringLiteral("1")));
    s.a->pressStatus(3);

    const qint64 before = s.follower->statementsSent();
    QVERIFY(!s.tickLater().looked);
    QCOMPARE(s.follower->statementsSent(), before);
    QVERIFY(s.followedRows.isEmpty());

    // Inside an action's transaction nothing is read either.
    idle = true;
    QVERIFY(s.b->stationDb().beginTransaction());
    QVERIFY(!s.tickLater().looked);
    s.b->stationDb().rollbackTransaction();

    // Once left alone, the change that happened meanwhile arrives.
    QVERIFY(s.tickLater().orderRead);
    QCOMPARE(s.followedRows.size(), 1);
    QCOMPARE(doneFlags(s.followedRows.first().rows), QStringLiteral("001"));
}

void ShopFollowerTest::withoutAProbeTheOrderIsReadOnASlowerPeriod()
{
    TwoStations s;
    QString error;
    QVERIFY2(s.make(QStringLiteral("sqlite"), &error, ChangeProbe::Kind::None), qPrintable(error));
    QCOMPARE(s.follower->periodMs(), ShopFollower::kBlindOrderPeriodMs);
    QVERIFY(s.showAtB(QStringLiteral("1")));
    const auto list = s.b->station().filterList(1);
    s.follower->followList({CounterStation::filterTag(1), std::nullopt}, *list);

    QVERIFY(s.a->loadFactor(QStringLiteral("1")));
    s.a->pressStatus(0);

    // Within the period nothing is sent.
    FollowTick t = s.tickLater(ShopFollower::kBlindOrderPeriodMs - 1);
    QCOMPARE(t.probe, Result::NoProbe);
    QCOMPARE(t.statements, 0);
    // Then the order on screen, by its keyed statement, and nothing else.
    t = s.tickLater(1);
    QVERIFY(t.orderRead);
    QVERIFY(!t.listRead);
    QCOMPARE(t.statements, 1);
    QCOMPARE(s.followedRows.size(), 1);
    QCOMPARE(doneFlags(s.followedRows.first().rows), QStringLiteral("111"));
    // The list on its own, much slower period.
    t = s.tickLater(ShopFollower::kBlindListPeriodMs);
    QVERIFY(t.listRead);
    QCOMPARE(s.followedLists.size(), 1);
    QVERIFY(!s.followedLists.first().contains(QStringLiteral("1")));
}

// The server ends the station's session while nobody works: the follower
// says so once, leaves the shop alone for a while instead of failing every
// look, and follows again once the station has its connection back.
void ShopFollowerTest::aFailedLookRestsThenResumes()
{
    TESTSUPPORT_REQUIRE_POSTGRES();
    TwoStations s;
    QString error;
    QVERIFY2(s.make(QStringLiteral("postgres"), &error), qPrintable(error));
    QVERIFY(s.showAtB(QStringLiteral("1")));
    s.settle();
    const auto pid = s.b->stationDb().select(QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(pid.ok());
    QVERIFY(s.b->exec(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid.value(0, 0)}));

    FollowTick t = s.tickLater(1000);
    QVERIFY(t.looked);
    QCOMPARE(t.probe, Result::Failed);
    QCOMPARE(s.failures.size(), 1);
    t = s.tickLater(ShopFollower::kFailureRestMs - 1);
    QVERIFY(!t.looked);
    QCOMPARE(s.failures.size(), 1);

    // The clerk's next action would reopen it; so does this.
    QVERIFY(s.b->stationDb().open());
    QVERIFY(s.a->loadFactor(QStringLiteral("1")));
    s.a->pressStatus(1);
    t = s.tickLater(1);
    QVERIFY(t.looked);
    QVERIFY(t.orderRead);
    QCOMPARE(s.followedRows.size(), 1);
    QCOMPARE(doneFlags(s.followedRows.first().rows), QStringLiteral("100"));
}

void ShopFollowerTest::followsWithinTwoSecondsOnItsOwnTimer()
{
    TWO_STATIONS(s);
    QVERIFY(s.showAtB(QStringLiteral("1")));
    s.settle();
    s.follower->start();
    QVERIFY(s.follower->isRunning());

    QVERIFY(s.a->loadFactor(QStringLiteral("1")));
    QElapsedTimer since;
    s.a->pressStatus(1);
    since.start();
    QTRY_VERIFY_WITH_TIMEOUT(!s.followedRows.isEmpty(), 2000);
    qInfo("followed after %lld ms", since.elapsed());
    QCOMPARE(doneFlags(s.followedRows.first().rows), QStringLiteral("100"));
}

QTEST_GUILESS_MAIN(ShopFollowerTest)
#include "tst_shopfollower.moc"
