// The printer list control on a real CUPS server (CUPS_SERVER, started by
// scripts/cups-server.sh): the list, its menu, the scripting interface, the
// saved properties and the property page. The suite adds its own queues and
// removes them again; the user's default printer lives in a private HOME.

#include "plcproppagedlg.h"
#include "plistdispatch.h"
#include "printerlistctrl.h"
#include "printerlistmodel.h"
#include "shared/shopcontrolabi.h"

#include "core/printercollection.h"

#include "shared/propertybag.h"
#include "shared/registry.h"

#include "support/environment.h"
#include "support/process.h"
#include "support/sharedservers.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QLibrary>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

using plist::PrinterListDispatch;

namespace {

// The suite's own queues. The FAX spellings differ on purpose: kOfficeFax has it inside the name,
// kFaxPro at the front, and kFaxServer only in mixed case. rowImages depends on that difference.
const QString kLaser = QStringLiteral("pui_Laser");
const QString kFaxPro = QStringLiteral("pui_FAXPRO");
const QString kOfficeFax = QStringLiteral("pui_Office_FAX_2");
const QString kFaxServer = QStringLiteral("pui_Fax_Server");
// kGone is created only by menuHandlerFailure and is removed while a control still lists it.
const QString kGone = QStringLiteral("pui_Gone");
// A Persian shop's name for the laser's twin, byte for byte.
const QString kPersian = QStringLiteral("چاپگر_پیشخوان(۲)");

// A list row's twelve cell texts, as the user reads them.
QStringList rowCells(QTreeView *view, int row)
{
    QStringList out;
    // Twelve matches the control's columns ColName through ColForm.
    for (int col = 0; col < 12; ++col)
        out << view->model()->index(row, col).data().toString();
    return out;
}

using Run = testsupport::RunResult;
using testsupport::run;

// Creates a queue from scratch. It is removed first, so each call starts from the driver's
// defaults, even after an earlier test changed them. The queue is enabled (-E), prints to
// /dev/null and uses the given driver model, with any extra lpadmin options appended. Returns
// whether lpadmin succeeded and logs its error text when it did not.
bool addQueue(const QString &name, const QString &model, const QStringList &options = {})
{
    // The removal's result is ignored because the queue may not exist yet.
    run(QStringLiteral("lpadmin"), { QStringLiteral("-x"), name });
    const Run r = run(QStringLiteral("lpadmin"),
                      QStringList { QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                                    QStringLiteral("file:///dev/null"), QStringLiteral("-m"), model }
                          + options);
    if (r.exitCode != 0)
        qWarning("lpadmin %s: %s", qPrintable(name), qPrintable(r.err));
    return r.exitCode == 0;
}

// The queue's stored default for a driver option, as the server keeps it for
// every program: the *Default line of the queue's PPD in the server's folder.
QString storedOption(const QString &queue, const QString &option)
{
    // The PPD path comes from the socket's location. For example, CUPS_SERVER=/tmp/s/run/cups.sock
    // gives /tmp/s/run/../etc/ppd/pui_Laser.ppd for the laser queue.
    const QString socket = QString::fromLocal8Bit(qgetenv("CUPS_SERVER"));
    QFile ppd(QFileInfo(socket).dir().filePath(QStringLiteral("../etc/ppd/%1.ppd").arg(queue)));
    if (!ppd.open(QIODevice::ReadOnly))
        return QStringLiteral("(no PPD at %1)").arg(ppd.fileName());
    // For option PageSize the key is "*DefaultPageSize:", and a line "*DefaultPageSize: A4" yields
    // "A4" after trimming.
    const QByteArray key = "*Default" + option.toLatin1() + ':';
    for (const QByteArray &line : ppd.readAll().split('\n'))
        if (line.startsWith(key))
            return QString::fromLatin1(line.mid(key.size()).trimmed());
    return QString();
}

// Everything a control tells its host, in the order it happened.
struct EventLog
{
    QStringList events;
    // Each event is written in the same text form the tests' expected lists use. Signals are
    // delivered synchronously, so the list's order is the order the control emitted them.
    void attach(PrinterListCtrl &c)
    {
        QObject::connect(&c, &PrinterListCtrl::OnClick, [this] { events << QStringLiteral("OnClick"); });
        QObject::connect(&c, &PrinterListCtrl::OnSelectedChanged, [this](qint16 o, qint16 n) {
            events << QStringLiteral("OnSelectedChanged(%1,%2)").arg(o).arg(n);
        });
        QObject::connect(&c, &PrinterListCtrl::OnDefaultChanged, [this](qint16 o, qint16 n) {
            events << QStringLiteral("OnDefaultChanged(%1,%2)").arg(o).arg(n);
        });
        QObject::connect(&c, &PrinterListCtrl::OnPrinterPropertyChanged, [this](qint16 p) {
            events << QStringLiteral("OnPrinterPropertyChanged(%1)").arg(p);
        });
    }
};

QVariantMap call(PrinterListCtrl &c, const QString &member, const QVariantList &args = {}, int flags = 0)
{
    // The full reply map, so callers can read code, description or result.
    return c.invoke(member, args, flags);
}

qint32 code(const QVariantMap &r)
{
    // A reply without a code reads as 0.
    return r.value(QStringLiteral("code")).toInt();
}

QStringList actionTexts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << a->text();
    return out;
}

// Matches the exact action text, mnemonic ampersand included, as in "Set &Bin".
QAction *findAction(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Picks a menu entry (sub-menu title, then item) as soon as the menu is up,
// the way a user's click would; gives up (closing the menu) after a while.
void chooseWhenShown(const QString &submenu, const QString &item, bool *shown = nullptr)
{
    // The timer has no parent and frees itself with deleteLater, either once it acts or after 100
    // polls without a popup (about two seconds at 20 ms). The popup is shown by a nested event
    // loop in the control, and that loop is what lets the timer fire.
    auto *timer = new QTimer;
    // The lambda captures by value, so the poll count lives in a shared_ptr to be counted across
    // timeouts.
    auto attempts = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        // While a context menu is executing, the active popup widget is that menu; between polls
        // there is none.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) {
            if (++*attempts > 100)
                timer->deleteLater();
            return;
        }
        if (shown)
            *shown = true;
        // Stopped before acting, so a triggered action that opens more event loops cannot make
        // this lambda run a second time.
        timer->stop();
        timer->deleteLater();
        QAction *a = findAction(menu, submenu);
        // With an empty item, the first match is triggered itself: "Set &Default" is a plain
        // action, not a sub-menu.
        if (a && a->menu() && !item.isEmpty())
            a = findAction(a->menu(), item);
        if (a)
            a->trigger();
        else
            menu->close();
    });
    // Armed before the event that opens the menu, because sending that event does not return until
    // the menu closes.
    timer->start(20);
}

} // namespace

class TestPrinterListCtrl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void columnsAndTexts();
    void rowImages_data();
    void rowImages();
    void autoLoadOffLeavesListEmpty();
    void selectionByClickAndByIndex();
    void menuEntries_data();
    void menuEntries();
    void menuChoiceCarriedOut_data();
    void menuChoiceCarriedOut();
    void rightClickOutsideRowShowsNoMenu();
    void menuHandlerFailure_data();
    void menuHandlerFailure();
    void activationWhileMenuChoiceRuns();
    void logFileFollowsLogToFile();
    void noPrinters();
    void columnOperations();
    void queryChecksInOrder_data();
    void queryChecksInOrder();
    void lookups_data();
    void lookups();
    void listQueries();
    void persianNameThroughTheList();
    void dpiQueries();
    void setMethodsThroughDispatch();
    void defaultPrinterEvents();
    void dispatchConversions_data();
    void dispatchConversions();
    void propertyPuts_data();
    void propertyPuts();
    void hostMayRefuseAPut();
    void colorsAndFontReachTheList();
    void saveLoadRoundTrip();
    void loadRefusesBadValues();
    void propertyPageAppliesToEveryControl();
    void aboutBox();
    void factoryAndRegistration();
    void plisttool();
    void screenshotWithMenuOpen();

private:
    // A control with the list window created (and filled).
    std::unique_ptr<PrinterListCtrl> shownControl(bool autoLoad = true);
    int indexOf(PrinterListCtrl &c, const QString &queue);
    QPoint rowCenter(PrinterListCtrl &c, int row, int column = 0);

    testsupport::IsolatedHome m_home; // before anything talks to CUPS
};

void TestPrinterListCtrl::initTestCase()
{
    // The whole suite is skipped without a server, and every test after this relies on one.
    TESTSUPPORT_REQUIRE_CUPS();
    QVERIFY(m_home.isValid());
    // The control's log directory goes inside the private home, so runs never write log files into
    // the user's real folders.
    qputenv("SHOP_PLISTCTL_LOG_DIR", m_home.filePath(QStringLiteral("state")).toLocal8Bit());
    // Only the laser queue gets extra driver options. The other three share the generic PostScript
    // driver, so they differ only in name.
    QVERIFY(addQueue(kLaser, QStringLiteral("drv:///sample.drv/laserjet.ppd"), { QStringLiteral("-o"), QStringLiteral("Option1=True") }));
    QVERIFY(addQueue(kFaxPro, QStringLiteral("drv:///sample.drv/generic.ppd")));
    QVERIFY(addQueue(kOfficeFax, QStringLiteral("drv:///sample.drv/generic.ppd")));
    QVERIFY(addQueue(kFaxServer, QStringLiteral("drv:///sample.drv/generic.ppd")));
}

void TestPrinterListCtrl::cleanupTestCase()
{
    // Nothing to remove when initTestCase was skipped for lack of a server.
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        return;
    // Removes every name the suite may have added, including queues that single tests add and
    // remove. Failures for queues already gone are ignored.
    for (const QString &q : { kLaser, kPersian, kFaxPro, kOfficeFax, kFaxServer, kGone })
        run(QStringLiteral("lpadmin"), { QStringLiteral("-x"), q });
}

void TestPrinterListCtrl::init()
{
    // Each test starts with no user default printer. Tests such as selectionByClickAndByIndex and
    // listQueries expect a default index of -1 and a selection on row 0.
    m_home.clearCupsUserDefaults();
}

std::unique_ptr<PrinterListCtrl> TestPrinterListCtrl::shownControl(bool autoLoad)
{
    auto c = std::make_unique<PrinterListCtrl>();
    // Logging is off so tests do not create the log file that logFileFollowsLogToFile checks.
    c->putLogToFile(0);
    // Set before show(): the list window is created at first show, and it fills the rows only when
    // PlAutoLoad is set at that moment.
    c->putPlAutoLoad(autoLoad ? 1 : 0);
    // 900 x 300 leaves room below the last row, which rightClickOutsideRowShowsNoMenu and
    // colorsAndFontReachTheList need.
    c->resize(900, 300);
    c->show();
    if (!QTest::qWaitForWindowExposed(c.get()))
        qWarning("control window not exposed");
    return c;
}

int TestPrinterListCtrl::indexOf(PrinterListCtrl &c, const QString &queue)
{
    // Searches the printer records by queue name. The tests then use this record index as the list
    // row, since the fill writes rows in record order.
    for (int i = 0; i < c.printers().count(); ++i)
        if (c.printers().printer(i)->printerName() == queue)
            return i;
    return -1;
}

QPoint TestPrinterListCtrl::rowCenter(PrinterListCtrl &c, int row, int column)
{
    QTreeView *v = c.listView();
    // The centre of a cell in viewport coordinates, which is what QTest mouse events on the
    // viewport expect.
    return v->visualRect(v->model()->index(row, column)).center();
}

void TestPrinterListCtrl::columnsAndTexts()
{
    auto c = shownControl();
    QTreeView *v = c->listView();
    QVERIFY(v);
    // The twelve columns exist because autoLoad filled the list; without a fill the count stays 0.
    QCOMPARE(c->columnCount(), 12);
    QStringList headers;
    for (int col = 0; col < v->model()->columnCount(); ++col)
        headers << v->model()->headerData(col, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList { "Name", "Device", "Port", "Default", "Orientation", "Paper", "Bin",
                                     "Duplex", "Color", "Copies", "Resolution", "Form" }));
    QCOMPARE(v->model()->rowCount(), c->printers().count());
    for (int col = 0; col < 12; ++col)
        QCOMPARE(v->header()->sectionSize(col), 100);

    const int laser = indexOf(*c, kLaser);
    const int fax = indexOf(*c, kFaxPro);
    QVERIFY(laser >= 0 && fax >= 0);
    auto cells = [&](int row) { return rowCells(v, row); };
    // A fresh laser queue: no default, portrait US Letter, bin "Printer Default", duplex off,
    // monochrome, one copy and a 300 x 300 DPI resolution. The device and port both show the
    // queue's file URI.
    QCOMPARE(cells(laser), (QStringList { kLaser, "HP LaserJet Series PCL 4/5", "file:///dev/null", "No",
                                          "Portrait", "US Letter", "Printer Default", "Not duplexing",
                                          "Monochrome", "1", "DPI X: 300, DPI Y: 300", "US Letter" }));
    // The generic PostScript queue differs in three cells: duplex is unavailable, colour is on,
    // and the resolution has a name instead of DPI figures.
    QCOMPARE(cells(fax), (QStringList { kFaxPro, "Generic PostScript Printer", "file:///dev/null", "No",
                                        "Portrait", "US Letter", "Printer Default", "Duplex unavailable",
                                        "Color", "1", "Medium Resolution", "US Letter" }));
}

void TestPrinterListCtrl::rowImages_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("makeDefault");
    QTest::addColumn<int>("image");
    // Rows with upper-case "FAX" anywhere in the name get a fax image. kFaxServer's mixed-case
    // "Fax" keeps the printer image, even as the default.
    QTest::newRow("FAX inside the name") << kOfficeFax << false << int(plist::RowImageFax);
    QTest::newRow("FAX at the front") << kFaxPro << false << int(plist::RowImageFax);
    QTest::newRow("Fax is not FAX") << kFaxServer << false << int(plist::RowImagePrinter);
    QTest::newRow("printer") << kLaser << false << int(plist::RowImagePrinter);
    QTest::newRow("default fax") << kFaxPro << true << int(plist::RowImageDefaultFax);
    QTest::newRow("default printer") << kLaser << true << int(plist::RowImageDefaultPrinter);
    QTest::newRow("default in lower-case fax") << kFaxServer << true << int(plist::RowImageDefaultPrinter);
}

void TestPrinterListCtrl::rowImages()
{
    QFETCH(QString, queue);
    QFETCH(bool, makeDefault);
    QFETCH(int, image);
    if (makeDefault) {
        // Made default before the control enumerates, as the user had it.
        QCOMPARE(run(QStringLiteral("lpoptions"), { QStringLiteral("-d"), queue }).exitCode, 0);
    }
    auto c = shownControl();
    const int row = indexOf(*c, queue);
    QVERIFY(row >= 0);
    // The default index equals the row exactly when the queue was made default, and for no other
    // row.
    QCOMPARE(c->printers().defaultIndex() == row, makeDefault);
    auto *model = static_cast<plist::PrinterListModel *>(c->listView()->model());
    QCOMPARE(int(model->row(row).image), image);
    // Column 3 is the Default column, showing Yes or No.
    QCOMPARE(model->index(row, 3).data().toString(), makeDefault ? QStringLiteral("Yes") : QStringLiteral("No"));
    // Each of the four images resolves to a real icon, not just the one being checked.
    QVERIFY(!model->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}

void TestPrinterListCtrl::autoLoadOffLeavesListEmpty()
{
    auto c = shownControl(false);
    QCOMPARE(c->listView()->model()->rowCount(), 0);
    // Columns are created by the fill, so a list that was never filled reports zero columns.
    QCOMPARE(call(*c, "PlGetColumnCount").value("result").toInt(), 0);
    QVERIFY(c->printers().count() > 0);
    // Records exist but no rows: every index is refused.
    QCOMPARE(code(call(*c, "PlGetPrinterName", { 0 })), qint32(0x800403EA));
    // PlLoadList does the fill that autoLoad skipped, creating the columns and one row per record.
    QCOMPARE(code(call(*c, "PlLoadList")), 0);
    QCOMPARE(call(*c, "PlGetColumnCount").value("result").toInt(), 12);
    QCOMPARE(c->listView()->model()->rowCount(), c->printers().count());
    QCOMPARE(code(call(*c, "PlGetPrinterName", { 0 })), 0);
}

void TestPrinterListCtrl::selectionByClickAndByIndex()
{
    auto c = shownControl();
    QVERIFY(c->printers().count() >= 3);
    EventLog log;
    log.attach(*c);
    // No default printer: the selection starts on the first row.
    QCOMPARE(call(*c, "PlGetSelectedIndex").value("result").toInt(), 0);
    QCOMPARE(c->listView()->selectionModel()->selectedRows().value(0).row(), 0);

    // A click on row 2's second column still selects the row. OnClick comes first, then
    // OnSelectedChanged with the old and new indexes.
    QTest::mouseClick(c->listView()->viewport(), Qt::LeftButton, {}, rowCenter(*c, 2, 1));
    QCOMPARE(log.events, (QStringList { "OnClick", "OnSelectedChanged(0,2)" }));
    QCOMPARE(call(*c, "PlGetSelectedIndex").value("result").toInt(), 2);

    // A repaint of the control between press and release (focus moving into
    // the list does that) must not lose the user's choice.
    log.events.clear();
    QTest::mousePress(c->listView()->viewport(), Qt::LeftButton, {}, rowCenter(*c, 1));
    c->repaint();
    QTest::mouseRelease(c->listView()->viewport(), Qt::LeftButton, {}, rowCenter(*c, 1));
    QCOMPARE(log.events, (QStringList { "OnClick", "OnSelectedChanged(2,1)" }));
    // Puts the selection back on row 2, so the next click lands on the row that is already
    // selected.
    QTest::mouseClick(c->listView()->viewport(), Qt::LeftButton, {}, rowCenter(*c, 2));

    // Clicking the selected row again is a click without a change.
    log.events.clear();
    QTest::mouseClick(c->listView()->viewport(), Qt::LeftButton, {}, rowCenter(*c, 2));
    QCOMPARE(log.events, (QStringList { "OnClick" }));

    // By index: no event, the list follows.
    log.events.clear();
    // Selecting by index moves the list's selection and current index but emits neither OnClick
    // nor OnSelectedChanged.
    QCOMPARE(code(call(*c, "PlSetSelectedIndex", { 1 })), 0);
    QCOMPARE(call(*c, "PlGetSelectedIndex").value("result").toInt(), 1);
    QCOMPARE(c->listView()->selectionModel()->selectedRows().value(0).row(), 1);
    QCOMPARE(c->listView()->selectionModel()->currentIndex().row(), 1);
    QVERIFY(log.events.isEmpty());

    const int rows = c->listView()->model()->rowCount();
    // Valid indexes run from 0 to rows - 1; both ends just outside are refused with the same code
    // and text.
    for (int bad : { -1, rows }) {
        const QVariantMap r = call(*c, "PlSetSelectedIndex", { bad });
        QCOMPARE(code(r), qint32(0x800403EA));
        QCOMPARE(r.value("description").toString(), QStringLiteral("Invalid Printer Index"));
    }
    // A refused index leaves the previous selection in place.
    QCOMPARE(call(*c, "PlGetSelectedIndex").value("result").toInt(), 1);

    // A repaint brings the list back to the control's selection.
    c->listView()->selectionModel()->clearSelection();
    c->repaint();
    QCOMPARE(c->listView()->selectionModel()->selectedRows().value(0).row(), 1);
}

void TestPrinterListCtrl::menuEntries_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("resolutionItems");
    QTest::addColumn<QString>("checkedResolution");

    // Ten top-level entries in a fixed order. The default queue's menu drops "Set &Default", since
    // the row already is the default.
    const QStringList all { "Set &Bin", "Set &Form", "Set &Orientation", "Set &Paper Size", "Set &Default",
                            "Set &Duplex", "Set &Color", "Set &Resolution", "Hide &Column", "Show &All Columns" };
    QStringList withoutDefault = all;
    withoutDefault.removeAll("Set &Default");
    // In DPI mode the resolution sub-menu lists DPI pairs and checks none of them, although the
    // laser's row shows 300 x 300.
    QTest::newRow("laser in DPI mode") << kLaser << false << all
                                       << QStringList { "DPI X: 150, DPI Y: 150", "DPI X: 300, DPI Y: 300", "DPI X: 600, DPI Y: 600" }
                                       << QString();
    // A PostScript queue lists named resolutions instead, with the current one, Medium, checked.
    QTest::newRow("default PostScript queue") << kFaxPro << true << withoutDefault
                                              << QStringList { "High Resolution", "Medium Resolution", "Low Resolution", "Draft Resolution" }
                                              << "Medium Resolution";
}

void TestPrinterListCtrl::menuEntries()
{
    QFETCH(QString, queue);
    QFETCH(bool, isDefault);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, resolutionItems);
    QFETCH(QString, checkedResolution);
    if (isDefault)
        QCOMPARE(run(QStringLiteral("lpoptions"), { QStringLiteral("-d"), queue }).exitCode, 0);

    auto c = shownControl();
    const int row = indexOf(*c, queue);
    plist::CPrinter *r = c->printers().printer(row);
    // Built without being executed, so the sub-menus can be inspected without a nested event loop.
    std::unique_ptr<QMenu> menu = c->buildContextMenu(row);
    QVERIFY(menu);
    QCOMPARE(actionTexts(menu.get()), entries);

    // The command numbers live in each action's data(); carryOutMenuCommand takes the same
    // numbers.
    auto commands = [](const QMenu *m) {
        QList<int> out;
        for (const QAction *a : m->actions())
            out << a->data().toInt();
        return out;
    };
    auto checkedTexts = [](const QMenu *m) {
        QStringList out;
        for (const QAction *a : m->actions())
            if (a->isChecked())
                out << a->text();
        return out;
    };

    const QMenu *bins = findAction(menu.get(), "Set &Bin")->menu();
    // Bins use consecutive commands 400 to 400 + n - 1, in binNames order. With five bin names the
    // last would be 404. The current bin is the only one checked.
    QCOMPARE(actionTexts(bins), r->binNames());
    QCOMPARE(commands(bins).first(), 400);
    QCOMPARE(commands(bins).last(), 400 + int(r->binNames().size()) - 1);
    QCOMPARE(checkedTexts(bins), QStringList { r->binName() });

    const QMenu *forms = findAction(menu.get(), "Set &Form")->menu();
    // The other sub-menus start at fixed numbers: forms at 501, orientation 602/603, paper sizes
    // at 703, duplex 905 to 907, colour 1007/1008 and resolutions at 1106.
    QCOMPARE(commands(forms).first(), 501);
    QCOMPARE(checkedTexts(forms), QStringList { "US Letter" });

    const QMenu *orient = findAction(menu.get(), "Set &Orientation")->menu();
    QCOMPARE(actionTexts(orient), (QStringList { "Portrait", "Landscape" }));
    QCOMPARE(commands(orient), (QList<int> { 602, 603 }));
    QCOMPARE(checkedTexts(orient), QStringList { "Portrait" });

    const QMenu *papers = findAction(menu.get(), "Set &Paper Size")->menu();
    QCOMPARE(commands(papers).first(), 703);
    QCOMPARE(checkedTexts(papers), QStringList { "US Letter" });

    const QMenu *duplex = findAction(menu.get(), "Set &Duplex")->menu();
    QCOMPARE(actionTexts(duplex), (QStringList { "None", "Duplex Vertical", "Duplex Horizontal" }));
    QCOMPARE(commands(duplex), (QList<int> { 905, 906, 907 }));
    QCOMPARE(checkedTexts(duplex), QStringList { "None" });

    const QMenu *color = findAction(menu.get(), "Set &Color")->menu();
    QCOMPARE(commands(color), (QList<int> { 1007, 1008 }));
    QCOMPARE(checkedTexts(color), QStringList { r->colorText() });

    const QMenu *res = findAction(menu.get(), "Set &Resolution")->menu();
    QCOMPARE(actionTexts(res), resolutionItems);
    QCOMPARE(commands(res).first(), 1106);
    QCOMPARE(checkedTexts(res), checkedResolution.isEmpty() ? QStringList {} : QStringList { checkedResolution });

    // The two column commands sit on top-level actions, not on sub-menus; Set Default uses 805
    // when present.
    QCOMPARE(findAction(menu.get(), "Hide &Column")->data().toInt(), 1209);
    QCOMPARE(findAction(menu.get(), "Show &All Columns")->data().toInt(), 1310);
    if (!isDefault)
        QCOMPARE(findAction(menu.get(), "Set &Default")->data().toInt(), 805);
}

void TestPrinterListCtrl::menuChoiceCarriedOut_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("submenu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("member");    // getter that shows the change
    QTest::addColumn<QString>("expected");
    // The stored option and value are checked in the server's PPD, so a change must reach the
    // queue and not only the control.
    QTest::addColumn<QString>("option");    // the stored CUPS option, empty when not checked there
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("events");

    // Duplex Vertical stores DuplexNoTumble and announces property constant 5. The getter's
    // expected text is taken as the control writes it.
    QTest::newRow("duplex vertical") << kLaser << "Set &Duplex" << "Duplex Vertical" << "PlGetDuplex"
                                     << "Duplex Verticle" << "Duplex" << "DuplexNoTumble"
                                     << QStringList { "OnPrinterPropertyChanged(5)" };
    // Paper and bin chosen from the menu change the queue but fire no event.
    QTest::newRow("paper size A4, no event") << kLaser << "Set &Paper Size" << "A4" << "PlGetPaper"
                                             << "A4" << "PageSize" << "A4" << QStringList {};
    QTest::newRow("bin by the handler") << kLaser << "Set &Bin" << "Tray 2" << "PlGetBin"
                                        << "Tray 2" << "InputSlot" << "Tray2" << QStringList {};
    QTest::newRow("600 dpi") << kLaser << "Set &Resolution" << "DPI X: 600, DPI Y: 600" << "PlGetResolution"
                             << "DPI X: 600, DPI Y: 600" << "Resolution" << "600dpi"
                             << QStringList { "OnPrinterPropertyChanged(7)" };
    // "row" stands for the queue's index and is replaced at run time. -1 is the old default, since
    // init() cleared it.
    QTest::newRow("set default") << kFaxPro << "Set &Default" << QString() << "PlGetDefaultPrinter"
                                 << "row" << QString() << QString()
                                 << QStringList { "OnDefaultChanged(-1,row)", "OnPrinterPropertyChanged(0)" };
}

void TestPrinterListCtrl::menuChoiceCarriedOut()
{
    QFETCH(QString, queue);
    QFETCH(QString, submenu);
    QFETCH(QString, item);
    QFETCH(QString, member);
    QFETCH(QString, expected);
    QFETCH(QString, option);
    QFETCH(QString, stored);
    QFETCH(QStringList, events);
    // Each row starts from the driver's defaults.
    QVERIFY(addQueue(kLaser, QStringLiteral("drv:///sample.drv/laserjet.ppd"), { QStringLiteral("-o"), QStringLiteral("Option1=True") }));

    auto c = shownControl();
    EventLog log;
    log.attach(*c);
    const int row = indexOf(*c, queue);
    QVERIFY(row >= 0);
    // The placeholder is swapped in both the expected result and the event texts, for example
    // OnDefaultChanged(-1,row) becoming OnDefaultChanged(-1,1) when the queue is on row 1.
    expected.replace(QLatin1String("row"), QString::number(row));
    for (QString &e : events)
        e.replace(QLatin1String("row"), QString::number(row));

    // The user's right-click on the row's second column.
    QWidget *viewport = c->listView()->viewport();
    const QPoint pos = rowCenter(*c, row, 1);
    // The press and release go first, as a user's right-click would send them, before the
    // context-menu event that opens the menu.
    QTest::mousePress(viewport, Qt::RightButton, {}, pos);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, pos);
    bool shown = false;
    chooseWhenShown(submenu, item, &shown);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, pos, viewport->mapToGlobal(pos));
    // Returns only after the menu closed and the chosen command was carried out.
    QApplication::sendEvent(viewport, &ev);
    // Shows that the menu really appeared, so the result below comes from the menu and not from
    // another path.
    QVERIFY(shown);
    // The control's menu flag is cleared again once the choice has been carried out.
    QVERIFY(!c->isMenuOpen());

    // PlGetDefaultPrinter takes no index; every other getter here takes the row.
    QCOMPARE(call(*c, member, member == "PlGetDefaultPrinter" ? QVariantList {} : QVariantList { row })
                 .value("result").toString(),
             expected);
    QCOMPARE(log.events, events);
    // The list was rebuilt with the new texts.
    if (member == "PlGetDuplex")
        QCOMPARE(c->listView()->model()->index(row, PrinterListCtrl::ColDuplex).data().toString(), expected);
    if (!option.isEmpty())
        QCOMPARE(storedOption(queue, option), stored);
    if (member == "PlGetDefaultPrinter") {
        // lpstat -d prints the system default destination, which must now be the chosen queue.
        const Run d = run(QStringLiteral("lpstat"), { QStringLiteral("-d") });
        QVERIFY2(d.out.contains(queue), qPrintable(d.out));
    }
}

void TestPrinterListCtrl::rightClickOutsideRowShowsNoMenu()
{
    auto c = shownControl();
    QWidget *viewport = c->listView()->viewport();
    const int rows = c->listView()->model()->rowCount();
    const QRect last = c->listView()->visualRect(c->listView()->model()->index(rows - 1, 0));
    // A point 20 pixels below the last row, in the list's empty area.
    const QPoint below(last.center().x(), last.bottom() + 20);
    // That point is still inside the viewport, so the event does reach the list, only not a row.
    QVERIFY(below.y() < viewport->height());
    QVERIFY(!c->listView()->indexAt(below).isValid());

    bool shown = false;
    chooseWhenShown(QString(), QString(), &shown);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, below, viewport->mapToGlobal(below));
    QApplication::sendEvent(viewport, &ev);
    // Enough time for several 20 ms polls to see a popup if one had opened.
    QTest::qWait(100);
    QVERIFY(!shown);

    // ShowMenu 0 switches the menu off even on a row.
    QCOMPARE(code(call(*c, "ShowMenu", { 0 })), 0);
    const QPoint onRow = rowCenter(*c, 0);
    QContextMenuEvent ev2(QContextMenuEvent::Mouse, onRow, viewport->mapToGlobal(onRow));
    QApplication::sendEvent(viewport, &ev2);
    QTest::qWait(100);
    // The timer armed above is still polling (its limit is about two seconds), so it would have
    // caught a menu on the row too.
    QVERIFY(!shown);
}

void TestPrinterListCtrl::menuHandlerFailure_data()
{
    QTest::addColumn<qint16>("display");
    QTest::addColumn<bool>("boxShown");
    // -1 switches the message box on, 0 switches it off; the failure itself happens either way.
    QTest::newRow("DisplayErrorMessages on") << qint16(-1) << true;
    QTest::newRow("DisplayErrorMessages off") << qint16(0) << false;
}

// A queue removed while the control is open: the paper-size handler's change
// fails, the printer keeps its value, and the box tells the user only when
// DisplayErrorMessages is set. The list is rebuilt either way.
void TestPrinterListCtrl::menuHandlerFailure()
{
    QFETCH(qint16, display);
    QFETCH(bool, boxShown);
    // A new queue that this test removes again, so no other queue is disturbed.
    QVERIFY(addQueue(kGone, QStringLiteral("drv:///sample.drv/generic.ppd")));
    auto c = shownControl();
    QCOMPARE(code(call(*c, "DisplayErrorMessages", { display })), 0);
    EventLog log;
    log.attach(*c);
    const int row = indexOf(*c, kGone);
    QVERIFY(row >= 0);
    // Paper constant 9 is A4 (lookups checks that pairing). Its position in the queue's list gives
    // the menu command: paper commands start at 703, so A4 at position 4 would be 707.
    const int a4 = int(c->printers().printer(row)->paperConstants().indexOf(9));
    QVERIFY(a4 >= 0);
    // Removed after the control enumerated it: the record and its row remain, but any change to
    // the queue now fails.
    QCOMPARE(run(QStringLiteral("lpadmin"), { QStringLiteral("-x"), kGone }).exitCode, 0);

    int failedCode = 0;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *owner = nullptr;
    // A single look at 100 ms for a modal message box. If one is up, its fields are recorded and
    // it is accepted, which lets carryOutMenuCommand return. If none is up, nothing is recorded.
    QTimer::singleShot(100, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            owner = box->parentWidget();
            box->accept();
        }
    });
    // Each fill replaces the rows through a model reset, so counting resets counts list rebuilds.
    QSignalSpy rebuilt(c->listView()->model(), &QAbstractItemModel::modelReset);
    // hideTarget -1: the hide column is not used by a paper command.
    c->carryOutMenuCommand(row, 703 + a4, -1);
    if (boxShown) {
        QCOMPARE(title, QStringLiteral("PrnRoster Error"));
        QCOMPARE(icon, QMessageBox::Warning);
        // The system code of the failed step with its text (the queue is
        // gone: "printer name invalid" or "file not found" for its driver file).
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("^SetSelectedPaperSize Error: (\\d+), (.+)\r\n$"),
                                 QRegularExpression::DotMatchesEverythingOption).match(text);
        QVERIFY2(m.hasMatch(), qPrintable(text));
        failedCode = m.captured(1).toInt();
        QVERIFY(failedCode == 1801 || failedCode == 2);
        // The box is owned by the control's top-level window.
        QCOMPARE(owner, c->window());
    } else {
        // Waits past the 100 ms look, so a box that appeared anyway would have been seen and
        // recorded.
        QTest::qWait(200);
        QVERIFY(title.isEmpty());
    }
    // The failed change left the printer on US Letter, and the rebuilt row shows the same.
    QCOMPARE(call(*c, "PlGetPaper", { row }).value("result").toString(), QStringLiteral("US Letter"));
    QCOMPARE(rebuilt.count(), 1);
    QCOMPARE(c->listView()->model()->index(row, 5).data().toString(), QStringLiteral("US Letter"));
    QVERIFY(log.events.isEmpty()); // the handlers fire no event
    QVERIFY(!c->isMenuOpen());
    // The printer keeps its own error text with the failing system call's code. When the box was
    // shown, that code must match the one it displayed.
    const QRegularExpressionMatch logged
        = QRegularExpression(QStringLiteral("CPrinter::SetPageSize Error: .*? Error Code (\\d+) "),
                                 QRegularExpression::DotMatchesEverythingOption)
              .match(c->printers().printer(row)->errorText());
    QVERIFY2(logged.hasMatch(), qPrintable(c->printers().printer(row)->errorText()));
    if (boxShown)
        QCOMPARE(logged.captured(1).toInt(), failedCode);

    // The scripting method reports such a failure as a code instead: the
    // system code in the low 16 bits, and again in the description.
    const QVariantMap r = call(*c, "PlSetPaper", { row, 9 });
    const qint32 scripted = code(r);
    // High 16 bits fixed at 0x8004 and the system code below them. For example, code 1801 (0x709)
    // comes back as 0x80040709.
    QCOMPARE(scripted & qint32(0xFFFF0000), qint32(0x80040000));
    const int systemCode = scripted & 0xFFFF;
    QVERIFY(systemCode == 1801 || systemCode == 2);
    QVERIFY2(r.value("description").toString().startsWith(QStringLiteral("PlSetPaper Error: %1, ").arg(systemCode)),
             qPrintable(r.value("description").toString()));
}

// While a menu choice is being carried out, a row activation (here by a
// handler of the change event clicking another row) does not move the
// control's selection.
void TestPrinterListCtrl::activationWhileMenuChoiceRuns()
{
    // The laser is recreated so its duplex starts off, letting the vertical duplex command change
    // it.
    QVERIFY(addQueue(kLaser, QStringLiteral("drv:///sample.drv/laserjet.ppd"), { QStringLiteral("-o"), QStringLiteral("Option1=True") }));
    auto c = shownControl();
    const int laser = indexOf(*c, kLaser);
    // Any row other than the laser's serves as the click target.
    const int other = laser == 0 ? 1 : 0;
    QCOMPARE(code(call(*c, "PlSetSelectedIndex", { laser })), 0);
    EventLog log;
    log.attach(*c);
    bool sawMenuOpen = false;
    // Runs synchronously inside carryOutMenuCommand, while the menu flag is still set. The click
    // here is the activation under test.
    connect(c.get(), &PrinterListCtrl::OnPrinterPropertyChanged, this, [&](qint16) {
        sawMenuOpen = c->isMenuOpen();
        QTest::mouseClick(c->listView()->viewport(), Qt::LeftButton, {}, rowCenter(*c, other));
    });
    // 906 is Duplex Vertical, the middle of the duplex commands 905 to 907, which announces
    // property 5.
    c->carryOutMenuCommand(laser, 906, -1);
    QVERIFY(sawMenuOpen);
    // The click still fires OnClick, but no OnSelectedChanged follows.
    QCOMPARE(log.events, (QStringList { "OnPrinterPropertyChanged(5)", "OnClick" }));
    // Both the control's index and the list's own selection stay on the laser.
    QCOMPARE(call(*c, "PlGetSelectedIndex").value("result").toInt(), laser);
    QCOMPARE(c->listView()->selectionModel()->selectedRows().value(0).row(), laser);
    QVERIFY(!c->isMenuOpen());
}

void TestPrinterListCtrl::logFileFollowsLogToFile()
{
    // Removed first, so the existence check below can only see a file written by this control.
    const QString path = plist::PrinterCollection::logFilePath();
    QFile::remove(path);
    {
        PrinterListCtrl c;
        // A new control logs by default; the getter reports true as -1.
        QCOMPARE(c.LogToFile(), qint16(-1));
    }
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The log names each queue on a line ending in CR LF.
    QVERIFY(f.readAll().contains("Printer Name: " + kLaser.toUtf8() + "\r\n"));
    f.close();
    QFile::remove(path);
    {
        PrinterListCtrl c;
        // Switched off through dispatch after construction: with the property off, the control's
        // life leaves no log file behind.
        QCOMPARE(code(call(c, "LogToFile", { 0 })), 0);
    }
    QVERIFY(!QFile::exists(path));
}

// A spooler that cannot be reached lists no printers: the control answers
// "No Local Printers" before any other check, and still keeps its selection.
void TestPrinterListCtrl::noPrinters()
{
    // The command-line tool is run as a separate process, so it can be given its own, unreachable
    // spooler.
    const QString tool = QString::fromLocal8Bit(qgetenv("SHOP_BINARY_DIR")) + QStringLiteral("/bin/plisttool");
    struct Case { QStringList args; QString out; QString err; };
    const Case cases[] = {
        { { "call", "PlGetPrinterCount" }, "0", {} },
        { { "call", "PlGetSelectedIndex" }, "0", {} },
        { { "call", "PlGetDefaultPrinter" }, {}, "error 0x800403F0: No Local Printers" },
        { { "call", "PlGetFormNames", "5" }, {}, "error 0x800403F0: No Local Printers" },
        { { "call", "PlGetPaperNames", "-1" }, {}, "error 0x800403F0: No Local Printers" },
        { { "call", "PlSetDuplex", "0", "9" }, {}, "error 0x800403F0: No Local Printers" },
        { { "call", "PlSetDefaultPrinter", "0" }, {}, "error 0x800403F0: No Local Printers" },
        { { "list" }, "Index\tName\tDevice\tPort\tDefault\tOrientation\tPaper\tBin\tDuplex\tColor\tCopies\tResolution\tForm", {} },
    };
    for (const Case &k : cases) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A socket path in the private home that nothing listens on.
        env.insert(QStringLiteral("CUPS_SERVER"), m_home.filePath(QStringLiteral("no-server.sock")));
        p.setProcessEnvironment(env);
        p.start(tool, k.args);
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        // Exit code 1 for a reported error, 0 otherwise. For the success cases, the empty expected
        // error matches any standard error.
        QCOMPARE(p.exitCode(), k.err.isEmpty() ? 0 : 1);
        QCOMPARE(out, k.out);
        QVERIFY2(err.contains(k.err), qPrintable(err));
    }
}

void TestPrinterListCtrl::columnOperations()
{
    auto c = shownControl();
    QHeaderView *h = c->listView()->header();

    // The width set here is remembered while the column is hidden; hiding shows as a section size
    // of 0.
    QCOMPARE(code(call(*c, "PlSetColumnWidth", { 6, 140 })), 0);
    QCOMPARE(code(call(*c, "PlHideColumn", { 6 })), 0);
    QCOMPARE(h->sectionSize(6), 0);
    // The menu's "Show All Columns" brings it back at the width it had.
    c->carryOutMenuCommand(0, 1310, -1);
    QCOMPARE(h->sectionSize(6), 140);

    // -1 fits header and texts; hiding remembers that width.
    QCOMPARE(code(call(*c, "PlSetColumnWidth", { 2, -1 })), 0);
    const int fitted = h->sectionSize(2);
    const QFontMetrics fm(c->listView()->font());
    QVERIFY(fitted >= fm.horizontalAdvance(QStringLiteral("file:///dev/null")));
    QVERIFY(fitted >= fm.horizontalAdvance(QStringLiteral("Port")));
    // The fitted width must differ from the 100-pixel default, or the check could pass without any
    // fitting.
    QVERIFY(fitted != 100);
    QCOMPARE(code(call(*c, "PlHideColumn", { 2 })), 0);
    QCOMPARE(code(call(*c, "PlShowColumn", { 2 })), 0);
    QCOMPARE(h->sectionSize(2), fitted);

    // The menu's hide acts on the column under the cursor.
    c->carryOutMenuCommand(0, 1209, 4);
    QCOMPARE(h->sectionSize(4), 0);
    // Columns survive a refill: hidden stays hidden.
    QCOMPARE(code(call(*c, "PlLoadList")), 0);
    QCOMPARE(h->sectionSize(4), 0);

    // Only columns 0 to 11 exist. Column 19 still fits the 20-entry width arrays, but it is
    // refused like -1 and 12.
    for (int bad : { -1, 12, 19 }) {
        QCOMPARE(code(call(*c, "PlHideColumn", { bad })), qint32(0x800403E9));
        QCOMPARE(code(call(*c, "PlShowColumn", { bad })), qint32(0x800403E9));
        QCOMPARE(code(call(*c, "PlSetColumnWidth", { bad, 50 })), qint32(0x800403E9));
    }
}

void TestPrinterListCtrl::queryChecksInOrder_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariantList>("extra"); // arguments after the index
    // Each of these takes only the printer index; PlSetDefaultPrinter is checked here too.
    const char *const oneArg[] = {
        "PlGetBinNames", "PlGetBinConstants", "PlGetFormNames", "PlGetOrientationConstants",
        "PlGetOrientationNames", "PlGetPaperNames", "PlGetPaperConstants", "PlGetPrinterName",
        "PlGetDriverName", "PlGetPortName", "PlGetBin", "PlGetOrientation", "PlGetForm", "PlGetPaper",
        "PlGetDuplex", "PlGetDuplexConstants", "PlGetDuplexNames", "PlGetColor", "PlGetColorConstants",
        "PlGetColorNames", "PlGetResolution", "PlGetResolutionConstants", "PlGetResolutionNames",
        "PlGetCopies", "PlIsResolutionDPI", "PlGetResolutionDPI", "PlSetDefaultPrinter",
    };
    for (const char *m : oneArg)
        QTest::newRow(m) << QString::fromLatin1(m) << QVariantList {};
    // The others take a second value after the index, some valid and some not (orientation 3 is
    // invalid).
    QTest::newRow("PlGetAvailableBinName") << "PlGetAvailableBinName" << QVariantList { 15 };
    QTest::newRow("PlGetAvailablePaperConstant") << "PlGetAvailablePaperConstant" << QVariantList { "A4" };
    QTest::newRow("PlGetAvailableDuplexName") << "PlGetAvailableDuplexName" << QVariantList { 3 };
    QTest::newRow("PlGetAvailableColorConstant") << "PlGetAvailableColorConstant" << QVariantList { "Color" };
    QTest::newRow("PlSetOrientation, bad value too") << "PlSetOrientation" << QVariantList { 3 };
    QTest::newRow("PlSetCopies") << "PlSetCopies" << QVariantList { 2 };
    QTest::newRow("PlSetForm") << "PlSetForm" << QVariantList { "A4" };
}

// The index check comes before the method's own: a bad index with a bad
// value reports the index, and a good index reaches the method.
void TestPrinterListCtrl::queryChecksInOrder()
{
    QFETCH(QString, member);
    QFETCH(QVariantList, extra);
    auto c = shownControl();
    const int rows = c->listView()->model()->rowCount();
    QVariant before = QStringLiteral("untouched");
    for (int bad : { -1, rows }) {
        QVariant result = before;
        // Calls the dispatcher directly to get the raw PlResult and the result variant, not the
        // reply map.
        const plist::PlResult r = PrinterListDispatch::invoke(*c, member, 0, QVariantList { bad } + extra, &result);
        QCOMPARE(r.code, qint32(0x800403EA));
        QCOMPARE(r.description, QStringLiteral("Invalid Printer Index"));
        // The result variant keeps its "untouched" marker: a refused call writes nothing.
        QCOMPARE(result, before); // a failed getter writes nothing
    }
}

void TestPrinterListCtrl::lookups_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<qint32>("code");
    QTest::addColumn<QVariant>("result"); // or the description on failure

    const qint32 ok = 0;
    // Duplex constants: 1 None, 2 Vertical, 3 Horizontal. Any other constant reports an invalid
    // constant.
    QTest::newRow("duplex 3 is Horizontal") << kLaser << "PlGetAvailableDuplexName" << QVariant(3) << ok << QVariant("Horizontal");
    QTest::newRow("duplex Vertical") << kFaxPro << "PlGetAvailableDuplexConstant" << QVariant("Vertical") << ok << QVariant(2);
    // Name lookups are case-sensitive: "vertical", "Colour", "high", "landscape", "a4" and "tray
    // 2" all fail.
    QTest::newRow("duplex vertical, lower case") << kLaser << "PlGetAvailableDuplexConstant" << QVariant("vertical")
                                                 << qint32(0x800403F2) << QVariant("Invalid Duplex Name");
    QTest::newRow("duplex 4") << kLaser << "PlGetAvailableDuplexName" << QVariant(4) << qint32(0x800403EA)
                              << QVariant("Invalid Duplex Constant");
    QTest::newRow("colour 2") << kLaser << "PlGetAvailableColorName" << QVariant(2) << ok << QVariant("Color");
    QTest::newRow("colour 0") << kLaser << "PlGetAvailableColorName" << QVariant(0) << qint32(0x800403EA)
                              << QVariant("Invalid Color Constant");
    QTest::newRow("colour Colour") << kLaser << "PlGetAvailableColorConstant" << QVariant("Colour")
                                   << qint32(0x800403F2) << QVariant("Invalid Color Name");
    // Resolution constants are negative, from -4 High to -1 Draft; 0 is refused.
    QTest::newRow("resolution Draft") << kLaser << "PlGetAvailableResolutionConstant" << QVariant("Draft") << ok << QVariant(-1);
    QTest::newRow("resolution -4") << kLaser << "PlGetAvailableResolutionName" << QVariant(-4) << ok << QVariant("High");
    QTest::newRow("resolution 0") << kLaser << "PlGetAvailableResolutionName" << QVariant(0) << qint32(0x800403EA)
                                  << QVariant("Invalid Resolution Constant");
    QTest::newRow("resolution high") << kLaser << "PlGetAvailableResolutionConstant" << QVariant("high")
                                     << qint32(0x800403F2) << QVariant("Invalid Resolution Name");
    QTest::newRow("orientation 2") << kLaser << "PlGetAvailableOrientationName" << QVariant(2) << ok << QVariant("Landscape");
    // Orientation, page and bin failures each have their own code. Duplex, colour and resolution
    // constants share the invalid-index code and differ only in text.
    QTest::newRow("orientation 3") << kLaser << "PlGetAvailableOrientationName" << QVariant(3) << qint32(0x800403EE)
                                   << QVariant("Invalid Orientation Constant");
    QTest::newRow("orientation landscape") << kLaser << "PlGetAvailableOrientationConstant" << QVariant("landscape")
                                           << qint32(0x800403F4) << QVariant("Invalid Orientation Name");
    QTest::newRow("paper A4") << kLaser << "PlGetAvailablePaperConstant" << QVariant("A4") << ok << QVariant(9);
    QTest::newRow("paper a4") << kLaser << "PlGetAvailablePaperConstant" << QVariant("a4") << qint32(0x800403F3)
                              << QVariant("Invalid Page Name");
    QTest::newRow("paper 9") << kLaser << "PlGetAvailablePaperName" << QVariant(9) << ok << QVariant("A4");
    // A paper or bin constant counts only when the queue's driver offers it: paper 2 and bin 7 are
    // refused for the laser.
    QTest::newRow("paper 2 not offered") << kLaser << "PlGetAvailablePaperName" << QVariant(2) << qint32(0x800403EF)
                                         << QVariant("Invalid Page Constant");
    // Bin names come from the driver: Tray 2 is 257, and 15 is Printer Default.
    QTest::newRow("bin Tray 2") << kLaser << "PlGetAvailableBinConstant" << QVariant("Tray 2") << ok << QVariant(257);
    QTest::newRow("bin tray 2") << kLaser << "PlGetAvailableBinConstant" << QVariant("tray 2") << qint32(0x800403F2)
                                << QVariant("Invalid Bin Name");
    QTest::newRow("bin 15") << kLaser << "PlGetAvailableBinName" << QVariant(15) << ok << QVariant("Printer Default");
    QTest::newRow("bin 7 not offered") << kLaser << "PlGetAvailableBinName" << QVariant(7) << qint32(0x800403EC)
                                       << QVariant("Invalid Bin Constant");
}

void TestPrinterListCtrl::lookups()
{
    QFETCH(QString, queue);
    QFETCH(QString, member);
    QFETCH(QVariant, argument);
    QFETCH(qint32, code);
    QFETCH(QVariant, result);
    auto c = shownControl();
    // The index comes first and the looked-up value second.
    const QVariantMap r = call(*c, member, { indexOf(*c, queue), argument });
    // The fetched column is named code and hides the helper, so the helper is reached as ::code.
    QCOMPARE(::code(r), code);
    if (code == 0)
        QCOMPARE(r.value("result").toString(), result.toString());
    else
        QCOMPARE(r.value("description").toString(), result.toString());
}

void TestPrinterListCtrl::listQueries()
{
    auto c = shownControl();
    const int laser = indexOf(*c, kLaser);
    plist::CPrinter *p = c->printers().printer(laser);

    // Lists come back as variant lists starting at position 0, the same length and order as the
    // printer record's own lists.
    const QVariantList bins = call(*c, "PlGetBinNames", { laser }).value("result").toList();
    QCOMPARE(bins.size(), p->binNames().size());
    QCOMPARE(bins.value(0).toString(), p->binNames().value(0)); // lower bound 0
    const QVariantList binConstants = call(*c, "PlGetBinConstants", { laser }).value("result").toList();
    QCOMPARE(binConstants.size(), bins.size());
    QCOMPARE(binConstants.value(1).toInt(), int(p->binConstants().value(1)));
    QCOMPARE(call(*c, "PlGetOrientationConstants", { laser }).value("result").toList(), (QVariantList { 1, 2 }));
    QVERIFY(call(*c, "PlGetFormNames", { laser }).value("result").toList().contains("A4"));
    // Duplex constants come in the order 1, 3, 2, matching the names None, Horizontal, Vertical
    // position by position.
    QCOMPARE(call(*c, "PlGetDuplexConstants", { laser }).value("result").toList(), (QVariantList { 1, 3, 2 }));
    QCOMPARE(call(*c, "PlGetDuplexNames", { laser }).value("result").toList(),
             (QVariantList { "None", "Horizontal", "Vertical" }));
    // Colour lists Color (2) before Monochrome (1).
    QCOMPARE(call(*c, "PlGetColorConstants", { laser }).value("result").toList(), (QVariantList { 2, 1 }));
    QCOMPARE(call(*c, "PlGetColorNames", { laser }).value("result").toList(), (QVariantList { "Color", "Monochrome" }));
    QCOMPARE(call(*c, "PlGetResolutionConstants", { laser }).value("result").toList(), (QVariantList { -4, -3, -2, -1 }));
    QCOMPARE(call(*c, "PlGetResolutionNames", { laser }).value("result").toList(),
             (QVariantList { "High", "Medium", "Low", "Draft" }));
    QCOMPARE(call(*c, "PlGetPrinterCount").value("result").toInt(), c->printers().count());
    // -1 because init() cleared the default.
    QCOMPARE(call(*c, "PlGetDefaultPrinter").value("result").toInt(), -1);
    QCOMPARE(call(*c, "PlGetCopies", { laser }).value("result").toInt(), 1);
}

void TestPrinterListCtrl::persianNameThroughTheList()
{
    // A fresh laser under a Persian name shows the row a fresh laser shows
    // (as in the listing test); a change through the scripting interface
    // reaches its row, and the tool finds it.
    QVERIFY(addQueue(kPersian, QStringLiteral("drv:///sample.drv/laserjet.ppd"), { QStringLiteral("-o"), QStringLiteral("Option1=True") }));
    // Removes the queue when the test ends, even if a check fails part way.
    auto remove = qScopeGuard([] { run(QStringLiteral("lpadmin"), { QStringLiteral("-x"), kPersian }); });
    auto c = shownControl();
    QTreeView *v = c->listView();
    const int persian = indexOf(*c, kPersian);
    QVERIFY(persian >= 0);
    auto cells = [&](int row) { return rowCells(v, row); };
    QCOMPARE(cells(persian), (QStringList { kPersian, "HP LaserJet Series PCL 4/5", "file:///dev/null", "No",
                                            "Portrait", "US Letter", "Printer Default", "Not duplexing",
                                            "Monochrome", "1", "DPI X: 300, DPI Y: 300", "US Letter" }));
    // Paper 9 is A4. The row's Paper cell is rewritten at once.
    QCOMPARE(call(*c, "PlSetPaper", { persian, 9 }).value("code").toInt(), 0);
    QCOMPARE(v->model()->index(persian, PrinterListCtrl::ColPaper).data().toString(), QStringLiteral("A4"));
    const QString tool = QString::fromLocal8Bit(qgetenv("SHOP_BINARY_DIR")) + QStringLiteral("/bin/plisttool");
    // The tool finds the non-ASCII queue by its name and reads the change back from the server.
    const Run r = run(tool, { QStringLiteral("get"), kPersian, QStringLiteral("paper") });
    QCOMPARE(r.out.trimmed(), QStringLiteral("A4"));
}

void TestPrinterListCtrl::dpiQueries()
{
    auto c = shownControl();
    const int laser = indexOf(*c, kLaser);
    const int ps = indexOf(*c, kFaxPro);
    // The laser is in DPI mode, so its resolution comes back as an X and Y pair.
    QCOMPARE(call(*c, "PlIsResolutionDPI", { laser }).value("result").toInt(), 1);
    QCOMPARE(call(*c, "PlGetResolutionDPI", { laser }).value("result").toList(), (QVariantList { 300, 300 }));
    // The PostScript queue uses named resolutions: the DPI query reports 0, and the DPI getter
    // fails without writing a result.
    QCOMPARE(call(*c, "PlIsResolutionDPI", { ps }).value("result").toInt(), 0);
    const QVariantMap r = call(*c, "PlGetResolutionDPI", { ps });
    QCOMPARE(code(r), qint32(0x800403F1));
    QCOMPARE(r.value("description").toString(), QStringLiteral("DPI Resolution Not Available"));
    QVERIFY(!r.value("result").isValid());
}

void TestPrinterListCtrl::setMethodsThroughDispatch()
{
    // The laser is recreated so its stored options start from the driver defaults.
    QVERIFY(addQueue(kLaser, QStringLiteral("drv:///sample.drv/laserjet.ppd"), { QStringLiteral("-o"), QStringLiteral("Option1=True") }));
    auto c = shownControl();
    EventLog log;
    log.attach(*c);
    const int laser = indexOf(*c, kLaser);
    const int ps = indexOf(*c, kFaxPro);

    // Set through scripting, paper changes the queue's PPD default and the row, and announces
    // constant 3, unlike the menu's paper change.
    QCOMPARE(code(call(*c, "PlSetPaper", { laser, 9 })), 0);
    QCOMPARE(storedOption(kLaser, "PageSize"), QStringLiteral("A4"));
    QCOMPARE(c->listView()->model()->index(laser, PrinterListCtrl::ColPaper).data().toString(), QStringLiteral("A4"));
    // Duplex 3 (Horizontal) is stored as DuplexTumble and announces constant 5.
    QCOMPARE(code(call(*c, "PlSetDuplex", { laser, 3 })), 0);
    QCOMPARE(storedOption(kLaser, "Duplex"), QStringLiteral("DuplexTumble"));
    QCOMPARE(log.events, (QStringList { "OnPrinterPropertyChanged(3)", "OnPrinterPropertyChanged(5)" }));

    log.events.clear();
    const QVariantMap bad = call(*c, "PlSetOrientation", { laser, 3 });
    QCOMPARE(code(bad), qint32(0x800403EE));
    QCOMPARE(bad.value("description").toString(), QStringLiteral("Invalid Orientation Constant"));
    // The PostScript queue's driver cannot change duplex, so the set is refused with its own code
    // and text.
    const QVariantMap noDuplex = call(*c, "PlSetDuplex", { ps, 2 });
    QCOMPARE(code(noDuplex), qint32(0x800403F5));
    QCOMPARE(noDuplex.value("description").toString(), QStringLiteral("Printer driver does not support changing duplex."));
    QVERIFY(log.events.isEmpty()); // failures fire nothing

    // PlSetCopies only refreshes and announces; the printer keeps its count.
    QCOMPARE(code(call(*c, "PlSetCopies", { laser, 4 })), 0);
    QCOMPARE(log.events, QStringList { "OnPrinterPropertyChanged(8)" });
    QCOMPARE(call(*c, "PlGetCopies", { laser }).value("result").toInt(), 1);
    // PlSetMaxCopies does change the count that PlGetCopies reads back.
    QCOMPARE(code(call(*c, "PlSetMaxCopies", { laser, 3 })), 0);
    QCOMPARE(call(*c, "PlGetCopies", { laser }).value("result").toInt(), 3);
}

void TestPrinterListCtrl::defaultPrinterEvents()
{
    auto c = shownControl();
    const int target = indexOf(*c, kLaser);
    // Two handlers, called one after the other in connection order.
    QStringList order;
    // Both handlers run before the call returns, in the order they were connected.
    connect(c.get(), &PrinterListCtrl::OnDefaultChanged, this, [&](qint16 o, qint16 n) {
        order << QStringLiteral("first(%1,%2)").arg(o).arg(n);
    });
    connect(c.get(), &PrinterListCtrl::OnDefaultChanged, this, [&](qint16, qint16) { order << QStringLiteral("second"); });
    EventLog log;
    log.attach(*c);

    QCOMPARE(code(call(*c, "PlSetDefaultPrinter", { target })), 0);
    QCOMPARE(order, (QStringList { QStringLiteral("first(-1,%1)").arg(target), "second" }));
    // The default change is followed by a property-change event with constant 0.
    QCOMPARE(log.events, (QStringList { QStringLiteral("OnDefaultChanged(-1,%1)").arg(target), "OnPrinterPropertyChanged(0)" }));
    QCOMPARE(call(*c, "PlGetDefaultPrinter").value("result").toInt(), target);
    // The row's Default column now reads Yes.
    QCOMPARE(c->listView()->model()->index(target, PrinterListCtrl::ColDefault).data().toString(), QStringLiteral("Yes"));
    // The change reaches the server's default destination, not just the control.
    QVERIFY(run(QStringLiteral("lpstat"), { QStringLiteral("-d") }).out.contains(kLaser));

    // Again on the default: the events fire with equal indexes.
    log.events.clear();
    QCOMPARE(code(call(*c, "PlSetDefaultPrinter", { target })), 0);
    QCOMPARE(log.events.value(0), QStringLiteral("OnDefaultChanged(%1,%1)").arg(target));
}

void TestPrinterListCtrl::dispatchConversions_data()
{
    QTest::addColumn<QVariant>("member");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<int>("flags");
    QTest::addColumn<qint32>("code");

    // A member may be named by dispatch id or by name, in any letter case. Flags 1 mark an
    // explicit method call.
    QTest::newRow("by id") << QVariant(14) << QVariantList { 0 } << 0 << qint32(0);
    QTest::newRow("by name, any case") << QVariant("plgetprintername") << QVariantList { 0 } << 1 << qint32(0);
    // Index arguments are converted: the text "0" and the double 0.4 both act as index 0
    // (dispatchConversions then compares the result with printer 0's name).
    QTest::newRow("index as text") << QVariant("PlGetPrinterName") << QVariantList { "0" } << 0 << qint32(0);
    QTest::newRow("index as double") << QVariant("PlGetPrinterName") << QVariantList { 0.4 } << 0 << qint32(0);
    QTest::newRow("unknown name") << QVariant("PlGetNothing") << QVariantList {} << 0 << plist::DISP_E_UNKNOWNNAME;
    QTest::newRow("unknown id") << QVariant(99) << QVariantList {} << 0 << plist::DISP_E_MEMBERNOTFOUND;
    QTest::newRow("too few") << QVariant("PlGetPrinterName") << QVariantList {} << 0 << plist::DISP_E_BADPARAMCOUNT;
    QTest::newRow("too many") << QVariant("PlGetPrinterCount") << QVariantList { 1 } << 0 << plist::DISP_E_BADPARAMCOUNT;
    // Non-numeric text fails the conversion, and 40000 overflows the signed 16-bit index (at most
    // 32767).
    QTest::newRow("not a number") << QVariant("PlGetPrinterName") << QVariantList { "first" } << 0 << plist::DISP_E_TYPEMISMATCH;
    QTest::newRow("beyond 16 bits") << QVariant("PlGetPrinterName") << QVariantList { 40000 } << 0 << plist::DISP_E_OVERFLOW;
    // A property put (flags 4) on a method is refused as member not found.
    QTest::newRow("put on a method") << QVariant("PlGetPrinterCount") << QVariantList {} << 4 << plist::DISP_E_MEMBERNOTFOUND;
    // -520 is the Appearance stock id: a get by id with flags 2.
    QTest::newRow("property get") << QVariant(-520) << QVariantList {} << 2 << qint32(0);
    QTest::newRow("property put") << QVariant("Appearance") << QVariantList { 0 } << 4 << qint32(0);
    // Flags 8 puts the Font by reference and is accepted like a put.
    QTest::newRow("Font put by reference") << QVariant("Font") << QVariantList { QFont("DejaVu Sans", 9) } << 8 << qint32(0);
    // The put goes through, but Appearance refuses 2 with the invalid-value code.
    QTest::newRow("property put, bad value") << QVariant("Appearance") << QVariantList { 2 } << 4 << qint32(0x800403E9);
}

void TestPrinterListCtrl::dispatchConversions()
{
    QFETCH(QVariant, member);
    QFETCH(QVariantList, args);
    QFETCH(int, flags);
    QFETCH(qint32, code);
    auto c = shownControl();
    const QVariantMap r = c->invoke(member, args, flags);
    QCOMPARE(::code(r), code);
    if (code != 0)
        QVERIFY(!r.value("description").toString().isEmpty());
    // Applies to the cases that name PlGetPrinterName; each of them passes index 0 in some form.
    if (code == 0 && member.toString().compare("plgetprintername", Qt::CaseInsensitive) == 0)
        QCOMPARE(r.value("result").toString(), c->printers().printer(0)->printerName());
    // Every member of the table answers to its own name and id.
    for (const auto &m : PrinterListDispatch::members())
        QCOMPARE(PrinterListDispatch::idOfName(QString::fromLatin1(m.name)).value_or(0), m.dispId);
}

void TestPrinterListCtrl::propertyPuts_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint32>("code");
    QTest::addColumn<QVariant>("readBack");

    // A refused put leaves the old value: Appearance stays at 1.
    QTest::newRow("Appearance 2") << "Appearance" << QVariant(2) << qint32(0x800403E9) << QVariant(1);
    QTest::newRow("Appearance 0") << "Appearance" << QVariant(0) << qint32(0) << QVariant(0);
    // BackColor takes plain RGB values and known system colours. A value with 0x05 in the top
    // byte, or the unknown system colour 0x800000FF, is refused and the default stays.
    QTest::newRow("BackColor RGB") << "BackColor" << QVariant(0x0000FF) << qint32(0) << QVariant(0xFF);
    QTest::newRow("BackColor system") << "BackColor" << QVariant(qint64(0x8000000F)) << qint32(0) << QVariant(qint64(0x8000000F));
    QTest::newRow("BackColor no RGB") << "BackColor" << QVariant(0x05000000) << qint32(0x800403E9) << QVariant(qint64(0x80000005));
    QTest::newRow("ForeColor unknown system") << "ForeColor" << QVariant(qint64(0x800000FF)) << qint32(0x800403E9)
                                              << QVariant(qint64(0x80000008));
    // Only -1 reads back as true: LogToFile and DisplayErrorMessages report -1 or 0, so 1 reads
    // back as 0.
    QTest::newRow("LogToFile 1 is not true") << "LogToFile" << QVariant(1) << qint32(0) << QVariant(0);
    QTest::newRow("LogToFile -1") << "LogToFile" << QVariant(-1) << qint32(0) << QVariant(-1);
    QTest::newRow("DisplayErrorMessages 1") << "DisplayErrorMessages" << QVariant(1) << qint32(0) << QVariant(0);
    // PlAutoLoad reads back 7 as 1, while ShowMenu keeps 7 as given.
    QTest::newRow("PlAutoLoad 7") << "PlAutoLoad" << QVariant(7) << qint32(0) << QVariant(1);
    QTest::newRow("ShowMenu kept as is") << "ShowMenu" << QVariant(7) << qint32(0) << QVariant(7);
    QTest::newRow("Enabled 0") << "Enabled" << QVariant(0) << qint32(0) << QVariant(0);
}

void TestPrinterListCtrl::propertyPuts()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(qint32, code);
    QFETCH(QVariant, readBack);
    auto c = shownControl();
    QSignalSpy changed(c.get(), &PrinterListCtrl::propertyChanged);
    // The put and get use explicit flags instead of relying on the argument count.
    QCOMPARE(::code(call(*c, property, { value }, PrinterListDispatch::PropertyPut)), code);
    // Compared as 64-bit, since system colours such as 0x8000000F do not fit in a signed int.
    QCOMPARE(call(*c, property, {}, PrinterListDispatch::PropertyGet).value("result").toLongLong(), readBack.toLongLong());
    if (code != 0)
        QCOMPARE(changed.count(), 0);
    if (property == "Enabled")
        QVERIFY(!c->isEnabled());
}

void TestPrinterListCtrl::hostMayRefuseAPut()
{
    auto c = shownControl();
    bool refuse = true;
    QList<qint32> asked;
    connect(c.get(), &PrinterListCtrl::propertyRequestEdit, this, [&](qint32 id, bool *allow) {
        asked << id;
        *allow = !refuse;
    });
    QSignalSpy changed(c.get(), &PrinterListCtrl::propertyChanged);
    QSignalSpy data(c.get(), &PrinterListCtrl::dataChanged);
    QVERIFY(!c->isDirty());
    // The request signal is asked first. A refusal leaves the value, sends no change signals and
    // keeps the control clean.
    QCOMPARE(code(call(*c, "BorderVisible", { -1 })), 0); // a refusal is a success without change
    QCOMPARE(c->BorderVisible(), qint16(0));
    // -519 is the BorderVisible stock id, the one the request names.
    QCOMPARE(asked, QList<qint32> { -519 });
    QCOMPARE(changed.count(), 0);
    QVERIFY(!c->isDirty());

    refuse = false;
    // Allowed, the put sends propertyChanged with the same id and one dataChanged, and marks the
    // control dirty.
    QCOMPARE(code(call(*c, "BorderVisible", { -1 })), 0);
    QCOMPARE(c->BorderVisible(), qint16(-1));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toInt(), -519);
    QCOMPARE(data.count(), 1);
    QVERIFY(c->isDirty());
    QCOMPARE(c->contentsMargins(), QMargins(1, 1, 1, 1)); // the thin border
}

void TestPrinterListCtrl::colorsAndFontReachTheList()
{
    auto c = shownControl();
    QCOMPARE(code(call(*c, "BackColor", { 0x00FFFF })), 0); // yellow: 0x00BBGGRR
    QCOMPARE(code(call(*c, "ForeColor", { 0x800000 })), 0); // navy
    QFont f(QStringLiteral("DejaVu Sans"), 14);
    QCOMPARE(code(call(*c, "Font", { f })), 0);
    // The font reaches the list as soon as it is put; the colours are checked only after a
    // repaint.
    QCOMPARE(c->listView()->font().pointSize(), 14); // at once
    c->repaint();
    QCOMPARE(c->listView()->palette().color(QPalette::Base), QColor(255, 255, 0));
    QCOMPARE(c->listView()->palette().color(QPalette::Text), QColor(0, 0, 128));
    const QImage shot = c->grab().toImage();
    const QRect last = c->listView()->visualRect(c->listView()->model()->index(c->listView()->model()->rowCount() - 1, 0));
    // A point 10 pixels below the last row, mapped into the control's coordinates for the grabbed
    // image.
    const QPoint empty = c->listView()->viewport()->mapTo(c.get(), QPoint(last.center().x(), last.bottom() + 10));
    // The empty area of the list is painted in the back colour too, not only the rows.
    QCOMPARE(shot.pixelColor(empty), QColor(255, 255, 0));
}

void TestPrinterListCtrl::saveLoadRoundTrip()
{
    auto a = shownControl();
    // Resized before saving, so the saved size is 600 x 240.
    a->resize(600, 240);
    QCOMPARE(code(call(*a, "ForeColor", { 0x112233 })), 0);
    QCOMPARE(code(call(*a, "BackColor", { qint64(0x8000000F) })), 0);
    QCOMPARE(code(call(*a, "Appearance", { 0 })), 0);
    QCOMPARE(code(call(*a, "BorderVisible", { -1 })), 0);
    QCOMPARE(code(call(*a, "TabStop", { 0 })), 0);
    QFont f(QStringLiteral("DejaVu Serif"), 11);
    f.setBold(true);
    QCOMPARE(code(call(*a, "Font", { f })), 0);
    QCOMPARE(code(call(*a, "ShowMenu", { 0 })), 0); // not saved

    shop::PropertyBag bag;
    a->saveProperties(bag);
    // Saving clears the dirty flag.
    QVERIFY(!a->isDirty());
    QStringList keys;
    for (const auto &e : bag.entries())
        keys << e.key;
    QCOMPARE(keys, (QStringList { "ForeColor", "BackColor", "_cx", "_cy", "Appearance", "BorderVisible",
                                  "Enabled", "TabStop", "Visible", "Font" }));
    // 600 x 240 pixels at 96 dpi in hundredths of a millimetre.
    QCOMPARE(bag.readProperty("_cx").toInt32(), 15875);
    QCOMPARE(bag.readProperty("_cy").toInt32(), 6350);

    QString error;
    // The text form must parse back into a bag; b is loaded from that reread copy.
    const auto reread = shop::PropertyBag::fromText(bag.toText(), &error);
    QVERIFY2(reread, qPrintable(error));
    // The text form hosts keep is the same bag.
    QCOMPARE(a->saveSettings(), bag.toText());

    // b is never shown; loading alone sets its size and the stock properties.
    PrinterListCtrl b;
    b.putLogToFile(0);
    QCOMPARE(b.loadProperties(*reread).code, 0);
    QCOMPARE(b.ForeColor(), 0x112233u);
    QCOMPARE(b.BackColor(), 0x8000000Fu);
    QCOMPARE(b.Appearance(), qint16(0));
    QCOMPARE(b.BorderVisible(), qint16(-1));
    QCOMPARE(b.TabStop(), qint16(0));
    QCOMPARE(b.Font().family(), f.family());
    QCOMPARE(b.Font().bold(), true);
    QCOMPARE(b.size(), QSize(600, 240));
    // ShowMenu was not in the bag, so b keeps its default of 1.
    QCOMPARE(b.ShowMenu(), 1);

    // A saved Visible of 0 before the window exists is not kept.
    shop::PropertyBag hidden;
    hidden.writeProperty("visible", shop::PropValue::int32(0)); // keys match without regard to case
    PrinterListCtrl d;
    d.putLogToFile(0);
    QCOMPARE(d.loadProperties(hidden).code, 0);
    // Before the window exists, a saved Visible of 0 is dropped and the control stays visible
    // (-1).
    QCOMPARE(d.Visible(), -1);
    // Once the window exists the put does what it says.
    d.createListWindow();
    QCOMPARE(code(call(d, "Visible", { 0 })), 0);
    QCOMPARE(d.Visible(), 0);
    QVERIFY(d.isHidden());
}

void TestPrinterListCtrl::loadRefusesBadValues()
{
    PrinterListCtrl c;
    c.putLogToFile(0);
    shop::PropertyBag bag;
    bag.writeProperty("ForeColor", shop::PropValue::int32(0x0000FF));
    // Appearance 5 is invalid, so the whole bag is refused, and even the valid ForeColor in the
    // same bag is not taken.
    bag.writeProperty("Appearance", shop::PropValue::int16(5));
    const plist::PlResult r = c.loadProperties(bag);
    QCOMPARE(r.code, qint32(0x800403E9));
    QCOMPARE(c.ForeColor(), 0x80000008u); // nothing taken from a bad set
    QCOMPARE(c.Appearance(), qint16(1));

    shop::PropertyBag text;
    // A text value where a colour number belongs is refused in the same way.
    text.writeProperty("BackColor", shop::PropValue::string("blue"));
    QCOMPARE(c.loadProperties(text).code, qint32(0x800403E9));
    QCOMPARE(c.BackColor(), 0x80000005u);
    // loadSettings returns the refusal's description as text.
    QCOMPARE(c.loadSettings(text.toText()), QStringLiteral("Invalid Property Value"));
    // Unparsable text gives a non-empty reason and changes nothing.
    QVERIFY(!c.loadSettings(QStringLiteral("this is not a property bag")).isEmpty());
    QCOMPARE(c.BackColor(), 0x80000005u);
    shop::PropertyBag good;
    good.writeProperty("BackColor", shop::PropValue::int32(0x00FF00));
    // An empty return means the settings loaded.
    QCOMPARE(c.loadSettings(good.toText()), QString());
    QCOMPARE(c.BackColor(), 0x00FF00u);
}

void TestPrinterListCtrl::propertyPageAppliesToEveryControl()
{
    auto a = shownControl();
    auto b = shownControl();
    QCOMPARE(code(call(*a, "BorderVisible", { 0 })), 0);
    QCOMPARE(code(call(*b, "BorderVisible", { -1 })), 0);
    QCOMPARE(code(call(*b, "TabStop", { 0 })), 0);
    // TabStop 0 leaves the list reachable by click only; TabStop -1 keeps StrongFocus.
    QCOMPARE(b->listView()->focusPolicy(), Qt::ClickFocus); // out of the tab order
    QCOMPARE(a->listView()->focusPolicy(), Qt::StrongFocus);
    // Focus given to the control goes on to its list.
    a->activateWindow();
    // The control hands focus on to its list; QTRY waits until the list has it.
    a->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(a->listView()->hasFocus());

    PLCPropPageDlg page;
    // The page edits both controls together but opens with the first one's values.
    page.setObjects({ a.get(), b.get() });
    page.show();
    QCOMPARE(page.title(), QStringLiteral("Miscellaneous Properties"));
    // Opened with the first control's values.
    QVERIFY(page.box(PLCPropPageDlg::Box3DAppearance)->isChecked());
    QVERIFY(!page.box(PLCPropPageDlg::BoxBorderVisible)->isChecked());
    QVERIFY(page.box(PLCPropPageDlg::BoxEnabled)->isChecked());
    QVERIFY(page.box(PLCPropPageDlg::BoxVisible)->isChecked());
    QVERIFY(page.box(PLCPropPageDlg::BoxTabStop)->isChecked());
    QVERIFY(!page.isDirty());

    QTest::mouseClick(page.box(PLCPropPageDlg::BoxBorderVisible), Qt::LeftButton);
    QTest::mouseClick(page.box(PLCPropPageDlg::Box3DAppearance), Qt::LeftButton);
    QVERIFY(page.isDirty());
    // The page's own values are 1 and 0, not the control's -1 convention.
    QCOMPARE(page.value(PLCPropPageDlg::BoxBorderVisible), 1);
    QCOMPARE(page.value(PLCPropPageDlg::Box3DAppearance), 0);
    // Nothing reaches the controls before Apply.
    QCOMPARE(a->BorderVisible(), qint16(0));

    // Apply writes every box's value to every control, including TabStop -1 taken from a, which
    // brings b back into the tab order.
    QCOMPARE(page.apply().code, 0);
    QVERIFY(!page.isDirty());
    for (PrinterListCtrl *c : { a.get(), b.get() }) {
        QCOMPARE(c->BorderVisible(), qint16(1));
        QCOMPARE(c->Appearance(), qint16(0));
        QCOMPARE(c->TabStop(), qint16(-1)); // the page's value, from the first control
        QCOMPARE(c->Enabled(), qint16(-1));
        // Appearance 0 gives a plain frame; after the next apply, Appearance 1 gives a sunken
        // frame.
        QCOMPARE(c->listView()->frameShadow(), QFrame::Plain);
        QCOMPARE(c->listView()->focusPolicy(), Qt::StrongFocus);
    }

    // A second click flips back to 1, not to the control's -1.
    QTest::mouseClick(page.box(PLCPropPageDlg::Box3DAppearance), Qt::LeftButton);
    QCOMPARE(page.value(PLCPropPageDlg::Box3DAppearance), 1);
    QCOMPARE(page.apply().code, 0);
    QCOMPARE(b->listView()->frameShadow(), QFrame::Sunken);

    // Box geometry follows the dialog units of the dialog's font.
    const QRect tab = page.box(PLCPropPageDlg::BoxTabStop)->geometry();
    const QRect appearance = page.box(PLCPropPageDlg::Box3DAppearance)->geometry();
    // The TabStop box sits on the same row as the 3D appearance box, to its right.
    QCOMPARE(tab.top(), appearance.top());
    QVERIFY(tab.left() > appearance.right());
    QString shots = QString::fromLocal8Bit(qgetenv("SHOP_BINARY_DIR")) + QStringLiteral("/screenshots");
    QDir().mkpath(shots);
    // The page image is saved for the documentation under SHOP_BINARY_DIR.
    page.grab().save(shots + QStringLiteral("/printerlist-proppage.png"));
}

void TestPrinterListCtrl::aboutBox()
{
    auto c = shownControl();
    QString title;
    QStringList texts;
    // Scheduled before the modal call, and it runs inside the dialog's event loop: it reads the
    // title and label texts, saves an image, then presses OK, which ends the modal call.
    QTimer::singleShot(50, this, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        title = w->windowTitle();
        for (QLabel *l : w->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                texts << l->text();
        QString shots = QString::fromLocal8Bit(qgetenv("SHOP_BINARY_DIR")) + QStringLiteral("/screenshots");
        QDir().mkpath(shots);
        w->grab().save(shots + QStringLiteral("/printerlist-about.png"));
        // The OK button is found by its object name and must be the dialog's default button.
        QPushButton *ok = w->findChild<QPushButton *>(QStringLiteral("button1"));
        QVERIFY(ok && ok->isDefault() && ok->text() == QStringLiteral("&OK"));
        ok->click();
    });
    // AboutBox returns 0 once the dialog has closed.
    QCOMPARE(code(call(*c, "AboutBox")), 0);
    QCOMPARE(title, QStringLiteral("About PrnRoster"));
    QVERIFY(texts.contains(QStringLiteral("PrnRoster ActiveX Control")));
    QVERIFY(texts.contains(QStringLiteral("Version 2")));
}

void TestPrinterListCtrl::factoryAndRegistration()
{
    // QLibrary adds the platform's library suffix to the base name.
    QLibrary lib(QString::fromLocal8Bit(qgetenv("SHOP_BINARY_DIR")) + QStringLiteral("/bin/libplistctl"));
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto create = reinterpret_cast<ShopCreateControlFn>(lib.resolve("shopCreateControl"));
    auto classes = reinterpret_cast<ShopControlClassesFn>(lib.resolve("shopControlClasses"));
    auto reg = reinterpret_cast<ShopRegisterServerFn>(lib.resolve("shopRegisterServer"));
    auto unreg = reinterpret_cast<ShopUnregisterServerFn>(lib.resolve("shopUnregisterServer"));
    QVERIFY(create && classes && reg && unreg);

    int count = 0;
    // The library offers two classes; the first is the list control with its versioned ProgID.
    const ShopControlClass *list = classes(&count);
    QCOMPARE(count, 2);
    QCOMPARE(QLatin1String(list[0].progId), QLatin1String("PrnRosterCtrl.PrinterListCtrl.1"));
    QCOMPARE(QLatin1String(list[1].classId), QLatin1String("{74804C21-4D33-11D3-89B6-000000000000}"));

    // A control is made from the versioned ProgID, from the version-independent ProgID in any
    // letter case, or from the class id without braces.
    for (const char *name : { "PrnRosterCtrl.PrinterListCtrl.1", "prnrosterctrl.printerlistctrl",
                              "3574D77D-41DD-11D3-8994-000000000000" }) {
        std::unique_ptr<QWidget> w(create(name, nullptr));
        QVERIFY2(w, name);
        QCOMPARE(QLatin1String(w->metaObject()->className()), QLatin1String("PrinterListCtrl"));
    }
    std::unique_ptr<QWidget> page(create("PrnRosterCtrl.PLCPropPageDlg", nullptr));
    QVERIFY(page && QLatin1String(page->metaObject()->className()) == QLatin1String("PLCPropPageDlg"));
    // A name the library does not offer yields no widget.
    QVERIFY(!create("TyMetroButtons.btnMetroStyle", nullptr));

    // Registration writes under the current user's Classes key: the ProgID, MiscStatus, the
    // library path and the CurVer of the version-independent ProgID.
    QCOMPARE(reg(nullptr), SHOP_CONTROL_OK);
    shop::RegistryStore store = shop::RegistryStore::user();
    const QString cls = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\{3574D77D-41DD-11D3-8994-000000000000}");
    QCOMPARE(store.value(cls, "ProgID").value_or(QString()), QStringLiteral("PrnRosterCtrl.PrinterListCtrl.1"));
    QCOMPARE(store.value(cls, "MiscStatus").value_or(QString()), QStringLiteral("131473"));
    QVERIFY(store.value(cls, "InprocServer32").value_or(QString()).contains("libplistctl"));
    QCOMPARE(store.value("HKEY_CURRENT_USER\\Software\\Classes\\PrnRosterCtrl.PrinterListCtrl", "CurVer").value_or(QString()),
             QStringLiteral("PrnRosterCtrl.PrinterListCtrl.1"));
    QCOMPARE(unreg(), SHOP_CONTROL_OK);
    // Unregistering removes the class key again.
    QVERIFY(!store.keyExists(cls));
}

void TestPrinterListCtrl::plisttool()
{
    QVERIFY(addQueue(kLaser, QStringLiteral("drv:///sample.drv/laserjet.ppd"), { QStringLiteral("-o"), QStringLiteral("Option1=True") }));
    const QString tool = QString::fromLocal8Bit(qgetenv("SHOP_BINARY_DIR")) + QStringLiteral("/bin/plisttool");
    // The list command prints a tab-separated header followed by one row per printer.
    Run r = run(tool, { "list" });
    QCOMPARE(r.exitCode, 0);
    QVERIFY(r.out.startsWith("Index\tName\tDevice"));
    QVERIFY(r.out.contains(kLaser + "\tHP LaserJet Series PCL 4/5\tfile:///dev/null\tNo\tPortrait\tUS Letter"));

    // set prints the value now in effect, and the change is stored in the queue's PPD, where get
    // reads it back.
    r = run(tool, { "set", kLaser, "paper", "A5" });
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("A5"));
    QCOMPARE(storedOption(kLaser, "PageSize"), QStringLiteral("A5"));
    r = run(tool, { "get", kLaser, "paper" });
    QCOMPARE(r.out.trimmed(), QStringLiteral("A5"));
    // A bare 600 is taken as a DPI resolution and printed in the list's DPI text.
    r = run(tool, { "set", kLaser, "resolution", "600" });
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("DPI X: 600, DPI Y: 600"));

    r = run(tool, { "set", kLaser, "duplex", "sideways" });
    // Errors exit with 1 and print the code with its description on standard error.
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains("error 0x800403F2: Invalid Duplex Name"), qPrintable(r.err));
    // An unknown printer name is reported as an invalid index.
    r = run(tool, { "get", "no_such_printer", "paper" });
    QCOMPARE(r.exitCode, 1);
    QVERIFY(r.err.contains("0x800403EA"));
    // call passes its arguments to the named member: index 0, duplex constant 3.
    r = run(tool, { "call", "PlGetAvailableDuplexName", "0", "3" });
    QCOMPARE(r.out.trimmed(), QStringLiteral("Horizontal"));

    r = run(tool, { "default", kLaser });
    QCOMPARE(r.exitCode, 0);
    QVERIFY(run(QStringLiteral("lpstat"), { QStringLiteral("-d") }).out.contains(kLaser));
    // An unknown command, or none at all, exits with 2.
    QCOMPARE(run(tool, { "bogus" }).exitCode, 2);
    QCOMPARE(run(tool, {}).exitCode, 2);

    // Help and version go to standard output and succeed, with the spooler
    // out of reach too: a manual page is made from them at packaging time.
    const QByteArray spooler = qgetenv("CUPS_SERVER");
    // An unreachable spooler; help and version must not need it. The real value is put back
    // afterwards.
    qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
    r = run(tool, { "--help" });
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.startsWith("usage: plisttool"), qPrintable(r.out));
    r = run(tool, { "--version" });
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out.trimmed(), QStringLiteral("plisttool " SHOP_VERSION));
    qputenv("CUPS_SERVER", spooler);
}

// The control as a user sees it with its menu open, for the documentation.
void TestPrinterListCtrl::screenshotWithMenuOpen()
{
    QVERIFY(addQueue(kLaser, QStringLiteral("drv:///sample.drv/laserjet.ppd"), { QStringLiteral("-o"), QStringLiteral("Option1=True") }));
    // FaxPro is made default, so the image shows a default row next to the selected laser.
    QCOMPARE(run(QStringLiteral("lpoptions"), { QStringLiteral("-d"), kFaxPro }).exitCode, 0);
    QWidget host;
    host.setWindowTitle(QStringLiteral("Printers"));
    host.resize(980, 240);
    // The host owns the control and deletes it with itself.
    auto *c = new PrinterListCtrl(&host);
    c->putLogToFile(0);
    c->setGeometry(10, 10, 960, 220);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Width -1 fits the name and device columns to their texts.
    QCOMPARE(code(call(*c, "PlSetColumnWidth", { 0, -1 })), 0);
    QCOMPARE(code(call(*c, "PlSetColumnWidth", { 1, -1 })), 0);
    const int row = indexOf(*c, kLaser);
    QCOMPARE(code(call(*c, "PlSetSelectedIndex", { row })), 0);

    // Built without being executed, so no nested event loop runs; menu and sub-menu are grabbed as
    // images instead.
    std::unique_ptr<QMenu> menu = c->buildContextMenu(row);
    QVERIFY(menu);
    const QPoint at = rowCenter(*c, row, 2);
    const QPoint inHost = c->listView()->viewport()->mapTo(&host, at);
    QMenu *sub = findAction(menu.get(), "Set &Paper Size")->menu();
    // Highlights the paper entry, so the menu image shows it as the open one.
    menu->setActiveAction(findAction(menu.get(), "Set &Paper Size"));
    const QImage face = host.grab().toImage();
    const QImage m = menu->grab().toImage();
    const QImage s = sub->grab().toImage();
    const QRect item = menu->actionGeometry(findAction(menu.get(), "Set &Paper Size"));
    // The canvas must hold the host and the menu, with the sub-menu placed to the right of the
    // menu from the click point. Its height covers the taller of the menu and the sub-menu's
    // bottom, starting at the item's top.
    QImage shot(qMax(face.width(), inHost.x() + m.width() + s.width()),
                qMax(face.height(), inHost.y() + qMax(m.height(), item.top() + s.height())), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    QPainter p(&shot);
    p.drawImage(0, 0, face);
    p.drawImage(inHost, m);
    // The sub-menu overlaps the menu's right edge by 2 pixels, level with the paper entry.
    p.drawImage(inHost + QPoint(m.width() - 2, item.top()), s);
    p.end();
    const QString dir = QString::fromLocal8Bit(qgetenv("SHOP_BINARY_DIR")) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    QVERIFY(shot.save(dir + QStringLiteral("/printerlist.png")));
}

// QTEST_MAIN supplies the QApplication the widgets, menus and dialogs in these tests need.
QTEST_MAIN(TestPrinterListCtrl)
#include "tst_printerlistctrl.moc"
