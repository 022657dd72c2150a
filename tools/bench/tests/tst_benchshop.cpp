// The benchmark compares the station with a naive path and a raw floor:
// those comparisons hold only when the large orders are added once and meet
// no generated order, a reset really brings back the starting state, and the
// naive path and the floor read and write exactly what the station does.
#include "benchshop.h"
#include "floorstation.h"
#include "naivestation.h"
#include "rawshop.h"

#include "counterstation.h"
#include "db/shopstatements.h"
#include "db/testing/testshop.h"

#include <QtTest>

using namespace shopdb;
using namespace shopdb::testing;
using bench::NaiveStation;

// Each data-driven test runs once per backend from backends().
class tst_BenchShop : public QObject
{
    Q_OBJECT

private slots:
    void prepareAndReset_data();
    void prepareAndReset();
    void naiveDoesTheStationsWork_data();
    void naiveDoesTheStationsWork();
    void floorBatchesStoreTheSame();

private:
    void backends();
    std::unique_ptr<TestShop> shop(Backend backend);
};

void tst_BenchShop::backends()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("sqlite") << Backend::Sqlite;
    QTest::newRow("postgresql") << Backend::PostgreSql;
}

// Returns null for PostgreSQL when no server is found, and aborts the run when a server is
// required. The 400 orders generated here are the ones the large orders must follow, since the
// test later requires their numbers to be above 400.
std::unique_ptr<TestShop> tst_BenchShop::shop(Backend backend)
{
    if (const auto server = testsupport::sharedPostgres(); backend == Backend::PostgreSql && !server.found) {
        if (server.required)
            qFatal("%s", qPrintable(server.message));
        return nullptr;
    }
    QString error;
    auto s = createShop(backend, &error, Content::Orders, 400);
    if (!s)
        qWarning("%s", qPrintable(error));
    return s;
}

// Reads the first column of the first row as an integer, for count(*) queries.
static int count(ShopConnection &db, const QString &sql, const QVariantList &values = {})
{
    return db.select(sql, values).value(0, 0).toInt();
}

void tst_BenchShop::prepareAndReset_data()
{
    backends();
}

void tst_BenchShop::prepareAndReset()
{
    QFETCH(Backend, backend);
    auto s = shop(backend);
    if (!s && backend == Backend::PostgreSql)
        QSKIP("no PostgreSQL server for the tests");
    QVERIFY(s);
    ShopConnection &db = s->db();
    QString error;
    const QString year = bench::shopYear(db, &error);
    QVERIFY2(!year.isEmpty(), qPrintable(error));

    // Added once, whole, after the shop's highest number: a second
    // preparation (a reused shop) changes nothing.
    QVERIFY2(bench::ensureLargeOrders(db, year, &error), qPrintable(error));
    // Equal checksums after a second ensureLargeOrders show that a reused shop gets no second copy
    // of the large orders.
    const auto prepared = tableChecksums(db);
    QVERIFY2(bench::ensureLargeOrders(db, year, &error), qPrintable(error));
    QCOMPARE(tableChecksums(db), prepared);
    bench::LargeOrders large;
    QVERIFY2(bench::findLargeOrders(db, year, &large, &error), qPrintable(error));
    QStringList numbers = large.all();
    // The set and the list have the same size only when no number appears twice.
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size());
    for (const QString &number : numbers) {
        QVERIFY2(number.toInt() > 400, qPrintable(number));
        const QString id = year + u'-' + number;
        QCOMPARE(statements::selectGarmentRows(db, id).size(), bench::kLargeGarments);
        // Each large garment has two service rows.
        QCOMPARE(count(db, QStringLiteral("select count(*) from FTR.FactorSellService where FactorID = ?"), {id}),
                 2 * bench::kLargeGarments);
        QCOMPARE(statements::selectOrderHeader(db, id).size(), 1);
    }
    const auto targets = bench::scanTargets(db, 6, &error);
    QCOMPARE(targets.size(), 6);

    // A reset brings back the same state whatever the runs did before it.
    const QStringList open{year + u'-' + large.allItems[bench::Station]};
    // The reset keeps the station's all-items order open; the checksums taken after it are the
    // starting state every later reset must reproduce.
    QVERIFY2(bench::resetState(db, open, targets, &error), qPrintable(error));
    const auto start = tableChecksums(db);
    // Every second target's order is one scan away from done.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const int open = count(db,
                               QStringLiteral("select count(*) from FTR.FactorSellColor "
                                              "where FactorID = ? and StatusDo = 0"),
                               {targets.at(i).factorId});
        const int garments = statements::selectGarmentRows(db, targets.at(i).factorId).size();
        // Targets at even indexes have exactly one open garment left; those at odd indexes have
        // all of them open. So i = 0 expects 1, and i = 1 expects the full garment count.
        QCOMPARE(open, i % 2 == 0 ? 1 : garments);
    }
    station::CounterStation station(db);
    station.setYear(year);
    // Every kind of write the runs make (scans, a load and a status press) changes the tables
    // before the second reset, so that restoring the checksums proves something.
    for (const auto &t : targets)
        QCOMPARE(station.scan(t.rowPK).kind, station::ScanOutcome::Marked);
    station.loadFactor(large.allItems[bench::Station]);
    station.pressStatus(0);
    QVERIFY(tableChecksums(db) != start);
    QVERIFY2(bench::resetState(db, open, targets, &error), qPrintable(error));
    QCOMPARE(tableChecksums(db), start);
}

void tst_BenchShop::naiveDoesTheStationsWork_data()
{
    backends();
}

// Three copies of the same generated shop: the station works on one, the
// naive path on the second, the floor on the third; afterwards the garments
// are in the same state and the same log rows and notices were written.
void tst_BenchShop::naiveDoesTheStationsWork()
{
    QFETCH(Backend, backend);
    // All three shops use the same backend, so only the first needs the skip check.
    auto a = shop(backend);
    if (!a && backend == Backend::PostgreSql)
        QSKIP("no PostgreSQL server for the tests");
    auto b = shop(backend);
    auto c = shop(backend);
    QVERIFY(a && b && c);
    QString error;
    const QString year = bench::shopYear(a->db(), &error);
    bench::LargeOrders large;
    // large keeps the numbers found in the last shop and is used for all three, which relies on
    // the three copies being generated alike.
    for (auto *s : {a.get(), b.get(), c.get()}) {
        QVERIFY2(bench::ensureLargeOrders(s->db(), year, &error), qPrintable(error));
        QVERIFY2(bench::findLargeOrders(s->db(), year, &large, &error), qPrintable(error));
    }
    // Targets are chosen from the station's copy only, and the same row keys are scanned on every
    // copy.
    const auto targets = bench::scanTargets(a->db(), 8, &error);
    QCOMPARE(targets.size(), 8);
    const QStringList open{year + u'-' + large.allItems[bench::Station]};
    for (auto *s : {a.get(), b.get(), c.get()})
        QVERIFY(bench::resetState(s->db(), open, targets, &error));

    station::CounterStation station(a->db());
    station.setYear(year);
    NaiveStation naive(b->db().database(), year);
    naive.loadSettings();
    // The raw connection uses the third shop's settings, so the floor writes only to that copy.
    auto raw = bench::openRaw(c->db().config(), &error);
    QVERIFY2(raw, qPrintable(error));
    bench::FloorStation floor(*raw, year);

    // The lists and loads read the same, and the floor's first rows are the list's first.
    for (int filter : {0, 1, 2}) {
        const auto read = station.filterList(filter);
        QVERIFY(read);
        const QStringList expected = read->toStringList();
        QCOMPARE(naive.filterList(filter), expected);
        QStringList raw;
        for (const auto &n : floor.orderNumbers(station::CounterStation::filterTag(filter)))
            raw << QString::fromStdString(n);
        QCOMPARE(raw, expected);
        // A limit of 3 exercises the limited path (the cursor on PostgreSQL). qMin covers filters
        // whose list has fewer than three orders.
        const auto first = floor.orderNumbers(station::CounterStation::filterTag(filter), {}, 3);
        QCOMPARE(int(first.size()), qMin(3, int(expected.size())));
        for (size_t i = 0; i < first.size(); ++i)
            QCOMPARE(QString::fromStdString(first[i]), expected.at(int(i)));
    }
    const QString date = a->db().select(QStringLiteral("select max(DateIN) from FTR.FactorSell")).text(0, 0);
    station.filterList(2);
    QStringList byDate;
    for (const auto &n : floor.orderNumbers(QStringLiteral("-"), date))
        byDate << QString::fromStdString(n);
    const auto read = station.dateList(date);
    QVERIFY(read);
    QCOMPARE(byDate, read->toStringList());
    QVERIFY(!byDate.isEmpty());
    QVERIFY(naive.loadFactor(large.load));
    QVERIFY(station.loadFactor(large.load));
    QVERIFY(floor.loadFactor(large.load));
    QCOMPARE(naive.garmentCount(), station.garmentCount());
    QCOMPARE(floor.garmentCount(), station.garmentCount());

    // The writes: scans of other orders, scans on screen, the all-items action twice.
    for (const auto &t : targets) {
        QVERIFY(naive.scan(t.rowPK));
        QVERIFY(floor.scan(t.rowPK));
        station.scan(t.rowPK);
    }
    station.loadFactor(large.scanOnScreen[bench::Station]);
    naive.loadFactor(large.scanOnScreen[bench::Station]);
    floor.loadFactor(large.scanOnScreen[bench::Station]);
    // The station's rows are addressed from 1 here, while the naive and floor keys are addressed
    // from 0.
    for (int i = 0; i < 3; ++i) {
        station.scan(station.row(i + 1).rowPK);
        QVERIFY(naive.scan(naive.rowKeys().at(i)));
        QVERIFY(floor.scan(floor.rowKey(i)));
    }
    station.loadFactor(large.allItems[bench::Station]);
    naive.loadFactor(large.allItems[bench::Station]);
    floor.loadFactor(large.allItems[bench::Station]);
    // The all-items action is pressed twice on each path, so the second press acts on the state
    // the first one left.
    for (int i = 0; i < 2; ++i) {
        station.pressStatus(0);
        naive.pressAllStatus();
        floor.pressAllStatus();
    }
    QVERIFY2(naive.error().isEmpty(), qPrintable(naive.error()));
    QVERIFY2(floor.error().isEmpty(), qPrintable(floor.error()));

    // Only the garment table is compared by checksum; the log and notice tables hold clock times
    // and are compared column by column below.
    const auto stationSums = tableChecksums(a->db());
    QCOMPARE(tableChecksums(b->db()).value(QStringLiteral("FTR.FactorSellColor")),
             stationSums.value(QStringLiteral("FTR.FactorSellColor")));
    QCOMPARE(tableChecksums(c->db()).value(QStringLiteral("FTR.FactorSellColor")),
             stationSums.value(QStringLiteral("FTR.FactorSellColor")));
    // Log times and notice times differ by the clock; the rows themselves must not.
    const auto rows = [](ShopConnection &db, const QString &sql) {
        const auto r = db.select(sql);
        QStringList out;
        for (int i = 0; i < r.size(); ++i) {
            QStringList cells;
            for (int col = 0; col < r.columnCount(); ++col)
                cells << r.text(i, col);
            out << cells.join(u'|');
        }
        out.sort();
        return out;
    };
    for (const QString &sql :
         {QStringLiteral("select RowPK, StatusDo, StatusDoBack, StatusDoDescription from velmora.Client"),
          QStringLiteral("select Mobile, SMSText, DateSend, FactorID from sms.RequestSendSMS"),
          QStringLiteral("select FactorID, Title, Mobile from sms.SMSBox")}) {
        const QStringList expected = rows(a->db(), sql);
        // A non-empty station result keeps the comparison from passing on empty tables.
        QVERIFY2(!expected.isEmpty(), qPrintable(sql));
        QCOMPARE(rows(b->db(), sql), expected);
        QCOMPARE(rows(c->db(), sql), expected);
    }
}

// The pipelined and savepoint ways of the floor's all-items press store what
// the plain one does (the benchmark compares their times).
void tst_BenchShop::floorBatchesStoreTheSame()
{
    // PostgreSQL only, because pipelines exist only there.
    auto a = shop(Backend::PostgreSql);
    if (!a)
        QSKIP("no PostgreSQL server for the tests");
    auto b = shop(Backend::PostgreSql);
    QVERIFY(b);
    QString error;
    const QString year = bench::shopYear(a->db(), &error);
    QMap<QString, QByteArray> sums[2];
    int i = 0;
    for (auto *s : {a.get(), b.get()}) {
        bench::LargeOrders large;
        QVERIFY(bench::ensureLargeOrders(s->db(), year, &error));
        QVERIFY(bench::findLargeOrders(s->db(), year, &large, &error));
        auto raw = bench::openRaw(s->db().config(), &error);
        QVERIFY2(raw, qPrintable(error));
        bench::FloorStation floor(*raw, year);
        QVERIFY(floor.loadFactor(large.allItems[bench::Floor]));
        // Shop a presses by pipeline, savepoints and pipeline again; shop b presses three times
        // with plain statements. Both shops get the same number of presses, so their end states
        // must match.
        const auto first = i == 0 ? bench::FloorStation::Batch::Pipeline : bench::FloorStation::Batch::Statements;
        const auto second = i == 0 ? bench::FloorStation::Batch::Savepoints : bench::FloorStation::Batch::Statements;
        floor.pressAllStatus(first);
        floor.pressAllStatus(second);
        floor.pressAllStatus(first);
        QVERIFY2(floor.error().isEmpty(), qPrintable(floor.error()));
        sums[i++] = tableChecksums(s->db());
    }
    for (const QString &table : {QStringLiteral("FTR.FactorSellColor"), QStringLiteral("sms.SMSBox")})
        QCOMPARE(sums[0].value(table), sums[1].value(table));
}

QTEST_GUILESS_MAIN(tst_BenchShop)
#include "tst_benchshop.moc"
