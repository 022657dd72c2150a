// The counter station's window as the clerk sees and drives it, on a real
// demo shop (SQLite): start-up, wiring of keys and buttons, layout, and what
// the screen shows after each kind of action. The order logic behind it is
// tested without a window in tst_counterstation, on both backends.
#include <QtTest>

#include "counterstation.h"
#include "frmclient.h"
#include "shopclock.h"
#include "stationtext.h"
#include "stationtexts.h"
#include "stationfixture.h"
#include "windowparts.h"

#include "db/testing/testshop.h"
#include "shared/fonts.h"
#include "shared/registry.h"
#include "shared/twips.h"
#include "solarcalendar.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTreeView>

using station::frmClient;
using namespace stationtest;
namespace tw = shop::twips;

// Drives the counter window through QtTest against a SQLite demo shop and checks the widgets, the
// stored rows and the registry value it touches. Before every test, init() builds a fresh shop,
// rewrites win.ini and RegAddress.inf in a temporary program folder, resets the Barcode value
// under kRegKey to "0" and sets the fixed clock to the demo day at 09:30. start() then builds,
// sizes, shows and activates a window on that folder and clock. Tests drive the window with mouse
// clicks and key events, read the screen through the windowparts accessors, and query the database
// through rows() to see what the window stored.
static const QString kRegKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\STATIONTEST\\System\\Setting");

// Each private slot is one QtTest case, run in declaration order; a slot ending in _data supplies
// the rows for the slot of the same name without the suffix.
class TestStationWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void startUpConfiguration_data();
    void startUpConfiguration();
    void startUpState();
    void missingRegistryKeyStoresNothing();
    void filters_data();
    void filters();
    void dateList();
    void typedNumberShowsOrder();
    void unknownNumberKeepsHeader();
    void orderWithoutGarments();
    void listClickLoadsInBarcodeMode();
    void layoutAt1024x768();
    void scrollDownAndUp();
    void screenshots();

    void buttonsMarkGarments();
    void notesStoredOnlyByOwnRow();
    void scans();
    void scanIntoAnotherBox();
    void failedStoreShowsStoredState();
    void unreadOrderShowsNoActions();

    void labelFailureOnErrorLine();
    void readyForTheFirstKey();
    void listFollowsReadiness();
    void noHorizontalScrollBar_data();
    void noHorizontalScrollBar();

private:
    // Returns null when start-up fails or the window never becomes exposed and active, so every
    // caller follows it with QVERIFY(w).
    std::unique_ptr<frmClient> start(QSize screen = QSize(1024, 768));
    // Runs a query on the current test's shop and returns every row as strings, which makes stored
    // values easy to compare with QCOMPARE.
    QList<QStringList> rows(const QString &sql, const QVariantList &values = {});
    // Presses at the widget's centre, where a real click would land, rather than at its corner.
    static void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
    // Enters a number the way the clerk does: focus the number box, replace its text and press
    // Return.
    static void showNumber(frmClient &w, const QString &number);
    // Builds the factor id for a number in the current Solar year, as the garment table's FactorID
    // column holds it in the queries below.
    QString id(const char *number) const { return station::factorId(m_year, QLatin1String(number)); }

    // Rebuilt in init(), so no test sees rows another test wrote.
    std::unique_ptr<shopdb::testing::TestShop> m_shop;
    // Made once for the whole test case and reused as the window's program folder; init() rewrites
    // the files inside it before each test.
    QTemporaryDir m_program;
    // The window reads time from this clock, so tests can fix the date and space key presses in
    // milliseconds.
    shop::FixedClock m_clock{QDateTime()};
    // The two-digit Solar year of the demo day, filled in once by initTestCase().
    QString m_year;
};

void TestStationWindow::initTestCase()
{
    // At a fixed 96 DPI each pixel is 1440 / 96 = 15 twips, so a twips layout gives the same
    // pixels on any machine; for example, 15360 x 11520 twips is a 1024 x 768 window.
    shop::installShopFonts();
    tw::setDpiOverride(96);
    QVERIFY(m_program.isValid());
    // Takes the last two digits of the four-digit Solar year at the start of the date string, so
    // the year 1403 would give "03".
    m_year = modCalendar::ToSolarDate(shopdb::testing::demoToday()).mid(2, 2);
}

void TestStationWindow::init()
{
    // The clock is set again for every test, because scanIntoAnotherBox and startUpState move or
    // change it.
    m_clock.set(QDateTime(shopdb::testing::demoToday(), QTime(9, 30)));
    QString error;
    // The old shop is released before the new one is made, so two shops are never open at once.
    m_shop.reset();
    m_shop = shopdb::testing::createShop(shopdb::Backend::Sqlite, &error);
    QVERIFY2(m_shop, qPrintable(error));
    QDir program(m_program.path());
    // Removing the file first discards any broken win.ini that an earlier startUpConfiguration row
    // left behind.
    program.remove(QStringLiteral("win.ini"));
    QVERIFY2(m_shop->writeWinIni(m_program.path(), &error), qPrintable(error));
    // The name in RegAddress.inf matches the key path in kRegKey; startUpConfiguration shows that
    // start-up fails when this file is missing.
    QFile reg(program.filePath(QStringLiteral("RegAddress.inf")));
    QVERIFY(reg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    reg.write("STATIONTEST\r\n");
    reg.close();
    auto store = shop::RegistryStore::user();
    // Deleting and then creating the key gives every test an empty key holding only Barcode "0",
    // so barcode mode always starts off.
    store.deleteKey(kRegKey);
    QVERIFY(store.createKey(kRegKey));
    QVERIFY(store.setValue(kRegKey, QStringLiteral("Barcode"), QStringLiteral("0")));
}

std::unique_ptr<frmClient> TestStationWindow::start(QSize screen)
{
    // The window reads its files from the program folder and its time from the test's clock.
    auto w = std::make_unique<frmClient>(m_program.path(), m_clock);
    QString error;
    if (!w->startUp(&error)) {
        qWarning() << "start-up failed:" << error;
        return nullptr;
    }
    // The override makes the layout use the given size instead of the real display's, which keeps
    // the twips arithmetic in layoutAt1024x768 exact.
    w->setScreenSizeOverride(screen);
    w->resize(screen);
    w->show();
    // The focus and keyboard tests need a window that is exposed and active; without both waits,
    // key events could reach no widget.
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        return nullptr;
    return w;
}

QList<QStringList> TestStationWindow::rows(const QString &sql, const QVariantList &values)
{
    return textRows(m_shop->db(), sql, values);
}

// A key event per character carrying that character, whatever the script.
static void typeText(QWidget *w, const QString &text)
{
    // ASCII characters go through keyClick; any other character is sent with its Unicode value as
    // the key code and the character as the event text, so a Persian digit arrives as that digit.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
    }
}

void TestStationWindow::showNumber(frmClient &w, const QString &number)
{
    // Selecting everything first makes the typed number replace the old one instead of being
    // appended to it.
    numberEdit(w)->setFocus();
    numberEdit(w)->selectAll();
    typeText(numberEdit(w), number);
    QTest::keyClick(numberEdit(w), Qt::Key_Return);
}

// ----------------------------------------------------------------- start-up

void TestStationWindow::startUpConfiguration_data()
{
    QTest::addColumn<QByteArray>("regAddress");   // empty: no file
    QTest::addColumn<QByteArray>("winIni");       // "-": no file; "@": the good one
    // The raw text written to the Barcode registry value, blanks included.
    QTest::addColumn<QString>("barcode");
    // Whether startUp() is expected to return true.
    QTest::addColumn<bool>("starts");
    // The expected state of the barcode check box once start-up has succeeded.
    QTest::addColumn<bool>("barcodeOn");

    // In the rows below, "$" in a win.ini text is replaced by the first line of the shop's good
    // win.ini, so only the remaining lines vary from row to row.
    QTest::newRow("good") << QByteArray("STATIONTEST\r\n") << QByteArray("@") << "1" << true << true;
    // The blanks around "1" are tolerated, while "yes" in the next row makes start-up fail.
    QTest::newRow("barcode with blanks") << QByteArray("STATIONTEST\r\n") << QByteArray("@") << " 1 " << true << true;
    QTest::newRow("barcode not a state") << QByteArray("STATIONTEST\r\n") << QByteArray("@") << "yes" << false << false;
    QTest::newRow("no RegAddress.inf") << QByteArray() << QByteArray("@") << "0" << false << false;
    QTest::newRow("no win.ini") << QByteArray("STATIONTEST\r\n") << QByteArray("-") << "0" << false << false;
    // Three lines ending in a line break fail, while the next row, four lines with no final break,
    // starts.
    QTest::newRow("win.ini three lines") << QByteArray("STATIONTEST\r\n") << QByteArray("$\r\ndb\r\nsa\r\n") << "0" << false << false;
    QTest::newRow("win.ini without final break") << QByteArray("STATIONTEST\r\n") << QByteArray("$\r\ndb\r\nsa\r\npw") << "0" << true << false;
    // A database path whose folder does not exist fails start-up even though every line is
    // present.
    QTest::newRow("database folder missing") << QByteArray("STATIONTEST\r\n") << QByteArray("sqlite:/nonexistent/shop\r\ndb\r\nsa\r\n\r\n") << "0" << false << false;
}

void TestStationWindow::startUpConfiguration()
{
    QFETCH(QByteArray, regAddress);
    QFETCH(QByteArray, winIni);
    QFETCH(QString, barcode);
    QFETCH(bool, starts);
    QFETCH(bool, barcodeOn);

    QDir program(m_program.path());
    // Any file from init() is removed first, so an empty regAddress leaves the folder without
    // RegAddress.inf.
    program.remove(QStringLiteral("RegAddress.inf"));
    if (!regAddress.isEmpty()) {
        QFile f(program.filePath(QStringLiteral("RegAddress.inf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(regAddress);
    }
    // "@" keeps the good win.ini that init() wrote; any other value removes it and, unless the
    // value is "-", writes the given text.
    if (winIni != "@") {
        program.remove(QStringLiteral("win.ini"));
        if (winIni != "-") {
            QFile f(program.filePath(QStringLiteral("win.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The copy is needed because replace() changes the array in place.
            f.write(QByteArray(winIni).replace("$", m_shop->winIniLines().value(0).toUtf8()));
        }
    }
    QVERIFY(shop::RegistryStore::user().setValue(kRegKey, QStringLiteral("Barcode"), barcode));

    // The window is only started here, never shown, since these rows check the configuration and
    // not the screen.
    frmClient w(m_program.path(), m_clock);
    QString error;
    QCOMPARE(w.startUp(&error), starts);
    // Every failing row must come with a message, and every success must come without one.
    if (!starts) {
        QVERIFY2(!error.isEmpty(), "a failed start-up says why");
        return;
    }
    QVERIFY(error.isEmpty());
    QCOMPARE(part<QCheckBox>(w, "chkBarcode")->isChecked(), barcodeOn);
}

void TestStationWindow::startUpState()
{
    // The last second of a Solar year: the boxes show that year and day.
    QDate day = shopdb::testing::demoToday();
    // Steps forward while tomorrow still lies in the same Solar year, ending on the year's last
    // day, which is 12/29 or 12/30 depending on the year's length.
    while (modCalendar::ToSolarDate(day.addDays(1)).left(4) == modCalendar::ToSolarDate(day).left(4))
        day = day.addDays(1);
    // One second before midnight, so a date taken from the clock at any other moment would show a
    // different day.
    m_clock.set(QDateTime(day, QTime(23, 59, 59)));
    auto w = start();
    QVERIFY(w);
    // Exactly one of the three filter buttons is selected at start, the "not ready" button with
    // index 1.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(filterButton(*w, k)->Selected(), k == 1);
    QCOMPARE(w->station()->currentFilter(), 1);
    const QStringList notReady = w->filterModel()->stringList();
    // Order 1 still has open garments and is listed, while order 2 is all done and is not.
    QVERIFY(notReady.contains(QStringLiteral("1")) && !notReady.contains(QStringLiteral("2")));
    QCOMPARE(yearEdit(*w)->text(), modCalendar::ToSolarDate(day).mid(2, 2));
    QCOMPARE(dateEdit(*w)->text(), modCalendar::ToSolarDate(day));
    QVERIFY(dateEdit(*w)->text().endsWith(QStringLiteral("/12/29")) || dateEdit(*w)->text().endsWith(QStringLiteral("/12/30")));
    QCOMPARE(part<QLabel>(*w, "lblName")->text(), QStringLiteral(u"خشکشویی مهتاب"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Mirdas"));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w->layoutDirection(), Qt::RightToLeft);
    auto *barcode = part<QCheckBox>(*w, "chkBarcode");
    QVERIFY(!barcode->isChecked());

    // F1, F2 and Enter move the focus before any box sees the key.
    auto *list = part<QListView>(*w, "lstFilter");
    // The keys are sent to the list and the date box, but the focus moves anyway, so the window
    // handles F1, F2 and Return before those widgets do.
    QTest::keyClick(list, Qt::Key_F2);
    QTRY_COMPARE(QApplication::focusWidget(), dateEdit(*w));
    QTest::keyClick(dateEdit(*w), Qt::Key_F1);
    QTRY_COMPARE(QApplication::focusWidget(), numberEdit(*w));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), numberEdit(*w));

    // The check box writes its state back at once.
    click(barcode);
    // The registry already holds "1" straight after the click, with no other action needed.
    QCOMPARE(shop::RegistryStore::user().value(kRegKey, QStringLiteral("Barcode")), std::optional<QString>(QStringLiteral("1")));
    // The exit button hides the window, and QTRY waits until that has happened.
    click(part<QWidget>(*w, "btnExit"));
    QTRY_VERIFY(!w->isVisible());
}

void TestStationWindow::missingRegistryKeyStoresNothing()
{
    auto store = shop::RegistryStore::user();
    // The delete must succeed, because init() always creates the key.
    QVERIFY(store.deleteKey(kRegKey));
    auto w = start();
    QVERIFY(w);
    auto *barcode = part<QCheckBox>(*w, "chkBarcode");
    QVERIFY(!barcode->isChecked());
    click(barcode);
    QVERIFY(barcode->isChecked());
    // The box still toggles on screen, but the click does not create the key again.
    QVERIFY(!store.keyExists(kRegKey));
}

// ------------------------------------------------------------------ lookup

void TestStationWindow::filters_data()
{
    // Filter index: 0 lists ready orders, 1 not ready ones and 2 all of them.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("in");
    QTest::addColumn<QStringList>("out");
    // Numbers, not orders: last year's all-done order 1 lists "1" as ready too.
    QTest::newRow("ready") << 0 << QStringList({"1", "2", "7", "10"}) << QStringList({"8", "9"});
    QTest::newRow("not ready") << 1 << QStringList({"1", "8", "9"}) << QStringList({"2", "7"});
    // "31" is absent even from the full list, so no order numbered 31 exists in the demo shop.
    QTest::newRow("all") << 2 << QStringList({"1", "2", "5", "30"}) << QStringList({"31"});
}

void TestStationWindow::filters()
{
    QFETCH(int, filter);
    QFETCH(QStringList, in);
    QFETCH(QStringList, out);
    auto w = start();
    QVERIFY(w);
    click(filterButton(*w, filter));
    const QStringList shown = w->filterModel()->stringList();
    for (const QString &n : in)
        QVERIFY2(shown.contains(n), qPrintable(n));
    for (const QString &n : out)
        QVERIFY2(!shown.contains(n), qPrintable(n));
    // After the click only the pressed filter button is selected.
    for (int k = 0; k < 3; ++k)
        QCOMPARE(filterButton(*w, k)->Selected(), k == filter);
    QCOMPARE(w->station()->currentFilter(), filter);
    // The button's Tag property holds the same value as CounterStation::filterTag() for that
    // filter.
    QCOMPARE(filterButton(*w, filter)->property("Tag").toString(), station::CounterStation::filterTag(filter));
}

void TestStationWindow::dateList()
{
    auto w = start();
    QVERIFY(w);
    // Sorting is lexical, so "10" comes before "2" in the expected lists below.
    auto sorted = [&w] {
        QStringList l = w->filterModel()->stringList();
        l.sort();
        return l;
    };
    // Today's orders: 1 and 9 open, 2 and 10 all done.
    click(filterButton(*w, 2));
    // F2 sent to the window moves the focus to the date box, and Return there lists that date's
    // orders under the current filter.
    QTest::keyClick(w.get(), Qt::Key_F2);
    QTest::keyClick(dateEdit(*w), Qt::Key_Return);
    QCOMPARE(sorted(), QStringList({"1", "10", "2", "9"}));
    click(filterButton(*w, 1));
    // The show-date button lists the date just as Return does, now under the "not ready" filter,
    // which leaves only orders 1 and 9.
    click(part<QWidget>(*w, "btnShowDate"));
    QCOMPARE(sorted(), QStringList({"1", "9"}));

    // The arrow keys step the date (yesterday: orders 3 and 4); an
    // incomplete date lists nothing.
    click(filterButton(*w, 2));
    dateEdit(*w)->setFocus();
    // Down moves the date one day back, here to the day before the demo day.
    QTest::keyClick(dateEdit(*w), Qt::Key_Down);
    QCOMPARE(dateEdit(*w)->text(), modCalendar::ToSolarDate(shopdb::testing::demoToday().addDays(-1)));
    QTest::keyClick(dateEdit(*w), Qt::Key_Return);
    QCOMPARE(sorted(), QStringList({"3", "4"}));
    // The first six characters are not a whole date, and the list comes out empty rather than
    // keeping the previous orders.
    dateEdit(*w)->setText(dateEdit(*w)->text().left(6));
    QTest::keyClick(dateEdit(*w), Qt::Key_Return);
    QVERIFY(w->filterModel()->stringList().isEmpty());
}

// ----------------------------------------------------------------- loading

void TestStationWindow::typedNumberShowsOrder()
{
    auto w = start();
    QVERIFY(w);
    // The Persian digit one finds order 1, just as the ASCII "1" does.
    showNumber(*w, QStringLiteral(u"۱"));   // typed with the Persian layout on

    const QString today = modCalendar::ToSolarDate(shopdb::testing::demoToday());
    QCOMPARE(part<QLabel>(*w, "lblCustomer")->text(),
             QStringLiteral(u"101-علی رضایی     شماره فاکتور : 1       تاريخ صدور : ") + today);
    QCOMPARE(part<QLineEdit>(*w, "txtMobileNumber")->text(), QStringLiteral("09121234567"));

    auto *m = w->garmentModel();
    // Order 1 has three garments, and every row carries all 11 columns, hidden ones included.
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->columnCount(), 11);
    QCOMPARE(m->item(0, station::ColGarmentName)->text(), QStringLiteral(u"کت"));
    QCOMPARE(m->item(0, station::ColServices)->text(), QStringLiteral(u"خشکشویی , اتو , لکه گیری"));
    QCOMPARE(m->item(0, station::ColColour)->text(), QStringLiteral(u"مشکی"));
    QCOMPARE(m->item(2, station::ColDescriptions)->text(), QStringLiteral(u"یقه لک دارد"));
    QCOMPARE(m->item(0, station::ColFactorNumber)->text(), QStringLiteral("1"));
    // Stripes alternate from the first row, which is the darker one.
    QCOMPARE(m->item(0, 1)->background().color(), QColor(200, 200, 200));
    QCOMPARE(m->item(1, 1)->background().color(), QColor(225, 225, 225));
    QCOMPARE(m->item(2, 1)->background().color(), QColor(200, 200, 200));
    auto *list = part<QTreeView>(*w, "lstFactor");
    // These column indexes stay in the model but are hidden from the clerk.
    for (int c : {0, 4, 6, 7, 8, 9, 10})
        QVERIFY2(list->isColumnHidden(c), qPrintable(QString::number(c)));
    // Column 1's header text comes from the station texts rather than from the database.
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), station::texts::kColRowCode);

    // The garment panel: the all-items row and one row per garment.
    QCOMPARE(w->panelRowCount(), 4);
    QVERIFY(statusButton(*w, 0)->isVisible());
    QCOMPARE(statusButton(*w, 0)->Caption(), station::texts::kAllItemsCaption);
    // The all-items row has no garment of its own, so its note box stays disabled.
    QVERIFY(!noteBox(*w, 0)->isEnabled());
    QCOMPARE(statusButton(*w, 1)->Caption(), QStringLiteral(u"کت , خشکشویی , اتو , لکه گیری , مشکی , "));
    // The garment's RowPK is stored as the Tag on all three widgets of its row, which is how a
    // click finds its garment.
    const QString key2 = m->item(1, station::ColRowPK)->text();
    QCOMPARE(statusButton(*w, 2)->property("Tag").toString(), key2);
    QCOMPARE(returnedButton(*w, 2)->property("Tag").toString(), key2);
    QCOMPARE(noteBox(*w, 2)->property("Tag").toString(), key2);
    QCOMPARE(returnedButton(*w, 2)->Caption(), station::texts::kReturnedCaption);
    QVERIFY(!statusButton(*w, 1)->Selected());
    // Rows stack down from the all-items row with a gap of 100 twips; note
    // boxes follow the returned buttons.
    QCOMPARE(w->rowPlace(1).status.top(), 715.0);
    QCOMPARE(w->rowPlace(2).status.top(), 1430.0);
    QCOMPARE(w->rowPlace(2).note.top(), 1430.0);
    QCOMPARE(w->rowPlace(3).status.width(), w->rowPlace(0).status.width());
    // The widget sits exactly where its twips rectangle says, converted to pixels.
    QCOMPARE(statusButton(*w, 2)->geometry(), tw::toPixels(w->rowPlace(2).status));

    // The count line reads as "0 of 3 ready".
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"0 از 3 آماده مي باشد. "));
    // The box holds the number, selected for the next entry.
    QCOMPARE(numberEdit(*w)->text(), QStringLiteral("1"));
    QCOMPARE(numberEdit(*w)->selectedText(), QStringLiteral("1"));
}

void TestStationWindow::unknownNumberKeepsHeader()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, QStringLiteral("1"));
    const QString header = part<QLabel>(*w, "lblCustomer")->text();
    // The space makes a number that matches no order, so nothing is found.
    showNumber(*w, QStringLiteral("1 1"));   // as typed: finds nothing
    // The header and the count line keep the previous order's text, while the garment list and the
    // panel are cleared.
    QCOMPARE(part<QLabel>(*w, "lblCustomer")->text(), header);
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"0 از 3 آماده مي باشد. "));
    QCOMPARE(w->garmentModel()->rowCount(), 0);
    // One panel row remains, the all-items row, but it is hidden along with its status button.
    QCOMPARE(w->panelRowCount(), 1);
    QVERIFY(!statusButton(*w, 0)->isVisible());
    QVERIFY(!statusButton(*w, 1)->isVisible());
    // The unknown text stays in the box as it was typed.
    QCOMPARE(numberEdit(*w)->text(), QStringLiteral("1 1"));
}

void TestStationWindow::orderWithoutGarments()
{
    auto w = start();
    QVERIFY(w);
    // Order 5 has no garments, yet its all-items row is shown, with a count of 0 of 0.
    showNumber(*w, QStringLiteral("5"));
    QVERIFY(statusButton(*w, 0)->isVisible());
    QVERIFY(returnedButton(*w, 0)->isVisible());
    QCOMPARE(w->panelRowCount(), 1);
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"0 از 0 آماده مي باشد. "));
}

void TestStationWindow::listClickLoadsInBarcodeMode()
{
    auto w = start();
    QVERIFY(w);
    // Barcode mode is switched on, and a click on the order list must still load an order by its
    // number.
    click(part<QCheckBox>(*w, "chkBarcode"));
    auto *list = part<QListView>(*w, "lstFilter");
    const QString number = QStringLiteral("8");
    // indexOf returns -1 when "8" is missing, which gives an invalid index and fails the next
    // check.
    const QModelIndex entry = w->filterModel()->index(int(w->filterModel()->stringList().indexOf(number)));
    QVERIFY(entry.isValid());
    // The entry is scrolled into view first, so its visual rectangle lies inside the viewport and
    // can be clicked.
    list->scrollTo(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(entry).center());
    QCOMPARE(numberEdit(*w)->text(), number);
    QCOMPARE(w->station()->currentFactorNumber(), number);
    QVERIFY(w->station()->orderShown());
    // The model holds one row for each garment that the station loaded.
    QCOMPARE(w->garmentModel()->rowCount(), w->station()->garmentCount());
}

// ------------------------------------------------------------------ layout

void TestStationWindow::layoutAt1024x768()
{
    auto w = start();
    QVERIFY(w);
    // 15360 x 11520 twips: the panel on the right, list and garment panel to its left.
    QCOMPARE(part(*w, "picMenu")->geometry(), tw::toPixels(QRectF(11165, 100, 4095, 11320)));
    QCOMPARE(part(*w, "lstFactor")->geometry(), tw::toPixels(QRectF(100, 700, 10965, 2055)));
    QCOMPARE(part(*w, "Frame2")->geometry(), tw::toPixels(QRectF(100, 2800, 10965, 7620)));
    QCOMPARE(statusButton(*w, 0)->geometry(), tw::toPixels(QRectF(4560, 0, 5110, 615)));
    QCOMPARE(returnedButton(*w, 0)->geometry(), tw::toPixels(QRectF(9720, 0, 1395, 615)));
    // The down button is anchored to the bottom of Frame2, whose height is 7620 twips, so its top
    // is 7620 - 3315 = 4305.
    QCOMPARE(part(*w, "btnDown")->geometry(), tw::toPixels(QRectF(0, 7620 - 3315, 1215, 3315)));
    // The filter list starts at 6120 twips and stops 80 twips short of the panel's 11320-twip
    // height, leaving 5120 twips.
    QCOMPARE(part(*w, "lstFilter")->geometry(), tw::toPixels(QRectF(180, 6120, 3795, 11320 - 6200)));
    // Frame1 ends 200 twips above the 11520-twip bottom: its top is 10405 and its height 915.
    QCOMPARE(part(*w, "Frame1")->geometry(), tw::toPixels(QRectF(100, 11520 - 1115, 10965, 915)));
    // The count label is right-aligned inside Frame1's 10965-twip width.
    QCOMPARE(countLine(*w)->geometry(), tw::toPixels(QRectF(10965 - 6675, 180, 6675, 495)));
    // The descriptions column takes whatever width is left after 7000 twips, here 3965.
    QCOMPARE(part<QTreeView>(*w, "lstFactor")->columnWidth(station::ColDescriptions), tw::toPixels(10965 - 7000));
    // Right-to-left text, but positions are not mirrored: the panel stays right.
    QVERIFY(part(*w, "picMenu")->x() > part(*w, "lstFactor")->x());
    // The wide count label must not take the check box's clicks.
    QVERIFY(countLine(*w)->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A resize keeps rows of the order on screen at their old widths.
    showNumber(*w, QStringLiteral("1"));
    // The width of an order row is recorded before the resize, so the resize can be checked
    // against it.
    const double oldWidth = w->rowPlace(1).status.width();
    w->setScreenSizeOverride(QSize(1280, 800));
    w->resize(1280, 800);
    // Existing garment rows keep their width, while the all-items row grows with the larger
    // screen.
    QCOMPARE(w->rowPlace(1).status.width(), oldWidth);
    QVERIFY(w->rowPlace(0).status.width() > oldWidth);
}

void TestStationWindow::scrollDownAndUp()
{
    // A large order: 100 garments added to the demo's order without any.
    for (int i = 1; i <= 100; ++i) {
        // Adds 100 garments to order 5 with RowPK values 100001 to 100100, well clear of the
        // demo's own keys.
        QVERIFY(m_shop->db().execute(QStringLiteral("INSERT INTO FTR.FactorSellColor (RowPK, RowID, RowIDColor, ClothingName, "
                                                    "ColorName, FactorNumber, FactorID) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                                     {100000 + i, i, i, QStringLiteral(u"پیراهن"), QStringLiteral(u"سفید"),
                                      QStringLiteral("5"), id("5")}).ok);
    }
    auto w = start();
    QVERIFY(w);
    showNumber(*w, QStringLiteral("5"));
    // 101 rows: the all-items row plus the 100 garments.
    QCOMPARE(w->panelRowCount(), 101);
    auto places = [&w] {
        QList<frmClient::RowPlace> l;
        for (int i = 0; i < w->panelRowCount(); ++i)
            l << w->rowPlace(i);
        return l;
    };
    const auto before = places();

    // The up button does nothing at the top, and every row keeps its place.
    click(part(*w, "btnUp"));   // at the top: nothing moves
    QVERIFY(places() == before);
    for (int i = 0; i < 3; ++i)
        click(part(*w, "btnDown"));
    // Three steps down move the status buttons up 615 twips each, which puts row 0 at -1845, and
    // move the note boxes up 600 twips each, 1800 in all.
    QCOMPARE(w->rowPlace(0).status.top(), -3 * 615.0);
    QCOMPARE(w->rowPlace(5).note.top(), before[5].note.top() - 3 * 600.0);
    QCOMPARE(statusButton(*w, 5)->geometry(), tw::toPixels(w->rowPlace(5).status));
    for (int i = 0; i < 3; ++i)
        click(part(*w, "btnUp"));
    // Three steps back up restore every row to exactly where it started.
    QVERIFY(places() == before);
    QCOMPARE(statusButton(*w, 100)->geometry(), tw::toPixels(before[100].status));
}

void TestStationWindow::screenshots()
{
    // The pictures are written under SHOP_BINARY_DIR, one for each screen size.
    const QString out = qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(out);
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        auto w = start(size);
        QVERIFY(w);
        showNumber(*w, QStringLiteral("3"));
        // The short wait lets pending events run before the window is grabbed.
        QTest::qWait(50);
        const QImage shot = w->grab().toImage();
        // The grab covers the whole window, which matches the overridden screen size.
        QCOMPARE(shot.size(), size);
        const QString file = QStringLiteral("%1/station-%2x%3.png").arg(out).arg(size.width()).arg(size.height());
        QVERIFY(shot.save(file));
        // The header's background is the shop's grey and the selected filter yellow.
        QCOMPARE(shot.pixelColor(part(*w, "lblCustomer")->geometry().topLeft() + QPoint(2, 2)), QColor(64, 64, 64));
        // The filter button's corner is mapped from the menu panel into window coordinates and
        // moved 4 px inward, so the sampled pixel lies inside the button.
        const QPoint filter = part(*w, "picMenu")->mapTo(w.get(), filterButton(*w, 1)->geometry().topLeft() + QPoint(4, 4));
        QCOMPARE(shot.pixelColor(filter), QColor(255, 217, 0));
    }
}

// ------------------------------------------------------------------ marking

// The buttons reach the station and show what it stored; the count line
// follows the status buttons only.
void TestStationWindow::buttonsMarkGarments()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, QStringLiteral("1"));
    // Marking garment 1 stores StatusDo 1 on the first row by RowPK and leaves the other two rows
    // at 0.
    click(statusButton(*w, 1));
    QVERIFY(statusButton(*w, 1)->Selected());
    QCOMPARE(rows(QStringLiteral("SELECT StatusDo FROM FTR.FactorSellColor WHERE FactorID = ? ORDER BY RowPK"), {id("1")}),
             QList<QStringList>({{"1"}, {"0"}, {"0"}}));
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"1 از 3 آماده مي باشد. "));

    // The all-items button marks every garment and its own row as done.
    click(statusButton(*w, 0));
    for (int i = 0; i <= 3; ++i)
        QVERIFY(statusButton(*w, i)->Selected());
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"3 از 3 آماده مي باشد. "));
    // With the whole order done, exactly one SMS request row has been written.
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM sms.RequestSendSMS")), QList<QStringList>({{"1"}}));

    // Marking a garment as returned clears its status button, yet the count still reads 3 of 3.
    click(returnedButton(*w, 2));
    QVERIFY(returnedButton(*w, 2)->Selected());
    QVERIFY(!statusButton(*w, 2)->Selected());
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"3 از 3 آماده مي باشد. "));
    click(returnedButton(*w, 0));
    for (int i = 0; i <= 3; ++i)
        QVERIFY(returnedButton(*w, i)->Selected());
    // None of these actions failed, so the error line stays hidden.
    QVERIFY(!errorLine(*w)->isVisible());
}

void TestStationWindow::notesStoredOnlyByOwnRow()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, QStringLiteral("8"));
    // The quote, semicolon and dashes must be stored exactly as typed.
    const QString typed = QStringLiteral(u"دکمه ' افتاده; --");
    auto *note1 = noteBox(*w, 1);
    note1->setFocus();
    note1->selectAll();
    typeText(note1, typed);
    const QString key1 = note1->property("Tag").toString();
    click(statusButton(*w, 2));   // another row's action does not store row 1's note
    QCOMPARE(rows(QStringLiteral("SELECT StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = ?"), {key1.toInt()}),
             QList<QStringList>({{QString()}}));
    // The returned button stores row 1's note together with its state: StatusDo 0 and StatusDoBack
    // 1.
    click(returnedButton(*w, 1));
    QCOMPARE(rows(QStringLiteral("SELECT StatusDo, StatusDoBack, StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = ?"),
                  {key1.toInt()}),
             QList<QStringList>({{"0", "1", typed}}));

    // Loading the order again drops an unsaved edit.
    noteBox(*w, 3)->setText(QStringLiteral("unsaved"));
    showNumber(*w, QStringLiteral("8"));
    QCOMPARE(noteBox(*w, 3)->text(), QStringLiteral(u"دکمه افتاده"));
}

// ---------------------------------------------------------------- scanning

void TestStationWindow::scans()
{
    auto w = start();
    QVERIFY(w);
    QList<station::PrintRequest> printed;
    // Print requests are collected in this list instead of going to a printer, so the test can
    // count them.
    w->station()->setPrintAction([&](const station::PrintRequest &r) { printed << r; });
    auto settings = w->station()->settings();
    // With PrintNumber on, marking a scanned garment asks for a print.
    settings.PrintNumber = true;
    w->station()->setSettings(settings);
    auto *barcode = part<QCheckBox>(*w, "chkBarcode");
    barcode->setChecked(true);
    // Returns the n-th RowPK (counting from 1) of a factor, ordered by RowPK, or an empty string
    // when there is no such row.
    auto keyOf = [this](const QString &factorId, int n) {
        return rows(QStringLiteral("SELECT RowPK FROM FTR.FactorSellColor WHERE FactorID = ? ORDER BY RowPK"), {factorId})
                .value(n - 1).value(0);
    };
    showNumber(*w, QStringLiteral("987654"));   // in barcode mode a number is no garment: nothing loads
    QVERIFY(!statusButton(*w, 0)->isVisible());
    barcode->setChecked(false);
    showNumber(*w, QStringLiteral("1"));
    barcode->setChecked(true);

    // A garment of the order on screen: no reload (an unsaved note survives).
    noteBox(*w, 3)->setText(QStringLiteral("kept"));
    // A RowPK scanned in barcode mode marks that garment of the order already on screen and asks
    // for exactly one print.
    showNumber(*w, keyOf(id("1"), 2));
    QVERIFY(statusButton(*w, 2)->Selected());
    QCOMPARE(noteBox(*w, 3)->text(), QStringLiteral("kept"));
    QCOMPARE(printed.size(), 1);
    // The whole text is left selected, so the next scan replaces it.
    QCOMPARE(numberEdit(*w)->selectedText(), numberEdit(*w)->text());
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"1 از 3 آماده مي باشد. "));

    // A garment of another order, typed by a scanner on the Persian layout and
    // ended with Tab: that order is loaded, then the garment marked.
    QString persian = keyOf(id("6"), 2);
    // Each ASCII digit becomes the matching Extended Arabic-Indic digit in U+06F0 to U+06F9, so
    // '3' becomes U+06F3, as a scanner produces on the Persian layout.
    for (QChar &c : persian)
        c = QChar(0x06F0 + (c.unicode() - u'0'));
    numberEdit(*w)->setFocus();
    numberEdit(*w)->selectAll();
    typeText(numberEdit(*w), persian);
    // Tab ends the scan just as Return does.
    QTest::keyClick(numberEdit(*w), Qt::Key_Tab);
    QCOMPARE(w->station()->currentFactorNumber(), QStringLiteral("6"));
    // Order 6, with its two garments, replaces order 1 on screen, and its second garment is
    // marked.
    QCOMPARE(w->garmentModel()->rowCount(), 2);
    QVERIFY(statusButton(*w, 2)->Selected());
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"2 از 2 آماده مي باشد. "));
    QCOMPARE(printed.size(), 2);
    // After the scan the focus stays in the number box, ready for the next code.
    QCOMPARE(QApplication::focusWidget(), numberEdit(*w));

    // An unknown code changes nothing and is selected for the next scan.
    const QString header = part<QLabel>(*w, "lblCustomer")->text();
    // A code that matches no garment changes neither the order nor the print count.
    showNumber(*w, QStringLiteral("99999"));
    QCOMPARE(part<QLabel>(*w, "lblCustomer")->text(), header);
    QCOMPARE(w->garmentModel()->rowCount(), 2);
    QCOMPARE(numberEdit(*w)->selectedText(), QStringLiteral("99999"));
    QCOMPARE(printed.size(), 2);

    // A jammed scanner: thousands of keys before its Return. The box keeps a
    // bounded text (a line edit that grew with them took seconds per key),
    // nothing is marked, and the next scan works.
    numberEdit(*w)->setFocus();
    numberEdit(*w)->clear();
    // 5000 digits in a row, with no Return until the end.
    typeText(numberEdit(*w), QString(5000, u'7'));
    QTest::keyClick(numberEdit(*w), Qt::Key_Return);
    // The kept text stays between 20 and 64 characters, and the size is printed if the check
    // fails.
    QVERIFY2(numberEdit(*w)->text().size() <= 64, qPrintable(QString::number(numberEdit(*w)->text().size())));
    QVERIFY(numberEdit(*w)->text().size() >= 20);   // still room for any key
    QCOMPARE(printed.size(), 2);
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"2 از 2 آماده مي باشد. "));

    // Last year's garment moves the year box.
    const QString lastYear = modCalendar::ToSolarDate(shopdb::testing::demoToday().addYears(-1)).mid(2, 2);
    // The factor id is built from last year's two digits, so the scan loads order 100 of that year
    // and moves the year box to it.
    showNumber(*w, keyOf(lastYear + QStringLiteral("-100"), 1));
    QCOMPARE(yearEdit(*w)->text(), lastYear);
    QCOMPARE(w->station()->currentFactorNumber(), QStringLiteral("100"));
    QVERIFY(statusButton(*w, 1)->Selected());
}

// A scanner fires while the clerk types a note. The window's key times come
// from the test's clock: the scanner's keys all at one moment, the clerk's
// 120 ms apart.
void TestStationWindow::scanIntoAnotherBox()
{
    // A label long enough to be a scanner's code: a fourth garment of order 1.
    QVERIFY(m_shop->db().execute(QStringLiteral("INSERT INTO FTR.FactorSellColor (RowPK, RowID, RowIDColor, ClothingName, "
                                                "FactorNumber, FactorID) VALUES (?, ?, ?, ?, ?, ?)"),
                                 {500004, 4, 4, QStringLiteral(u"دامن"), QStringLiteral("1"), id("1")}).ok);
    auto w = start();
    QVERIFY(w);
    w->station()->setPrintAction([](const station::PrintRequest &) {});
    showNumber(*w, QStringLiteral("1"));
    part<QCheckBox>(*w, "chkBarcode")->setChecked(true);
    const QString key4 = statusButton(*w, 4)->property("Tag").toString();
    // The fourth garment's status button carries the new RowPK as its Tag.
    QCOMPARE(key4, QStringLiteral("500004"));

    auto *note = noteBox(*w, 1);
    note->setFocus();
    note->setText(QStringLiteral(u"لک"));
    // The clock moves one second ahead, then the code's keys are typed without advancing it, so
    // all of them share one moment.
    m_clock.advanceMs(1000);
    typeText(note, key4);
    QTest::keyClick(note, Qt::Key_Return);
    // The scanned digits are kept out of the note, which still reads only "لک", while the garment
    // is marked and the focus moves to the number box.
    QCOMPARE(note->text(), QStringLiteral(u"لک"));
    QVERIFY(statusButton(*w, 4)->Selected());
    QCOMPARE(QApplication::focusWidget(), numberEdit(*w));

    // A person typing at a person's pace keeps the note; Enter only moves the focus.
    note->setFocus();
    // Keys 120 ms apart count as typing, so they stay in the note.
    for (const char c : {'1', '2', '3'}) {
        m_clock.advanceMs(120);
        QTest::keyClick(note, c);
    }
    m_clock.advanceMs(120);
    QTest::keyClick(note, Qt::Key_Return);
    QCOMPARE(note->text(), QStringLiteral(u"لک123"));
    QCOMPARE(QApplication::focusWidget(), numberEdit(*w));
    // The typed "123" is not taken as a code, and garment 1 is left unmarked.
    QVERIFY(!statusButton(*w, 1)->Selected());

    // With the order list focused, the code goes to the number box.
    part<QListView>(*w, "lstFilter")->setFocus();
    // The first RowPK of order 9, which the next keys enter as a scanned code.
    const QString key = rows(QStringLiteral("SELECT RowPK FROM FTR.FactorSellColor WHERE FactorID = ? ORDER BY RowPK"), {id("9")})
                                .value(0).value(0);
    // Each key goes to whichever widget has the focus at that moment, since an early key may
    // already have moved it to the number box.
    for (const QChar c : key)   // keys go wherever the focus is now
        QTest::keyClick(QApplication::focusWidget(), char(c.unicode()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->station()->currentFactorNumber(), QStringLiteral("9"));
    QVERIFY(statusButton(*w, 1)->Selected());
}

// ---------------------------------------------------------------- failures

void TestStationWindow::failedStoreShowsStoredState()
{
    auto w = start();
    QVERIFY(w);
    // Order 2 is all done, so both of its garments start selected.
    showNumber(*w, QStringLiteral("2"));   // all done
    const QString key1 = statusButton(*w, 1)->property("Tag").toString();
    // The garment table disappears under the station (another program's upgrade).
    QVERIFY(m_shop->db().execute(QStringLiteral("ALTER TABLE FTR.FactorSellColor RENAME TO FactorSellColorAway")).ok);
    click(statusButton(*w, 1));
    // After the failed store the button keeps its selection, and the error line names the
    // garment's RowPK.
    QVERIFY2(statusButton(*w, 1)->Selected(), "the button keeps the state the database holds");
    QVERIFY(errorLine(*w)->isVisible());
    QVERIFY(errorLine(*w)->text().contains(key1));
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"2 از 2 آماده مي باشد. "));
    // A picture of the footer with the error line is saved; the save's result is not checked.
    part(*w, "Frame1")->grab().save(qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/screenshots/station-error-line.png"));

    // All-items on an order with nothing done: the loop goes on, nothing
    // ends, and the button shows what is stored, not what it was pressed into.
    showNumber(*w, QStringLiteral("1"));
    click(statusButton(*w, 0));
    QVERIFY(w->isVisible());
    for (int i = 0; i <= 3; ++i)
        QVERIFY(!statusButton(*w, i)->Selected());
    QCOMPARE(countLine(*w)->text(), QStringLiteral(u"0 از 3 آماده مي باشد. "));
    // The table's name is restored, so the next press stores normally.
    QVERIFY(m_shop->db().execute(QStringLiteral("ALTER TABLE FTR.FactorSellColorAway RENAME TO FactorSellColor")).ok);
    click(statusButton(*w, 0));   // means "all done", as the button shows
    for (int i = 0; i <= 3; ++i)
        QVERIFY(statusButton(*w, i)->Selected());
    QCOMPARE(rows(QStringLiteral("SELECT StatusDo FROM FTR.FactorSellColor WHERE FactorID = ? ORDER BY RowPK"), {id("1")}),
             QList<QStringList>({{"1"}, {"1"}, {"1"}}));
}

// Garment rows that cannot be read: no panel, nothing to press or print,
// and the error line says so.
void TestStationWindow::unreadOrderShowsNoActions()
{
    auto w = start();
    QVERIFY(w);
    int printed = 0;
    w->station()->setPrintAction([&printed](const station::PrintRequest &) { ++printed; });
    // Dropping the view makes the garment query for order 1 fail.
    QVERIFY(m_shop->db().execute(QStringLiteral("DROP VIEW FTR.FactorSellDetailColorShow")).ok);
    showNumber(*w, QStringLiteral("1"));
    QVERIFY(errorLine(*w)->isVisible());
    QVERIFY(errorLine(*w)->text().contains(QStringLiteral(u"البسه فاکتور خوانده نشد")));
    QVERIFY(!statusButton(*w, 0)->isVisible());
    QVERIFY(!returnedButton(*w, 0)->isVisible());
    QCOMPARE(w->garmentModel()->rowCount(), 0);
    // The print button asks for no print when no garments were read.
    click(part(*w, "btnPrint"));
    QCOMPARE(printed, 0);
}

// A number label that did not come out says so on the error line (no
// print server here: the queue cannot be reached).
void TestStationWindow::labelFailureOnErrorLine()
{
    // CUPS_SERVER is saved and then pointed at a socket path in the temporary folder where no
    // server listens.
    const QByteArray saved = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QDir(m_program.path()).filePath(QStringLiteral("no-cups.sock")).toLocal8Bit());
    auto w = start();
    QVERIFY(w);
    auto settings = w->station()->settings();
    settings.ModelNumber = 1;   // a number label on the station's own printer
    w->station()->setSettings(settings);
    showNumber(*w, QStringLiteral("1"));
    QVERIFY(!errorLine(*w)->isVisible());
    click(part(*w, "btnPrint"));
    // The variable is restored before the checks, so a failing check cannot leave the changed
    // value for later tests.
    if (saved.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", saved);
    QVERIFY(errorLine(*w)->isVisible());
    QVERIFY2(errorLine(*w)->text().contains(QStringLiteral(u"برچسب چاپ نشد")), qPrintable(errorLine(*w)->text()));
}

// ------------------------------------------------------------ the counter

// Digits typed (or scanned) without a click land in the number box: at start
// and after each button the clerk presses.
void TestStationWindow::readyForTheFirstKey()
{
    auto w = start();
    QVERIFY(w);
    // Each character goes to whatever widget has the focus when it is sent, as keys from a
    // keyboard or scanner would.
    auto typeAnywhere = [](const char *keys) {
        for (const char *k = keys; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
    };
    // QTRY waits until the number box has the focus after start-up.
    QTRY_COMPARE(QApplication::focusWidget(), numberEdit(*w));
    typeAnywhere("8");
    QCOMPARE(numberEdit(*w)->text(), QStringLiteral("8"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->station()->currentFactorNumber(), QStringLiteral("8"));

    // Status, returned, all-items, filter, scroll, show-date and print buttons, and the barcode
    // box; after each is clicked, the focus must be back in the number box.
    const QList<QWidget *> presses = {statusButton(*w, 1), returnedButton(*w, 2), statusButton(*w, 0), filterButton(*w, 2),
                                      part(*w, "btnDown"), part(*w, "btnUp"), part(*w, "btnShowDate"),
                                      part(*w, "btnPrint"), barcodeBox(*w)};
    for (QWidget *button : presses) {
        click(button);
        QVERIFY2(QApplication::focusWidget() == numberEdit(*w), qPrintable(button->objectName()));
    }
    // The last click in the loop toggled the barcode box, so it is switched off again before the
    // order list is clicked.
    barcodeBox(*w)->setChecked(false);
    auto *list = part<QListView>(*w, "lstFilter");
    const QModelIndex first = w->filterModel()->index(0);
    // A click on the first list entry also leaves the focus in the number box.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    QCOMPARE(QApplication::focusWidget(), numberEdit(*w));
    // The box is cleared so that the typed digit can be compared alone.
    numberEdit(*w)->clear();
    typeAnywhere("9");
    QCOMPARE(numberEdit(*w)->text(), QStringLiteral("9"));
}

// Marking an order ready at this station takes it out of the "not ready"
// list at once, and back in when it is undone; the clerk's selection and
// scroll position stay.
void TestStationWindow::listFollowsReadiness()
{
    auto w = start();
    QVERIFY(w);
    auto *list = part<QListView>(*w, "lstFilter");
    QVERIFY(filterButton(*w, 1)->Selected());
    QVERIFY(w->filterModel()->stringList().contains(QStringLiteral("9")));
    // Order 8 is selected and the list is scrolled by one step; the list may limit that step, so
    // the value it actually reached is kept for comparison.
    const QModelIndex eight = w->filterModel()->index(int(w->filterModel()->stringList().indexOf(QStringLiteral("8"))));
    list->setCurrentIndex(eight);
    list->verticalScrollBar()->setValue(1);
    const int scroll = list->verticalScrollBar()->value();

    showNumber(*w, QStringLiteral("9"));
    // The all-items button makes order 9 ready, which removes it from the "not ready" list.
    click(statusButton(*w, 0));
    QVERIFY(!w->filterModel()->stringList().contains(QStringLiteral("9")));
    // The selection stays on order 8, and the scroll position is unchanged.
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("8"));
    QCOMPARE(list->verticalScrollBar()->value(), scroll);

    // Clearing one garment makes order 9 not ready again, and it returns to the list.
    click(statusButton(*w, 2));
    QVERIFY(w->filterModel()->stringList().contains(QStringLiteral("9")));
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("8"));

    // A date list follows the same way.
    click(filterButton(*w, 0));
    QTest::keyClick(dateEdit(*w), Qt::Key_Return);
    dateEdit(*w)->setFocus();
    QTest::keyClick(dateEdit(*w), Qt::Key_Return);
    QVERIFY(w->filterModel()->stringList().contains(QStringLiteral("9")));   // one garment done
    showNumber(*w, QStringLiteral("9"));
    // Clearing that garment leaves order 9 with nothing done, and it drops out of the date list.
    click(statusButton(*w, 1));   // none done now
    QVERIFY(!w->filterModel()->stringList().contains(QStringLiteral("9")));
}

void TestStationWindow::noHorizontalScrollBar_data()
{
    QTest::addColumn<QSize>("screen");
    // The number of garments added to order 5 before the window starts.
    QTest::addColumn<int>("garments");
    QTest::newRow("1024x768, 8 garments") << QSize(1024, 768) << 8;
    QTest::newRow("1024x768, 100 garments") << QSize(1024, 768) << 100;
    QTest::newRow("800x600, 100 garments") << QSize(800, 600) << 100;
    QTest::newRow("1920x1080, 100 garments") << QSize(1920, 1080) << 100;
}

void TestStationWindow::noHorizontalScrollBar()
{
    QFETCH(QSize, screen);
    QFETCH(int, garments);
    // The garments get RowPK values from 200001 upward, apart from the demo's own keys.
    for (int i = 1; i <= garments; ++i) {
        QVERIFY(m_shop->db().execute(QStringLiteral("INSERT INTO FTR.FactorSellColor (RowPK, RowID, RowIDColor, ClothingName, "
                                                    "FactorNumber, FactorID) VALUES (?, ?, ?, ?, ?, ?)"),
                                     {200000 + i, i, i, QStringLiteral(u"پتو"), QStringLiteral("5"), id("5")}).ok);
    }
    auto w = start(screen);
    QVERIFY(w);
    showNumber(*w, QStringLiteral("5"));
    auto *list = part<QTreeView>(*w, "lstFactor");
    // The test needs the vertical bar visible, because it is the bar that narrows the viewport.
    QTRY_VERIFY(list->verticalScrollBar()->isVisible());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
    int width = 0;
    // The widths of the visible columns are summed; the total must fit inside the viewport,
    // otherwise a horizontal bar would be needed.
    for (int c = 0; c < station::GarmentColumnCount; ++c)
        width += list->isColumnHidden(c) ? 0 : list->columnWidth(c);
    QVERIFY2(width <= list->viewport()->width(), qPrintable(QStringLiteral("%1 > %2").arg(width).arg(list->viewport()->width())));
    // Without the bar the descriptions take their full width again.
    const int narrow = list->columnWidth(station::ColDescriptions);
    // Order 10 is short enough for no vertical bar, and its descriptions column must come out
    // wider than it was with the bar.
    showNumber(*w, QStringLiteral("10"));
    QTRY_VERIFY(!list->verticalScrollBar()->isVisible());
    QVERIFY(list->columnWidth(station::ColDescriptions) > narrow);
}

// QTEST_MAIN supplies main(), which runs the slots.
QTEST_MAIN(TestStationWindow)
#include "tst_frmclient.moc"
