/*
 * Builds and runs the counter station's frameless right-to-left window: a menu column for the
 * order number, year, filters and date list, a garment table with status, returned and note
 * controls for each garment, and a bottom bar with exit, print, count, barcode switch and error
 * line. Widgets are placed in twips computed by StationLayout from the screen size and converted
 * to pixels on each resize. Clicks and routed keys call into a CounterStation, which answers
 * through the listener methods here that rebuild the table and the row controls. startUp must
 * succeed before any action: it opens the database, creates the station and the list filler, and
 * starts a ShopFollower that merges changes made elsewhere while the clerk is idle.
 */
#include "frmclient.h"
#include "orderlistfill.h"
#include "ordernumbermodel.h"

#include "scaninput.h"
#include "stationlayout.h"
#include "stationtext.h"
#include "stationtexts.h"

#include "inputidlewatch.h"
#include "shopfollower.h"

#include "btnmetrostyle.h"
#include "db/localfiles.h"
#include "db/shopconnection.h"
#include "db/shopsettings.h"
#include "shared/colorvalue.h"
#include "shared/registry.h"
#include "shared/twips.h"
#include "shopclock.h"
#include "solarcalendar.h"

#if SHOP_HAVE_LABELS
#include "labelprintaction.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>

namespace station {

namespace {

using shop::ColorValue;
using shop::toQColor;
namespace tw = shop::twips;

constexpr ColorValue kFormBack = 2828801;       // RGB 1, 42, 43
constexpr ColorValue kTitleBlue = 13659920;     // RGB 16, 111, 208
constexpr ColorValue kHeaderGrey = 4210752;     // RGB 64, 64, 64
constexpr ColorValue kWhite = 16777215;
constexpr ColorValue kYellow = 55807;           // RGB 255, 217, 0
constexpr ColorValue kRowFace = 8421504;        // RGB 128, 128, 128
constexpr ColorValue kShowFace = 6900994;       // RGB 2, 77, 105
constexpr ColorValue kShowDateBorder = 5126402; // RGB 2, 57, 78
constexpr ColorValue kFilterFace = 6907394;     // RGB 2, 102, 105
constexpr int kNumberBoxLength = 64;
// Exit and print faces and their pressed colours; kPrintDisabled is also the default disabled
// colour of every ButtonLook.
constexpr ColorValue kExitFace = 192, kExitDown = 128;
constexpr ColorValue kPrintFace = 49152, kPrintDown = 32768, kPrintDisabled = 14737632;
constexpr ColorValue kErrorBack = shop::rgbValue(150, 20, 20);

const QString kTahoma = QStringLiteral("Tahoma");

// Builds the form's Tahoma font at a fractional point size, such as the 14.25 and 11.25 used
// across the form.
QFont tahoma(double points, bool bold = false)
{
    QFont f(kTahoma);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// Colours and font for one kind of button. Every colour defaults to white and the disabled colour
// to kPrintDisabled, so each look names only what differs.
struct ButtonLook
{
    ColorValue face = kWhite;
    ColorValue down = kWhite;
    ColorValue border = kWhite;
    ColorValue fore = kWhite;
    ColorValue foreSelected = kWhite;
    ColorValue disabled = kPrintDisabled;
    QFont font = tahoma(14.25);
};

// The form's saved look of each kind of button, applied to a new control
// (a new btnMetroStyle starts all black, like any control before its form loads).
void applyLook(btnMetroStyle *b, const ButtonLook &look, const QString &caption)
{
    b->setCaptionFont(look.font);
    b->setFontTag(look.font);
    b->setForeColor(look.fore);
    b->setForeColorTag(look.fore);
    b->setFontSelectedColor(look.foreSelected);
    b->setBackColorDown(look.down);
    b->setBackColorEna(look.disabled);
    b->setBoarderColor(look.border);
    b->setAlignment(metro::AlignCenter);
    b->setCaptionTag(QString());
    b->setCaption(caption);
    b->setBackColorUp(look.face);
}

// The button is owned by parent, so Qt deletes it with the parent; callers keep only the pointer.
btnMetroStyle *makeButton(QWidget *parent, const ButtonLook &look, const QString &caption)
{
    auto *b = new btnMetroStyle(parent);
    applyLook(b, look, caption);
    return b;
}

// The two Show buttons share this look and differ only in the border colour passed in.
ButtonLook showLook(ColorValue border)
{
    ButtonLook l;
    l.face = kShowFace;
    l.down = kFormBack;
    l.border = border;
    return l;
}

// Bold yellow text on the filter face; when pressed or selected the face turns yellow and the text
// takes the form's background colour, so the chosen filter stands out.
ButtonLook filterLook()
{
    ButtonLook l;
    l.face = kFilterFace;
    l.down = kYellow;
    l.border = kFilterFace;
    l.fore = kYellow;
    l.foreSelected = kFormBack;
    l.font = tahoma(14.25, true);
    return l;
}

// Garment row buttons: white on grey, yellow when selected (done or returned).
ButtonLook rowLook()
{
    ButtonLook l;
    l.face = kRowFace;
    l.down = kYellow;
    l.border = kRowFace;
    l.fore = kWhite;
    l.foreSelected = 0;  // black on the yellow of a done garment
    return l;
}

// A 48 by 48 transparent picture with a white triangle, pointing up or down, for the scroll
// buttons.
QPixmap arrowPicture(bool up)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    const QPolygonF tri = up ? QPolygonF({QPointF(24, 8), QPointF(44, 38), QPointF(4, 38)})
                             : QPolygonF({QPointF(4, 10), QPointF(44, 10), QPointF(24, 40)});
    p.drawPolygon(tri);
    return pm;
}

// Only the Window role is set, and auto-fill makes Qt paint it; without auto-fill the colour would
// not show on a plain widget.
void fill(QWidget *w, ColorValue colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, toQColor(colour));
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Only the text colour is set; the label shows its parent's background unless fill is also called
// on it.
QLabel *makeLabel(QWidget *parent, const QString &text, ColorValue fore, Qt::Alignment align)
{
    auto *l = new QLabel(text, parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, toQColor(fore));
    l->setPalette(pal);
    l->setAlignment(align);
    return l;
}

// A blue separator; placeLine gives it its one-pixel thickness.
QFrame *makeLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    fill(line, kTitleBlue);
    return line;
}

// All geometry in this form is kept in twips and converted to pixels only here, so layout numbers
// stay independent of the screen's resolution.
void place(QWidget *w, const QRectF &twips)
{
    w->setGeometry(tw::toPixels(twips));
}

void placeLine(QWidget *w, const QLineF &twips)
{
    // A one-pixel line from its start to its end.
    const QRect r = tw::toPixels(QRectF(twips.p1(), twips.p2()).normalized());
    // A horizontal line normalises to a zero-height rectangle, and a vertical one to zero width;
    // max(1, …) keeps either visible as a single pixel.
    w->setGeometry(r.x(), r.y(), std::max(1, r.width()), std::max(1, r.height()));
}

// White base and black text are set explicitly so the box does not inherit the form's dark
// colours.
QLineEdit *makeBox(QWidget *parent, Qt::Alignment align)
{
    auto *e = new QLineEdit(parent);
    e->setAlignment(align);
    e->setFont(tahoma(14.25));
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    e->setPalette(pal);
    return e;
}

} // namespace

// Uses the system clock; the second constructor lets another clock drive the dates and the key
// timing.
frmClient::frmClient(const QString &programFolder, QWidget *parent)
    : frmClient(programFolder, shop::systemClock(), parent)
{
}

// Only builds widgets: nothing touches the database, and m_station stays empty until startUp
// succeeds, which handleKey checks before routing keys.
frmClient::frmClient(const QString &programFolder, const shop::Clock &clock, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_programFolder(programFolder)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("frmClient"));
    setWindowTitle(QStringLiteral("Mirdas"));
    // The whole form is right to left; the number, year and date boxes switch back to left to
    // right so digits read in order.
    setLayoutDirection(Qt::RightToLeft);
    setFont(tahoma(14.25));
    fill(this, kFormBack);

    lblName = makeLabel(this, QString(), kWhite, Qt::AlignCenter);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setFont(tahoma(11.25));
    fill(lblName, kTitleBlue);

    lblCustomer = makeLabel(this, QString(), kWhite, Qt::AlignCenter);
    lblCustomer->setObjectName(QStringLiteral("lblCustomer"));
    fill(lblCustomer, kHeaderGrey);

    buildMenu();
    buildGarmentArea();
    buildBottomBar();

    // The window sees every key first (Enter, F1, F2 and the scanner's keys).
    qApp->installEventFilter(this);
}

frmClient::~frmClient()
{
    // The filter was installed on the application, not on this widget, so it must come off here or
    // the application would keep calling into a destroyed window.
    qApp->removeEventFilter(this);
}

void frmClient::buildMenu()
{
    picMenu = new QFrame(this);
    picMenu->setObjectName(QStringLiteral("picMenu"));
    fill(picMenu, kFormBack);

    const auto rightAligned = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    Label1 = makeLabel(picMenu, texts::kNumberLabel, kWhite, rightAligned);
    Label2 = makeLabel(picMenu, texts::kDateLabel, kWhite, rightAligned);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));

    txtAccountingYear = makeBox(picMenu, Qt::AlignCenter);
    txtAccountingYear->setObjectName(QStringLiteral("txtAccountingYear"));
    // Two characters: the two-digit accounting year that startUp takes from today's solar date.
    txtAccountingYear->setMaxLength(2);
    txtAccountingYear->setLayoutDirection(Qt::LeftToRight);
    txtFactorID = makeBox(picMenu, rightAligned);
    txtFactorID->setObjectName(QStringLiteral("txtFactorID"));
    txtFactorID->setLayoutDirection(Qt::LeftToRight);
    // No order number or garment label comes near this length, and a line
    // edit lays out its whole text again on every key: a jammed scanner or a
    // held key would otherwise freeze the counter for seconds.
    txtFactorID->setMaxLength(kNumberBoxLength);

    // afterAction runs the action and then puts the focus back in the number box, ready for the
    // next number or scan.
    btnShow = makeButton(picMenu, showLook(kShowFace), texts::kShowCaption);
    btnShow->setObjectName(QStringLiteral("btnShow"));
    connect(btnShow, &btnMetroStyle::Click, this, [this] { afterAction(&frmClient::showAction); });

    Line1 = makeLine(picMenu);
    Line1->setObjectName(QStringLiteral("Line1"));

    const QString captions[3] = {texts::kFilterReadyCaption, texts::kFilterNotReadyCaption, texts::kFilterAllCaption};
    for (int k = 0; k < 3; ++k) {
        btnFilter[k] = makeButton(picMenu, filterLook(), captions[k]);
        btnFilter[k]->setObjectName(QStringLiteral("btnFilter%1").arg(k));
        // Each filter button carries the station's tag for its filter index 0, 1 or 2.
        btnFilter[k]->setProperty("Tag", CounterStation::filterTag(k));
        connect(btnFilter[k], &btnMetroStyle::Click, this, [this, k] {
            filterAction(k);
            backToNumberBox();
        });
    }

    txtDates = makeBox(picMenu, Qt::AlignCenter);
    txtDates->setObjectName(QStringLiteral("txtDates"));
    txtDates->setLayoutDirection(Qt::LeftToRight);
    // Digits only, in a four, two, two layout; unfilled places show as underscores, which
    // dateListAction sends on as they are.
    txtDates->setInputMask(QStringLiteral("9999/99/99;_"));

    btnShowDate = makeButton(picMenu, showLook(kShowDateBorder), texts::kShowCaption);
    btnShowDate->setObjectName(QStringLiteral("btnShowDate"));
    connect(btnShowDate, &btnMetroStyle::Click, this, [this] { afterAction(&frmClient::dateListAction); });

    // Lists can hold every order of the shop (100 000 and more): one model,
    // one view, uniform rows.
    m_filterList = new OrderNumberModel(this);
    // The view shows the model's rows; with uniform item sizes it need not measure each row, which
    // matters for very long lists.
    lstFilter = new QListView(picMenu);
    lstFilter->setObjectName(QStringLiteral("lstFilter"));
    lstFilter->setModel(m_filterList);
    lstFilter->setUniformItemSizes(true);
    lstFilter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstFilter->setFont(tahoma(14.25));
    // A click loads the order in that row, then the focus goes back to the number box.
    connect(lstFilter, &QListView::clicked, this, [this](const QModelIndex &i) {
        listClicked(i.row());
        backToNumberBox();
    });
}

void frmClient::buildGarmentArea()
{
    // One model column per heading; rows are appended whole by orderLoaded and cleared by
    // orderCleared.
    m_garments = new QStandardItemModel(0, GarmentColumnCount, this);
    const QString headings[GarmentColumnCount] = {texts::kColFactorNumber, texts::kColRowCode, texts::kColDescriptions,
                                                  texts::kColServices, texts::kColColour, texts::kColColourRowKey,
                                                  texts::kColGarmentName};
    for (int c = 0; c < GarmentColumnCount; ++c)
        m_garments->setHeaderData(c, Qt::Horizontal, headings[c]);

    lstFactor = new QTreeView(this);
    lstFactor->setObjectName(QStringLiteral("lstFactor"));
    lstFactor->setModel(m_garments);
    lstFactor->setRootIsDecorated(false);
    lstFactor->setUniformRowHeights(true);
    lstFactor->setItemsExpandable(false);
    lstFactor->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstFactor->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstFactor->setFont(tahoma(11.25));
    lstFactor->header()->setStretchLastSection(false);
    // The columns are fitted to the view; the vertical bar's width comes off
    // the descriptions when it shows, so no horizontal bar is ever needed.
    lstFactor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar appears or disappears as rows are added or removed; its range changes then, and the
    // descriptions column is refitted to match.
    connect(lstFactor->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fitGarmentColumns(); });
    lstFactor->header()->setSectionsMovable(false);
    for (int c = 0; c < GarmentColumnCount; ++c) {
        const double width = kGarmentColumnWidths[c];
        // A zero width in kGarmentColumnWidths hides the column; the others get their width in
        // pixels, the descriptions column being refitted later by fitGarmentColumns.
        lstFactor->setColumnHidden(c, width == 0);
        if (width > 0)
            lstFactor->setColumnWidth(c, tw::toPixels(width));
    }

    Frame2 = new QFrame(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    fill(Frame2, kFormBack);

    ButtonLook scrollLook;
    // Every state of a scroll button is the same blue, so only the arrow picture shows.
    scrollLook.face = scrollLook.down = scrollLook.border = scrollLook.disabled = kTitleBlue;
    btnUp = makeButton(Frame2, scrollLook, QString());
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnUp->setImageAlignment(btnMetroStyle::teyraImgCenter);
    btnUp->setIcon(arrowPicture(true));
    btnDown = makeButton(Frame2, scrollLook, QString());
    btnDown->setObjectName(QStringLiteral("btnDown"));
    btnDown->setImageAlignment(btnMetroStyle::teyraImgCenter);
    btnDown->setIcon(arrowPicture(false));
    connect(btnUp, &btnMetroStyle::Click, this, [this] { afterAction(&frmClient::scrollUp); });
    connect(btnDown, &btnMetroStyle::Click, this, [this] { afterAction(&frmClient::scrollDown); });

    // Index 0 of the row arrays: the all-items row of the form.
    auto *all = makeButton(Frame2, rowLook(), texts::kAllItemsCaption);
    // Index 0 is never removed from the row arrays; it is shown only while an order is loaded, and
    // every garment row takes its size and left edge from it.
    all->setObjectName(QStringLiteral("btnStatus0"));
    auto *allBack = makeButton(Frame2, rowLook(), texts::kReturnedCaption);
    allBack->setObjectName(QStringLiteral("btnStatusBack0"));
    auto *note0 = makeBox(Frame2, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    note0->setObjectName(QStringLiteral("txtDescription0"));
    note0->setFrame(false);
    note0->setEnabled(false);
    connect(all, &btnMetroStyle::Click, this, [this] {
        m_station->pressStatus(0);
        backToNumberBox();
    });
    connect(allBack, &btnMetroStyle::Click, this, [this] {
        m_station->pressReturned(0);
        backToNumberBox();
    });
    btnStatus.push_back(all);
    btnStatusBack.push_back(allBack);
    txtDescription.push_back(note0);
    // Starting places in twips; applyLayout replaces them with the computed ones before the window
    // shows.
    statusTwips.emplace_back(4500, 0, 7755, 615);
    backTwips.emplace_back(12300, 0, 1395, 615);
    noteTwips.emplace_back(1260, 0, 3195, 600);
    // Hidden until orderLoaded shows them.
    for (QWidget *w : {static_cast<QWidget *>(all), static_cast<QWidget *>(allBack), static_cast<QWidget *>(note0)})
        w->hide();

    // Hidden box that only holds the loaded order's phone text.
    txtMobileNumber = new QLineEdit(this);
    txtMobileNumber->setObjectName(QStringLiteral("txtMobileNumber"));
    txtMobileNumber->hide();
}

void frmClient::buildBottomBar()
{
    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    fill(Frame1, kFormBack);

    ButtonLook exitLook;
    exitLook.face = exitLook.border = kExitFace;
    exitLook.down = kExitDown;
    exitLook.font = tahoma(15);
    btnExit = makeButton(Frame1, exitLook, texts::kExitCaption);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    // Closing the window is the only thing Exit does.
    connect(btnExit, &btnMetroStyle::Click, this, &QWidget::close);

    ButtonLook printLook;
    printLook.face = printLook.border = kPrintFace;
    printLook.down = kPrintDown;
    printLook.disabled = kPrintDisabled;
    printLook.font = tahoma(15);
    btnPrint = makeButton(Frame1, printLook, texts::kPrintCaption);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    connect(btnPrint, &btnMetroStyle::Click, this, [this] {
        m_station->print();
        backToNumberBox();
    });

    // The count is right-aligned in a wide label that reaches under the
    // check box; it must never take the check box's clicks.
    lblCount = makeLabel(Frame1, QString(), kWhite, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setAttribute(Qt::WA_TransparentForMouseEvents);

    chkBarcode = new QCheckBox(texts::kBarcodeCaption, Frame1);
    chkBarcode->setObjectName(QStringLiteral("chkBarcode"));
    QPalette pal = chkBarcode->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    chkBarcode->setPalette(pal);
    chkBarcode->setLayoutDirection(Qt::RightToLeft);
    // The router's barcode mode follows the box, the focus returns to the number box, and the
    // choice is written to the registry under Barcode as 1 or 0.
    connect(chkBarcode, &QCheckBox::toggled, this, [this](bool on) {
        m_keys.setBarcodeMode(on);
        backToNumberBox();
        shop::registry::SaveRegSetting(m_regKeyName, QStringLiteral("Barcode"),
                                       on ? QStringLiteral("1") : QStringLiteral("0"), QStringLiteral("Setting"));
    });

    Line2 = makeLine(Frame1);
    Line2->setObjectName(QStringLiteral("Line2"));

    lblError = makeLabel(Frame1, QString(), kWhite, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setFont(tahoma(10));
    lblError->setContentsMargins(6, 0, 6, 0);
    fill(lblError, kErrorBack);
    lblError->hide();
    // Each error restarts this single-shot timer, so the line hides 15 seconds after the latest
    // error.
    m_errorTimer = new QTimer(this);
    m_errorTimer->setSingleShot(true);
    m_errorTimer->setInterval(15000);
    connect(m_errorTimer, &QTimer::timeout, lblError, &QWidget::hide);
}

bool frmClient::startUp(QString *error)
{
    // The all-orders filter is shown selected while the first list loads; after a successful start
    // the selection moves to filter 1, whose list was the one read.
    for (auto *b : btnFilter)
        b->setSelected(false);
    btnFilter[2]->setSelected(true);

    const QString today = modCalendar::ToSolarDate(m_clock.today());
    // Characters 2 and 3 of the solar date, which is the two-digit year when the date starts with
    // a four-digit year.
    txtAccountingYear->setText(today.mid(2, 2));

    const QDir dir(m_programFolder);
    // The registry key name comes from a file in the program folder; any failure fills error and
    // stops the start-up with the form still built but inert.
    if (!shopdb::readRegAddress(dir.filePath(QStringLiteral("RegAddress.inf")), &m_regKeyName, error))
        return false;
    shopdb::WinIni ini;
    if (!shopdb::readWinIni(dir.filePath(QStringLiteral("win.ini")), &ini, error))
        return false;

    // The connection is made from win.ini's settings and the program folder, and must open before
    // the station exists.
    m_db = std::make_unique<shopdb::ShopConnection>(shopdb::ConnectionConfig::fromWinIni(ini, m_programFolder));
    if (!m_db->open()) {
        *error = m_db->lastError();
        return false;
    }
    // The station keeps references to the connection and the clock; both are owned here and
    // outlive it.
    m_station = std::make_unique<CounterStation>(*m_db, m_clock);
    m_station->setYear(txtAccountingYear->text());
    // Every edit of the year box reaches the station; yearChanged blocks signals so a year set by
    // the station does not echo back.
    connect(txtAccountingYear, &QLineEdit::textChanged, this, [this](const QString &y) { m_station->setYear(y); });

    // The filler writes pages of order numbers into m_filterList and reports when the list is
    // whole, reread or stopped.
    m_listFill = new OrderListFill(*m_station, *m_filterList, this);
    connect(m_listFill, &OrderListFill::filled, this, &frmClient::listShown);
    connect(m_listFill, &OrderListFill::reread, this, &frmClient::showListKeepingPlace);
    connect(m_listFill, &OrderListFill::stopped, this, &frmClient::listStopped);

    QString listError;
    // A local listener catches the first error as "message: detail". It lives on the stack, so the
    // listener is swapped to nullptr on failure or to this window on success before returning.
    struct Capture : StationListener {
        QString *out;
        void stationError(const QString &m, const QString &detail) override { *out = m + QStringLiteral(": ") + detail; }
    } capture;
    capture.out = &listError;
    m_station->setListener(&capture);
    // The first page is shown now; the rest fills once the window works.
    if (!m_listFill->start(m_station->filterListReader(1), OrderListFill::Mode::Show)) {
        *error = listError;
        m_station->setListener(nullptr);
        return false;
    }
    // Shows filter 1 selected, matching the list that was just read.
    for (int k = 0; k < 3; ++k)
        btnFilter[k]->setSelected(k == 1);
    m_station->setListener(this);

    // Settings are loaded before the print action and the name label use them.
    m_station->setSettings(shopdb::LoadShopSettings(*m_db));
#if SHOP_HAVE_LABELS
    // Labels print only in builds with SHOP_HAVE_LABELS; the printer takes the order's number,
    // year, garment count and customer name, plus the shop's name and phone numbers.
    m_station->setPrintAction([this](const PrintRequest &r) {
        shop::labels::LabelPrinter printer(*m_db);
        const auto &settings = m_station->settings();
        const auto result = printer.print(settings.ModelNumber, {r.factorNumber, r.year, r.garmentCount, r.customerName},
                                          {settings.BusName, settings.PhoneNumbers});
        // The clerk is not stopped by a label, but a label that did not come
        // out must not look as if it had.
        if (!result.ok && result.action != shop::labels::LabelAction::Nothing)
            stationError(QStringLiteral(u"برچسب چاپ نشد"), result.detail);
    });
#endif

    const QString barcode = shop::registry::GetRegSetting(m_regKeyName, QStringLiteral("Barcode"), QStringLiteral("Setting"));
    // Any value other than exactly 0 or 1, including an empty or missing one, stops the start-up
    // with an error naming the value.
    if (barcode != QLatin1String("0") && barcode != QLatin1String("1")) {
        *error = QStringLiteral("The registry value \"Barcode\" holds \"%1\"; it must be 0 or 1.").arg(barcode);
        return false;
    }
    // setChecked emits toggled only when the state changes, so an unchecked box with 0 runs no
    // handler and writes nothing back.
    chkBarcode->setChecked(barcode == QLatin1String("1"));

    // The date box starts at today, so Show Date lists today's orders without typing.
    txtDates->setText(today);
    lblName->setText(m_station->settings().BusName);
    // Ready for the first key: a typed number or a scan lands in the number box.
    txtFactorID->setFocus(Qt::OtherFocusReason);
    // Following starts last, once the station, the list and the listener are in place.
    startFollowing();
    return true;
}

// While the clerk leaves the station alone, what other stations and the
// shop's main program change reaches the order and the list on screen. The
// follower keeps real time: a clerk's pause is real, whatever clock stamps
// the notices.
void frmClient::startFollowing()
{
    // Both use the system clock, not m_clock, so idle time is measured in real time.
    m_idleWatch = new follow::InputIdleWatch(shop::systemClock(), this, this);
    m_follower = new follow::ShopFollower(*m_db, *m_station, shop::systemClock(), this);
    // The follower asks before each look whether the clerk has been idle.
    m_follower->setIdleTest([this] { return m_idleWatch->idle(); });
    connect(m_follower, &follow::ShopFollower::rowsFollowed, this,
            [this](const QString &, const follow::FollowedRows &followed) { applyFollowedRows(followed); });
    // A list read again by the follower replaces the one on screen while keeping the clerk's
    // place.
    connect(m_follower, &follow::ShopFollower::listFollowed, this, &frmClient::showListKeepingPlace);
    // A failed look (followFailed) is not shown: the clerk's next action
    // reopens the connection and says what failed.
    listShown();
    // listShown runs first so the follower starts from the list now on screen.
    m_follower->start();
}

// The follower reads the list again as it was made: a filter, or a date;
// only a whole list is compared with what the shop holds.
void frmClient::listShown()
{
    // Before startFollowing there is no follower, and list changes are not followed.
    if (!m_follower)
        return;
    // A half-filled list would look different from the shop's; following waits until the filler
    // reports the list whole.
    if (m_listFill && m_listFill->isFilling())
        m_follower->stopFollowingList();
    else
        m_follower->followList(currentListQuery(), m_filterList->numbers());
}

// A page failed: the station said so on the error line, and the part shown
// is read again whole at the follower's next look.
void frmClient::listStopped()
{
    // The third argument asks the follower to read the shown list again whole.
    if (m_follower)
        m_follower->followList(currentListQuery(), m_filterList->numbers(), true);
}

follow::ListQuery frmClient::currentListQuery() const
{
    // The query is the current filter, or the date when the list was made from a date.
    return m_station->listQuery(m_station->currentFilter(), m_listDate);
}

bool frmClient::listFilling() const
{
    // False before startUp has created the filler.
    return m_listFill && m_listFill->isFilling();
}

void frmClient::setScreenSizeOverride(QSize pixels)
{
    // Forces the screen size the layout uses, instead of the real screen, and lays out at once.
    m_screenOverride = pixels;
    applyLayout();
}

QSize frmClient::layoutScreenSize() const
{
    // Without an override the window's screen decides; with no screen, the window's own size.
    if (m_screenOverride.isValid())
        return m_screenOverride;
    const QScreen *s = screen();
    return s ? s->geometry().size() : size();
}

void frmClient::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyLayout();
}

void frmClient::applyLayout()
{
    const QSize screenPx = layoutScreenSize();
    const QSizeF screenTw(tw::fromPixels(screenPx.width()), tw::fromPixels(screenPx.height()));
    // The layout is computed in twips from the screen size and the window's own height.
    const StationLayout l = StationLayout::compute(screenTw, tw::fromPixels(height()));

    place(picMenu, l.picMenu);
    place(Label1, l.label1);
    place(txtAccountingYear, l.txtAccountingYear);
    place(txtFactorID, l.txtFactorID);
    place(btnShow, l.btnShow);
    placeLine(Line1, l.line1);
    for (int k = 0; k < 3; ++k)
        place(btnFilter[k], l.btnFilter[k]);
    place(txtDates, l.txtDates);
    place(Label2, l.label2);
    place(btnShowDate, l.btnShowDate);
    place(lstFilter, l.lstFilter);

    place(lblName, l.lblName);
    place(lblCustomer, l.lblCustomer);
    // Runs after lblCustomer is placed, because it measures the label's new width.
    fitHeader();
    place(lstFactor, l.lstFactor);
    // The descriptions column's full width before the scroll bar's share is taken off; never
    // negative.
    m_descriptionWidth = std::max(0, tw::toPixels(l.descriptionColumnWidth));
    fitGarmentColumns();

    place(Frame2, l.frame2);
    place(btnUp, l.btnUp);
    place(btnDown, l.btnDown);
    // Index 0's places come from the layout; rows after it keep the places they got when added.
    statusTwips[0] = l.btnStatus0;
    backTwips[0] = l.btnStatusBack0;
    noteTwips[0] = l.txtDescription0;
    placeRow(0);

    place(Frame1, l.frame1);
    place(btnExit, l.btnExit);
    place(btnPrint, l.btnPrint);
    place(chkBarcode, l.chkBarcode);
    place(lblCount, l.lblCount);
    // The error line takes the count's place but never covers the buttons or the check box.
    QRectF errorRect = l.lblCount;
    // The error line's left edge starts 60 twips right of the check box when the count reaches
    // further left; for example a count starting at 3000 twips beside a check box ending at 4000
    // gives an error line starting at 4060.
    errorRect.setLeft(std::max(errorRect.left(), l.chkBarcode.right() + 60));
    place(lblError, errorRect);
    placeLine(Line2, l.line2);
    // Keeps the error line above the count it overlaps.
    lblError->raise();
}

frmClient::RowPlace frmClient::rowPlace(int index) const
{
    // std::vector::at throws std::out_of_range for an index past the rows shown.
    const auto i = size_t(index);
    return {statusTwips.at(i), backTwips.at(i), noteTwips.at(i)};
}

void frmClient::fitGarmentColumns()
{
    const QScrollBar *bar = lstFactor->verticalScrollBar();
    // The bar is shown only while there is something to scroll, that is while its maximum is above
    // its minimum.
    const bool barShown = bar->maximum() > bar->minimum();
    const int barWidth = barShown ? lstFactor->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lstFactor) : 0;
    lstFactor->setColumnWidth(ColDescriptions, std::max(0, m_descriptionWidth - barWidth));
}

void frmClient::placeRow(size_t i)
{
    // Puts the status button, returned button and note of row i at their twips places.
    place(btnStatus[i], statusTwips[i]);
    place(btnStatusBack[i], backTwips[i]);
    place(txtDescription[i], noteTwips[i]);
}

// ---------------------------------------------------------------- actions

void frmClient::filterAction(int index)
{
    // Exactly one filter is selected at a time.
    for (auto *b : btnFilter)
        b->setSelected(false);
    btnFilter[index]->setSelected(true);
    // Clearing the date marks the list as filter-made, for refreshList and currentListQuery.
    m_listDate.reset();
    showFilterList(m_station->filterListReader(index));
}

void frmClient::dateListAction()
{
    // The date goes in as the box shows it, prompt characters and all: an
    // incomplete date lists nothing.
    m_listDate = txtDates->displayText();
    // The date is kept so refreshList and the follower read the same date list again.
    showFilterList(m_station->dateListReader(*m_listDate));
}

// A list that cannot be read leaves the one on screen.
void frmClient::showFilterList(OrderListReader reader)
{
    // Show mode replaces the list on screen; listShown then follows it or stops following while it
    // fills.
    m_listFill->start(std::move(reader), OrderListFill::Mode::Show);
    listShown();
}

// The list on screen is read again, as it was made (a filter or a date);
// it is swapped in once whole.
void frmClient::refreshList()
{
    // Reread mode swaps the new list in only once it is whole.
    m_listFill->start(m_listDate ? m_station->dateListReader(*m_listDate)
                                 : m_station->filterListReader(m_station->currentFilter()),
                      OrderListFill::Mode::Reread);
}

// The clerk keeps the selected number, where it still is, and the scroll.
void frmClient::showListKeepingPlace(const shopdb::TextColumn &numbers)
{
    // An unchanged list leaves selection and scroll untouched.
    if (!(numbers == m_filterList->numbers())) {
        const QModelIndex current = lstFilter->currentIndex();
        const QString selected = current.isValid() ? current.data().toString() : QString();
        const int scroll = lstFilter->verticalScrollBar()->value();
        // At least as many rows are shown as before, so the old scroll value still points inside
        // the list.
        m_filterList->setNumbers(numbers, m_filterList->rowCount());
        if (!selected.isEmpty()) {
            const int row = m_filterList->rowOf(selected);
            if (row >= 0) {
                // The selected number may sit beyond the rows shown; showing up to it lets it be
                // made current.
                m_filterList->showUpTo(row);
                lstFilter->setCurrentIndex(m_filterList->index(row));
            }
        }
        // The scroll value is restored after setCurrentIndex, which may have scrolled the view.
        lstFilter->verticalScrollBar()->setValue(scroll);
    }
    listShown();
}

void frmClient::backToNumberBox()
{
    txtFactorID->setFocus(Qt::OtherFocusReason);
}

// Runs a member action, then returns the focus to the number box.
void frmClient::afterAction(void (frmClient::*action)())
{
    (this->*action)();
    backToNumberBox();
}

void frmClient::showAction()
{
    // In barcode mode the box text goes to the station's scan as typed; otherwise its digits are
    // normalised and the text is loaded as an order number.
    if (chkBarcode->isChecked())
        m_station->scan(txtFactorID->text());
    else
        m_station->loadFactor(normalizeDigits(txtFactorID->text()));
    // The number stays selected, so the next typed or scanned number replaces it.
    selectNumberBox();
}

void frmClient::listClicked(int row)
{
    // The number is taken as the list shows it.
    const QString number = m_filterList->data(m_filterList->index(row), Qt::DisplayRole).toString();
    txtFactorID->setText(number);
    // The box text is loaded, not the list text, so a number beyond the box's 64 characters is cut
    // to what the box holds.
    m_station->loadFactor(txtFactorID->text());
}

void frmClient::selectNumberBox()
{
    // Selects the whole number box text.
    txtFactorID->setSelection(0, int(txtFactorID->text().size()));
}

void frmClient::scrollDown()
{
    // Every row moves up by its own height, bringing the next rows into view.
    for (size_t i = 0; i < btnStatus.size(); ++i) {
        statusTwips[i].translate(0, -statusTwips[i].height());
        backTwips[i].translate(0, -backTwips[i].height());
        noteTwips[i].translate(0, -noteTwips[i].height());
        placeRow(i);
    }
}

void frmClient::scrollUp()
{
    // Row 0 at the top means the first row is already showing; scrolling up stops there.
    if (statusTwips[0].top() == 0)
        return;
    for (size_t i = 0; i < btnStatus.size(); ++i) {
        statusTwips[i].translate(0, statusTwips[i].height());
        backTwips[i].translate(0, backTwips[i].height());
        noteTwips[i].translate(0, noteTwips[i].height());
        placeRow(i);
    }
}

// ------------------------------------------------------- station listener

void frmClient::destroyGarmentRows()
{
    // Only index 0 stays; the controls of later rows are hidden, not deleted, and stay in
    // m_rowPool for reuse.
    for (size_t i = 1; i < btnStatus.size(); ++i) {
        btnStatus[i]->hide();
        btnStatusBack[i]->hide();
        txtDescription[i]->hide();
    }
    // All six arrays shrink together, so every index keeps its three controls and three places.
    btnStatus.resize(1);
    btnStatusBack.resize(1);
    txtDescription.resize(1);
    statusTwips.resize(1);
    backTwips.resize(1);
    noteTwips.resize(1);
}

void frmClient::orderCleared()
{
    // An empty key tells the follower that no order is followed.
    if (m_follower)
        m_follower->followOrder(QString());
    m_garments->removeRows(0, m_garments->rowCount());
    btnStatus[0]->hide();
    btnStatusBack[0]->hide();
    txtDescription[0]->hide();
    destroyGarmentRows();
    // The number box shows the number the station now holds.
    txtFactorID->setText(m_station->currentFactorNumber());
}

void frmClient::addGarmentRow(int i)
{
    // i counts from 1; row i uses m_rowPool[i - 1] and sits at index i of the row arrays.
    const GarmentRow &row = m_station->row(i);
    // Controls are made only when the pool has fewer than i entries; reused controls keep the
    // click connections made for their own i.
    if (m_rowPool.size() < size_t(i)) {
        RowControls c;
        c.status = makeButton(Frame2, rowLook(), QString());
        c.back = makeButton(Frame2, rowLook(), texts::kReturnedCaption);
        c.note = makeBox(Frame2, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        c.note->setFrame(false);
        c.status->setObjectName(QStringLiteral("btnStatus%1").arg(i));
        c.back->setObjectName(QStringLiteral("btnStatusBack%1").arg(i));
        c.note->setObjectName(QStringLiteral("txtDescription%1").arg(i));
        connect(c.status, &btnMetroStyle::Click, this, [this, i] {
            m_station->pressStatus(i);
            backToNumberBox();
        });
        connect(c.back, &btnMetroStyle::Click, this, [this, i] {
            m_station->pressReturned(i);
            backToNumberBox();
        });
        connect(c.note, &QLineEdit::textEdited, this, [this, i](const QString &t) { m_station->setNote(i, t); });
        m_rowPool.push_back(c);
    }
    // The pooled controls get this row's caption, done and returned states, row key and note.
    const RowControls &c = m_rowPool[size_t(i) - 1];
    c.status->setCaption(row.caption);
    c.status->setProperty("Tag", row.rowPK);
    c.status->setSelected(row.done);
    c.back->setProperty("Tag", row.rowPK);
    c.back->setSelected(row.returned);
    c.note->setProperty("Tag", row.rowPK);
    c.note->setText(row.note);
    c.note->setCursorPosition(0);

    // A row takes size and left edge from index 0 as it is now, and sits a
    // row height and a gap below the previous row.
    // Copies, not references: the emplace_back calls below may move the vectors.
    const QRectF s0 = statusTwips[0], b0 = backTwips[0], n0 = noteTwips[0];
    const QRectF sp = statusTwips.back(), bp = backTwips.back();
    // For example, with row 0 at top 0 and height 615, row 1's top is 615 plus kRowGap, and row
    // 2's is that plus 615 plus kRowGap again.
    statusTwips.emplace_back(s0.left(), sp.top() + sp.height() + kRowGap, s0.width(), s0.height());
    backTwips.emplace_back(b0.left(), bp.top() + bp.height() + kRowGap, b0.width(), b0.height());
    noteTwips.emplace_back(n0.left(), bp.top() + bp.height() + kRowGap, n0.width(), n0.height());

    btnStatus.push_back(c.status);
    btnStatusBack.push_back(c.back);
    txtDescription.push_back(c.note);
    // The new row is the last index, placed from the places just added.
    placeRow(btnStatus.size() - 1);
    c.status->show();
    c.back->show();
    c.note->show();
}

void frmClient::fitHeader()
{
    // Long names must not be cut off at both ends of the centred line on a
    // small screen: the header gives up point size before it gives up text.
    QFont f = font();
    // The text must fit the label's width less 8 pixels.
    const int room = lblCustomer->width() - 8;
    // Starting from the window's font each time, the size drops by 0.75 points until the name fits
    // or the size is 8 or less; from 14.25 the least reached is 7.5, since 8.25 is still above 8.
    while (f.pointSizeF() > 8 && QFontMetrics(f).horizontalAdvance(lblCustomer->text()) > room)
        f.setPointSizeF(f.pointSizeF() - 0.75);
    lblCustomer->setFont(f);
}

void frmClient::orderLoaded()
{
    const auto &loaded = m_station->rows();
    // The done count as loaded is the baseline rowsChanged compares with to decide whether the
    // list may change.
    m_shownDone = int(std::count_if(loaded.cbegin(), loaded.cend(), [](const GarmentRow &r) { return r.done; }));
    lblCustomer->setText(m_station->headerText());
    fitHeader();
    txtMobileNumber->setText(m_station->phoneText());

    // Index 0 starts unselected for each loaded order, with its note box disabled.
    btnStatus[0]->setSelected(false);
    btnStatusBack[0]->setSelected(false);
    txtDescription[0]->setEnabled(false);
    btnStatus[0]->show();
    btnStatusBack[0]->show();
    txtDescription[0]->show();

    const auto &rows = m_station->rows();
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
    // Marks which columns align right; the others align left.
    static const bool rightColumn[GarmentColumnCount] = {false, true, true, true, true, true, false, false, false, false, false};
    for (int r = 0; r < rows.size(); ++r) {
        // Stripes: light on even rows, darker on odd ones, counted from 1.
        const QColor stripe = (r + 1) % 2 == 0 ? QColor(225, 225, 225) : QColor(200, 200, 200);
        QList<QStandardItem *> line;
        line.reserve(GarmentColumnCount);
        for (int c = 0; c < GarmentColumnCount; ++c) {
            auto *item = new QStandardItem(rows[r].columns.value(c));
            item->setTextAlignment(rightColumn[c] ? right : left);
            item->setBackground(stripe);
            line.append(item);
        }
        // Whole rows: one notice to the view per row instead of one per cell.
        m_garments->appendRow(line);
    }

    // The rows start at the top again.
    statusTwips[0].moveTop(0);
    // Restarting at the top undoes any scrolling of the previous order.
    backTwips[0].moveTop(0);
    noteTwips[0].moveTop(0);
    placeRow(0);
    // Rows are added in order 1, 2, 3 and so on, each placed below the one before.
    for (int i = 1; i <= rows.size(); ++i)
        addGarmentRow(i);
    // The key as loaded: the year box may change before the next load.
    if (m_follower)
        m_follower->followOrder(factorId(m_station->year(), m_station->currentFactorNumber()));
}

// Rows changed elsewhere, merged with what the clerk is writing: buttons,
// captions, list lines and the count follow; a note box shows the stored
// note only where the clerk has not typed one of his own.
void frmClient::applyFollowedRows(const follow::FollowedRows &followed)
{
    // The station merges the followed rows with the clerk's own changes before the screen reads
    // them.
    m_station->adoptFollowedRows(followed.rows);
    const auto &rows = m_station->rows();
    // The follower reads the list again itself: the shop changed.
    m_shownDone = int(std::count_if(rows.cbegin(), rows.cend(), [](const GarmentRow &r) { return r.done; }));
    // A changed layout rebuilds the table and all row controls through orderLoaded; otherwise only
    // the changed rows are rewritten in place.
    if (followed.layoutChanged) {
        m_garments->removeRows(0, m_garments->rowCount());
        destroyGarmentRows();
        orderLoaded();
    } else {
        // changedRows counts from 1: garment i is model row i - 1 and control index i.
        for (const int i : followed.changedRows) {
            const GarmentRow &row = rows.at(i - 1);
            for (int c = 0; c < GarmentColumnCount; ++c) {
                if (QStandardItem *item = m_garments->item(i - 1, c))
                    item->setText(row.columns.value(c));
            }
            btnStatus[size_t(i)]->setCaption(row.caption);
            QLineEdit *note = txtDescription[size_t(i)];
            // A note is written only when it differs, so a box whose text already matches keeps
            // its cursor.
            if (note->text() != row.note) {
                note->setText(row.note);
                note->setCursorPosition(0);
            }
        }
    }
    rowsChanged();
}

void frmClient::rowsChanged()
{
    // The ready and not-ready lists hold an order while some garment is done,
    // or not done: only a change across those lines can move it in or out.
    const auto &rows = m_station->rows();
    const int done = int(std::count_if(rows.cbegin(), rows.cend(), [](const GarmentRow &r) { return r.done; }));
    // The list may change only when "none done" or "all done" flips; with 3 garments, going from 0
    // done to 1 does, from 1 to 2 does not.
    const bool listMayChange = (done == 0) != (m_shownDone == 0) || (done == rows.size()) != (m_shownDone == rows.size());
    m_shownDone = done;
    // Filter 2 is the all-orders list, which holds the order whatever its garments' states.
    if (listMayChange && m_station->currentFilter() != 2)
        refreshList();

    // Index 0 shows the station's all-items done and returned states; each later row its own
    // garment's.
    btnStatus[0]->setSelected(m_station->allItemsDoneSelected());
    btnStatusBack[0]->setSelected(m_station->allItemsReturnedSelected());
    for (size_t i = 1; i < btnStatus.size(); ++i) {
        const GarmentRow &row = m_station->row(int(i));
        btnStatus[i]->setSelected(row.done);
        btnStatusBack[i]->setSelected(row.returned);
    }
}

void frmClient::countChanged()
{
    // The count text comes from the station.
    lblCount->setText(m_station->countText());
}

void frmClient::yearChanged(const QString &year)
{
    // Blocking the year box's signals keeps the station from being told a year it just set.
    const QSignalBlocker block(txtAccountingYear);
    txtAccountingYear->setText(year);
}

void frmClient::stationError(const QString &message, const QString &detail)
{
    // The full message and detail go to the log; the line on screen shows only the message.
    qWarning("station: %s (%s)", qPrintable(message), qPrintable(detail));
    const QString line = QStringLiteral(u"خطا: ") + message;
    // The line is cut with an ellipsis to the label's width less 16 pixels; the detail stays in
    // the tooltip.
    lblError->setText(lblError->fontMetrics().elidedText(line, Qt::ElideRight, lblError->width() - 16));
    lblError->setToolTip(detail);
    lblError->show();
    lblError->raise();
    // Restarting the timer keeps the newest error on screen for the full 15 seconds.
    m_errorTimer->start();
}

// -------------------------------------------------------------- keyboard

bool frmClient::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees keys of every widget in the application; only presses to this window or its
    // children while it is active are routed.
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Other windows' keys and keys while another window is active pass on untouched.
        if (w && (w == this || isAncestorOf(w)) && isActiveWindow())
            return handleKey(watched, static_cast<QKeyEvent *>(event));
    } else if (event->type() == QEvent::FocusIn && watched == txtFactorID) {
        // Select after the click that gave the focus has placed the cursor.
        QTimer::singleShot(0, this, &frmClient::selectNumberBox);
    }
    // Events not taken here go on to the watched widget.
    return QWidget::eventFilter(watched, event);
}

KeyTarget frmClient::keyTarget(QObject *watched) const
{
    // The router is told which box the key went to; any other line edit is OtherBox, anything else
    // NoBox.
    if (watched == txtFactorID)
        return KeyTarget::NumberBox;
    if (watched == txtAccountingYear)
        return KeyTarget::YearBox;
    if (watched == txtDates)
        return KeyTarget::DateBox;
    return qobject_cast<QLineEdit *>(watched) ? KeyTarget::OtherBox : KeyTarget::NoBox;
}

bool frmClient::handleKey(QObject *watched, QKeyEvent *key)
{
    // Before startUp succeeds there is no station, and every key passes on.
    if (!m_station)
        return false;
    auto *box = qobject_cast<QLineEdit *>(watched);
    KeyPress press;
    press.target = keyTarget(watched);
    press.box = box;
    press.boxText = box ? box->text() : QString();
    press.key = key->key();
    press.text = key->text();
    // The press carries the time from the form's clock in milliseconds.
    press.timeMs = m_clock.elapsedMs();
    // m_keys decides what the key does; the switch below only carries out its decision.
    const KeyRoute route = m_keys.route(press);

    switch (route.action) {
    case KeyRoute::PassOn:
        return false;
    case KeyRoute::FocusNumberBox:
        txtFactorID->setFocus(Qt::ShortcutFocusReason);
        return true;
    case KeyRoute::FocusDateBox:
        txtDates->setFocus(Qt::ShortcutFocusReason);
        return true;
    case KeyRoute::ShowOrder:
        showAction();
        return true;
    case KeyRoute::ShowDateList:
        dateListAction();
        return true;
    case KeyRoute::StepDate:
        modCalendar::StepDateBox(txtDates, route.stepCode);
        return true;
    case KeyRoute::RetypeDigit: {
        // The route's text holds a digit; its offset from '0' gives the Qt key, so "7" becomes
        // Qt::Key_0 + 7, that is Qt::Key_7, with the original modifiers and repeat.
        QKeyEvent translated(QEvent::KeyPress, Qt::Key_0 + (route.text.at(0).unicode() - u'0'), key->modifiers(),
                             route.text, key->isAutoRepeat(), ushort(key->count()));
        // sendEvent goes through the application's filters, so the retyped key passes this filter
        // again.
        QCoreApplication::sendEvent(watched, &translated);
        return true;
    }
    case KeyRoute::StartInNumberBox: {
        txtFactorID->setFocus(Qt::OtherFocusReason);
        // The number box is cleared so the key starts a new number, then the same key is sent to
        // it.
        txtFactorID->clear();
        QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), route.text, key->isAutoRepeat(),
                        ushort(key->count()));
        QCoreApplication::sendEvent(txtFactorID, &again);
        return true;
    }
    case KeyRoute::ScanFromBox:
        // The box that took the scanner's keys gets back its text from before the scan; the
        // scanned text goes to the number box and is shown.
        if (box)
            box->setText(route.restoreText);
        txtFactorID->setFocus(Qt::OtherFocusReason);
        txtFactorID->setText(route.text);
        showAction();
        return true;
    }
    return false;
}

} // namespace station
