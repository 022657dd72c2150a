// The station's order logic without a window, on real demo shops (SQLite
// files and the private PostgreSQL server), with a fixed clock.
#include "stationfixture.h"

#include "scaninput.h"
#include "solarcalendar.h"
#include "stationtext.h"
#include "stationtexts.h"

#include <QtTest>

using station::CounterStation;
using station::ScanOutcome;
using stationtest::Counter;

namespace {

// Each case once per backend: "<backend>/<case>".
template <typename AddRow>
void forBothBackends(AddRow addRow)
{
    // backendNames comes from the fixture. Each row is named "<backend>/<case>", so a failure
    // report shows which backend it ran on.
    for (const QString &backend : stationtest::backendNames())
        addRow(backend);
}

// Builds one character per shown row, in row order: '1' where the done flag (or, with done false,
// the returned flag) is set. Three rows with only the first done give "100", the same form as the
// data columns.
QString flags(const CounterStation &s, bool done)
{
    QString out;
    for (const auto &row : s.rows())
        out += (done ? row.done : row.returned) ? u'1' : u'0';
    return out;
}

// Reads the given column for each key, one query per key and in key order, and maps it through
// station::readFlag. The result has the same form as flags(), so the stored state compares
// directly with the screen.
QString storedFlags(Counter &c, const QStringList &keys, const char *column)
{
    QString out;
    for (const QString &key : keys) {
        // The column name goes into the SQL text because a column cannot be bound. Only the fixed
        // names the tests pass reach it, while the key is bound.
        const auto row = c.rows(QStringLiteral("SELECT %1 FROM FTR.FactorSellColor WHERE RowPK = ?").arg(QLatin1String(column)),
                                {key.toLongLong()});
        out += station::readFlag(row.value(0).value(0)) ? u'1' : u'0';
    }
    return out;
}

// Uses the order's garment keys as Counter::garmentKeys lists them. The characters therefore
// follow that order.
QString storedFlags(Counter &c, const QString &factorId, const char *column)
{
    return storedFlags(c, c.garmentKeys(factorId), column);
}

// What the station appends, by the positions it writes.
QList<QStringList> noticeRequests(Counter &c) { return c.rowsAt(QStringLiteral("sms.RequestSendSMS"), {1, 2, 3, 4, 5}); }
// noticeEvents compares against {factor id, event name, mobile} rows. noticeRequests compares
// against {mobile, text, Solar date, time, bare order number}.
QList<QStringList> noticeEvents(Counter &c) { return c.rowsAt(QStringLiteral("sms.SMSBox"), {1, 2, 3}); }
// Each entry is compared as {rowPK, done, returned, note}.
QList<QStringList> storedLog(Counter &c) { return c.rowsAt(QStringLiteral("velmora.Client"), {0, 1, 2, 3}); }

// Counts the SMSBox events whose first read column is this factor id. Events use the
// year-qualified id from station::factorId, not the bare order number.
int eventsFor(Counter &c, const QString &factorId)
{
    const auto events = noticeEvents(c);
    return int(std::count_if(events.cbegin(), events.cend(), [&](const QStringList &e) { return e.value(0) == factorId; }));
}

} // namespace

// Drives station::CounterStation through the Counter fixture on each backend. Each slot checks the
// shown state together with what the station wrote: garment flags, log rows, queued requests and
// SMSBox events.
class TestCounterStation : public QObject
{
    Q_OBJECT
private slots:
    void loading_data();
    void loading();
    void marking_data();
    void marking();
    void noticeText_data();
    void noticeText();
    void orderWithoutGarmentsQueuesNotice_data() { backendsOnly(); }
    void orderWithoutGarmentsQueuesNotice();
    void failedReads_data();
    void failedReads();
    void failedStoreShowsDatabase_data() { backendsOnly(); }
    void failedStoreShowsDatabase();
    void reopensClosedConnection_data() { backendsOnly(); }
    void reopensClosedConnection();
    void scans_data();
    void scans();
    void wideKeyScan_data();
    void wideKeyScan();
    void terminatedBackendMidAction_data();
    void terminatedBackendMidAction();

private:
    // Data function for slots whose only parameter is the backend.
    static void backendsOnly();
};

void TestCounterStation::backendsOnly()
{
    QTest::addColumn<QString>("backend");
    forBothBackends([](const QString &b) { QTest::newRow(qPrintable(b)) << b; });
}

// ------------------------------------------------------------------ loading

void TestCounterStation::loading_data()
{
    // Numbers are as a clerk types them. The quote case expects "not found" with no error, so the
    // number has to reach the database as a value.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("garments");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("count");
    forBothBackends([](const QString &b) {
        QTest::newRow(qPrintable(b + "/three open garments, mobile")) << b << "1" << true << 3 << "09121234567" << "0 از 3 آماده مي باشد. ";
        QTest::newRow(qPrintable(b + "/landline then mobile")) << b << "2" << true << 2 << "09351234567" << "2 از 2 آماده مي باشد. ";
        QTest::newRow(qPrintable(b + "/mobile written with blanks is none")) << b << "4" << true << 1 << "" << "0 از 1 آماده مي باشد. ";
        QTest::newRow(qPrintable(b + "/no garments")) << b << "5" << true << 0 << "" << "0 از 0 آماده مي باشد. ";
        QTest::newRow(qPrintable(b + "/unknown number")) << b << "999" << false << 0 << "" << "";
        QTest::newRow(qPrintable(b + "/last year's number only")) << b << "100" << false << 0 << "" << "";
        QTest::newRow(qPrintable(b + "/quote in the number")) << b << "1' OR '1'='1" << false << 0 << "" << "";
    });
}

void TestCounterStation::loading()
{
    QFETCH(QString, backend);
    QFETCH(QString, number);
    QFETCH(bool, found);
    QFETCH(int, garments);
    QFETCH(QString, mobile);
    QFETCH(QString, count);
    STATION_COUNTER(c, backend, stationtest::demoNow());
    auto &s = c->station();

    // The number is kept as the current one even when nothing loads, and orderShown must agree
    // with what loadFactor returned.
    QCOMPARE(s.loadFactor(number), found);
    QCOMPARE(s.orderShown(), found);
    QCOMPARE(s.garmentCount(), garments);
    QCOMPARE(s.currentFactorNumber(), number);
    QVERIFY2(c->errors.isEmpty(), qPrintable(c->errors.join(u'\n')));
    // For a number that is not found, the fixture's load counter must stay at zero.
    if (!found) {
        QCOMPARE(c->loads, 0);
        return;
    }
    QCOMPARE(s.currentMobile(), mobile);
    QCOMPARE(s.countText(), count);
    QVERIFY(s.headerText().contains(station::texts::kHeaderNumber + number));
    QVERIFY(!s.allItemsDoneSelected());
    // Only order 1 has its services and descriptions checked in detail.
    if (number == QLatin1String("1")) {
        // Services in the order of the statement, joined into the caption.
        QCOMPARE(s.row(1).columns[station::ColServices], QStringLiteral(u"خشکشویی , اتو , لکه گیری"));
        QVERIFY(s.row(1).caption.startsWith(QStringLiteral(u"کت , خشکشویی , اتو , لکه گیری , مشکی")));
        QCOMPARE(s.row(3).columns[station::ColDescriptions], QStringLiteral(u"یقه لک دارد"));
    }
}

// ------------------------------------------------------------------ marking

// Presses: "s<k>" the status button k, "r<k>" the returned button k (0 is the
// all-items row). A request for the same number from an earlier day is
// queued first, so withdrawal shows.
void TestCounterStation::marking_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("done");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<int>("logRows");
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("events");
    QTest::addColumn<QString>("countLine");
    forBothBackends([](const QString &b) {
        // std::ref keeps a reference to the row newRow created; returning by plain auto would try
        // to copy the QTestData. Every later << appends the next column to that same row: number,
        // presses, done, returned, log rows, requests, events and count line.
        auto row = [&b](const char *name) { return std::ref(QTest::newRow(qPrintable(b + u'/' + QLatin1String(name))) << b); };
        row("one garment: stored, logged, earlier request withdrawn")
                << "1" << "s1" << "100" << "000" << 1 << 0 << 0 << "1 از 3 آماده مي باشد. ";
        // Worked case: three status presses give three log rows. The first press withdraws the
        // request queued before loading, and the third completes the order, which queues one new
        // request and one event.
        row("all three one by one: one notice")
                << "1" << "s1 s2 s3" << "111" << "000" << 3 << 1 << 1 << "3 از 3 آماده مي باشد. ";
        // s2 pressed twice more undoes then redoes garment 2. That makes five log rows, and the
        // event count reaches 2 because completing again queues a second notice.
        row("undone withdraws, done again queues again")
                << "1" << "s1 s2 s3 s2 s2" << "111" << "000" << 5 << 1 << 2 << "3 از 3 آماده مي باشد. ";
        // The all-items press writes no log rows. Its notice is added beside the earlier request,
        // giving 2, because nothing was withdrawn.
        row("all-items: no log rows, a notice beside the earlier one")
                << "1" << "s0" << "111" << "000" << 0 << 2 << 1 << "3 از 3 آماده مي باشد. ";
        row("all-items twice: all undone, all withdrawn")
                << "1" << "s0 s0" << "000" << "000" << 0 << 0 << 1 << "0 از 3 آماده مي باشد. ";
        // Order 3 has four garments, the third of them returned. It has no mobile, so the earlier
        // request stays as the single one and no event is added.
        row("all-items leaves returned flags; no mobile, no notice")
                << "3" << "s0" << "1111" << "0010" << 0 << 1 << 0 << "4 از 4 آماده مي باشد. ";
        row("returned clears done; count and notice wait")
                << "2" << "r1" << "01" << "10" << 1 << 1 << 0 << "2 از 2 آماده مي باشد. ";
        row("done clears returned, note kept")
                << "4" << "s1" << "1" << "0" << 1 << 1 << 0 << "1 از 1 آماده مي باشد. ";
        row("all-items returned: flags only")
                << "1" << "r0" << "000" << "111" << 0 << 1 << 0 << "0 از 3 آماده مي باشد. ";
        row("last open garment with a mobile in the text")
                << "6" << "s2" << "11" << "00" << 1 << 2 << 1 << "2 از 2 آماده مي باشد. ";
    });
}

void TestCounterStation::marking()
{
    QFETCH(QString, backend);
    QFETCH(QString, number);
    QFETCH(QString, presses);
    QFETCH(QString, done);
    QFETCH(QString, returned);
    QFETCH(int, logRows);
    QFETCH(int, requests);
    QFETCH(int, events);
    QFETCH(QString, countLine);
    STATION_COUNTER(c, backend, stationtest::demoNow());
    auto &s = c->station();
    // Queues a request for the bare number before loading. Counting rows for that number
    // afterwards shows whether a press withdrew it.
    QVERIFY(c->exec(QStringLiteral("INSERT INTO sms.RequestSendSMS (FactorID) VALUES (?)"), {number}));
    QVERIFY(s.loadFactor(number));

    // Each press is "s<k>" or "r<k>". mid(1).toInt() gives k, and k is 0 for the all-items row.
    for (const QString &press : presses.split(u' ')) {
        const int k = press.mid(1).toInt();
        if (press.startsWith(u's'))
            s.pressStatus(k);
        else
            s.pressReturned(k);
    }
    QVERIFY2(c->errors.isEmpty(), qPrintable(c->errors.join(u'\n')));
    // The stored flags and events are keyed by the year-qualified id, built from the fixture's
    // year and the number.
    const QString id = station::factorId(c->year(), number);
    QCOMPARE(flags(s, true), done);
    QCOMPARE(flags(s, false), returned);
    QCOMPARE(storedFlags(*c, id, "StatusDo"), done);
    QCOMPARE(storedFlags(*c, id, "StatusDoBack"), returned);
    QCOMPARE(c->count(QStringLiteral("SELECT COUNT(*) FROM velmora.Client")), logRows);
    // The earlier request counts until a withdrawal takes it.
    QCOMPARE(c->count(QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS WHERE FactorID = ?"), {number}), requests);
    QCOMPARE(eventsFor(*c, id), events);
    QCOMPARE(s.countText(), countLine);

    // Notes are stored by their own row's action, with its log row.
    if (number == QLatin1String("4")) {
        // Order 4 is the only case with a note. The log row must carry that row's key, done 1,
        // returned 0 and the note.
        QCOMPARE(storedLog(*c),
                 QList<QStringList>({{s.row(1).rowPK, "1", "0", QStringLiteral(u"لکه پاک نشد")}}));
    }
}

// -------------------------------------------------------------- the notice

void TestCounterStation::noticeText_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QDateTime>("now");
    // The value is written to FactorSell.FactorSum and then read back through the totals view the
    // station uses.
    QTest::addColumn<QString>("total");   // FactorSum stored, or empty for the demo's own
    QTest::addColumn<QString>("shown");   // in the text; empty: nothing may be queued
    forBothBackends([](const QString &b) {
        QTest::newRow(qPrintable(b + "/demo total")) << b << stationtest::demoNow() << "" << "500,000";
        QTest::newRow(qPrintable(b + "/last second of the Solar year"))
                << b << stationtest::lastSecondOfSolarYear() << "" << "500,000";
        // A half is rounded up in the text: 99999999999999.5 appears as 100,000,000,000,000 with
        // thousands separators.
        QTest::newRow(qPrintable(b + "/money total with a half")) << b << stationtest::demoNow() << "99999999999999.5" << "100,000,000,000,000";
        if (b == QLatin1String("sqlite")) {
            // Only SQLite's NUMERIC holds totals beyond numeric(19,4).
            QTest::newRow(qPrintable(b + "/lowest 64-bit total")) << b << stationtest::demoNow()
                    << "-9223372036854775808" << "-9,223,372,036,854,775,808";
            QTest::newRow(qPrintable(b + "/beyond 64 bits: nothing queued")) << b << stationtest::demoNow()
                    << "99999999999999999999" << "";
        }
    });
}

void TestCounterStation::noticeText()
{
    QFETCH(QString, backend);
    QFETCH(QDateTime, now);
    QFETCH(QString, total);
    QFETCH(QString, shown);
    STATION_COUNTER(c, backend, now);
    auto &s = c->station();
    const QString id = station::factorId(c->year(), QStringLiteral("1"));
    // The before/after comparison on FactorSellPaymentsGeneral proves the station will read the
    // new total through the view. If the view did not follow FactorSum, the case would test
    // nothing.
    if (!total.isEmpty()) {
        const auto before = c->rows(QStringLiteral("SELECT FactorSum FROM FTR.FactorSellPaymentsGeneral WHERE FactorID = ?"), {id});
        QVERIFY(!before.isEmpty());
        QVERIFY(c->exec(QStringLiteral("UPDATE FTR.FactorSell SET FactorSum = ? WHERE FactorID = ?"), {total, id}));
        const auto after = c->rows(QStringLiteral("SELECT FactorSum FROM FTR.FactorSellPaymentsGeneral WHERE FactorID = ?"), {id});
        QVERIFY(after != before);
    }
    QVERIFY(s.loadFactor(QStringLiteral("1")));
    // The all-items press finishes order 1. That is the step that builds and queues the notice.
    s.pressStatus(0);

    const auto requests = noticeRequests(*c);
    // A total the station cannot use must leave no request and no event. It must produce exactly
    // one error, while the garments are still stored.
    if (shown.isEmpty()) {
        QCOMPARE(requests.size(), 0);
        QCOMPARE(noticeEvents(*c).size(), 0);
        QVERIFY2(c->errors.size() == 1 && c->errors[0].contains(QStringLiteral(u"پيامک ثبت نشد")),
                 qPrintable(c->errors.join(u'\n')));
        // The garments themselves were stored.
        QCOMPARE(storedFlags(*c, id, "StatusDo"), QStringLiteral("111"));
        return;
    }
    QVERIFY2(c->errors.isEmpty(), qPrintable(c->errors.join(u'\n')));
    QCOMPARE(requests.size(), 1);
    // The shop's configured text opens the notice.
    const QString smsText = c->rows(QStringLiteral("SELECT SMSText FROM Setting.SMSIDCaller")).value(0).value(0);
    // The text is made of lines joined by CRLF: the configured text, the number line, then the
    // total with its unit. Date and time come from the fixed clock, and the last position is the
    // bare order number.
    QCOMPARE(requests[0], QStringList({QStringLiteral("09121234567"),
                                       smsText + "\r\n" + station::texts::kNoticeNumber + "1\r\n" + station::texts::kNoticeTotal + shown + station::texts::kNoticeRial,
                                       modCalendar::ToSolarDate(now.date()), now.time().toString(QStringLiteral("HH:mm:ss")),
                                       QStringLiteral("1")}));
    QCOMPARE(noticeEvents(*c),
             QList<QStringList>({{id, QStringLiteral("itemReady"), QStringLiteral("09121234567")}}));
}

// Order 5 has no garments. Once it is given a mobile, an all-items press still counts as finishing
// it and queues one notice.
void TestCounterStation::orderWithoutGarmentsQueuesNotice()
{
    QFETCH(QString, backend);
    STATION_COUNTER(c, backend, stationtest::demoNow());
    auto &s = c->station();
    const QString id = station::factorId(c->year(), QStringLiteral("5"));
    QVERIFY(c->exec(QStringLiteral("UPDATE FTR.FactorSell SET CustomerPhone = ? WHERE FactorID = ?"),
                    {QStringLiteral("09120000005"), id}));
    QVERIFY(s.loadFactor(QStringLiteral("5")));
    QCOMPARE(s.garmentCount(), 0);
    s.pressStatus(0);
    const auto requests = noticeRequests(*c);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0][0], QStringLiteral("09120000005"));
    // Unpaid, so no totals row: nothing between the total's caption and the unit.
    QVERIFY(requests[0][1].endsWith(QStringLiteral("\r\n") + station::texts::kNoticeTotal + station::texts::kNoticeRial));
    QCOMPARE(requests[0][4], QStringLiteral("5"));
    QCOMPARE(eventsFor(*c, id), 1);
}

// ----------------------------------------------------------------- failures

// A view the station reads is gone. Header and garments: the order is not
// shown and no action can write or queue anything. Services: the garments
// show without them. Totals: the garments are stored, the notice is not.
void TestCounterStation::failedReads_data()
{
    // Each row drops one object the station reads, then checks whether the order still shows,
    // which load error appears, and the stored done flags and request count after the fixed
    // sequence of actions.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("view");   // a view, or "Setting.<table>"
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("loadError");
    QTest::addColumn<QString>("doneAfter");
    QTest::addColumn<int>("requestsAfter");
    forBothBackends([](const QString &b) {
        QTest::newRow(qPrintable(b + "/header")) << b << "FactorSells" << false << "فاکتور خوانده نشد" << "000" << 0;
        QTest::newRow(qPrintable(b + "/garment rows")) << b << "FactorSellDetailColorShow" << false << "البسه فاکتور خوانده نشد" << "000" << 0;
        QTest::newRow(qPrintable(b + "/services")) << b << "FactorSellServiceList" << true << "خدمات البسه خوانده نشد" << "111" << 1;
        QTest::newRow(qPrintable(b + "/totals")) << b << "FactorSellPaymentsGeneral" << true << "" << "111" << 0;
        QTest::newRow(qPrintable(b + "/notice text")) << b << "Setting.SMSIDCaller" << true << "" << "111" << 0;
    });
}

void TestCounterStation::failedReads()
{
    QFETCH(QString, backend);
    QFETCH(QString, view);
    QFETCH(bool, shown);
    QFETCH(QString, loadError);
    QFETCH(QString, doneAfter);
    QFETCH(int, requestsAfter);
    STATION_COUNTER(c, backend, stationtest::demoNow());
    auto &s = c->station();
    // On PostgreSQL the drop needs CASCADE to take dependent objects with it. The SQLite form
    // omits the clause.
    const bool pg = c->db().backend() == shopdb::Backend::PostgreSql;
    const QString id = station::factorId(c->year(), QStringLiteral("1"));
    const QStringList keys = c->garmentKeys(id);
    QCOMPARE(keys.size(), 3);
    if (view.startsWith(QLatin1String("Setting.")))
        QVERIFY(c->exec(QStringLiteral("DROP TABLE %1%2").arg(view, pg ? QStringLiteral(" CASCADE") : QString())));
    else
        QVERIFY(c->exec(QStringLiteral("DROP VIEW FTR.%1%2").arg(view, pg ? QStringLiteral(" CASCADE") : QString())));
    int printed = 0;
    // Counts print calls, so the test can check that an order that is not shown never prints.
    s.setPrintAction([&printed](const station::PrintRequest &) { ++printed; });

    QCOMPARE(s.loadFactor(QStringLiteral("1")), shown);
    QCOMPARE(s.orderShown(), shown);
    if (loadError.isEmpty())
        QVERIFY2(c->errors.isEmpty(), qPrintable(c->errors.join(u'\n')));
    else
        QCOMPARE(c->errors, QStringList({loadError}));
    if (shown) {
        QCOMPARE(s.garmentCount(), 3);
        QVERIFY(s.row(1).caption.startsWith(QStringLiteral(u"کت , ")));
    } else {
        QCOMPARE(s.garmentCount(), 0);
    }

    // Every action the clerk or a scanner has; only a shown order takes them.
    const auto before = c->checksums();
    s.pressStatus(0);
    s.pressReturned(0);
    s.pressStatus(1);
    s.pressStatus(1);
    s.print();
    // The expected stored flags come from doneAfter only when the order shows. Otherwise all three
    // must stay 0.
    QCOMPARE(printed, shown ? 1 : 0);
    QCOMPARE(storedFlags(*c, keys, "StatusDo"), shown ? doneAfter : QStringLiteral("000"));
    QCOMPARE(c->count(QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS")), requestsAfter);
    if (!shown) {
        QCOMPARE(shopdb::testing::changedTables(before, c->checksums()), QStringList());
        // A scan of the order's garment finds it but reads no rows: nothing marked.
        QCOMPARE(s.scan(keys.value(0)).kind, ScanOutcome::NotRead);
        QCOMPARE(shopdb::testing::changedTables(before, c->checksums()), QStringList());
        QCOMPARE(printed, 0);
    } else if (view == QLatin1String("FactorSellPaymentsGeneral")) {
        // Missing totals or missing notice text each produce their own error naming the notice
        // that was not queued. The marks themselves are still kept.
        QVERIFY(c->errors.contains(QStringLiteral(u"جمع فاکتور خوانده نشد؛ پيامک ثبت نشد")));
    } else if (view.startsWith(QLatin1String("Setting."))) {
        QVERIFY(c->errors.contains(QStringLiteral(u"تنظيم SMSText خوانده نشد؛ پيامک ثبت نشد")));
        // The marks themselves were stored and logged.
        QCOMPARE(c->count(QStringLiteral("SELECT COUNT(*) FROM velmora.Client")), 2);
    }
    // Where a request is left, two SMSBox events are expected. Otherwise there must be none.
    QCOMPARE(noticeEvents(*c).size(), requestsAfter == 0 ? 0 : 2);
}

// Stores that fail (the garment table renamed away under the station): the
// rows and the count are what the database holds, and the all-items button
// shows that state, so the next press means what the clerk sees.
void TestCounterStation::failedStoreShowsDatabase()
{
    QFETCH(QString, backend);
    STATION_COUNTER(c, backend, stationtest::demoNow());
    auto &s = c->station();
    QVERIFY(s.loadFactor(QStringLiteral("1")));
    // Renaming the garment table under a loaded station makes every store of the next press fail.
    QVERIFY(c->exec(QStringLiteral("ALTER TABLE FTR.FactorSellColor RENAME TO FactorSellColorAway")));
    s.pressStatus(0);
    QVERIFY(!c->errors.isEmpty());
    QVERIFY(c->exec(QStringLiteral("ALTER TABLE FTR.FactorSellColorAway RENAME TO FactorSellColor")));
    QString why;
    // After the failure the screen must equal the database. The all-items button must not read as
    // done, and no request or log row may exist.
    QVERIFY2(c->screenMatchesDatabase(&why), qPrintable(why));
    QVERIFY(!s.allItemsDoneSelected());
    QCOMPARE(c->count(QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS")), 0);
    QCOMPARE(c->count(QStringLiteral("SELECT COUNT(*) FROM velmora.Client")), 0);

    // The shop's main program removed a garment meanwhile: its press stores
    // nothing, so the screen does not claim it and nothing is logged.
    if (!s.orderShown())
        QVERIFY(s.loadFactor(QStringLiteral("1")));
    // Removes the third garment behind the station's back. Pressing its button must then give
    // exactly one error, leave the row not done and log nothing.
    QVERIFY(c->exec(QStringLiteral("DELETE FROM FTR.FactorSellColor WHERE RowPK = ?"), {s.row(3).rowPK.toLongLong()}));
    c->errors.clear();
    s.pressStatus(3);
    QCOMPARE(c->errors.size(), 1);
    QVERIFY(!s.row(3).done);
    QCOMPARE(c->count(QStringLiteral("SELECT COUNT(*) FROM velmora.Client")), 0);
    QVERIFY2(c->screenMatchesDatabase(&why), qPrintable(why));

    // Loaded again: one press marks all there is.
    QVERIFY(s.loadFactor(QStringLiteral("1")));
    c->errors.clear();
    s.pressStatus(0);
    QVERIFY2(c->errors.isEmpty(), qPrintable(c->errors.join(u'\n')));
    QCOMPARE(storedFlags(*c, station::factorId(c->year(), QStringLiteral("1")), "StatusDo"), QStringLiteral("11"));
    QVERIFY(s.allItemsDoneSelected());
}

// The connection dropped under an idle station: the next press opens a new one.
void TestCounterStation::reopensClosedConnection()
{
    QFETCH(QString, backend);
    STATION_COUNTER(c, backend, stationtest::demoNow());
    auto &s = c->station();
    // Order 9 has two garments. Closing the station's own connection simulates a dropped link; the
    // press must reconnect, store "10" and report no error.
    QVERIFY(s.loadFactor(QStringLiteral("9")));
    c->stationDb().close();
    s.pressStatus(1);
    QVERIFY2(c->errors.isEmpty(), qPrintable(c->errors.join(u'\n')));
    QVERIFY(s.row(1).done);
    QCOMPARE(storedFlags(*c, station::factorId(c->year(), QStringLiteral("9")), "StatusDo"), QStringLiteral("10"));
}

// ------------------------------------------------------------------- scans

void TestCounterStation::scans_data()
{
    QTest::addColumn<QString>("backend");
    // In the label, the "#..." part is replaced by a real key. "#done" stands for garment 1 of
    // order 2. An empty order means nothing may be on screen afterwards.
    QTest::addColumn<QString>("label");        // "#n": garment n of order 1; "#last": last year's open order 100
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("order");        // order on screen afterwards
    QTest::addColumn<QString>("year");
    QTest::addColumn<bool>("printNumber");
    QTest::addColumn<bool>("printed");
    forBothBackends([](const QString &b) {
        auto row = [&b](const char *name) { return std::ref(QTest::newRow(qPrintable(b + u'/' + QLatin1String(name))) << b); };
        row("garment of another order: loads and marks") << "#2" << int(ScanOutcome::Marked) << "1" << "" << false << false;
        // The STX prefix also tells scans() to turn the key's digits into Extended Arabic-Indic
        // digits. The CRLF suffix stands for the scanner's own ending.
        row("Persian digits, scanner wrapping") << "\x02#2\r\n" << int(ScanOutcome::Marked) << "1" << "" << false << false;
        row("label printed with leading zeros") << "000#2" << int(ScanOutcome::Marked) << "1" << "" << false << false;
        row("marked and the number label printed") << "#1" << int(ScanOutcome::Marked) << "1" << "" << true << true;
        row("already done: printed again, not stored") << "#done" << int(ScanOutcome::AlreadyDone) << "2" << "" << true << true;
        row("last year's garment moves the year") << "#last" << int(ScanOutcome::Marked) << "100" << "last" << false << false;
        // With PrintNumber on, an unknown label still prints nothing.
        row("unknown label") << "987654" << int(ScanOutcome::UnknownCode) << "" << "" << true << false;
        row("product barcode") << "6260100200300" << int(ScanOutcome::UnknownCode) << "" << "" << false << false;
        row("beyond 64 bits") << "123456789012345678901234567890" << int(ScanOutcome::UnknownCode) << "" << "" << false << false;
        row("letters") << "AB-12" << int(ScanOutcome::UnknownCode) << "" << "" << false << false;
    });
}

void TestCounterStation::scans()
{
    QFETCH(QString, backend);
    QFETCH(QString, label);
    QFETCH(int, kind);
    QFETCH(QString, order);
    QFETCH(QString, year);
    QFETCH(bool, printNumber);
    QFETCH(bool, printed);
    STATION_COUNTER(c, backend, stationtest::demoNow());
    auto &s = c->station();
    // Takes the third and fourth characters of the Solar date a year before demoToday. Last year's
    // order id is that value followed by "-100".
    const QString lastYear = modCalendar::ToSolarDate(shopdb::testing::demoToday().addYears(-1)).mid(2, 2);
    auto keyOf = [&](const QString &factorId, int n) { return c->garmentKeys(factorId).value(n - 1); };
    QString key = label;
    static const QRegularExpression ref(QStringLiteral("#(\\w+)"));
    const auto m = ref.match(label);
    if (m.hasMatch()) {
        const QString what = m.captured(1);
        QString resolved;
        if (what == QLatin1String("last"))
            resolved = keyOf(lastYear + QStringLiteral("-100"), 1);
        else if (what == QLatin1String("done"))
            resolved = keyOf(station::factorId(c->year(), QStringLiteral("2")), 1);
        else
            resolved = keyOf(station::factorId(c->year(), QStringLiteral("1")), what.toInt());
        QVERIFY(!resolved.isEmpty());
        if (label.startsWith(u'\x02')) {
            // What a scanner types with the Persian layout on.
            for (QChar &ch : resolved)
                ch = QChar(0x06F0 + (ch.unicode() - u'0'));
        }
        // Only the matched "#..." part is replaced, so prefixes such as "000" and the STX/CRLF
        // wrapping stay around the key.
        key = QString(label).replace(m.capturedStart(), m.capturedLength(), resolved);
    }
    auto settings = s.settings();
    settings.PrintNumber = printNumber;
    s.setSettings(settings);
    QList<station::PrintRequest> prints;
    s.setPrintAction([&prints](const station::PrintRequest &r) { prints << r; });
    const auto before = c->checksums();

    const ScanOutcome out = s.scan(key);
    QVERIFY2(c->errors.isEmpty(), qPrintable(c->errors.join(u'\n')));
    QCOMPARE(int(out.kind), kind);
    QCOMPARE(out.printed, printed);
    QCOMPARE(prints.size(), printed ? 1 : 0);
    const QString expectedYear = year == QLatin1String("last") ? lastYear : c->year();
    QCOMPARE(s.year(), expectedYear);
    if (order.isEmpty()) {
        QVERIFY(!s.orderShown());
        QCOMPARE(shopdb::testing::changedTables(before, c->checksums()), QStringList());
        return;
    }
    QVERIFY(s.orderShown());
    QCOMPARE(s.currentFactorNumber(), order);
    QVERIFY(out.row >= 1);
    QVERIFY(s.row(out.row).done);
    // The stored key must equal the normalized scan. Wrapping, Persian digits and leading zeros
    // must all reduce to the same key.
    QCOMPARE(s.row(out.row).rowPK, station::canonicalKey(station::normalizeScan(key)));
    if (printed) {
        QCOMPARE(prints[0].factorNumber, order);
        QCOMPARE(prints[0].year, expectedYear);
        QCOMPARE(prints[0].garmentCount, s.garmentCount());
    }
    const int logs = c->count(QStringLiteral("SELECT COUNT(*) FROM velmora.Client"));
    // Only a Marked outcome writes a log row. AlreadyDone prints but stores nothing.
    QCOMPARE(logs, kind == int(ScanOutcome::Marked) ? 1 : 0);
    // The notice of a last year's order carries that year's key.
    if (year == QLatin1String("last"))
        QCOMPARE(eventsFor(*c, lastYear + QStringLiteral("-100")), 1);
}

// A garment key beyond 32 bits, in shops whose keys are 64-bit: found,
// loaded and marked by a scan, and its number label printed.
void TestCounterStation::wideKeyScan_data()
{
    QTest::addColumn<QString>("backend");
    // Row names double as backend names for the fixture. The plain PostgreSQL backend is not
    // listed.
    for (const char *kind : {"sqlite", "sqlite foreign", "postgres foreign"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestCounterStation::wideKeyScan()
{
    QFETCH(QString, backend);
    if (stationtest::backendNamed(backend) == shopdb::Backend::PostgreSql)
        TESTSUPPORT_REQUIRE_POSTGRES();
    QString error;
    // Built directly instead of through the macro, so the fixture's extra argument can be passed.
    auto c = Counter::create(backend, &error, stationtest::demoNow(), true);
    QVERIFY2(c, qPrintable(error));
    auto &s = c->station();
    auto settings = s.settings();
    settings.PrintNumber = true;
    s.setSettings(settings);
    int printed = 0;
    s.setPrintAction([&printed](const station::PrintRequest &) { ++printed; });
    const QString key = QString::number(shopdb::testing::kWideGarmentKey);

    const ScanOutcome out = s.scan(key);
    QVERIFY2(c->errors.isEmpty(), qPrintable(c->errors.join(u'\n')));
    QCOMPARE(int(out.kind), int(ScanOutcome::Marked));
    QCOMPARE(s.currentFactorNumber(), QString::fromLatin1(shopdb::testing::kWideKeyOrderNumber));
    // The key string must come back unchanged. A key narrowed to 32 bits would fail this
    // comparison.
    QCOMPARE(s.row(out.row).rowPK, key);
    QCOMPARE(printed, 1);
    QCOMPARE(storedFlags(*c, QStringList{key}, "StatusDo"), QStringLiteral("1"));
    QCOMPARE(storedLog(*c), QList<QStringList>({{key, "1", "0", QString()}}));
}

// --------------------------------------------------------- connection loss

// The station's server process ends in the middle of an all-items action
// (at the second garment's update). Nothing of the action is stored; the
// screen shows the stored state, or, when the shop cannot be reached again,
// no order.
void TestCounterStation::terminatedBackendMidAction_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::newRow("server reachable again") << true;
    QTest::newRow("no new connections") << false;
}

void TestCounterStation::terminatedBackendMidAction()
{
    QFETCH(bool, reachable);
    STATION_COUNTER(c, QStringLiteral("postgres"), stationtest::demoNow());
    auto &s = c->station();
    QVERIFY(s.loadFactor(QStringLiteral("1")));
    const QString second = s.row(2).rowPK;
    // PostgreSQL folds unquoted names to lower case, hence ftr and factorsellcolor. The trigger
    // ends its own server process when the update reaches the second garment, and pg_sleep keeps
    // it there until the termination takes effect.
    QVERIFY(c->exec(QStringLiteral(
            "CREATE FUNCTION ftr.end_at_second() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.rowpk = %1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); END IF; "
            "RETURN NEW; END $$").arg(second.toLongLong())));
    QVERIFY(c->exec(QStringLiteral("CREATE TRIGGER end_at_second BEFORE UPDATE ON ftr.factorsellcolor "
                                   "FOR EACH ROW EXECUTE FUNCTION ftr.end_at_second()")));
    // A database's own connections cannot close it to new ones; the
    // server's maintenance database can.
    auto admin = c->shop().config();
    const QString database = admin.database;
    admin.database = QStringLiteral("postgres");
    shopdb::ShopConnection server(admin);
    // Reports the server's error as a warning and returns whether the statement worked.
    auto allowConnections = [&](bool allow) {
        const auto r = server.execute(QStringLiteral("ALTER DATABASE \"%1\" WITH ALLOW_CONNECTIONS %2")
                                              .arg(database, allow ? QStringLiteral("true") : QStringLiteral("false")));
        if (!r.ok)
            qWarning() << r.error;
        return r.ok;
    };
    // Refusing new connections before the press makes the station's attempt to reconnect after the
    // loss fail too.
    if (!reachable) {
        QVERIFY2(server.open(), qPrintable(server.lastError()));
        QVERIFY(allowConnections(false));
    }

    s.pressStatus(0);
    QVERIFY(!c->errors.isEmpty());
    // Connections are allowed again before dropping the trigger, so the later reload and the
    // second press can connect.
    if (!reachable)
        QVERIFY(allowConnections(true));
    QVERIFY(c->exec(QStringLiteral("DROP TRIGGER end_at_second ON ftr.factorsellcolor")));

    const QString id = station::factorId(c->year(), QStringLiteral("1"));
    // Nothing of the interrupted action may remain: the flags stay "000" and there is no request
    // and no event.
    QCOMPARE(storedFlags(*c, id, "StatusDo"), QStringLiteral("000"));
    QCOMPARE(c->count(QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS")), 0);
    QCOMPARE(noticeEvents(*c).size(), 0);
    QString why;
    QVERIFY2(c->screenMatchesDatabase(&why), qPrintable(why));
    // The order stays on screen only when the station could read it again after the loss.
    QCOMPARE(s.orderShown(), reachable);
    QVERIFY(!s.allItemsDoneSelected());

    // The next press works on a fresh connection and means what the screen shows.
    if (!s.orderShown())
        QVERIFY(s.loadFactor(QStringLiteral("1")));
    c->errors.clear();
    s.pressStatus(0);
    QVERIFY2(c->errors.isEmpty(), qPrintable(c->errors.join(u'\n')));
    QCOMPARE(storedFlags(*c, id, "StatusDo"), QStringLiteral("111"));
    QCOMPARE(c->count(QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS")), 1);
}

QTEST_GUILESS_MAIN(TestCounterStation)
#include "tst_counterstation.moc"
