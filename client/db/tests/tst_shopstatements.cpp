// Every statement and the settings reader against a seeded demo shop, run on
// SQLite files and on the private PostgreSQL server, each with the project's
// own schema and with a foreign one (other names for every column used by
// position, extra view columns, 64-bit keys).
#include "db/shopconnection.h"
#include "db/shopsettings.h"
#include "db/shopstatements.h"
#include "db/testing/testshop.h"
#include "solarcalendar.h"

#include <QTest>

using namespace shopdb;
namespace st = shopdb::statements;

// Runs every statement test against one shop kind. main makes one object per kind, so the same
// tests run on each backend and each naming.
class ShopStatementsTest : public QObject
{
    Q_OBJECT
public:
    // The kind is copied into two fields; the shop itself is only made in init.
    explicit ShopStatementsTest(testing::ShopKind kind) : m_backend(kind.backend), m_names(kind.names) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void orderListsByStatus_data();
    void orderListsByStatus();
    void orderListsByDate_data();
    void orderListsByDate();
    void orderHeader_data();
    void orderHeader();
    void garmentRowsByOrdinal();
    void garmentRowsKeepKeyOrderAfterUpdates();
    void servicesOfOneGarmentRow();
    void garmentByScannedKey_data();
    void garmentByScannedKey();
    void orderNumberForLabel();
    void orderTotal_data();
    void orderTotal();
    void wideTotalIsDigits();
    void statusUpdatesTouchOneRow();
    void statusLogAppendsByOrdinal();
    void noticeRequestsQueueAndWithdraw();
    void messageEvent();
    void coverLabelSelection();
    void readSetting_data();
    void readSetting();
    void readSettingRefusesNamesThatAreNotNames_data();
    void readSettingRefusesNamesThatAreNotNames();
    void shopSettings();
    void shopSettingsOfAnEmptyShop();
    void shopSettingsWhenAReadFails();
    void hostileValuesAreData_data();
    void hostileValuesAreData();
    void failingStatementGivesNoRows();
    void stationAndLabelPrinterSideBySide();
    void actionTransactionKeepsWhatSucceeded();
    void actionChangedUnderneathFailsWhole();
    void rolledBackActionStoresNothing();
    void reusedStatementsTakeNewValues();

private:
    // Collects column c of every row as text, in row order, so tests can compare whole columns as
    // lists.
    QStringList column(const ShopRows &rows, int c) const
    {
        QStringList out;
        for (int r = 0; r < rows.size(); ++r)
            out << rows.text(r, c);
        return out;
    }
    // The demo's "today" as a solar date string, daysAgo days earlier. The fixture dates its
    // orders against this same day.
    QString today(int daysAgo = 0) const
    {
        return modCalendar::ToSolarDate(testing::demoToday().addDays(-daysAgo));
    }
    // Returns the row key (column 13) of the order's garment row whose colour row number (column
    // 4) equals rowIdColor. It returns an empty string when no row matches, which callers check.
    QString rowKeyOf(const QString &factorId, int rowIdColor)
    {
        const ShopRows rows = st::selectGarmentRows(db(), factorId);
        for (int r = 0; r < rows.size(); ++r) {
            if (rows.text(r, 4) == QString::number(rowIdColor))
                return rows.text(r, 13);
        }
        return {};
    }
    // Every test runs its statements on the shop's own station connection.
    ShopConnection &db() { return m_shop->db(); }

    // The project's own PostgreSQL schema has 32-bit garment keys.
    bool wideKeys() const { return !(m_backend == Backend::PostgreSql && m_names == testing::Names::Own); }
    // Builds a fresh shop of this object's backend and naming, with the given content. On failure
    // it logs the fixture's error and returns null, for the caller's QVERIFY to catch.
    std::unique_ptr<testing::TestShop> shop(testing::Content content = testing::Content::Demo)
    {
        testing::ShopOptions options;
        options.backend = m_backend;
        options.names = m_names;
        options.content = content;
        QString error;
        auto created = testing::createShop(options, &error);
        if (!created)
            qWarning("%s", qPrintable(error));
        return created;
    }
    // Takes per-table checksums of the whole shop. Comparing two snapshots with changedTables
    // shows which tables were touched in between.
    QMap<QString, QByteArray> sums() { return m_shop->checksums(); }

    Backend m_backend;
    testing::Names m_names;
    QString m_year;  // accounting year of the demo shop
    // Two-digit accounting year of the date one year before demo today; last year's order ids
    // start with it.
    QString m_lastYear;
    // Made in init and dropped in cleanup, so no test sees another test's writes.
    std::unique_ptr<testing::TestShop> m_shop;
};

// PostgreSQL runs need a reachable server. The year is characters 3 and 4 of the solar date:
// "1403/05/10" gives "03", so order ids read like "03-1".
void ShopStatementsTest::initTestCase()
{
    if (m_backend == Backend::PostgreSql)
        TESTSUPPORT_REQUIRE_POSTGRES();
    m_year = today().mid(2, 2);
    m_lastYear = modCalendar::ToSolarDate(testing::demoToday().addYears(-1)).mid(2, 2);
    // Logs which kind is running, since main runs the same tests several times.
    qInfo("%s, demo accounting year %s", qPrintable(testing::describe(m_backend, m_names)), qPrintable(m_year));
}

// A new shop for every test, so writes from one test never reach the next.
void ShopStatementsTest::init()
{
    m_shop = shop();
    QVERIFY(m_shop);
}

// Drops the shop before the next init makes another.
void ShopStatementsTest::cleanup()
{
    m_shop.reset();
}

// Numbers in present must be listed and numbers in absent must not be. The tag is "1" for all
// done, "0" for not done and "-" for all orders. A number used in two years is listed when either
// year matches: 1 is not done this year but done last year, so it is in both the "1" and the "0"
// list. Order 5 has no garments, so it appears only under "-".
void ShopStatementsTest::orderListsByStatus_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    // This year: 1 nothing done; 2, 7: all done; 3, 6, 11: partly done;
    // 5: no garments. Last year: 1 and 2 all done, 100 not done.
    QTest::newRow("ready (1)") << QStringLiteral("1") << QStringList{"1", "2", "3", "6", "7", "11", "12"}
                               << QStringList{"4", "5", "8", "9", "100"};
    QTest::newRow("not ready (0)") << QStringLiteral("0") << QStringList{"1", "3", "4", "6", "8", "9", "11", "100"}
                                   << QStringList{"2", "5", "7", "10", "12"};
    QTest::newRow("all (-)") << QStringLiteral("-")
                             << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "30", "100"}
                             << QStringList{};
    // A tag other than those three lists nothing, and that is not an error.
    QTest::newRow("unknown status") << QStringLiteral("7") << QStringList{} << QStringList{"1", "2", "3"};
}

// The number column is found by name, so its position in the view does not matter.
void ShopStatementsTest::orderListsByStatus()
{
    QFETCH(QString, tag);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const ShopRows rows = st::selectOrderNumbersByStatus(db(), tag);
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    const QStringList numbers = column(rows, rows.indexOf(QStringLiteral("FactorNumber")));
    for (const QString &n : present)
        QVERIFY2(numbers.contains(n), qPrintable(n + QStringLiteral(" missing from ") + numbers.join(u' ')));
    for (const QString &n : absent)
        QVERIFY2(!numbers.contains(n), qPrintable(n + QStringLiteral(" wrongly in ") + numbers.join(u' ')));
    // Each number once (the same number of two years too), ascending as text.
    QStringList sorted = numbers;
    // Removing duplicates and comparing sizes proves no number repeats. Sorting as text then
    // proves the order, with "10" before "2".
    sorted.removeDuplicates();
    QCOMPARE(sorted.size(), numbers.size());
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(numbers, sorted);
    // Only the "-" list is checked for its full count.
    if (tag == QLatin1String("-"))
        QCOMPARE(numbers.size(), 31);  // 30 numbers this year, and 100 of the year before
}

// Expected lists are in text order, so "10" comes before "2". A date ending in "__" must match
// nothing, so underscores in the date are not wildcards. today(2) lists order 5 even though it has
// no garments.
void ShopStatementsTest::orderListsByDate_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("expected");
    // Orders 1, 2, 9, 10 came in "today"; 2 and 10 are all done.
    QTest::newRow("all of today") << QStringLiteral("-") << today() << QStringList{"1", "10", "2", "9"};
    QTest::newRow("ready of today") << QStringLiteral("1") << today() << QStringList{"10", "2"};
    QTest::newRow("not ready of today") << QStringLiteral("0") << today() << QStringList{"1", "9"};
    QTest::newRow("yesterday, all") << QStringLiteral("-") << today(1) << QStringList{"3", "4"};
    QTest::newRow("empty order still listed under all") << QStringLiteral("-") << today(2)
                                                         << QStringList{"5", "6"};
    QTest::newRow("date with prompt characters") << QStringLiteral("-") << today().left(8) + QStringLiteral("__")
                                                 << QStringList{};
    QTest::newRow("no orders that day") << QStringLiteral("-") << QStringLiteral("1390/01/01") << QStringList{};
}

// Here the number is column 0.
void ShopStatementsTest::orderListsByDate()
{
    QFETCH(QString, tag);
    QFETCH(QString, date);
    QFETCH(QStringList, expected);
    const ShopRows rows = st::selectOrderNumbersByDate(db(), tag, date);
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    QCOMPARE(column(rows, 0), expected);
}

// count is 0 or 1, and customer is column 7 of the header. The refused ids have a blank, a letter,
// no year or an unknown number, so ids must match whole.
void ShopStatementsTest::orderHeader_data()
{
    QTest::addColumn<QString>("factorId");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("customer");
    QTest::newRow("this year's 1") << m_year + QStringLiteral("-1") << 1 << QStringLiteral("101");
    QTest::newRow("last year's 1") << m_lastYear + QStringLiteral("-1") << 1 << QStringLiteral("106");
    QTest::newRow("number with blanks") << m_year + QStringLiteral("- 1") << 0 << QString();
    QTest::newRow("number with letters") << m_year + QStringLiteral("-1a") << 0 << QString();
    QTest::newRow("no year") << QStringLiteral("1") << 0 << QString();
    QTest::newRow("unknown") << m_year + QStringLiteral("-9999") << 0 << QString();
}

void ShopStatementsTest::orderHeader()
{
    QFETCH(QString, factorId);
    QFETCH(int, count);
    QFETCH(QString, customer);
    const ShopRows rows = st::selectOrderHeader(db(), factorId);
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    QCOMPARE(rows.size(), count);
    if (count == 0)
        return;
    QCOMPARE(rows.text(0, 7), customer);
    // The leading columns hold the order table's values in its order,
    // whatever the view calls them.
    const ShopRows order = st::selectCoverLabelOrder(db(), factorId, 1);
    QCOMPARE(order.size(), 1);
    // The header view may add columns, but it never has fewer than the order table.
    QVERIFY(rows.columnCount() >= order.columnCount());
    for (int c = 0; c < order.columnCount(); ++c)
        QCOMPARE(rows.text(0, c), order.text(0, c));
    // Lookup by column name ignores case: both spellings must find the id.
    QCOMPARE(rows.text(0, QStringLiteral("FACTORID")), factorId);
    QCOMPARE(rows.text(0, QStringLiteral("factorid")), factorId);
}

// Order 3 of this year has four garment rows, read by position: 0 is the row number, 3 the
// garment, 6 the colour, 11 the done flag, 13 the row key, 15 the returned flag and 16 the note.
void ShopStatementsTest::garmentRowsByOrdinal()
{
    const ShopRows rows = st::selectGarmentRows(db(), m_year + QStringLiteral("-3"));
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    QCOMPARE(rows.size(), 4);
    // The third garment is the returned tie with its note.
    QCOMPARE(rows.text(2, 0), QStringLiteral("3"));
    QCOMPARE(rows.text(2, 3), QStringLiteral("کراوات"));
    QCOMPARE(rows.text(2, 6), QStringLiteral("قرمز"));
    QCOMPARE(rows.text(2, 11), QStringLiteral("0"));
    QCOMPARE(rows.text(2, 15), QStringLiteral("1"));
    QCOMPARE(rows.text(2, 16), QStringLiteral("پارگی دارد، تحویل نشد"));
    QCOMPARE(column(rows, 11), QStringList({"1", "1", "0", "0"}));
    // RowPK of the view is the writable garment row's key.
    const ShopRows garment = st::selectGarmentByRowKey(db(), rows.text(2, 13));
    QCOMPARE(garment.size(), 1);
    QCOMPARE(garment.text(0, QStringLiteral("StatusDoDescription")), rows.text(2, 16));

    // Order 5 has no garments, so its garment list is empty.
    QCOMPARE(st::selectGarmentRows(db(), m_year + QStringLiteral("-5")).size(), 0);
}

// PostgreSQL hands an updated row back last; the rows must stay in key
// order, numerically (key 10 after key 9), whatever the key column's name.
void ShopStatementsTest::garmentRowsKeepKeyOrderAfterUpdates()
{
    // Order 7 of this year has five garments, all of them done.
    const QString order = m_year + QStringLiteral("-7");
    const ShopRows before = st::selectGarmentRows(db(), order);
    QCOMPARE(before.size(), 5);
    const QStringList keys = column(before, 13);
    // Keys are updated from last to first, so a backend that returns updated rows last would
    // return them reversed. i % 2 == 0 marks rows 0, 2 and 4 as returned and clears every done
    // flag.
    for (int i = keys.size() - 1; i >= 0; --i)
        QVERIFY(st::updateGarmentFlags(db(), keys.at(i), false, i % 2 == 0).ok);
    // Keys of other widths in the same order: 9, 10, 11 must not sort as text.
    QVERIFY(db().execute(QStringLiteral("UPDATE FTR.FactorSellColor SET RowPK = ? WHERE RowPK = ?"),
                         {qlonglong(1000000009), keys.at(0).toLongLong()}).ok);
    // The first key is renumbered above all the others, so it must now come last. The expected
    // list is the other four keys in their old order, then 1000000009.
    const ShopRows after = st::selectGarmentRows(db(), order);
    QVERIFY2(after.ok(), qPrintable(after.error()));
    QStringList expected = keys.mid(1);
    expected << QStringLiteral("1000000009");
    QCOMPARE(column(after, 13), expected);
    QCOMPARE(column(after, 15), QStringList({"0", "1", "0", "1", "1"}));
}

// Order 1 of this year has three garments. Services are asked for by order id together with the
// colour row number.
void ShopStatementsTest::servicesOfOneGarmentRow()
{
    const QString order = m_year + QStringLiteral("-1");
    const ShopRows rows = st::selectGarmentRows(db(), order);
    QCOMPARE(rows.size(), 3);
    const QString firstRowColour = rows.text(0, 4);
    // The colour row key goes in as the station holds it: text.
    const ShopRows services = st::selectGarmentServices(db(), order, firstRowColour);
    QVERIFY2(services.ok(), qPrintable(services.error()));
    QCOMPARE(column(services, 4), QStringList({"خشکشویی", "اتو", "لکه گیری"}));
    // The same colour row key of another order is another garment.
    const ShopRows other = st::selectGarmentServices(db(), m_year + QStringLiteral("-2"), firstRowColour);
    QCOMPARE(column(other, 4), QStringList({"خشکشویی"}));
    // A colour row number that is not in the order gives no services.
    QCOMPARE(st::selectGarmentServices(db(), order, QStringLiteral("99")).size(), 0);
}

// "{key}" is replaced by the real key of the third garment row of order 3. The key with leading
// zeros still matches, so the scan is read as a number. Letters, decimals, negatives, values past
// 64 bits and forty digits all match nothing. 2147483648 is one past the 32-bit range: it is found
// only where keys are wide, in the order the fixture seeds for this.
void ShopStatementsTest::garmentByScannedKey_data()
{
    QTest::addColumn<QString>("scan");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("order");
    // The wide order's id is the year, a dash, then the fixture's fixed number.
    const QString wide = m_year + u'-' + QLatin1String(testing::kWideKeyOrderNumber);
    QTest::newRow("known key") << QStringLiteral("{key}") << 1 << m_year + QStringLiteral("-3");
    QTest::newRow("known key, leading zeros") << QStringLiteral("000{key}") << 1 << m_year + QStringLiteral("-3");
    QTest::newRow("unknown key") << QStringLiteral("999999") << 0 << QString();
    QTest::newRow("empty scan") << QString() << 0 << QString();
    QTest::newRow("letters") << QStringLiteral("ABC-12") << 0 << QString();
    QTest::newRow("number and letters") << QStringLiteral("12ABC") << 0 << QString();
    QTest::newRow("decimal") << QStringLiteral("1.5") << 0 << QString();
    QTest::newRow("negative") << QStringLiteral("-1") << 0 << QString();
    QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << (wideKeys() ? 1 : 0)
                                    << (wideKeys() ? wide : QString());
    QTest::newRow("below 32 bits") << QStringLiteral("-2147483649") << 0 << QString();
    QTest::newRow("largest 64-bit") << QStringLiteral("9223372036854775807") << 0 << QString();
    QTest::newRow("beyond 64 bits") << QStringLiteral("9223372036854775808") << 0 << QString();
    QTest::newRow("forty digits") << QString(40, u'9') << 0 << QString();
}

void ShopStatementsTest::garmentByScannedKey()
{
    QFETCH(QString, scan);
    QFETCH(int, count);
    QFETCH(QString, order);
    const QString key = rowKeyOf(m_year + QStringLiteral("-3"), 3);
    QVERIFY(!key.isEmpty());
    scan.replace(QStringLiteral("{key}"), key);
    QString error;
    // Where keys are wide, the fixture adds an order whose garment key lies past 32 bits, before
    // the scan is looked up.
    if (wideKeys())
        QVERIFY2(builder::seedWideKeyOrder(db(), testing::demoToday(), &error, m_names), qPrintable(error));
    // An unknown label is no failure: no error, whatever its width.
    const ShopRows rows = st::selectGarmentByRowKey(db(), scan);
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    QCOMPARE(rows.size(), count);
    if (count == 0)
        return;
    // Column 9 is the id of the order the garment belongs to.
    QCOMPARE(rows.text(0, 9), order);
    // The key found is the one the status buttons store by.
    const QString found = rows.text(0, QStringLiteral("RowPK"));
    // Writing through the found key proves that the scan lookup and the status writes use the same
    // key. Exactly one row must change.
    const ExecResult r = st::updateGarmentStatus(db(), found, true, false, QStringLiteral("ok"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 1);
    QVERIFY(st::appendStatusLog(db(), found, true, false, QStringLiteral("ok")).ok);
    QCOMPARE(st::selectGarmentByRowKey(db(), scan).text(0, QStringLiteral("StatusDo")), QStringLiteral("1"));
    // The log table starts empty here, so its single row is the one just appended, with the key in
    // column 0.
    const ShopRows log = db().select(QStringLiteral("select * from velmora.Client"));
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.text(0, 0), found);
}

// The label lookup needs the full order id; the bare number "7" matches nothing.
void ShopStatementsTest::orderNumberForLabel()
{
    const ShopRows rows = st::selectOrderNumberForLabel(db(), m_year + QStringLiteral("-7"));
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.text(0, QStringLiteral("FactorNumber")), QStringLiteral("7"));
    QCOMPARE(st::selectOrderNumberForLabel(db(), QStringLiteral("7")).size(), 0);
}

// Totals come back as text. A missing totals row, an order without garments and an unknown order
// all give "0", not an empty result.
void ShopStatementsTest::orderTotal_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("total");
    QTest::newRow("paid order") << QStringLiteral("1") << QStringLiteral("500000");
    QTest::newRow("order without totals row") << QStringLiteral("6") << QStringLiteral("0");
    QTest::newRow("order without garments") << QStringLiteral("5") << QStringLiteral("0");
    QTest::newRow("no such order") << QStringLiteral("9999") << QStringLiteral("0");
}

void ShopStatementsTest::orderTotal()
{
    QFETCH(QString, number);
    QFETCH(QString, total);
    // The year prefix and dash are added here, so number "1" becomes an id such as "03-1".
    const auto value = st::selectOrderTotal(db(), m_year + u'-' + number);
    QVERIFY(value.has_value());
    QCOMPARE(*value, total);
}

// A total stored as a binary fraction (SQLite keeps a non-whole NUMERIC as
// REAL) must come back as the digits it holds: rounded to 15 significant
// digits it read 123456789012346, another amount than the customer owes.
void ShopStatementsTest::wideTotalIsDigits()
{
    // A double holds 123456789012345.5 exactly, since below 2^47 it still resolves 1/64. Any other
    // digits in the result therefore come from reading it back, not from storing it.
    const QString order = m_year + QStringLiteral("-1");
    const auto set = db().execute(QStringLiteral("Update FTR.FactorSell set FactorSum = ? where FactorID = ?"),
                                  {123456789012345.5, order});
    QVERIFY2(set.ok, qPrintable(set.error));
    const auto value = st::selectOrderTotal(db(), order);
    QVERIFY(value.has_value());
    QCOMPARE(*value, QStringLiteral("123456789012345.5"));
}

void ShopStatementsTest::statusUpdatesTouchOneRow()
{
    // Garment 2 of order 1 is changed; garment 1 is its neighbour, and all of its columns are
    // saved for comparison.
    const QString order = m_year + QStringLiteral("-1");
    const QString key = rowKeyOf(order, 2);
    const QString other = rowKeyOf(order, 1);
    QVERIFY(!key.isEmpty() && !other.isEmpty());
    const auto before = sums();
    const ShopRows otherBefore = st::selectGarmentByRowKey(db(), other);

    const QString note = QStringLiteral("دکمه دوم شل است");
    ExecResult r = st::updateGarmentStatus(db(), key, true, false, note);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.rowsAffected, 1);
    ShopRows row = st::selectGarmentByRowKey(db(), key);
    QCOMPARE(row.text(0, QStringLiteral("StatusDo")), QStringLiteral("1"));
    QCOMPARE(row.text(0, QStringLiteral("StatusDoBack")), QStringLiteral("0"));
    QCOMPARE(row.text(0, QStringLiteral("StatusDoDescription")), note);
    // Only the garment table changed: the status update writes no log row.
    QCOMPARE(testing::changedTables(before, sums()), QStringList{"FTR.FactorSellColor"});
    const ShopRows otherAfter = st::selectGarmentByRowKey(db(), other);
    // Every column of the neighbouring row is unchanged, so the update reached one key only.
    for (int c = 0; c < otherBefore.columnCount(); ++c)
        QCOMPARE(otherAfter.value(0, c), otherBefore.value(0, c));

    // The flags-only update keeps the note.
    r = st::updateGarmentFlags(db(), key, false, true);
    QVERIFY2(r.ok, qPrintable(r.error));
    row = st::selectGarmentByRowKey(db(), key);
    QCOMPARE(row.text(0, QStringLiteral("StatusDo")), QStringLiteral("0"));
    QCOMPARE(row.text(0, QStringLiteral("StatusDoBack")), QStringLiteral("1"));
    QCOMPARE(row.text(0, QStringLiteral("StatusDoDescription")), note);

    // Marking every garment done moves the order between the lists.
    for (int i = 1; i <= 3; ++i)
        QVERIFY(st::updateGarmentFlags(db(), rowKeyOf(order, i), true, false).ok);
    // (last year's order 1 is all done as well)
    QVERIFY(column(st::selectOrderNumbersByStatus(db(), QStringLiteral("1")), 0).contains(QStringLiteral("1")));
    // Now that all three garments are done, no year still has order 1 as not done.
    QVERIFY(!column(st::selectOrderNumbersByStatus(db(), QStringLiteral("0")), 0).contains(QStringLiteral("1")));

    // A key that is no garment row changes nothing and says so.
    const auto beforeMissing = sums();
    // An unknown key succeeds with zero rows affected rather than failing, and the checksums show
    // nothing changed.
    r = st::updateGarmentStatus(db(), QStringLiteral("999999"), true, false, QStringLiteral("x"));
    QVERIFY(r.ok);
    QCOMPARE(r.rowsAffected, 0);
    QVERIFY(testing::changedTables(beforeMissing, sums()).isEmpty());
}

void ShopStatementsTest::statusLogAppendsByOrdinal()
{
    // Garment 3 of order 8 gets two log entries, one with a note and one without. Only
    // velmora.Client may change.
    const QString key = rowKeyOf(m_year + QStringLiteral("-8"), 3);
    const auto before = sums();
    ExecResult r = st::appendStatusLog(db(), key, true, false, QStringLiteral("دکمه افتاده"));
    QVERIFY2(r.ok, qPrintable(r.error));
    r = st::appendStatusLog(db(), key, false, true, QString());
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(testing::changedTables(before, sums()), QStringList{"velmora.Client"});

    // Ordered by RowID, so row 0 is the first append. Columns: 0 key, 1 done, 2 returned, 3 note.
    const ShopRows log = db().select(QStringLiteral("select * from velmora.Client order by RowID"));
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.text(0, 0), key);
    QCOMPARE(log.text(0, 1), QStringLiteral("1"));
    QCOMPARE(log.text(0, 2), QStringLiteral("0"));
    QCOMPARE(log.text(0, 3), QStringLiteral("دکمه افتاده"));
    QCOMPARE(log.text(1, 1), QStringLiteral("0"));
    QCOMPARE(log.text(1, 2), QStringLiteral("1"));
    // The key column was filled by the table itself, one apart.
    QVERIFY(log.value(1, QStringLiteral("RowID")).toLongLong() > log.value(0, QStringLiteral("RowID")).toLongLong());
    // The empty selection the append opens finds nothing, so nothing is overwritten.
    QCOMPARE(db().select(QStringLiteral("select * from velmora.Client where RowID = 0")).size(), 0);
}

void ShopStatementsTest::noticeRequestsQueueAndWithdraw()
{
    // The message text contains CR LF line breaks and a trailing blank, which must come back
    // unchanged.
    const QString text = QStringLiteral("مشتری گرامی\r\nشماره قبض : 3\r\n جمع کل : 560,000 ريال ");
    // Three appends: two for order number 3 and one for 30, each with the same phone, text, date
    // and time.
    for (const QString &number : {QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("30")}) {
        const ExecResult r = st::appendNoticeRequest(db(), QStringLiteral("09351234567"), text, today(),
                                                     QStringLiteral("09:05:07"), number);
        QVERIFY2(r.ok, qPrintable(r.error));
    }
    // Ordered by SMSRowID, so rows come back in the order they were appended. Columns: 1 phone, 2
    // text, 3 date, 4 time, 5 order number.
    ShopRows queued = db().select(QStringLiteral("Select * From sms.RequestSendSMS order by SMSRowID"));
    QCOMPARE(queued.size(), 3);
    QCOMPARE(queued.text(0, 1), QStringLiteral("09351234567"));
    QCOMPARE(queued.text(0, 2), text);
    QCOMPARE(queued.text(0, 3), today());
    QCOMPARE(queued.text(0, 4), QStringLiteral("09:05:07"));
    QCOMPARE(queued.text(0, 5), QStringLiteral("3"));
    // Column 5's name must be the order id column, whatever its case.
    QCOMPARE(queued.columnName(5).toLower(), QStringLiteral("factorid"));

    // Deleting for "3" removes both of its requests and leaves "30", so the number is matched
    // whole and not as a prefix.
    const ExecResult del = st::deletePendingNotices(db(), QStringLiteral("3"));
    QVERIFY2(del.ok, qPrintable(del.error));
    QCOMPARE(del.rowsAffected, 2);
    queued = db().select(QStringLiteral("Select * From sms.RequestSendSMS"));
    QCOMPARE(column(queued, 5), QStringList{"30"});
}

void ShopStatementsTest::messageEvent()
{
    // One event row per call: column 1 is the order id, 2 the event name, 3 the phone.
    const ExecResult r = st::appendMessageEvent(db(), m_year + QStringLiteral("-2"), QStringLiteral("itemReady"),
                                                QStringLiteral("09351234567"));
    QVERIFY2(r.ok, qPrintable(r.error));
    const ShopRows box = db().select(QStringLiteral("Select * From sms.SMSBox"));
    QCOMPARE(box.size(), 1);
    QCOMPARE(box.text(0, 1), m_year + QStringLiteral("-2"));
    QCOMPARE(box.text(0, 2), QStringLiteral("itemReady"));
    QCOMPARE(box.text(0, 3), QStringLiteral("09351234567"));
}

void ShopStatementsTest::coverLabelSelection()
{
    // Whatever the last argument (5 here, 0 further down), the order is found.
    ShopRows rows = st::selectCoverLabelOrder(db(), m_year + QStringLiteral("-2"), 5);
    QVERIFY2(rows.ok(), qPrintable(rows.error()));
    QCOMPARE(rows.size(), 1);
    // The label template binds the order table's columns in this order.
    const QStringList columns{"FactorID", "FactorNumber", "FactorYear", "DateIN", "TimeIN", "DateOut",
                              "TimeOuts", "CustomerID", "CustomerName", "CustomerPhone", "CustomerAddress",
                              "FactorItem", "FactorSum", "FactorOff", "Descriptions", "Clothings",
                              "AccountID", "StatusOut", "StatusDo", "Prints", "OWOFish"};
    // The result must have the same number of columns, with the same names case aside, in the
    // order the template binds them.
    QCOMPARE(rows.columnCount(), columns.size());
    for (int i = 0; i < columns.size(); ++i)
        QCOMPARE(rows.columnName(i).toLower(), columns.at(i).toLower());
    QCOMPARE(rows.text(0, QStringLiteral("CustomerName")), QStringLiteral("مریم احمدی"));
    QCOMPARE(rows.text(0, QStringLiteral("FactorSum")), QStringLiteral("240000"));
    QCOMPARE(st::selectCoverLabelOrder(db(), m_year + QStringLiteral("-2"), 0).size(), 1);

    // By number (the designer build): both years' order 2.
    rows = st::selectCoverLabelOrderByNumber(db(), 2, 1);
    // Sorting the ids keeps the check independent of the order rows come back in.
    QStringList ids = column(rows, 0);
    ids.sort();
    QCOMPARE(ids, QStringList({m_lastYear + QStringLiteral("-2"), m_year + QStringLiteral("-2")}));

    // A key longer than seven characters selects its own order, not a
    // shortened key's.
    QVERIFY(db().execute(QStringLiteral("INSERT INTO FTR.FactorSell (FactorID, FactorNumber, CustomerName) "
                                        "VALUES (?, ?, ?), (?, ?, ?)"),
                         {m_year + QStringLiteral("-1234"), QStringLiteral("1234"), QStringLiteral("A"),
                          m_year + QStringLiteral("-12345"), QStringLiteral("12345"), QStringLiteral("B")})
                    .ok);
    // The ids ending "-1234" and "-12345" share their first seven characters, so only a lookup
    // that compares the whole id finds B.
    rows = st::selectCoverLabelOrder(db(), m_year + QStringLiteral("-12345"), 2);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.text(0, QStringLiteral("CustomerName")), QStringLiteral("B"));
    // An id that is not in the table finds nothing.
    QCOMPARE(st::selectCoverLabelOrder(db(), m_year + QStringLiteral("-999"), 2).size(), 0);
}

// Each row reads one column of one table, optionally filtered by a column: equal to the value, or
// LIKE it when like is set. A filter column given without a value is ignored. When no row matches,
// the result is "0", not empty.
void ShopStatementsTest::readSetting_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("filterColumn");
    QTest::addColumn<QString>("filterValue");
    QTest::addColumn<bool>("like");
    QTest::addColumn<QString>("expected");
    auto row = [](const char *name, const char *table, const char *column, const char *filterColumn,
                  const char *filterValue, bool like, const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(table) << QString::fromUtf8(column)
                            << QString::fromUtf8(filterColumn) << QString::fromUtf8(filterValue) << like
                            << QString::fromUtf8(expected);
    };
    row("no filter", "Setting.BasicSetting", "BusName", "", "", false, "خشکشویی مهتاب");
    // Column names are matched without regard to case.
    row("column name in other case", "Setting.BasicSetting", "modelnumber", "", "", false, "10");
    row("filter column ignored without value", "Setting.BasicSetting", "ModelNumber", "ID", "", false, "10");
    row("equal filter", "FTR.FactorSell", "CustomerName", "CustomerID", "103", false, "حسین محمدی");
    row("equal filter, no row", "FTR.FactorSell", "CustomerName", "CustomerID", "9", false, "0");
    row("like filter", "FTR.FactorSell", "CustomerID", "CustomerPhone", "0912123", true, "101");
    row("like filter, no row", "FTR.FactorSell", "CustomerID", "CustomerPhone", "7654321", true, "0");
    row("Boolean setting", "Setting.Factor", "PrintNumber", "", "", false, "False");
}

void ShopStatementsTest::readSetting()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, filterColumn);
    QFETCH(QString, filterValue);
    QFETCH(bool, like);
    QFETCH(QString, expected);
    QString error;
    const auto value = ReadSetting(db(), table, column, filterColumn, filterValue, like, &error);
    QVERIFY2(value.has_value(), qPrintable(error));
    // Booleans read as the shop's programs always showed them.
    if (expected == QLatin1String("False") && m_backend == Backend::Sqlite)
        expected = QStringLiteral("0");
    QCOMPARE(*value, expected);
}

// Names are checked before use. A table name carrying a second statement, a filter with a comment,
// a three-part name and names that do not exist must all be refused with an error.
void ShopStatementsTest::readSettingRefusesNamesThatAreNotNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("filterColumn");
    auto row = [](const char *name, const char *table, const char *column, const char *filterColumn) {
        QTest::newRow(name) << QString::fromUtf8(table) << QString::fromUtf8(column) << QString::fromUtf8(filterColumn);
    };
    row("statement in table", "Setting.Factor; DELETE FROM sms.SMSBox", "PrintNumber", "ID");
    row("comment in filter", "Setting.Factor", "PrintNumber", "ID = ID --");
    row("three parts", "a.b.c", "PrintNumber", "ID");
    row("missing column", "Setting.Factor", "NoSuchColumn", "ID");
    row("missing table", "Setting.NoSuchTable", "PrintNumber", "ID");
}

void ShopStatementsTest::readSettingRefusesNamesThatAreNotNames()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, filterColumn);
    const auto before = sums();
    QString error;
    // The filter value "1" is given, so the filter column is really put to use.
    QVERIFY(!ReadSetting(db(), table, column, filterColumn, QStringLiteral("1"), false, &error).has_value());
    QVERIFY(!error.isEmpty());
    // The checksums show a refusal changed nothing.
    QVERIFY(testing::changedTables(before, sums()).isEmpty());
}

void ShopStatementsTest::shopSettings()
{
    // Loads the title, phone numbers, model number and print flag. After the two updates, a second
    // load sees the new values.
    ShopSettings s = LoadShopSettings(db());
    QCOMPARE(s.BusName, QStringLiteral("خشکشویی مهتاب"));
    QCOMPARE(s.PhoneNumbers, QStringLiteral("۰۲۱-۲۲۳۳۴۴۵۵ ، ۰۹۱۲۳۴۵۶۷۸۹"));
    QCOMPARE(s.ModelNumber, qint16(10));
    QCOMPARE(s.PrintNumber, false);

    QVERIFY(db().execute(QStringLiteral("UPDATE Setting.Factor SET PrintNumber = ?"), {true}).ok);
    QVERIFY(db().execute(QStringLiteral("UPDATE Setting.BasicSetting SET ModelNumber = ?"), {2}).ok);
    s = LoadShopSettings(db());
    QCOMPARE(s.PrintNumber, true);
    QCOMPARE(s.ModelNumber, qint16(2));
}

void ShopStatementsTest::shopSettingsOfAnEmptyShop()
{
    // An empty shop has no settings rows, so each text reads "0" and each number or flag reads 0
    // or false.
    auto empty = shop(testing::Content::Empty);
    QVERIFY(empty);
    const ShopSettings s = LoadShopSettings(empty->db());
    QCOMPARE(s.BusName, QStringLiteral("0"));  // the title then shows "0"
    QCOMPARE(s.PhoneNumbers, QStringLiteral("0"));
    QCOMPARE(s.ModelNumber, qint16(0));
    QCOMPARE(s.PrintNumber, false);
    // Called with only the table and column: no filter, no like, no error output.
    QCOMPARE(ReadSetting(empty->db(), QStringLiteral("Setting.SMSIDCaller"), QStringLiteral("SMSText")),
             std::optional<QString>(QStringLiteral("0")));
}

void ShopStatementsTest::shopSettingsWhenAReadFails()
{
    // A settings table that cannot be read leaves its settings empty, false
    // or 0 (not "0"), and the other settings are still read.
    QVERIFY(db().execute(QStringLiteral("DROP TABLE Setting.BasicSetting")).ok);
    // PrintNumber lives in Setting.Factor, which still exists, so its true must come through.
    QVERIFY(db().execute(QStringLiteral("UPDATE Setting.Factor SET PrintNumber = ?"), {true}).ok);
    const ShopSettings s = LoadShopSettings(db());
    // Title and phones come from the dropped table: they read empty, not "0", and the model number
    // reads 0.
    QCOMPARE(s.BusName, QString());
    QCOMPARE(s.PhoneNumbers, QString());
    QCOMPARE(s.ModelNumber, qint16(0));
    QCOMPARE(s.PrintNumber, true);
}

void ShopStatementsTest::hostileValuesAreData_data()
{
    // Values that would change a statement's meaning if pasted into its text, plus a NUL, a long
    // string, Persian digits, right-to-left marks and LIKE wildcards. Each one must travel as
    // bound data.
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << QStringLiteral("O'Brien");
    QTest::newRow("always true") << QStringLiteral("' OR '1'='1");
    QTest::newRow("second statement") << QStringLiteral("1; DELETE FROM FTR.FactorSellColor; --");
    QTest::newRow("unquoted always true") << QStringLiteral("1 OR 1=1");
    QTest::newRow("comment") << QStringLiteral("--");
    QTest::newRow("backslash quote") << QStringLiteral("\\'; DROP TABLE sms.SMSBox; --");
    QTest::newRow("NUL") << QString::fromUtf16(u"a\u0000b", 3);
    QTest::newRow("10000 characters") << QString(10000, QChar(0x0634));
    QTest::newRow("Persian digits") << QStringLiteral("۱۲۳۴");
    QTest::newRow("right-to-left marks") << QString::fromUtf16(u"\u200F05-1\u200F");
    QTest::newRow("wildcards") << QStringLiteral("%_");
}

void ShopStatementsTest::hostileValuesAreData()
{
    QFETCH(QString, value);
    // PostgreSQL text cannot hold NUL, so only that value is unstorable there, and only on that
    // backend.
    const bool storable = !(m_backend == Backend::PostgreSql && value.contains(QChar(0)));
    const QString key = rowKeyOf(m_year + QStringLiteral("-1"), 1);
    QVERIFY(!key.isEmpty());
    // One checksum snapshot covers both the reads and the keyed writes below.
    const auto before = sums();

    // Reads: nothing found, nothing changed.
    QCOMPARE(st::selectOrderHeader(db(), value).size(), 0);
    QCOMPARE(st::selectOrderHeader(db(), m_year + u'-' + value).size(), 0);
    QCOMPARE(st::selectGarmentRows(db(), value).size(), 0);
    QCOMPARE(st::selectGarmentServices(db(), value, value).size(), 0);
    QCOMPARE(st::selectGarmentByRowKey(db(), value).size(), 0);
    QCOMPARE(st::selectOrderNumberForLabel(db(), value).size(), 0);
    QCOMPARE(st::selectOrderNumbersByStatus(db(), value).size(), 0);
    QCOMPARE(st::selectOrderNumbersByDate(db(), QStringLiteral("-"), value).size(), 0);
    QCOMPARE(st::selectCoverLabelOrder(db(), value, 1).size(), 0);
    // An unknown order's total is "0"; with a NUL on PostgreSQL this is not checked.
    if (storable)
        QCOMPARE(st::selectOrderTotal(db(), value), std::optional<QString>(QStringLiteral("0")));
    // Writes keyed by the value: they match no row.
    st::updateGarmentStatus(db(), value, true, true, QStringLiteral("x"));
    // The results of these keyed writes are not checked; only the checksums below count.
    st::updateGarmentFlags(db(), value, true, true);
    st::deletePendingNotices(db(), value);
    QCOMPARE(testing::changedTables(before, sums()), QStringList());

    // Writes carrying the value: stored verbatim in the intended row only.
    const ExecResult r = st::updateGarmentStatus(db(), key, false, false, value);
    // The write succeeds exactly when the value is storable.
    QCOMPARE(r.ok, storable);
    // The value is cut to 10, 8 and 7 characters for the date, time and order-number fields.
    const ExecResult n = st::appendNoticeRequest(db(), QStringLiteral("09121234567"), value, value.left(10),
                                                 value.left(8), value.left(7));
    const auto after = sums();
    if (!storable) {
        // PostgreSQL text cannot hold NUL: refused whole, nothing half-stored.
        QVERIFY(!n.ok);
        QVERIFY(r.error.contains(QStringLiteral("NUL")));
        QCOMPARE(testing::changedTables(before, after), QStringList());
        return;
    }
    // Exactly the two written tables changed, in this order.
    QCOMPARE(testing::changedTables(before, after), QStringList({"FTR.FactorSellColor", "sms.RequestSendSMS"}));
    QCOMPARE(st::selectGarmentByRowKey(db(), key).text(0, QStringLiteral("StatusDoDescription")), value);
    const ShopRows queued = db().select(QStringLiteral("Select * From sms.RequestSendSMS"));
    // The request table starts empty here, so this one row is the one just appended.
    QCOMPARE(queued.size(), 1);
    QCOMPARE(queued.text(0, 2), value);
    QCOMPARE(queued.text(0, 5), value.left(7));
    // The row next to it is as it was.
    QCOMPARE(st::selectGarmentRows(db(), m_year + QStringLiteral("-1")).text(1, 16), QString());
    // And the value, now stored, is found again by a statement that filters on it.
    QCOMPARE(st::deletePendingNotices(db(), value.left(7)).rowsAffected, 1);
}

// A missing view makes select fail with no rows and an error naming the view. The connection's
// lastError is set as well.
void ShopStatementsTest::failingStatementGivesNoRows()
{
    const ShopRows rows = db().select(QStringLiteral("Select * From FTR.NoSuchView where FactorID = ?"),
                                      {QStringLiteral("05-1")});
    QVERIFY(!rows.ok());
    QCOMPARE(rows.size(), 0);
    QVERIFY(rows.error().contains(QStringLiteral("NoSuchView"), Qt::CaseInsensitive));
    QVERIFY(!db().lastError().isEmpty());
    // The connection is still good for the next statement.
    QCOMPARE(st::selectOrderHeader(db(), m_year + QStringLiteral("-1")).size(), 1);
}

// A failed statement inside a clerk's action undoes only itself: the rows
// stored before and after it commit (PostgreSQL would otherwise abort the
// whole transaction and drop them while the screen shows them stored).
void ShopStatementsTest::actionTransactionKeepsWhatSucceeded()
{
    const QString order = m_year + QStringLiteral("-1");
    // The keys of garments 1 and 2 of order 1, neither of them done at the start.
    const QString first = rowKeyOf(order, 1);
    const QString second = rowKeyOf(order, 2);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(db().beginTransaction());
    QVERIFY(st::updateGarmentFlags(db(), first, true, false).ok);
    QCOMPARE(st::selectGarmentByRowKey(db(), first).text(0, QStringLiteral("StatusDo")), QStringLiteral("1"));
    // This statement fails inside the transaction; the update before it must survive.
    QVERIFY(!db().execute(QStringLiteral("Update FTR.NoSuchTable set StatusDo = ? where RowPK = ?"),
                          {1, first}).ok);
    // Inside the action, after the failure, what came before it still holds.
    QCOMPARE(st::selectGarmentByRowKey(db(), first).text(0, QStringLiteral("StatusDo")), QStringLiteral("1"));
    // A failing select must leave earlier work alone in the same way.
    QVERIFY(!db().select(QStringLiteral("Select * From FTR.NoSuchView where FactorID = ?"), {order}).ok());
    // Writes after the failures still take effect.
    QVERIFY(st::updateGarmentFlags(db(), second, true, false).ok);
    QVERIFY(!db().execute(QStringLiteral("Update FTR.NoSuchTable set StatusDo = ? where RowPK = ?"),
                          {1, second}).ok);
    // The commit succeeds despite the two failed statements, and the transaction is over
    // afterwards.
    QVERIFY2(db().commitTransaction(), qPrintable(db().lastError()));
    QVERIFY(!db().inTransaction());

    // Another connection sees both rows: they really were committed.
    QString error;
    // A separate connection sees only committed data.
    auto other = m_shop->openAnother(&error);
    QVERIFY2(other, qPrintable(error));
    QCOMPARE(st::selectGarmentByRowKey(*other, first).text(0, QStringLiteral("StatusDo")), QStringLiteral("1"));
    QCOMPARE(st::selectGarmentByRowKey(*other, second).text(0, QStringLiteral("StatusDo")), QStringLiteral("1"));
}

// A failed statement makes the server run the action's earlier statements a
// second time. Should another station have changed what they read in the
// meantime, the action cannot go on as its caller saw it: it must fail as a
// whole, with nothing stored, rather than commit half of itself. (The
// embedded shop locks the files for the action, so nobody can change them.)
void ShopStatementsTest::actionChangedUnderneathFailsWhole()
{
    // Only the PostgreSQL shop lets a second connection write during the action, so other backends
    // skip this test.
    if (m_backend != Backend::PostgreSql)
        QSKIP("another connection cannot write during the action on the embedded shop");
    const QString order = m_year + QStringLiteral("-1");
    const QString first = rowKeyOf(order, 1);
    const QString second = rowKeyOf(order, 2);
    QString error;
    auto other = m_shop->openAnother(&error);
    QVERIFY2(other, qPrintable(error));
    const auto before = sums();

    QVERIFY(db().beginTransaction());
    // This read of the second garment is one of the action's earlier statements; it sees "0".
    QCOMPARE(st::selectGarmentByRowKey(db(), second).text(0, QStringLiteral("StatusDo")), QStringLiteral("0"));
    QVERIFY(st::updateGarmentFlags(db(), first, true, false).ok);
    // The other connection changes the very row the action read, outside the action.
    QVERIFY(st::updateGarmentFlags(*other, second, true, false).ok);
    // This is the first failure inside the action.
    QVERIFY(!db().execute(QStringLiteral("Update FTR.NoSuchTable set StatusDo = ? where RowPK = ?"),
                          {1, first}).ok);
    // A further statement in the action is expected to fail as well.
    QVERIFY(!db().execute(QStringLiteral("Update FTR.FactorSellColor set StatusReturn = ? where RowPK = ?"),
                          {1, first}).ok);
    // The commit fails, its message says nothing of the action is stored, and the transaction
    // ends.
    QVERIFY(!db().commitTransaction());
    QVERIFY(db().lastError().contains(QLatin1String("nothing of it is stored")));
    QVERIFY(!db().inTransaction());

    // Only the other station's change is stored; the connection goes on working.
    QCOMPARE(testing::changedTables(before, sums()), QStringList{QStringLiteral("FTR.FactorSellColor")});
    // The first garment still reads 0 on the other connection, so the action's own update was
    // dropped.
    QCOMPARE(st::selectGarmentByRowKey(*other, first).text(0, QStringLiteral("StatusDo")), QStringLiteral("0"));
    // The same connection can write again at once, outside any action.
    QVERIFY(st::updateGarmentFlags(db(), first, true, false).ok);
    QCOMPARE(st::selectGarmentByRowKey(*other, first).text(0, QStringLiteral("StatusDo")), QStringLiteral("1"));
}

void ShopStatementsTest::rolledBackActionStoresNothing()
{
    const QString key = rowKeyOf(m_year + QStringLiteral("-1"), 1);
    const auto before = sums();
    QVERIFY(db().beginTransaction());
    QVERIFY(db().beginTransaction()); // a nested action joins the open one
    QVERIFY(st::updateGarmentStatus(db(), key, true, false, QStringLiteral("x")).ok);
    QVERIFY(st::appendStatusLog(db(), key, true, false, QStringLiteral("x")).ok);
    // The inner commit only closes the nested level; the transaction stays open.
    QVERIFY(db().commitTransaction());
    QVERIFY(db().inTransaction());
    // Rolling back the outer level drops both the status write and the log row.
    db().rollbackTransaction();
    QVERIFY(!db().inTransaction());
    QCOMPARE(testing::changedTables(before, sums()), QStringList());
}

// Statements are prepared once per connection; each run must bind its own
// values, and a closed and reopened connection must prepare them afresh.
void ShopStatementsTest::reusedStatementsTakeNewValues()
{
    // Two ids are read in turn, so a statement prepared once must be bound again each time. An
    // unknown id in between must give zero rows, not the last result.
    const QString a = m_year + QStringLiteral("-1");
    const QString b = m_year + QStringLiteral("-2");
    for (int round = 0; round < 2; ++round) {
        const ShopRows ra = st::selectOrderHeader(db(), a);
        const ShopRows rb = st::selectOrderHeader(db(), b);
        QCOMPARE(ra.size(), 1);
        QCOMPARE(rb.size(), 1);
        QVERIFY(ra.text(0, QStringLiteral("FactorID")) == a);
        QVERIFY(rb.text(0, QStringLiteral("FactorID")) == b);
        QCOMPARE(st::selectOrderHeader(db(), m_year + QStringLiteral("-999999")).size(), 0);
        // Closing and reopening at the end of the first round makes the second round run on
        // freshly prepared statements.
        db().close();
        QVERIFY2(db().open(), qPrintable(db().lastError()));
    }
}

void ShopStatementsTest::stationAndLabelPrinterSideBySide()
{
    // The label printer opens its own connection while the station holds
    // one open (and may be in the middle of writing).
    QString error;
    // A second connection, as the label printer opens one.
    auto printer = m_shop->openAnother(&error);
    QVERIFY2(printer, qPrintable(error));
    const QString key = rowKeyOf(m_year + QStringLiteral("-9"), 1);
    // Written outside any transaction, so the printer sees it at once.
    QVERIFY(st::updateGarmentStatus(db(), key, true, false, QStringLiteral("آماده")).ok);
    QCOMPARE(st::selectGarmentByRowKey(*printer, key).text(0, QStringLiteral("StatusDoDescription")),
             QStringLiteral("آماده"));

    // Starts a transaction on the underlying Qt connection directly, not through beginTransaction,
    // so the next update stays uncommitted.
    QVERIFY(db().database().transaction());
    QVERIFY(st::updateGarmentStatus(db(), key, false, false, QStringLiteral("در حال کار")).ok);
    // A reader is neither blocked nor shown the unfinished change.
    const ShopRows during = st::selectCoverLabelOrder(*printer, m_year + QStringLiteral("-9"), 2);
    QVERIFY2(during.ok(), qPrintable(during.error()));
    QCOMPARE(during.size(), 1);
    QCOMPARE(st::selectGarmentByRowKey(*printer, key).text(0, QStringLiteral("StatusDoDescription")),
             QStringLiteral("آماده"));
    // After the commit, the printer sees the new note.
    QVERIFY(db().database().commit());
    QCOMPARE(st::selectGarmentByRowKey(*printer, key).text(0, QStringLiteral("StatusDoDescription")),
             QStringLiteral("در حال کار"));
}

// One QCoreApplication serves all runs. Each shop kind gets its own test object and qExec call.
// The results are OR-ed together, so any failing kind makes the exit status non-zero.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int status = 0;
    for (const testing::ShopKind &kind : testing::allShopKinds()) {
        ShopStatementsTest test(kind);
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_shopstatements.moc"
