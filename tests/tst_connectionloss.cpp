// The shop network drops and the database server restarts in the middle of
// a shift. The clerk must see that an action failed, the screen must never
// show as stored what is not stored, and the first action after the server
// is back must work without restarting the station. Two stations marking
// the same order must both be heard.
#include <QtTest>

#include "btnmetrostyle.h"
#include "counterstation.h"
#include "frmclient.h"
#include "stationrig.h"
#include "support/privatepostgres.h"
#include "support/environment.h"

#include "shared/fonts.h"
#include "shared/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStringListModel>

using namespace reliability;
using Rows = QList<QVariantList>;

namespace {

// A station on a PostgreSQL cluster of this test's own, so stopping the
// cluster cannot break the suites that share the test server.
std::unique_ptr<StationRig> rigOn(const testsupport::PrivatePostgres &server, QString *error, shopdb::testing::Names names)
{
    testsupport::EnvOverride env;
    server.endpoint().exportTo(env);
    return StationRig::create(shopdb::Backend::PostgreSql, error, names);
}

// The first n values of each row: the positions the station writes.
Rows leading(const Rows &rows, int n)
{
    Rows out;
    for (const QVariantList &r : rows)
        out << r.mid(0, n);
    return out;
}

// A started station on a server of the test's own: declares server, error,
// rig and w in the test function, or skips (fails under make test) without a
// PostgreSQL installation.
#define STATION_ON_OWN_SERVER(names)                                                                   \
    testsupport::PrivatePostgres server;                                                               \
    QString error;                                                                                     \
    if (!server.start(&error))                                                                         \
        TESTSUPPORT_SKIP_OR_FAIL_POSTGRES(error);                                                      \
    auto rig = rigOn(server, &error, names);                                                           \
    QVERIFY2(rig, qPrintable(error));                                                                  \
    auto w = rig->startStation(&error);                                                                \
    QVERIFY2(w, qPrintable(error))

int count(StationRig &rig, const QString &sql, const QVariantList &values = {})
{
    const Rows r = rig.rows(sql, values);
    return r.isEmpty() ? -1 : r.first().first().toInt();
}

} // namespace

class TestConnectionLoss : public QObject
{
    Q_OBJECT
public:
    explicit TestConnectionLoss(shopdb::testing::Names names) : m_names(names) {}

private:
    shopdb::testing::Names m_names;

private slots:
    void initTestCase();
    void serverStopsMidShift();
    void serverRestartsWhileIdle();
    void sqliteFolderUnreachable();
    void twoStationsOneOrder_data();
    void twoStationsOneOrder();
};

void TestConnectionLoss::initTestCase()
{
    shop::installShopFonts();
    shop::twips::setDpiOverride(96);
}

void TestConnectionLoss::serverStopsMidShift()
{
    STATION_ON_OWN_SERVER(m_names);
    w->station()->setPrintAction([](const station::PrintRequest &) {});
    showNumber(*w, QStringLiteral("1"));
    QCOMPARE(w->station()->garmentCount(), 3);
    const int rowPK = statusButton(*w, 1)->property("Tag").toInt();
    const QStringList listBefore = w->filterModel()->stringList();
    QVERIFY(!listBefore.isEmpty());

    QVERIFY2(server.stop(&error), qPrintable(error));

    // Marking a garment: not stored, so not shown as done.
    click(statusButton(*w, 1));
    QVERIFY(errorLine(*w)->isVisible());
    QVERIFY(!errorLine(*w)->text().isEmpty());
    QVERIFY2(!statusButton(*w, 1)->Selected(), "a mark that was not stored is not shown");
    QVERIFY(!w->station()->row(1).done);
    const QString shots = qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    QVERIFY(w->grab().save(shots + QStringLiteral("/station-server-down.png")));
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"0 از 3 آماده مي باشد. "));

    // A note with the returned mark: the same.
    noteBox(*w, 2)->setText(QStringLiteral("lost?"));
    errorLine(*w)->hide();
    click(returnedButton(*w, 2));
    QVERIFY(errorLine(*w)->isVisible());
    QVERIFY(!returnedButton(*w, 2)->Selected());

    // All items: none shown done.
    errorLine(*w)->hide();
    click(statusButton(*w, 0));
    QVERIFY(errorLine(*w)->isVisible());
    for (int i = 1; i <= 3; ++i)
        QVERIFY2(!statusButton(*w, i)->Selected(), qPrintable(QString::number(i)));

    // A filter keeps the list it had; another order cannot be shown.
    errorLine(*w)->hide();
    click(filterButton(*w, 2));
    QVERIFY(errorLine(*w)->isVisible());
    QCOMPARE(w->filterModel()->stringList(), listBefore);
    errorLine(*w)->hide();
    showNumber(*w, QStringLiteral("2"));
    QVERIFY(errorLine(*w)->isVisible());
    QCOMPARE(w->garmentModel()->rowCount(), 0);

    // A scan finds nothing and marks nothing, and the window is still there.
    barcodeBox(*w)->setChecked(true);
    errorLine(*w)->hide();
    showNumber(*w, QString::number(rowPK));
    QVERIFY(errorLine(*w)->isVisible());
    QVERIFY(w->isVisible());
    barcodeBox(*w)->setChecked(false);

    // The server returns; the next action reconnects and works.
    QVERIFY2(server.start(&error), qPrintable(error));
    showNumber(*w, QStringLiteral("1"));
    QVERIFY2(w->station()->orderShown(), "the first action after the outage loads the order");
    QCOMPARE(w->station()->garmentCount(), 3);
    QVERIFY(!statusButton(*w, 1)->Selected());
    click(statusButton(*w, 1));
    QVERIFY(statusButton(*w, 1)->Selected());

    rig->db().close();
    QVERIFY2(rig->db().open(), qPrintable(rig->db().lastError()));
    QCOMPARE(rig->rows(QStringLiteral("SELECT StatusDo, StatusDoBack, StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = ?"), {rowPK}),
             Rows({{1, 0, QString()}}));
    // Only the stored action was logged; nothing from the outage.
    QCOMPARE(leading(rig->rows(QStringLiteral("SELECT * FROM velmora.Client")), 3), Rows({{rowPK, 1, 0}}));
    QCOMPARE(count(*rig, QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS WHERE FactorID = '1'")), 0);
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"1 از 3 آماده مي باشد. "));
    w.reset();
    rig.reset();
}

// The server restarts at night while the station waits for the clerk: the
// station's connection is dead but nothing has failed yet. The clerk's first
// press in the morning must be stored, not answered with an error.
void TestConnectionLoss::serverRestartsWhileIdle()
{
    STATION_ON_OWN_SERVER(m_names);
    showNumber(*w, QStringLiteral("1"));
    QCOMPARE(w->station()->garmentCount(), 3);
    const int rowPK = statusButton(*w, 1)->property("Tag").toInt();

    QVERIFY2(server.stop(&error), qPrintable(error));
    QVERIFY2(server.start(&error), qPrintable(error));

    click(statusButton(*w, 1));
    const bool stored = statusButton(*w, 1)->Selected();
    if (!stored) {
        // The press failed and said so; it must not have claimed the mark,
        // and the press after it must work.
        QVERIFY(errorLine(*w)->isVisible());
        click(statusButton(*w, 1));
    }
    rig->db().close();
    QVERIFY2(rig->db().open(), qPrintable(rig->db().lastError()));
    QCOMPARE(rig->rows(QStringLiteral("SELECT StatusDo FROM FTR.FactorSellColor WHERE RowPK = ?"), {rowPK}), Rows({{1}}));
    QVERIFY(statusButton(*w, 1)->Selected());
    QVERIFY2(stored, "the first press after a restart is stored");
    w.reset();
    rig.reset();
}

// The shop folder of an embedded shop sits on a share that can go away.
// The share drops the station's open files (the connection is closed under
// it) and the folder cannot be reached until the share is back.
void TestConnectionLoss::sqliteFolderUnreachable()
{
    QString error;
    auto rig = StationRig::create(shopdb::Backend::Sqlite, &error, m_names);
    QVERIFY2(rig, qPrintable(error));
    auto w = rig->startStation(&error);
    QVERIFY2(w, qPrintable(error));
    showNumber(*w, QStringLiteral("1"));
    QCOMPARE(w->station()->garmentCount(), 3);
    const int rowPK = statusButton(*w, 1)->property("Tag").toInt();
    const int logs = count(*rig, QStringLiteral("SELECT COUNT(*) FROM velmora.Client"));
    const int requests = count(*rig, QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS"));
    rig->db().close();

    const QString folder = rig->shop().config().sqliteFolder;
    const QString away = folder + QStringLiteral("-away");
    QVERIFY(QDir().rename(folder, away));
    w->connection()->close();

    click(statusButton(*w, 1));
    QVERIFY(errorLine(*w)->isVisible());
    QVERIFY(!errorLine(*w)->text().isEmpty());
    QVERIFY2(!statusButton(*w, 1)->Selected(), "a mark that was not stored is not shown");
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"0 از 3 آماده مي باشد. "));
    errorLine(*w)->hide();
    showNumber(*w, QStringLiteral("2"));
    QVERIFY(errorLine(*w)->isVisible());
    QCOMPARE(w->garmentModel()->rowCount(), 0);
    // The station never makes an empty shop where the folder was.
    QVERIFY(!QFileInfo::exists(folder));

    // The share is back.
    QVERIFY(QDir().rename(away, folder));
    showNumber(*w, QStringLiteral("1"));
    QVERIFY2(w->station()->orderShown(), "the first action after the outage loads the order");
    QVERIFY(!statusButton(*w, 1)->Selected());
    click(statusButton(*w, 1));
    QVERIFY(statusButton(*w, 1)->Selected());

    QVERIFY2(rig->db().open(), qPrintable(rig->db().lastError()));
    QCOMPARE(rig->rows(QStringLiteral("SELECT StatusDo FROM FTR.FactorSellColor WHERE RowPK = ?"), {rowPK}), Rows({{1}}));
    QCOMPARE(count(*rig, QStringLiteral("SELECT COUNT(*) FROM velmora.Client")), logs + 1);
    QCOMPARE(count(*rig, QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS")), requests);
}

void TestConnectionLoss::twoStationsOneOrder_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("PostgreSQL") << true;
    QTest::newRow("SQLite") << false;
}

// No locks between stations: the last press is what the shop holds, each
// press has its log row, and each all-done press queues its notice.
void TestConnectionLoss::twoStationsOneOrder()
{
    QFETCH(bool, postgres);
    if (postgres)
        TESTSUPPORT_REQUIRE_POSTGRES();
    const auto backend = postgres ? shopdb::Backend::PostgreSql : shopdb::Backend::Sqlite;
    QString error;
    auto rig = StationRig::create(backend, &error, m_names);
    QVERIFY2(rig, qPrintable(error));
    auto a = rig->startStation(&error);
    QVERIFY2(a, qPrintable(error));
    auto b = rig->startStation(&error);
    QVERIFY2(b, qPrintable(error));
    QVERIFY(a->connection() != b->connection());
    showNumber(*a, QStringLiteral("1"));
    showNumber(*b, QStringLiteral("1"));
    QCOMPARE(a->station()->garmentCount(), 3);
    QCOMPARE(b->station()->garmentCount(), 3);
    QCOMPARE(size_t(a->panelRowCount()), size_t(4));
    const int rowPK = statusButton(*a, 1)->property("Tag").toInt();
    const QString sql = QStringLiteral("SELECT StatusDo, StatusDoBack, StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = ?");

    click(statusButton(*a, 1));
    QCOMPARE(rig->rows(sql, {rowPK}), Rows({{1, 0, QString()}}));
    // Station b still shows the garment as it loaded it, and its press wins.
    QVERIFY(!statusButton(*b, 1)->Selected());
    noteBox(*b, 1)->setFocus();
    typeText(noteBox(*b, 1), QStringLiteral(u"دکمه"));
    click(returnedButton(*b, 1));
    QCOMPARE(rig->rows(sql, {rowPK}), Rows({{0, 1, QStringLiteral(u"دکمه")}}));
    QCOMPARE(leading(rig->rows(QStringLiteral("SELECT * FROM velmora.Client ORDER BY RowID")), 4),
             Rows({{rowPK, 1, 0, QString()}, {rowPK, 0, 1, QStringLiteral(u"دکمه")}}));

    // Both mark all items done: the order is all done twice, two notices.
    click(statusButton(*a, 0));
    click(statusButton(*b, 0));
    const auto garments = rig->garments();
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(garments.value(statusButton(*a, i)->property("Tag").toInt()).done, 1);
    QCOMPARE(count(*rig, QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS WHERE FactorID = '1'")), 2);
    // The event's order key is written at position 1.
    int events = 0;
    for (const QVariantList &e : rig->rows(QStringLiteral("SELECT * FROM sms.SMSBox")))
        events += e.value(1).toString() == demoYear() + QStringLiteral("-1") ? 1 : 0;
    QCOMPARE(events, 2);
    // One undoes a garment: the order's notices are withdrawn for both.
    click(statusButton(*a, 2));
    QCOMPARE(count(*rig, QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS WHERE FactorID = '1'")), 0);
    QVERIFY(a->isVisible() && b->isVisible());
    QVERIFY(errorLine(*a)->isHidden() && errorLine(*b)->isHidden());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int status = 0;
    // The project's own shop, and one made by another program.
    for (const auto names : {shopdb::testing::Names::Own, shopdb::testing::Names::Foreign}) {
        TestConnectionLoss t(names);
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_connectionloss.moc"
