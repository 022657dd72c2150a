// The counter station's window driven as a clerk drives it, on a real shop
// database: the embedded SQLite folder, and a PostgreSQL database when the
// private test server is running. Every row the station writes is read back
// field by field through a separate connection.
#include <QtTest>

#include "btnmetrostyle.h"
#include "counterstation.h"
#include "frmclient.h"
#include "stationtext.h"
#include "stationtexts.h"
#include "testshop.h"

#include "db/shopconnection.h"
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
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTreeView>

using station::frmClient;
using Rows = QList<QVariantList>;
namespace tw = shop::twips;

static const QString kRegKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\STATIONTEST\\System\\Setting");

class TestStationWindow : public QObject
{
    Q_OBJECT
public:
    explicit TestStationWindow(bool postgres) : m_pg(postgres) {}

private slots:
    void initTestCase();
    void init();
    void cleanup();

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

    void singleGarmentMarking();
    void notesStoredOnlyByOwnRow();
    void allItemsMarking();
    void returnedAction();
    void emptyOrderQueuesNotice();
    void scans();
    void scanFromLastYear();
    void scanIntoAnotherBox();
    void failedStoreWritesNothingFalse();
    void reopensClosedConnection();
    void unreadableNoticeTextQueuesNothing();

private:
    std::unique_ptr<frmClient> start(QSize screen = QSize(1024, 768));
    QSqlDatabase check() const { return QSqlDatabase::database(m_checkName); }
    Rows rows(const QString &sql, const QVariantList &values = {});
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
    void showNumber(frmClient &w, const QString &number);
    QString y() const { return testshop::currentYear(); }
    void openCheckConnection();

    bool m_pg;
    QTemporaryDir m_tmp;
    QString m_program;
    QString m_serverLine;
    QString m_checkName;
    int m_seq = 0;
};

void TestStationWindow::initTestCase()
{
    shop::installShopFonts();
    tw::setDpiOverride(96);
    QVERIFY(m_tmp.isValid());
    if (m_pg) {
        QString why;
        if (!testshop::postgresAvailable(&why)) {
            if (qEnvironmentVariableIntValue("SHOP_REQUIRE_PG"))
                QFAIL(qPrintable(QStringLiteral("PostgreSQL is required but not reachable: ") + why));
            QSKIP(qPrintable(QStringLiteral("PostgreSQL not available: ") + why));
        }
        QString error;
        QVERIFY2(testshop::createPostgresShop(QStringLiteral("station_test_template"), &m_serverLine, &error),
                 qPrintable(error));
    }
}

// Tests of things the backend does not change run on SQLite only.
static bool sqliteOnly(const char *function)
{
    static const QSet<QByteArray> names = {"startUpConfiguration", "missingRegistryKeyStoresNothing",
                                          "layoutAt1024x768", "screenshots"};
    return names.contains(QByteArray(function));
}

void TestStationWindow::openCheckConnection()
{
    if (!m_checkName.isEmpty()) {
        QSqlDatabase::database(m_checkName).close();
        QSqlDatabase::removeDatabase(m_checkName);
    }
    m_checkName = QStringLiteral("check-%1-%2").arg(m_pg ? "pg" : "sqlite").arg(m_seq);
    if (m_pg) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_checkName);
        db.setHostName(qEnvironmentVariable("SHOP_PG_HOST"));
        db.setPort(qEnvironmentVariableIntValue("SHOP_PG_PORT"));
        db.setUserName(qEnvironmentVariable("SHOP_PG_USER"));
        db.setDatabaseName(QStringLiteral("station_test_%1").arg(m_seq));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_checkName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        for (const char *schema : {"FTR", "sms", "Setting", "velmora"})
            QVERIFY(testshop::exec(db, QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(schema)),
                                   {QDir(m_tmp.path()).filePath(QStringLiteral("shop%1/%2.db").arg(m_seq).arg(QLatin1String(schema)))}));
    }
}

void TestStationWindow::init()
{
    ++m_seq;
    QString error;
    if (m_pg && sqliteOnly(QTest::currentTestFunction()))
        return;
    if (m_pg) {
        QVERIFY2(testshop::copyPostgresShop(QStringLiteral("station_test_template"),
                                            QStringLiteral("station_test_%1").arg(m_seq), &error),
                 qPrintable(error));
    } else {
        const QString folder = QDir(m_tmp.path()).filePath(QStringLiteral("shop%1").arg(m_seq));
        QVERIFY2(testshop::createSqliteShop(folder, &error), qPrintable(error));
        m_serverLine = QStringLiteral("sqlite:") + folder;
    }
    m_program = QDir(m_tmp.path()).filePath(QStringLiteral("program%1").arg(m_seq));
    testshop::writeProgramFiles(m_program, m_serverLine, QStringLiteral("station_test_%1").arg(m_seq),
                                qEnvironmentVariable("SHOP_PG_USER", QStringLiteral("sa")));
    auto store = shop::RegistryStore::user();
    store.deleteKey(kRegKey);
    QVERIFY(store.createKey(kRegKey));
    QVERIFY(store.setValue(kRegKey, QStringLiteral("Barcode"), QStringLiteral("0")));
    openCheckConnection();
}

void TestStationWindow::cleanup()
{
    QSqlDatabase::database(m_checkName).close();
}

std::unique_ptr<frmClient> TestStationWindow::start(QSize screen)
{
    auto w = std::make_unique<frmClient>(m_program);
    QString error;
    if (!w->startUp(&error)) {
        qWarning() << "start-up failed:" << error;
        return nullptr;
    }
    w->setScreenSizeOverride(screen);
    w->resize(screen);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    w->activateWindow();
    return w;
}

Rows TestStationWindow::rows(const QString &sql, const QVariantList &values)
{
    QSqlQuery q(check());
    q.prepare(sql);
    for (const auto &v : values)
        q.addBindValue(v);
    Rows out;
    if (!q.exec()) {
        qWarning() << sql << q.lastError().text();
        return out;
    }
    while (q.next()) {
        QVariantList r;
        for (int c = 0; c < q.record().count(); ++c)
            r << q.value(c);
        out << r;
    }
    return out;
}

// Types text as a keyboard (or a scanner) would, whatever the script: a key
// event per character carrying that character.
static void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.unicode()), QString(c), Qt::NoModifier);
    }
}

void TestStationWindow::showNumber(frmClient &w, const QString &number)
{
    w.txtFactorID->setFocus();
    w.txtFactorID->selectAll();
    typeText(w.txtFactorID, number);
    QTest::keyClick(w.txtFactorID, Qt::Key_Return);
}

// ----------------------------------------------------------------- start-up

void TestStationWindow::startUpConfiguration_data()
{
    QTest::addColumn<QByteArray>("regAddress");   // empty: no file
    QTest::addColumn<QByteArray>("winIni");       // "-": no file; "@": the good one
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<bool>("barcodeOn");

    QTest::newRow("good") << QByteArray("STATIONTEST\r\n") << QByteArray("@") << "1" << true << true;
    QTest::newRow("barcode with blanks") << QByteArray("STATIONTEST\r\n") << QByteArray("@") << " 1 " << true << true;
    QTest::newRow("barcode not a state") << QByteArray("STATIONTEST\r\n") << QByteArray("@") << "yes" << false << false;
    QTest::newRow("no RegAddress.inf") << QByteArray() << QByteArray("@") << "0" << false << false;
    QTest::newRow("no win.ini") << QByteArray("STATIONTEST\r\n") << QByteArray("-") << "0" << false << false;
    QTest::newRow("win.ini three lines") << QByteArray("STATIONTEST\r\n") << QByteArray("$\r\ndb\r\nsa\r\n") << "0" << false << false;
    QTest::newRow("win.ini without final break") << QByteArray("STATIONTEST\r\n") << QByteArray("$\r\ndb\r\nsa\r\npw") << "0" << true << false;
    QTest::newRow("database folder missing") << QByteArray("STATIONTEST\r\n") << QByteArray("sqlite:/nonexistent/shop\r\ndb\r\nsa\r\n\r\n") << "0" << false << false;
}

void TestStationWindow::startUpConfiguration()
{
    if (m_pg)
        QSKIP("configuration files do not depend on the backend");
    QFETCH(QByteArray, regAddress);
    QFETCH(QByteArray, winIni);
    QFETCH(QString, barcode);
    QFETCH(bool, starts);
    QFETCH(bool, barcodeOn);

    QDir program(m_program);
    program.remove(QStringLiteral("RegAddress.inf"));
    if (!regAddress.isEmpty()) {
        QFile f(program.filePath(QStringLiteral("RegAddress.inf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(regAddress);
    }
    if (winIni != "@") {
        program.remove(QStringLiteral("win.ini"));
        if (winIni != "-") {
            QFile f(program.filePath(QStringLiteral("win.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(winIni).replace("$", m_serverLine.toUtf8()));
        }
    }
    QVERIFY(shop::RegistryStore::user().setValue(kRegKey, QStringLiteral("Barcode"), barcode));

    frmClient w(m_program);
    QString error;
    QCOMPARE(w.startUp(&error), starts);
    if (!starts) {
        QVERIFY2(!error.isEmpty(), "a failed start-up says why");
        return;
    }
    QVERIFY(error.isEmpty());
    QCOMPARE(w.chkBarcode->isChecked(), barcodeOn);
}

void TestStationWindow::startUpState()
{
    auto w = start();
    QVERIFY(w);
    QVERIFY(!w->btnFilter[0]->Selected());
    QVERIFY(w->btnFilter[1]->Selected());
    QVERIFY(!w->btnFilter[2]->Selected());
    QCOMPARE(w->station()->currentFilter(), 1);
    QCOMPARE(w->filterModel()->stringList(), QStringList({"1001", "1002", "2000"}));
    QCOMPARE(w->txtAccountingYear->text(), y());
    QCOMPARE(w->txtDates->text(), modCalendar::ToSolarDate(QDate::currentDate()));
    QCOMPARE(w->lblName->text(), QStringLiteral(u"خشکشويي ولورا"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Mirdas"));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(w->layoutDirection(), Qt::RightToLeft);
    QVERIFY(!w->chkBarcode->isChecked());

    // F1, F2 and Enter move the focus before any box sees the key.
    QTest::keyClick(w->lstFilter, Qt::Key_F2);
    QTRY_COMPARE(QApplication::focusWidget(), w->txtDates);
    QTest::keyClick(w->txtDates, Qt::Key_F1);
    QTRY_COMPARE(QApplication::focusWidget(), w->txtFactorID);
    w->lstFilter->setFocus();
    QTest::keyClick(w->lstFilter, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), w->txtFactorID);

    // The check box writes its state back at once.
    click(w->chkBarcode);
    QCOMPARE(shop::RegistryStore::user().value(kRegKey, QStringLiteral("Barcode")), std::optional<QString>(QStringLiteral("1")));
    click(w->btnExit);
    QTRY_VERIFY(!w->isVisible());
}

void TestStationWindow::missingRegistryKeyStoresNothing()
{
    if (m_pg)
        QSKIP("registry handling does not depend on the backend");
    auto store = shop::RegistryStore::user();
    QVERIFY(store.deleteKey(kRegKey));
    auto w = start();
    QVERIFY(w);
    QVERIFY(!w->chkBarcode->isChecked());
    click(w->chkBarcode);
    QVERIFY(w->chkBarcode->isChecked());
    QVERIFY(!store.keyExists(kRegKey));
}

// ------------------------------------------------------------------ lookup

void TestStationWindow::filters_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("ready") << 0 << QStringList({"1001", "1004", "2000"});
    QTest::newRow("not ready") << 1 << QStringList({"1001", "1002", "2000"});
    QTest::newRow("all") << 2 << QStringList({"1001", "1002", "1003", "1004", "2000"});
}

void TestStationWindow::filters()
{
    QFETCH(int, filter);
    QFETCH(QStringList, numbers);
    auto w = start();
    QVERIFY(w);
    click(w->btnFilter[filter]);
    QCOMPARE(w->filterModel()->stringList(), numbers);
    for (int k = 0; k < 3; ++k)
        QCOMPARE(w->btnFilter[k]->Selected(), k == filter);
    QCOMPARE(w->station()->currentFilter(), filter);
    QCOMPARE(w->btnFilter[filter]->property("Tag").toString(), station::CounterStation::filterTag(filter));
}

void TestStationWindow::dateList()
{
    auto w = start();
    QVERIFY(w);
    const QString earlier = QStringLiteral("14%1/01/15").arg(y());

    click(w->btnFilter[2]);
    QTest::keyClick(w.get(), Qt::Key_F2);
    QTest::keyClick(w->txtDates, Qt::Key_Return);
    QCOMPARE(w->filterModel()->stringList(), QStringList({"1001"}));

    // Under "not ready" an order whose garments are all done is left out.
    click(w->btnFilter[1]);
    w->txtDates->setText(earlier);
    click(w->btnShowDate);
    QCOMPARE(w->filterModel()->stringList(), QStringList({"1002", "2000"}));
    click(w->btnFilter[2]);
    click(w->btnShowDate);
    QCOMPARE(w->filterModel()->stringList(), QStringList({"1002", "1003", "1004", "2000"}));

    // The arrow keys step the date; an incomplete date lists nothing.
    w->txtDates->setFocus();
    w->txtDates->setText(earlier);
    QTest::keyClick(w->txtDates, Qt::Key_Down);
    QCOMPARE(w->txtDates->text(), QStringLiteral("14%1/01/14").arg(y()));
    w->txtDates->setText(QStringLiteral("14%1/0").arg(y()));
    QTest::keyClick(w->txtDates, Qt::Key_Return);
    QVERIFY(w->filterModel()->stringList().isEmpty());
}

// ----------------------------------------------------------------- loading

void TestStationWindow::typedNumberShowsOrder()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, QStringLiteral(u"۱۰۰۱"));   // typed with the Persian layout on

    const QString today = modCalendar::ToSolarDate(QDate::currentDate());
    QCOMPARE(w->lblCustomer->text(),
             QStringLiteral(u"17-رضا احمدي     شماره فاکتور : 1001       تاريخ صدور : ") + today);
    QCOMPARE(w->station()->currentMobile(), QStringLiteral("09351112233"));
    QCOMPARE(w->txtMobileNumber->text(), QStringLiteral("02188776655-09351112233"));
    QCOMPARE(w->station()->currentCustomerName(), QStringLiteral(u"رضا احمدي"));

    auto *m = w->garmentModel();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->columnCount(), 11);
    const QStringList first = {"1001", "1", QStringLiteral(u"جيب پاره"), QStringLiteral(u"خشکشويي , اتو"),
                               QStringLiteral(u"مشکي"), "11", QStringLiteral(u"کت"), "0", "501", "0", ""};
    for (int c = 0; c < 11; ++c)
        QCOMPARE(m->item(0, c)->text(), first[c]);
    QCOMPARE(m->item(1, station::ColServices)->text(), QStringLiteral(u"لکه گيري , اتو , بسته بندي"));
    QCOMPARE(m->item(2, station::ColServices)->text(), QString());
    QCOMPARE(m->item(2, station::ColNote)->text(), QStringLiteral(u"it's \"torn\"\nسمت چپ"));
    // Stripes alternate from the first row, which is the darker one.
    QCOMPARE(m->item(0, 1)->background().color(), QColor(200, 200, 200));
    QCOMPARE(m->item(1, 1)->background().color(), QColor(225, 225, 225));
    QCOMPARE(m->item(2, 1)->background().color(), QColor(200, 200, 200));
    for (int c : {0, 4, 6, 7, 8, 9, 10})
        QVERIFY2(w->lstFactor->isColumnHidden(c), qPrintable(QString::number(c)));
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), station::texts::kColRowCode);

    // The garment panel: the all-items row and one row per garment.
    QCOMPARE(w->btnStatus.size(), size_t(4));
    QVERIFY(w->btnStatus[0]->isVisible());
    QCOMPARE(w->btnStatus[0]->Caption(), station::texts::kAllItemsCaption);
    QVERIFY(!w->txtDescription[0]->isEnabled());
    QCOMPARE(w->btnStatus[1]->Caption(), QStringLiteral(u"کت , خشکشويي , اتو , مشکي , جيب پاره"));
    QCOMPARE(w->btnStatus[1]->property("Tag").toString(), QStringLiteral("501"));
    QCOMPARE(w->btnStatusBack[3]->property("Tag").toString(), QStringLiteral("503"));
    QCOMPARE(w->txtDescription[2]->property("Tag").toString(), QStringLiteral("502"));
    QCOMPARE(w->btnStatusBack[2]->Caption(), station::texts::kReturnedCaption);
    QVERIFY(!w->btnStatus[1]->Selected());
    QVERIFY(w->btnStatus[2]->Selected());
    QVERIFY(w->btnStatusBack[3]->Selected());
    QCOMPARE(w->txtDescription[2]->text(), QStringLiteral(u"آماده"));
    // Rows stack down from the all-items row with a gap of 100 twips; note
    // boxes follow the returned buttons.
    QCOMPARE(w->statusTwips[1].top(), 715.0);
    QCOMPARE(w->statusTwips[2].top(), 1430.0);
    QCOMPARE(w->noteTwips[2].top(), 1430.0);
    QCOMPARE(w->statusTwips[3].width(), w->statusTwips[0].width());
    QCOMPARE(w->btnStatus[2]->geometry(), tw::toPixels(w->statusTwips[2]));

    QCOMPARE(w->lblCount->text(), QStringLiteral(u"1 از 3 آماده مي باشد. "));
    // The box holds the number, selected for the next entry.
    QCOMPARE(w->txtFactorID->text(), QStringLiteral("1001"));
    QCOMPARE(w->txtFactorID->selectedText(), QStringLiteral("1001"));
}

void TestStationWindow::unknownNumberKeepsHeader()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, QStringLiteral("1001"));
    const QString header = w->lblCustomer->text();
    showNumber(*w, QStringLiteral("10 01"));   // as typed: finds nothing
    QCOMPARE(w->lblCustomer->text(), header);
    QCOMPARE(w->lblCount->text(), QStringLiteral(u"1 از 3 آماده مي باشد. "));
    QCOMPARE(w->garmentModel()->rowCount(), 0);
    QCOMPARE(w->btnStatus.size(), size_t(1));
    QVERIFY(!w->btnStatus[0]->isVisible());
    QCOMPARE(w->station()->currentFactorNumber(), QStringLiteral("10 01"));
}

void TestStationWindow::orderWithoutGarments()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, testshop::kOrderEmpty);
    QVERIFY(w->btnStatus[0]->isVisible());
    QVERIFY(w->btnStatusBack[0]->isVisible());
    QCOMPARE(w->btnStatus.size(), size_t(1));
    QCOMPARE(w->lblCount->text(), QStringLiteral(u"0 از 0 آماده مي باشد. "));
}

void TestStationWindow::listClickLoadsInBarcodeMode()
{
    auto w = start();
    QVERIFY(w);
    click(w->chkBarcode);
    QVERIFY(w->chkBarcode->isChecked());
    const QModelIndex second = w->filterModel()->index(1);
    const QRect r = w->lstFilter->visualRect(second);
    QTest::mouseClick(w->lstFilter->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(w->txtFactorID->text(), QStringLiteral("1002"));
    QCOMPARE(w->station()->currentFactorNumber(), QStringLiteral("1002"));
    QCOMPARE(w->garmentModel()->rowCount(), 2);
}

// ------------------------------------------------------------------ layout

void TestStationWindow::layoutAt1024x768()
{
    if (m_pg)
        QSKIP("layout does not depend on the backend");
    auto w = start();
    QVERIFY(w);
    // 15360 x 11520 twips: the panel on the right, list and garment panel to its left.
    QCOMPARE(w->picMenu->geometry(), tw::toPixels(QRectF(11165, 100, 4095, 11320)));
    QCOMPARE(w->lstFactor->geometry(), tw::toPixels(QRectF(100, 700, 10965, 2055)));
    QCOMPARE(w->Frame2->geometry(), tw::toPixels(QRectF(100, 2800, 10965, 7620)));
    QCOMPARE(w->btnStatus[0]->geometry(), tw::toPixels(QRectF(4560, 0, 5110, 615)));
    QCOMPARE(w->btnStatusBack[0]->geometry(), tw::toPixels(QRectF(9720, 0, 1395, 615)));
    QCOMPARE(w->btnDown->geometry(), tw::toPixels(QRectF(0, 7620 - 3315, 1215, 3315)));
    QCOMPARE(w->lstFilter->geometry(), tw::toPixels(QRectF(180, 6120, 3795, 11320 - 6200)));
    QCOMPARE(w->Frame1->geometry(), tw::toPixels(QRectF(100, 11520 - 1115, 10965, 915)));
    QCOMPARE(w->lblCount->geometry(), tw::toPixels(QRectF(10965 - 6675, 180, 6675, 495)));
    QCOMPARE(w->lstFactor->columnWidth(station::ColDescriptions), tw::toPixels(10965 - 7000));
    // Right-to-left text, but positions are not mirrored: the panel stays right.
    QVERIFY(w->picMenu->x() > w->lstFactor->x());
    // The wide count label must not take the check box's clicks.
    QVERIFY(w->lblCount->testAttribute(Qt::WA_TransparentForMouseEvents));

    // A resize keeps rows of the order on screen at their old widths.
    showNumber(*w, testshop::kOrderWithMobile);
    const double oldWidth = w->statusTwips[1].width();
    w->setScreenSizeOverride(QSize(1280, 800));
    w->resize(1280, 800);
    QCOMPARE(w->statusTwips[1].width(), oldWidth);
    QVERIFY(w->statusTwips[0].width() > oldWidth);
}

void TestStationWindow::scrollDownAndUp()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, testshop::kOrderBig);
    QCOMPARE(w->btnStatus.size(), size_t(101));
    const auto status = w->statusTwips, back = w->backTwips, note = w->noteTwips;

    click(w->btnUp);   // at the top: nothing moves
    QCOMPARE(w->statusTwips, status);
    for (int i = 0; i < 3; ++i)
        click(w->btnDown);
    QCOMPARE(w->statusTwips[0].top(), -3 * 615.0);
    QCOMPARE(w->noteTwips[5].top(), note[5].top() - 3 * 600.0);
    QCOMPARE(w->btnStatus[5]->geometry(), tw::toPixels(w->statusTwips[5]));
    for (int i = 0; i < 3; ++i)
        click(w->btnUp);
    QCOMPARE(w->statusTwips, status);
    QCOMPARE(w->backTwips, back);
    QCOMPARE(w->noteTwips, note);
    QCOMPARE(w->btnStatus[100]->geometry(), tw::toPixels(status[100]));
}

void TestStationWindow::screenshots()
{
    if (m_pg)
        QSKIP("one set of screenshots is enough");
    const QString out = qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/screenshots");
    QDir().mkpath(out);
    for (const QSize size : {QSize(1024, 768), QSize(1920, 1080)}) {
        auto w = start(size);
        QVERIFY(w);
        showNumber(*w, testshop::kOrderWithMobile);
        QTest::qWait(50);
        const QImage shot = w->grab().toImage();
        QCOMPARE(shot.size(), size);
        const QString file = QStringLiteral("%1/station-%2x%3.png").arg(out).arg(size.width()).arg(size.height());
        QVERIFY(shot.save(file));
        // The header's background is the shop's grey and the selected filter yellow.
        QCOMPARE(shot.pixelColor(w->lblCustomer->geometry().topLeft() + QPoint(2, 2)), QColor(64, 64, 64));
        const QPoint filter = w->picMenu->mapTo(w.get(), w->btnFilter[1]->geometry().topLeft() + QPoint(4, 4));
        QCOMPARE(shot.pixelColor(filter), QColor(255, 217, 0));
    }
}

// ------------------------------------------------------------ marking

void TestStationWindow::singleGarmentMarking()
{
    auto w = start();
    QVERIFY(w);
    // A notice queued earlier for this number (any year) is withdrawn when
    // the order stops being all done.
    QVERIFY(testshop::exec(check(), QStringLiteral("INSERT INTO sms.RequestSendSMS (Mobile, SMSText, FactorID) VALUES ('09350000000', 'old', '1001')")));
    showNumber(*w, testshop::kOrderWithMobile);

    click(w->btnStatus[1]);
    QVERIFY(w->btnStatus[1]->Selected());
    QCOMPARE(rows("SELECT StatusDo, StatusDoBack, StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = 501"),
             Rows({{1, 0, QString()}}));
    QCOMPARE(rows("SELECT RowPK, StatusDo, StatusDoBack, StatusDoDescription FROM velmora.Client"),
             Rows({{501, 1, 0, QString()}}));
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 0);
    QCOMPARE(w->lblCount->text(), QStringLiteral(u"2 از 3 آماده مي باشد. "));

    // The returned garment: done clears returned, and its note goes verbatim.
    click(w->btnStatus[3]);
    QVERIFY(w->btnStatus[3]->Selected());
    QVERIFY(!w->btnStatusBack[3]->Selected());
    const QString note = QStringLiteral(u"it's \"torn\"\nسمت چپ");
    QCOMPARE(rows("SELECT StatusDo, StatusDoBack, StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = 503"),
             Rows({{1, 0, note}}));
    QCOMPARE(rows("SELECT RowPK, StatusDo, StatusDoBack, StatusDoDescription FROM velmora.Client ORDER BY RowID"),
             Rows({{501, 1, 0, QString()}, {503, 1, 0, note}}));

    // All done with a mobile: one request and one event.
    const Rows requests = rows("SELECT Mobile, SMSText, DateSend, TimeSend, FactorID FROM sms.RequestSendSMS");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0][0].toString(), QStringLiteral("09351112233"));
    QCOMPARE(requests[0][1].toString(),
             QStringLiteral(u"مشتري گرامي، لباس شما آماده است\r\nشماره قبض : 1001\r\n جمع کل : 1,250,000 ريال "));
    QCOMPARE(requests[0][2].toString(), modCalendar::ToSolarDate(QDate::currentDate()));
    QVERIFY(QRegularExpression(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$")).match(requests[0][3].toString()).hasMatch());
    QCOMPARE(requests[0][4].toString(), QStringLiteral("1001"));
    QCOMPARE(rows("SELECT FactorID, Title, Mobile FROM sms.SMSBox"),
             Rows({{y() + "-1001", "itemReady", "09351112233"}}));
    QCOMPARE(w->lblCount->text(), QStringLiteral(u"3 از 3 آماده مي باشد. "));

    // Undone again: withdrawn; done again: queued again.
    click(w->btnStatus[2]);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 0);
    click(w->btnStatus[2]);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 1);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.SMSBox").value(0).value(0).toInt(), 2);
}

void TestStationWindow::notesStoredOnlyByOwnRow()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, testshop::kOrderWithMobile);
    const QString typed = QStringLiteral(u"دکمه ' افتاده; --");
    w->txtDescription[1]->setFocus();
    w->txtDescription[1]->selectAll();
    typeText(w->txtDescription[1], typed);
    click(w->btnStatus[2]);   // another row's action does not store row 1's note
    QCOMPARE(rows("SELECT StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = 501"), Rows({{QString()}}));
    click(w->btnStatusBack[1]);
    QCOMPARE(rows("SELECT StatusDo, StatusDoBack, StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = 501"),
             Rows({{0, 1, typed}}));
    QCOMPARE(rows("SELECT StatusDoDescription FROM velmora.Client WHERE RowPK = 501"), Rows({{typed}}));

    // Loading the order again drops an unsaved edit.
    w->txtDescription[2]->setText(QStringLiteral("unsaved"));
    showNumber(*w, testshop::kOrderWithMobile);
    QCOMPARE(w->txtDescription[2]->text(), QStringLiteral(u"آماده"));
}

void TestStationWindow::allItemsMarking()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, testshop::kOrderNoMobile);
    click(w->btnStatus[0]);
    QVERIFY(w->btnStatus[0]->Selected());
    QVERIFY(w->btnStatus[1]->Selected() && w->btnStatus[2]->Selected());
    QCOMPARE(rows("SELECT RowPK, StatusDo, StatusDoBack FROM FTR.FactorSellColor WHERE RowPK IN (601, 602) ORDER BY RowPK"),
             Rows({{601, 1, 0}, {602, 1, 0}}));
    // No log rows, no notices without a mobile.
    QCOMPARE(rows("SELECT COUNT(*) FROM velmora.Client").value(0).value(0).toInt(), 0);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 0);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.SMSBox").value(0).value(0).toInt(), 0);
    QCOMPARE(w->lblCount->text(), QStringLiteral(u"2 از 2 آماده مي باشد. "));

    // With a mobile: all done queues, all undone withdraws; notes stay.
    showNumber(*w, testshop::kOrderWithMobile);
    click(w->btnStatus[0]);
    QCOMPARE(rows("SELECT COUNT(*) FROM FTR.FactorSellColor WHERE FactorID = ? AND StatusDo = 1", {y() + "-1001"}).value(0).value(0).toInt(), 3);
    QCOMPARE(rows("SELECT StatusDoBack, StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = 503"),
             Rows({{1, QStringLiteral(u"it's \"torn\"\nسمت چپ")}}));
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 1);
    click(w->btnStatus[0]);
    QCOMPARE(rows("SELECT COUNT(*) FROM FTR.FactorSellColor WHERE FactorID = ? AND StatusDo = 1", {y() + "-1001"}).value(0).value(0).toInt(), 0);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 0);
    QCOMPARE(rows("SELECT COUNT(*) FROM velmora.Client").value(0).value(0).toInt(), 0);
    QCOMPARE(w->lblCount->text(), QStringLiteral(u"0 از 3 آماده مي باشد. "));
}

void TestStationWindow::returnedAction()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, testshop::kOrderAllDone);
    click(w->btnStatus[1]);   // undone
    click(w->btnStatus[1]);   // done again: notice queued
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 1);
    const QString count = w->lblCount->text();
    QCOMPARE(count, QStringLiteral(u"1 از 1 آماده مي باشد. "));

    click(w->btnStatusBack[1]);
    QVERIFY(w->btnStatusBack[1]->Selected());
    QVERIFY(!w->btnStatus[1]->Selected());
    QCOMPARE(rows("SELECT StatusDo, StatusDoBack FROM FTR.FactorSellColor WHERE RowPK = 801"), Rows({{0, 1}}));
    QCOMPARE(rows("SELECT RowPK, StatusDo, StatusDoBack FROM velmora.Client ORDER BY RowID DESC").value(0),
             QVariantList({801, 0, 1}));
    // The count line and the queued notice wait for the next status action.
    QCOMPARE(w->lblCount->text(), count);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 1);

    // All items returned: flags only, done left as it is, no log rows.
    showNumber(*w, testshop::kOrderWithMobile);
    const int logs = rows("SELECT COUNT(*) FROM velmora.Client").value(0).value(0).toInt();
    click(w->btnStatusBack[0]);
    QCOMPARE(rows("SELECT RowPK, StatusDo, StatusDoBack FROM FTR.FactorSellColor WHERE FactorID = ? ORDER BY RowPK", {y() + "-1001"}),
             Rows({{501, 0, 1}, {502, 1, 1}, {503, 0, 1}}));
    QCOMPARE(rows("SELECT COUNT(*) FROM velmora.Client").value(0).value(0).toInt(), logs);
    click(w->btnStatusBack[0]);
    QCOMPARE(rows("SELECT COUNT(*) FROM FTR.FactorSellColor WHERE FactorID = ? AND StatusDoBack = 1", {y() + "-1001"}).value(0).value(0).toInt(), 0);
}

void TestStationWindow::emptyOrderQueuesNotice()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, testshop::kOrderEmpty);
    click(w->btnStatus[0]);
    const Rows requests = rows("SELECT Mobile, SMSText, FactorID FROM sms.RequestSendSMS");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0][0].toString(), QStringLiteral("09121234567"));
    // No totals row: nothing between the total's caption and the unit.
    QVERIFY(requests[0][1].toString().endsWith(QStringLiteral(u"\r\n جمع کل :  ريال ")));
    QCOMPARE(requests[0][2].toString(), QStringLiteral("1003"));
    QCOMPARE(rows("SELECT FactorID, Title, Mobile FROM sms.SMSBox"), Rows({{y() + "-1003", "itemReady", "09121234567"}}));
}

// ---------------------------------------------------------------- scanning

void TestStationWindow::scans()
{
    auto w = start();
    QVERIFY(w);
    QList<station::PrintRequest> printed;
    w->station()->setPrintAction([&](const station::PrintRequest &r) { printed << r; });
    click(w->chkBarcode);
    showNumber(*w, testshop::kOrderWithMobile);   // in barcode mode a number is no garment: nothing loads
    QCOMPARE(w->garmentModel()->rowCount(), 0);
    w->chkBarcode->setChecked(false);
    showNumber(*w, testshop::kOrderWithMobile);
    w->chkBarcode->setChecked(true);

    // A garment of the order on screen: no reload (an unsaved note survives).
    w->txtDescription[2]->setText(QStringLiteral("kept"));
    showNumber(*w, QStringLiteral("501"));
    QVERIFY(w->btnStatus[1]->Selected());
    QCOMPARE(w->txtDescription[2]->text(), QStringLiteral("kept"));
    QCOMPARE(rows("SELECT StatusDo FROM FTR.FactorSellColor WHERE RowPK = 501"), Rows({{1}}));
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed[0].factorNumber, QStringLiteral("1001"));
    QCOMPARE(printed[0].garmentCount, 3);
    QCOMPARE(w->txtFactorID->selectedText(), w->txtFactorID->text());

    // Already done: nothing stored, the label is printed again.
    const int logs = rows("SELECT COUNT(*) FROM velmora.Client").value(0).value(0).toInt();
    showNumber(*w, QStringLiteral("502"));
    QVERIFY(w->btnStatus[2]->Selected());
    QCOMPARE(rows("SELECT COUNT(*) FROM velmora.Client").value(0).value(0).toInt(), logs);
    QCOMPARE(printed.size(), 2);

    // A garment of another order, typed by a scanner on the Persian layout and
    // ended with Tab: that order is loaded, then the garment marked.
    w->txtFactorID->setFocus();
    w->txtFactorID->selectAll();
    typeText(w->txtFactorID, QStringLiteral(u"۶۰۲"));
    QTest::keyClick(w->txtFactorID, Qt::Key_Tab);
    QCOMPARE(w->station()->currentFactorNumber(), QStringLiteral("1002"));
    QCOMPARE(w->garmentModel()->rowCount(), 2);
    QVERIFY(w->btnStatus[2]->Selected());
    QVERIFY(!w->btnStatus[1]->Selected());
    QCOMPARE(rows("SELECT StatusDo FROM FTR.FactorSellColor WHERE RowPK = 602"), Rows({{1}}));
    QCOMPARE(printed.size(), 3);
    QCOMPARE(printed.last().factorNumber, QStringLiteral("1002"));
    QCOMPARE(QApplication::focusWidget(), w->txtFactorID);

    // An unknown code changes nothing and is selected for the next scan.
    const QString header = w->lblCustomer->text();
    showNumber(*w, QStringLiteral("99999"));
    QCOMPARE(w->lblCustomer->text(), header);
    QCOMPARE(w->garmentModel()->rowCount(), 2);
    QCOMPARE(w->txtFactorID->selectedText(), QStringLiteral("99999"));
    QCOMPARE(printed.size(), 3);
}

void TestStationWindow::scanFromLastYear()
{
    auto w = start();
    QVERIFY(w);
    w->station()->setPrintAction([](const station::PrintRequest &) {});
    showNumber(*w, testshop::kOrderWithMobile);
    w->chkBarcode->setChecked(true);
    // Last year's order has the same number as the one on screen.
    showNumber(*w, QStringLiteral("701"));
    QCOMPARE(w->txtAccountingYear->text(), testshop::previousYear());
    QCOMPARE(w->garmentModel()->rowCount(), 1);
    QVERIFY(w->btnStatus[1]->Selected());
    QCOMPARE(rows("SELECT StatusDo FROM FTR.FactorSellColor WHERE RowPK = 701"), Rows({{1}}));
    QCOMPARE(rows("SELECT FactorID FROM sms.SMSBox"), Rows({{testshop::previousYear() + "-1001"}}));
}

void TestStationWindow::scanIntoAnotherBox()
{
    auto w = start();
    QVERIFY(w);
    w->station()->setPrintAction([](const station::PrintRequest &) {});
    showNumber(*w, testshop::kOrderWithMobile);
    w->chkBarcode->setChecked(true);

    // The clerk was typing a note when the scanner fired.
    w->txtDescription[1]->setFocus();
    w->txtDescription[1]->setText(QStringLiteral(u"لک"));
    typeText(w->txtDescription[1], QStringLiteral("503"));
    QTest::keyClick(w->txtDescription[1], Qt::Key_Return);
    QCOMPARE(w->txtDescription[1]->text(), QStringLiteral(u"لک"));
    QVERIFY(w->btnStatus[3]->Selected());
    QCOMPARE(rows("SELECT StatusDo FROM FTR.FactorSellColor WHERE RowPK = 503"), Rows({{1}}));
    QCOMPARE(QApplication::focusWidget(), w->txtFactorID);

    // A person typing at a person's pace keeps the note; Enter only moves the focus.
    w->txtDescription[1]->setFocus();
    for (const char c : {'1', '2', '3'})
        QTest::keyClick(w->txtDescription[1], c, Qt::NoModifier, 120);
    QTest::keyClick(w->txtDescription[1], Qt::Key_Return, Qt::NoModifier, 120);
    QCOMPARE(w->txtDescription[1]->text(), QStringLiteral(u"لک123"));
    QCOMPARE(QApplication::focusWidget(), w->txtFactorID);
    QVERIFY(!w->btnStatus[1]->Selected());

    // With the order list focused, the code goes to the number box.
    w->lstFilter->setFocus();
    for (const char c : {'6', '0', '1'})   // keys go wherever the focus is now
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(w->station()->currentFactorNumber(), QStringLiteral("1002"));
    QVERIFY(w->btnStatus[1]->Selected());
}

// ---------------------------------------------------------------- failures

void TestStationWindow::failedStoreWritesNothingFalse()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, testshop::kOrderAllDone);
    // The garment table disappears under the station (another program's upgrade).
    QVERIFY(testshop::exec(check(), QStringLiteral("ALTER TABLE FTR.FactorSellColor RENAME TO FactorSellColorAway")));
    click(w->btnStatus[1]);
    QVERIFY2(w->btnStatus[1]->Selected(), "the button keeps the state the database holds");
    QVERIFY(w->lblError->isVisible());
    QVERIFY(w->lblError->text().contains(QStringLiteral("801")));
    if (!m_pg)
        w->Frame1->grab().save(qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/screenshots/station-error-line.png"));
    QCOMPARE(rows("SELECT COUNT(*) FROM velmora.Client").value(0).value(0).toInt(), 0);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 0);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.SMSBox").value(0).value(0).toInt(), 0);

    click(w->btnStatusBack[0]);   // the all-items loop goes on, nothing ends
    QVERIFY(!w->btnStatusBack[1]->Selected());
    QVERIFY(w->isVisible());

    QVERIFY(testshop::exec(check(), QStringLiteral("ALTER TABLE FTR.FactorSellColorAway RENAME TO FactorSellColor")));
    click(w->btnStatus[1]);
    QVERIFY(!w->btnStatus[1]->Selected());
    QCOMPARE(rows("SELECT StatusDo FROM FTR.FactorSellColor WHERE RowPK = 801"), Rows({{0}}));
    QCOMPARE(rows("SELECT COUNT(*) FROM velmora.Client").value(0).value(0).toInt(), 1);

    // The shop's main program removed the garment meanwhile: nothing was
    // stored, so the screen does not claim it and nothing is logged.
    QVERIFY(testshop::exec(check(), QStringLiteral("DELETE FROM FTR.FactorSellColor WHERE RowPK = 801")));
    w->lblError->hide();
    click(w->btnStatus[1]);
    QVERIFY(!w->btnStatus[1]->Selected());
    QVERIFY(w->lblError->isVisible());
    QCOMPARE(rows("SELECT COUNT(*) FROM velmora.Client").value(0).value(0).toInt(), 1);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 0);
}

void TestStationWindow::unreadableNoticeTextQueuesNothing()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, testshop::kOrderAllDone);
    click(w->btnStatus[1]);   // not done
    QVERIFY(testshop::exec(check(), QStringLiteral("ALTER TABLE Setting.SMSIDCaller RENAME TO SMSIDCallerAway")));
    click(w->btnStatus[1]);   // done again: stored and logged, but no notice without its text
    QVERIFY(w->btnStatus[1]->Selected());
    QCOMPARE(rows("SELECT StatusDo FROM FTR.FactorSellColor WHERE RowPK = 801"), Rows({{1}}));
    QCOMPARE(rows("SELECT COUNT(*) FROM velmora.Client").value(0).value(0).toInt(), 2);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.RequestSendSMS").value(0).value(0).toInt(), 0);
    QCOMPARE(rows("SELECT COUNT(*) FROM sms.SMSBox").value(0).value(0).toInt(), 0);
    QVERIFY(w->lblError->isVisible());
}

void TestStationWindow::reopensClosedConnection()
{
    auto w = start();
    QVERIFY(w);
    showNumber(*w, testshop::kOrderNoMobile);
    w->connection()->close();   // the connection dropped under the station
    click(w->btnStatus[1]);
    QVERIFY(w->btnStatus[1]->Selected());
    QCOMPARE(rows("SELECT StatusDo FROM FTR.FactorSellColor WHERE RowPK = 601"), Rows({{1}}));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestStationWindow sqlite(false);
        status |= QTest::qExec(&sqlite, argc, argv);
    }
    {
        TestStationWindow postgres(true);
        status |= QTest::qExec(&postgres, argc, argv);
    }
    return status;
}

#include "tst_frmclient.moc"
