// The benchmark compares the station with a naive path: that comparison
// holds only when the naive copy keeps every row and key, the large orders
// are added once, a reset really brings back the starting state, and the
// naive path reads and writes exactly what the station does.
#include "benchshop.h"
#include "naivestation.h"

#include "counterstation.h"
#include "db/shopstatements.h"
#include "db/testing/testshop.h"

#include <QtTest>

using namespace shopdb;
using namespace shopdb::testing;
using bench::NaiveStation;

class tst_BenchShop : public QObject
{
    Q_OBJECT

private slots:
    void prepareAndReset_data();
    void prepareAndReset();
    void naiveDoesTheStationsWork_data();
    void naiveDoesTheStationsWork();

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

std::unique_ptr<TestShop> tst_BenchShop::shop(Backend backend)
{
    if (backend == Backend::PostgreSql && !postgresConfigured()) {
        if (postgresRequired())
            qFatal("%s", qPrintable(postgresMissingMessage()));
        return nullptr;
    }
    QString error;
    auto s = createShop(backend, &error, Content::Orders, 400);
    if (!s)
        qWarning("%s", qPrintable(error));
    return s;
}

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

    // Added once, whole: a second preparation (a reused shop) changes nothing.
    QVERIFY2(bench::ensureLargeOrders(db, year, &error), qPrintable(error));
    const auto prepared = tableChecksums(db);
    QVERIFY2(bench::ensureLargeOrders(db, year, &error), qPrintable(error));
    QCOMPARE(tableChecksums(db), prepared);
    for (const QString &number : {bench::kLargeLoadOrder, bench::kLargeAllItemsOrder, bench::kLargeScanOrder}) {
        const QString id = year + u'-' + number;
        QCOMPARE(statements::selectGarmentRows(db, id).size(), bench::kLargeGarments);
        QCOMPARE(count(db, QStringLiteral("select count(*) from FTR.FactorSellService where FactorID = ?"), {id}),
                 2 * bench::kLargeGarments);
        QCOMPARE(statements::selectOrderHeader(db, id).size(), 1);
    }

    // The naive copy loses its indexes but no row and no key.
    const auto targets = bench::scanTargets(db, 6, &error);
    QCOMPARE(targets.size(), 6);
    QStringList dropped;
    QVERIFY2(bench::dropSecondaryIndexes(db, &dropped, &error), qPrintable(error));
    QVERIFY(dropped.size() >= 6);
    QCOMPARE(tableChecksums(db), prepared);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^insert into FTR\\.FactorSell ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^insert into FTR\\.FactorSellColor ")));
    const QVariantList duplicateOrder{year + u'-' + bench::kLargeLoadOrder, bench::kLargeLoadOrder};
    QVERIFY(!db.execute(QStringLiteral("insert into FTR.FactorSell (FactorID, FactorNumber) values (?, ?)"),
                        duplicateOrder)
                     .ok);
    QVERIFY(!db.execute(QStringLiteral("insert into FTR.FactorSellColor (RowPK, FactorID) values (?, ?)"),
                        {targets.first().rowPK.toLongLong(), targets.first().factorId})
                     .ok);

    // A reset brings back the same state whatever the runs did before it.
    const QStringList large{year + u'-' + bench::kLargeAllItemsOrder};
    QVERIFY2(bench::resetState(db, large, targets, &error), qPrintable(error));
    const auto start = tableChecksums(db);
    // Every second target's order is one scan away from done.
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const int open = count(db,
                               QStringLiteral("select count(*) from FTR.FactorSellColor "
                                              "where FactorID = ? and StatusDo = 0"),
                               {targets.at(i).factorId});
        const int garments = statements::selectGarmentRows(db, targets.at(i).factorId).size();
        QCOMPARE(open, i % 2 == 0 ? 1 : garments);
    }
    station::CounterStation station(db);
    station.setYear(year);
    for (const auto &t : targets)
        QCOMPARE(station.scan(t.rowPK).kind, station::ScanOutcome::Marked);
    station.loadFactor(bench::kLargeAllItemsOrder);
    station.pressStatus(0);
    QVERIFY(tableChecksums(db) != start);
    QVERIFY2(bench::resetState(db, large, targets, &error), qPrintable(error));
    QCOMPARE(tableChecksums(db), start);
}

void tst_BenchShop::naiveDoesTheStationsWork_data()
{
    backends();
}

// Two copies of the same generated shop: the station works on one, the naive
// path on the other, and afterwards the garments are in the same state and
// the same log rows and notices were written.
void tst_BenchShop::naiveDoesTheStationsWork()
{
    QFETCH(Backend, backend);
    auto a = shop(backend);
    if (!a && backend == Backend::PostgreSql)
        QSKIP("no PostgreSQL server for the tests");
    auto b = shop(backend);
    QVERIFY(a && b);
    QString error;
    const QString year = bench::shopYear(a->db(), &error);
    QVERIFY(bench::ensureLargeOrders(a->db(), year, &error));
    QVERIFY(bench::ensureLargeOrders(b->db(), year, &error));
    const auto targets = bench::scanTargets(a->db(), 8, &error);
    QCOMPARE(targets.size(), 8);
    const QStringList large{year + u'-' + bench::kLargeAllItemsOrder};
    QVERIFY(bench::resetState(a->db(), large, targets, &error));
    QVERIFY(bench::resetState(b->db(), large, targets, &error));

    station::CounterStation station(a->db());
    station.setYear(year);
    NaiveStation naive(b->db().database(), year);
    naive.loadSettings();

    // The lists and loads read the same.
    for (int filter : {0, 1, 2})
        QCOMPARE(naive.filterList(filter), station.filterList(filter).value_or(QStringList{QStringLiteral("failed")}));
    QVERIFY(naive.loadFactor(bench::kLargeLoadOrder));
    QVERIFY(station.loadFactor(bench::kLargeLoadOrder));
    QCOMPARE(naive.garmentCount(), station.garmentCount());

    // The writes: scans of other orders, a scan on screen, the all-items action twice.
    for (const auto &t : targets) {
        QVERIFY(naive.scan(t.rowPK));
        station.scan(t.rowPK);
    }
    station.loadFactor(bench::kLargeAllItemsOrder);
    naive.loadFactor(bench::kLargeAllItemsOrder);
    station.pressStatus(0);
    naive.pressAllStatus();
    station.pressStatus(0);
    naive.pressAllStatus();
    QVERIFY2(naive.error().isEmpty(), qPrintable(naive.error()));

    const auto stationSums = tableChecksums(a->db());
    const auto naiveSums = tableChecksums(b->db());
    QCOMPARE(naiveSums.value(QStringLiteral("FTR.FactorSellColor")),
             stationSums.value(QStringLiteral("FTR.FactorSellColor")));
    // Log times and notice times differ by the clock; the rows themselves must not.
    const auto rows = [](ShopConnection &db, const QString &sql) {
        const auto r = db.select(sql);
        QStringList out;
        for (int i = 0; i < r.size(); ++i) {
            QStringList cells;
            for (int c = 0; c < r.columnCount(); ++c)
                cells << r.text(i, c);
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
        QVERIFY2(!expected.isEmpty() || sql.contains(QLatin1String("velmora")), qPrintable(sql));
        QCOMPARE(rows(b->db(), sql), expected);
    }
}

QTEST_GUILESS_MAIN(tst_BenchShop)
#include "tst_benchshop.moc"
