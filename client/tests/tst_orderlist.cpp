// The lists of order numbers read page by page: the pages against the whole
// list statement, the filling from the event loop (a list switched while
// another fills, a page that fails, a list read again), and the model the
// view reads, on real demo shops (SQLite files and the private PostgreSQL
// server).
#include "stationfixture.h"

#include "orderlistfill.h"
#include "orderlistreader.h"
#include "ordernumbermodel.h"

#include "db/shopconnection.h"
#include "db/shopstatements.h"

#include <QAbstractItemModelTester>
#include <QtTest>
#include <map>

using station::OrderListFill;
using station::OrderListReader;
using station::OrderNumberModel;
using stationtest::Counter;
namespace st = shopdb::statements;

namespace {

// Orders of another year whose numbers sort as text, not as numbers: a
// paging that compared them as numbers would skip or repeat some. "2" is
// also a number of this year's demo orders: a list shows it once.
const QList<QPair<QString, QString>> kOddNumbers = {
    {QStringLiteral("03-2"), QStringLiteral("2")},
    {QStringLiteral("03-0012"), QStringLiteral("0012")},
    {QStringLiteral("03-1000000"), QStringLiteral("1000000")},
    {QStringLiteral("03-9999999"), QStringLiteral("9999999")},
    {QStringLiteral("03-299"), QStringLiteral("299")},
};

bool addOddNumbers(Counter &c)
{
    for (const auto &[id, number] : kOddNumbers) {
        if (!c.exec(QStringLiteral("INSERT INTO FTR.FactorSell (FactorID, FactorNumber) VALUES (?, ?)"), {id, number}))
            return false;
    }
    return true;
}

// The catalogue's list statement read whole, as the station read it before
// lists came in pages.
QStringList wholeStatement(shopdb::ShopConnection &db, const st::OrderListQuery &q)
{
    const shopdb::ShopRows rows = q.date ? st::selectOrderNumbersByDate(db, q.filterTag, *q.date)
                                         : st::selectOrderNumbersByStatus(db, q.filterTag);
    if (!rows.ok())
        qWarning() << rows.error();
    QStringList out;
    for (int i = 0; i < rows.size(); ++i)
        out << rows.text(i, 0);
    return out;
}

QString todayText(Counter &c)
{
    return c.rows(QStringLiteral("SELECT max(DateIN) FROM FTR.FactorSell WHERE FactorYear = ?"), {c.year()})
            .value(0)
            .value(0);
}

// One row per backend and layout.
void backendRows()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : stationtest::backendNames())
        QTest::newRow(qPrintable(kind)) << kind;
}

} // namespace

class OrderListTest : public QObject
{
    Q_OBJECT

private slots:
    void pagesGiveTheWholeStatement_data();
    void pagesGiveTheWholeStatement();
    void nullNumberIsListedWhereItSortsLast();
    void listSwitchedWhileFilling_data();
    void listSwitchedWhileFilling();
    void failedPageIsReportedAndStops_data() { backendRows(); }
    void failedPageIsReportedAndStops();
    void rereadKeepsTheListUntilWhole_data() { backendRows(); }
    void rereadKeepsTheListUntilWhole();
    void modelGivesTheViewItsTexts();

private:
    // One shop per backend for the reading cases (they only read).
    Counter *shop(const QString &kind);
    std::map<QString, std::unique_ptr<Counter>> m_shops;
};

Counter *OrderListTest::shop(const QString &kind)
{
    auto &c = m_shops[kind];
    if (!c) {
        QString error;
        c = Counter::create(kind, &error);
        if (!c) {
            qWarning() << error;
            return nullptr;
        }
        if (!addOddNumbers(*c)) {
            c.reset();
            return nullptr;
        }
    }
    return c.get();
}

void OrderListTest::pagesGiveTheWholeStatement_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("date");  // "today", "" (no date), or as typed
    for (const QString &kind : stationtest::backendNames()) {
        auto row = [&](const char *name, const char *tag, const char *date) {
            QTest::newRow(qPrintable(kind + QLatin1Char(' ') + QLatin1String(name)))
                    << kind << QString::fromLatin1(tag) << QString::fromLatin1(date);
        };
        row("ready", "1", "");
        row("not ready", "0", "");
        row("all", "-", "");
        row("all of today", "-", "today");
        row("ready of today", "1", "today");
        row("date with prompt characters", "-", "1405/0_/__");
    }
}

// Every page size from one row to more than the list, so page boundaries
// fall on every number, on the list's last row and just past it.
void OrderListTest::pagesGiveTheWholeStatement()
{
    QFETCH(QString, kind);
    QFETCH(QString, tag);
    QFETCH(QString, date);
    if (stationtest::backendNamed(kind) == shopdb::Backend::PostgreSql)
        TESTSUPPORT_REQUIRE_POSTGRES();
    Counter *c = shop(kind);
    QVERIFY(c);
    st::OrderListQuery query{tag, std::nullopt};
    if (date == QLatin1String("today"))
        query.date = todayText(*c);
    else if (!date.isEmpty())
        query.date = date;

    const QStringList whole = wholeStatement(c->stationDb(), query);
    if (tag == QLatin1String("-") && !query.date)
        QCOMPARE(whole.size(), 31 + 4);  // the demo's 31 numbers and four new ones ("2" is one of them)
    const int n = int(whole.size());
    for (int size : {1, 2, 3, 4, 7, n - 1, n, n + 1, OrderListReader::kFirstPage}) {
        if (size < 1)
            continue;
        for (bool growing : {false, true}) {
            OrderListReader reader(c->stationDb(), query);
            reader.setPageSizes(size, growing ? 16 * size : size);
            shopdb::TextColumn numbers;
            QVERIFY2(reader.readAll(numbers), qPrintable(reader.error()));
            QVERIFY(reader.atEnd());
            const QString what = QStringLiteral("pages of %1%2").arg(size).arg(growing ? QStringLiteral(", growing") : QString());
            QVERIFY2(numbers.toStringList() == whole,
                     qPrintable(what + QStringLiteral(": ") + numbers.toStringList().join(u' ')
                                + QStringLiteral(" against ") + whole.join(u' ')));
            if (n > size)
                QVERIFY2(reader.pagesRead() > 1, qPrintable(what));
        }
    }
    QVERIFY(c->errors.isEmpty());
}

// A shop whose number column allows NULL: the list statement shows it as an
// empty number (first on SQLite, last on PostgreSQL, where "> ?" pages
// never reach it).
void OrderListTest::nullNumberIsListedWhereItSortsLast()
{
    TESTSUPPORT_REQUIRE_POSTGRES();
    STATION_COUNTER(c, QStringLiteral("postgres"), stationtest::demoNow());
    QVERIFY(c->exec(QStringLiteral("ALTER TABLE FTR.FactorSell ALTER COLUMN FactorNumber DROP NOT NULL")));
    QVERIFY(c->exec(QStringLiteral("INSERT INTO FTR.FactorSell (FactorID, FactorNumber) VALUES ('04-', NULL)")));
    const st::OrderListQuery all{QStringLiteral("-"), std::nullopt};
    const QStringList whole = wholeStatement(c->stationDb(), all);
    QCOMPARE(whole.last(), QString());
    for (int size : {2, 31, 32}) {
        OrderListReader reader(c->stationDb(), all);
        reader.setPageSizes(size, size);
        shopdb::TextColumn numbers;
        QVERIFY2(reader.readAll(numbers), qPrintable(reader.error()));
        QCOMPARE(numbers.toStringList(), whole);
    }
    // A list without it asks once and adds nothing.
    const st::OrderListQuery ready{QStringLiteral("1"), std::nullopt};
    shopdb::TextColumn numbers;
    OrderListReader reader(c->stationDb(), ready);
    QVERIFY(reader.readAll(numbers));
    QCOMPARE(numbers.toStringList(), wholeStatement(c->stationDb(), ready));
}

void OrderListTest::listSwitchedWhileFilling_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("toDate");
    for (const QString &kind : stationtest::backendNames()) {
        QTest::newRow(qPrintable(kind + QStringLiteral(" to another filter"))) << kind << false;
        QTest::newRow(qPrintable(kind + QStringLiteral(" to a date"))) << kind << true;
    }
}

// The clerk presses another filter (or a date) while the list of all orders
// still fills: the new list alone is shown, whole, and nothing of the old
// one comes after it.
void OrderListTest::listSwitchedWhileFilling()
{
    QFETCH(QString, kind);
    QFETCH(bool, toDate);
    STATION_COUNTER(c, kind, stationtest::demoNow());
    OrderNumberModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    OrderListFill fill(c->station(), model);
    QSignalSpy filled(&fill, &OrderListFill::filled);

    OrderListReader all = c->station().filterListReader(2);
    all.setPageSizes(2, 2);
    QVERIFY(fill.start(std::move(all), OrderListFill::Mode::Show));
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(fill.isFilling());
    // A few pages in, one page per turn of the event loop.
    for (int turn = 0; turn < 1000 && model.rowCount() <= 4; ++turn)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QVERIFY(model.rowCount() > 4);
    QVERIFY(fill.isFilling());

    const QString today = todayText(*c);
    OrderListReader next = toDate ? c->station().dateListReader(today) : c->station().filterListReader(0);
    const st::OrderListQuery query = next.query();
    next.setPageSizes(1, 1);
    QVERIFY(fill.start(std::move(next), OrderListFill::Mode::Show));
    QCOMPARE(model.rowCount(), 1);
    QTRY_VERIFY(!fill.isFilling());
    QCOMPARE(filled.count(), 1);
    const QStringList expected = wholeStatement(c->stationDb(), query);
    QVERIFY(expected.size() > 1);
    QCOMPARE(model.stringList(), expected);
    // Nothing of the old list comes later.
    QTest::qWait(50);
    QCOMPARE(model.stringList(), expected);
    QVERIFY(c->errors.isEmpty());
}

// A page that fails midway leaves what was shown, says on the error line
// that the list is not whole, and reads no more; a first page that fails
// leaves the list on screen as it was.
void OrderListTest::failedPageIsReportedAndStops()
{
    QFETCH(QString, kind);
    STATION_COUNTER(c, kind, stationtest::demoNow());
    OrderNumberModel model;
    OrderListFill fill(c->station(), model);
    QSignalSpy stopped(&fill, &OrderListFill::stopped);
    QSignalSpy filled(&fill, &OrderListFill::filled);
    const QStringList whole = wholeStatement(c->stationDb(), c->station().listQuery(2));

    OrderListReader all = c->station().filterListReader(2);
    all.setPageSizes(3, 3);
    QVERIFY(fill.start(std::move(all), OrderListFill::Mode::Show));
    QCOMPARE(model.rowCount(), 3);
    // The shop's list view goes away under the station (its program
    // rebuilds it, or the server lost it): the next page fails.
    QVERIFY(c->exec(QStringLiteral("DROP VIEW FTR.FactorListClient")));
    QTRY_VERIFY(!fill.isFilling());
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(filled.count(), 0);
    QCOMPARE(c->errors, QStringList{QStringLiteral(u"فهرست فاکتورها کامل خوانده نشد")});
    const QStringList shown = model.stringList();
    QVERIFY(shown.size() >= 3 && shown.size() < whole.size());
    QCOMPARE(shown, whole.mid(0, shown.size()));

    // The next list cannot even begin: the list shown stays.
    c->errors.clear();
    QVERIFY(!fill.start(c->station().filterListReader(0), OrderListFill::Mode::Show));
    QCOMPARE(model.stringList(), shown);
    QCOMPARE(c->errors, QStringList{QStringLiteral(u"فهرست فاکتورها خوانده نشد")});
    QVERIFY(!fill.isFilling());
}

// A list read again (after a mark moved an order across its line) is
// handed over whole; until then the clerk keeps the list shown.
void OrderListTest::rereadKeepsTheListUntilWhole()
{
    QFETCH(QString, kind);
    STATION_COUNTER(c, kind, stationtest::demoNow());
    OrderNumberModel model;
    OrderListFill fill(c->station(), model);
    QVERIFY(fill.start(c->station().filterListReader(1), OrderListFill::Mode::Show));
    QTRY_VERIFY(!fill.isFilling());
    const QStringList shown = model.stringList();
    QVERIFY(shown.contains(QStringLiteral("9")));

    // Order 9 made all done elsewhere: it leaves the "not ready" list.
    for (const QString &key : c->garmentKeys(c->year() + QStringLiteral("-9")))
        QVERIFY(c->exec(QStringLiteral("UPDATE FTR.FactorSellColor SET StatusDo = 1 WHERE RowPK = ?"), {key.toLongLong()}));
    QSignalSpy reread(&fill, &OrderListFill::reread);
    OrderListReader again = c->station().filterListReader(1);
    again.setPageSizes(1, 1);
    QVERIFY(fill.start(std::move(again), OrderListFill::Mode::Reread));
    QVERIFY(fill.isFilling());
    while (fill.isFilling()) {
        QCOMPARE(model.stringList(), shown);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QCOMPARE(reread.count(), 1);
    const QStringList now = reread.first().first().value<shopdb::TextColumn>().toStringList();
    QCOMPARE(now, wholeStatement(c->stationDb(), c->station().listQuery(1)));
    QVERIFY(!now.contains(QStringLiteral("9")));
    QCOMPARE(model.stringList(), shown);
}

// What the view asks for: the row's text, nothing past the end; rows added
// page by page announce themselves as the view expects (the tester checks
// every signal).
void OrderListTest::modelGivesTheViewItsTexts()
{
    OrderNumberModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QStringList first = {QStringLiteral("10"), QString(), QStringLiteral(u"۱۲۳"), QStringLiteral("9")};
    const QStringList second = {QStringLiteral("1000000"), QStringLiteral("10")};
    model.setNumbers(shopdb::TextColumn::fromStringList(first));
    model.appendNumbers(shopdb::TextColumn());
    model.appendNumbers(shopdb::TextColumn::fromStringList(second));
    const QStringList all = first + second;
    QCOMPARE(model.rowCount(), int(all.size()));
    for (int row = 0; row < all.size(); ++row)
        QCOMPARE(model.data(model.index(row), Qt::DisplayRole).toString(), all.at(row));
    QVERIFY(!model.data(model.index(int(all.size())), Qt::DisplayRole).isValid());
    QVERIFY(!model.data(model.index(0), Qt::DecorationRole).isValid());
    QCOMPARE(model.rowOf(QStringLiteral("10")), 0);
    QCOMPARE(model.rowOf(QStringLiteral(u"۱۲۳")), 2);
    QCOMPARE(model.rowOf(QStringLiteral("1")), -1);

    // A long list reaches the view as the clerk scrolls to its end, each
    // fetch at least doubling what the view has; all of it is there for
    // the rest of the station at once.
    shopdb::TextColumn many;
    for (int i = 0; i < 1000; ++i)
        many.append(QString::number(i));
    model.setNumbers(many);
    QCOMPARE(model.rowCount(), OrderNumberModel::kShownAtFirst);
    QCOMPARE(model.numberCount(), 1000);
    QCOMPARE(model.rowOf(QStringLiteral("999")), 999);
    QVERIFY(model.canFetchMore(QModelIndex()));
    model.fetchMore(QModelIndex());
    QCOMPARE(model.rowCount(), 2 * OrderNumberModel::kShownAtFirst);
    model.showUpTo(900);
    QCOMPARE(model.rowCount(), 901);
    QCOMPARE(model.data(model.index(900)).toString(), QStringLiteral("900"));
    model.fetchMore(QModelIndex());
    QCOMPARE(model.rowCount(), 1000);
    QVERIFY(!model.canFetchMore(QModelIndex()));
    model.appendNumbers(shopdb::TextColumn::fromStringList({QStringLiteral("x")}));
    QCOMPARE(model.rowCount(), 1000);
    QVERIFY(model.canFetchMore(QModelIndex()));
    // A list set again keeps as many rows shown as before (the scroll stays).
    model.setNumbers(many, model.rowCount());
    QCOMPARE(model.rowCount(), 1000);

    // A page that failed is taken back out of the column it was read into.
    shopdb::TextColumn column = shopdb::TextColumn::fromStringList(all);
    column.truncate(3);
    QCOMPARE(column.toStringList(), all.mid(0, 3));
    column.append(QStringLiteral("7"));
    QCOMPARE(column.text(3), QStringLiteral("7"));
    column.truncate(0);
    QVERIFY(column.isEmpty());
    QCOMPARE(column.text(0), QString());
}

QTEST_GUILESS_MAIN(OrderListTest)
#include "tst_orderlist.moc"
