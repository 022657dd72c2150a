/*
 * Implements a printer list widget that creates a QTreeView on its first show and fills it from a
 * PrinterCollection, one row per printer showing that printer's settings. Stored stock properties
 * (colours, font, enabled state, border, appearance) are pushed onto the list by refreshAtPaint,
 * so most setters only store a value and schedule a repaint. A right-click menu encodes each
 * choice as a numeric command id, and carryOutMenuCommand decodes it into PrinterCommands calls.
 * Pl* methods form a scripting layer returning PlResult failure codes, reached through invoke.
 * PropertyBag load and save persist the stock properties. Host lets PrinterCommands refill the
 * list and emit signals through the control.
 */
#include "printerlistctrl.h"

#include "aboutdialog.h"
#include "plistdispatch.h"
#include "printerlistmodel.h"

#include "core/printercollection.h"
#include "core/printercommands.h"
#include "core/spooler.h"

#include "shared/colorvalue.h"
#include "shared/propertybag.h"
#include "shared/twips.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

using plist::CPrinter;
using plist::PlResult;

// Adapter through which PrinterCommands reaches the control: the row count, a refill, the two
// change signals and the error-message setting and display. It holds a reference, so it must not
// outlive the control that owns it through m_host.
class PrinterListCtrl::Host final : public plist::PrinterListHost
{
public:
    explicit Host(PrinterListCtrl &ctrl) : m_ctrl(ctrl) {}
    int listRowCount() const override { return m_ctrl.listRowCount(); }
    void fillList() override { m_ctrl.FillList(); }
    // The signal is emitted on the control itself, so anything connected to the control also sees
    // changes made through PrinterCommands.
    void firePrinterPropertyChanged(qint16 property) override { emit m_ctrl.OnPrinterPropertyChanged(property); }
    void fireDefaultChanged(qint16 oldDefault, qint16 newDefault) override
    {
        emit m_ctrl.OnDefaultChanged(oldDefault, newDefault);
    }
    bool displayErrorMessages() const override { return m_ctrl.m_displayErrorMessages; }
    void showErrorMessage(const QString &text) override { m_ctrl.showErrorMessage(text); }

private:
    PrinterListCtrl &m_ctrl;
};

namespace {

// Titles by column position, in the order FillList appends cells. FillList takes the first 11, or
// all 12 when platformCode is 2, so "Form" appears only then.
const char *const kColumnHeaders[] = {
    "Name", "Device", "Port", "Default", "Orientation", "Paper", "Bin",
    "Duplex", "Color", "Copies", "Resolution", "Form",
};

// The six setting families the scripting interface reads the same way: the
// current value as text, the offered constants and names (position i of one
// belongs to position i of the other), and the lookups between them. Paper
// sources, sizes and orientations come from the printer's driver; duplex,
// colour and resolution are the same fixed lists for every printer.
enum Family { Bin, Paper, Orientation, Duplex, Color, Resolution };

// One row of the family table: three readers for a printer, plus the error code and text returned
// when a constant or a name is not offered.
struct SettingFamily
{
    QString (*current)(CPrinter &);
    QList<qint16> (*constants)(CPrinter &);
    QStringList (*names)(CPrinter &);
    qint32 unknownConstantCode;
    const char *unknownConstant;
    qint32 unknownNameCode;
    const char *unknownName;
};

// Indexed by Family, so entries must stay in enum order: Bin, Paper, Orientation, Duplex, Color,
// Resolution. For example, kFamilies[Color] offers constants {2, 1} paired with "Color" and
// "Monochrome".
const std::array<SettingFamily, 6> kFamilies{{
    {[](CPrinter &p) { return p.binName(); }, [](CPrinter &p) { return p.binConstants(); },
     [](CPrinter &p) { return p.binNames(); }, plist::PLE_INVALID_CONSTANT, "Invalid Bin Constant",
     plist::PLE_INVALID_NAME, "Invalid Bin Name"},
    {[](CPrinter &p) { return p.paperName(); }, [](CPrinter &p) { return p.paperConstants(); },
     [](CPrinter &p) { return p.paperNames(); }, plist::PLE_INVALID_PAGE, "Invalid Page Constant",
     plist::PLE_INVALID_PAGE_NAME, "Invalid Page Name"},
    {[](CPrinter &p) { return p.orientationName(); }, [](CPrinter &p) { return p.orientationConstants(); },
     [](CPrinter &p) { return p.orientationNames(); }, plist::PLE_INVALID_ORIENTATION,
     "Invalid Orientation Constant", plist::PLE_INVALID_ORIENTATION_NAME, "Invalid Orientation Name"},
    // The fixed lists keep the order hosts have always been given; an
    // unknown constant of theirs has always been reported with the index code.
    {[](CPrinter &p) { return p.duplexText(); }, [](CPrinter &) { return QList<qint16>{1, 3, 2}; },
     [](CPrinter &) { return QStringList{QStringLiteral("None"), QStringLiteral("Horizontal"), QStringLiteral("Vertical")}; },
     plist::PLE_INVALID_PRINTER_INDEX, "Invalid Duplex Constant", plist::PLE_INVALID_NAME, "Invalid Duplex Name"},
    {[](CPrinter &p) { return p.colorText(); }, [](CPrinter &) { return QList<qint16>{2, 1}; },
     [](CPrinter &) { return QStringList{QStringLiteral("Color"), QStringLiteral("Monochrome")}; },
     plist::PLE_INVALID_PRINTER_INDEX, "Invalid Color Constant", plist::PLE_INVALID_NAME, "Invalid Color Name"},
    {[](CPrinter &p) { return p.resolutionText(); }, [](CPrinter &) { return QList<qint16>{-4, -3, -2, -1}; },
     [](CPrinter &) {
         return QStringList{QStringLiteral("High"), QStringLiteral("Medium"), QStringLiteral("Low"), QStringLiteral("Draft")};
     },
     plist::PLE_INVALID_PRINTER_INDEX, "Invalid Resolution Constant", plist::PLE_INVALID_NAME,
     "Invalid Resolution Name"},
}};

// The three plain readers cannot fail; each caller has already passed PL_CHECK, so p is a valid
// printer.
PlResult currentText(Family f, CPrinter *p, QString *out)
{
    *out = kFamilies[f].current(*p);
    return PlResult::success();
}

PlResult constantsOf(Family f, CPrinter *p, QList<qint16> *out)
{
    *out = kFamilies[f].constants(*p);
    return PlResult::success();
}

PlResult namesOf(Family f, CPrinter *p, QStringList *out)
{
    *out = kFamilies[f].names(*p);
    return PlResult::success();
}

// The constant's position in the constants list picks the name at the same position. For example,
// Duplex constant 3 is at position 1 and gives "Horizontal", while constant 4 is absent and fails
// with the family's unknown-constant code and text. The upper bound guards driver lists of unequal
// length.
PlResult nameAtConstant(Family f, CPrinter *p, qint16 constant, QString *out)
{
    const SettingFamily &family = kFamilies[f];
    const QList<qint16> constants = family.constants(*p);
    const QStringList names = family.names(*p);
    const qsizetype i = constants.indexOf(constant);
    if (i < 0 || i >= names.size())
        return PlResult::failure(family.unknownConstantCode, QString::fromLatin1(family.unknownConstant));
    *out = names.at(i);
    return PlResult::success();
}

// The reverse lookup. For example, Resolution "Low" is at position 2 and gives -2, but "low" is
// not found, because the name must match exactly, and fails with the unknown-name code.
PlResult constantAtName(Family f, CPrinter *p, const QString &name, qint16 *out)
{
    const SettingFamily &family = kFamilies[f];
    const QList<qint16> constants = family.constants(*p);
    const qsizetype i = family.names(*p).indexOf(name); // exact comparison
    if (i < 0 || i >= constants.size())
        return PlResult::failure(family.unknownNameCode, QString::fromLatin1(family.unknownName));
    *out = constants.at(i);
    return PlResult::success();
}

// Shared failure for rejected values, used by the colour, appearance and column setters and by
// loadProperties.
PlResult invalidPropertyValue()
{
    return PlResult::failure(plist::PLE_INVALID_PROPERTY_VALUE, QStringLiteral("Invalid Property Value"));
}

// A colour property must name an RGB value: a plain 0x00BBGGRR, a
// palette-relative RGB (0x02BBGGRR) or one of the known system colours.
bool translatesToRgb(quint32 v)
{
    // The top byte selects the kind of value. For example, 0x02123456 and 0x00123456 pass; a 0x80
    // value passes only if its low 24 bits do not exceed shop::SysInfoBackground; a top byte of
    // 0x01 fails.
    switch (v >> 24) {
    case 0x00:
    case 0x02:
        return true;
    case 0x80:
        return (v & 0x00FFFFFFu) <= shop::SysInfoBackground;
    default:
        return false;
    }
}

// Clears the palette-relative top byte, so 0x020000FF reaches toQColor as 0x000000FF.
// System-colour values are passed through unchanged.
QColor rgbOf(quint32 v)
{
    if ((v >> 24) == 0x02)
        v &= 0x00FFFFFFu;
    return shop::toQColor(v);
}

// Converts pixels to twips, then twips to HIMETRIC at 2540 units per inch, so one inch's worth of
// pixels becomes 2540.
qint32 pixelsToHimetric(int px)
{
    return qint32(qRound(shop::twips::fromPixels(px) * 2540.0 / shop::twips::kTwipsPerInch));
}

// Reverses pixelsToHimetric: HIMETRIC to twips, then twips to pixels.
int himetricToPixels(qint32 hm)
{
    return shop::twips::toPixels(hm * shop::twips::kTwipsPerInch / 2540.0);
}

// Flattens nested submenus depth-first into their leaf actions, skipping separators and the
// entries that only open a submenu, so every command item can be wired up.
void collectActions(QMenu *menu, QList<QAction *> *out)
{
    for (QAction *a : menu->actions()) {
        if (a->menu())
            collectActions(a->menu(), out);
        else if (!a->isSeparator())
            out->append(a);
    }
}

} // namespace

// Uses the system spooler; the other constructor accepts any PrintSpooler and hands it to the
// collection.
PrinterListCtrl::PrinterListCtrl(QWidget *parent)
    : PrinterListCtrl(plist::createSystemSpooler(), parent)
{
}

PrinterListCtrl::PrinterListCtrl(std::unique_ptr<plist::PrintSpooler> spooler, QWidget *parent)
    : QWidget(parent)
    , m_printers(std::make_unique<plist::PrinterCollection>(std::move(spooler)))
{
    // The list window is not made here; createListWindow makes it on the first show.
    init();
}

PrinterListCtrl::~PrinterListCtrl()
{
    // The collection writes its log when it goes; the commands refer to it.
    m_commands.reset();
    m_printers.reset();
}

// Order matters: the log flag is set on the collection first, and the commands are built after
// both the collection and the Host they reference exist.
void PrinterListCtrl::init()
{
    m_printers->setWriteLog(m_logToFile);
    m_host = std::make_unique<Host>(*this);
    m_commands = std::make_unique<plist::PrinterCommands>(*m_printers, *m_host);
    m_model = new plist::PrinterListModel(this);
    m_font = QWidget::font();
    m_columnWidths.fill(100);
    m_columnHidden.fill(false);
    const qint16 def = m_printers->defaultIndex();
    // Starts on the default printer. For example, a default at 2 gives 2, and no default (-1)
    // gives row 0.
    m_selectedIndex = def == -1 ? 0 : def;
    setMinimumSize(32, 32);
    resize(320, 160);
}

// ---------------------------------------------------------------- window

void PrinterListCtrl::createListWindow()
{
    // Runs its body once; later shows find the list and return at once.
    if (m_list)
        return;
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("printerList"));
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    // Together with SelectRows and SingleSelection, exactly one whole row is highlighted.
    m_list->setAllColumnsShowFocus(true); // full-row select
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setIconSize(QSize(16, 16));
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // A minimum section size of 0 lets a hidden column be a zero-width section rather than a
    // removed one.
    m_list->header()->setMinimumSectionSize(0);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsMovable(false);
    m_list->setModel(m_model);
    // The viewport is watched so that every left press can raise OnClick; see eventFilter.
    m_list->viewport()->installEventFilter(this);
    // Focus given to the control passes on to the list.
    setFocusProxy(m_list);

    // Both signals arrive on one click, but onRowActivated emits OnSelectedChanged only when the
    // row really changes.
    connect(m_list, &QAbstractItemView::clicked, this, &PrinterListCtrl::onRowActivated);
    connect(m_list, &QAbstractItemView::activated, this, &PrinterListCtrl::onRowActivated);
    connect(m_list, &QWidget::customContextMenuRequested, this, &PrinterListCtrl::ShowContextMenu);

    applyListStyle();
    m_list->setGeometry(contentsRect());
    m_list->show();
    // With auto-load off, the list stays empty until PlLoadList or a menu command calls FillList.
    if (m_autoLoad)
        FillList();
    // Applies the stored font, colours, enabled state and selection to the new list.
    refreshAtPaint();
}

// Called at list creation, when Appearance or BorderVisible change, and after loading properties;
// it does nothing before the list exists.
void PrinterListCtrl::applyListStyle()
{
    if (!m_list)
        return;
    // A sunken edge for the 3-D look, else the list's thin border alone.
    if (m_appearance == 1)
        m_list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    else
        m_list->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Without a tab stop the list takes focus only by click, so Tab skips it.
    m_list->setFocusPolicy(m_tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    const int border = m_borderVisible ? 1 : 0;
    // A 1-pixel margin leaves room for the rectangle paintEvent draws around the list.
    setContentsMargins(border, border, border, border);
    m_list->setGeometry(contentsRect());
}

void PrinterListCtrl::showEvent(QShowEvent *event)
{
    // The list is created before the base handling, so the first show already displays it.
    createListWindow();
    QWidget::showEvent(event);
}

void PrinterListCtrl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_list)
        m_list->setGeometry(contentsRect());
}

// Draws the border in the margin left by applyListStyle, then brings the list up to date.
void PrinterListCtrl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_borderVisible && m_list) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    // The painter is finished before refreshAtPaint changes the child list and possibly the
    // control's enabled state.
    p.end();
    refreshAtPaint();
}

// What the control's drawing brings up to date: the list's font, colours,
// bounds, enabled state and the selection, each only when it differs so that
// a refresh never schedules another paint of its own.
void PrinterListCtrl::refreshAtPaint()
{
    // m_refreshing stops a nested call made while the list is being changed from running the
    // refresh again.
    if (!m_list || m_refreshing)
        return;
    m_refreshing = true;
    if (m_list->font() != m_font)
        m_list->setFont(m_font);

    QPalette pal = m_list->palette();
    const QColor back = rgbOf(m_backColor);
    const QColor fore = rgbOf(m_foreColor);
    if (pal.color(QPalette::Base) != back || pal.color(QPalette::Text) != fore) {
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::Text, fore);
        m_list->setPalette(pal);
    }
    if (m_list->geometry() != contentsRect())
        m_list->setGeometry(contentsRect());
    // m_enabled is the stored property; the widget's state follows it.
    if (isEnabled() != (m_enabled != 0))
        setEnabled(m_enabled != 0);

    // A negative selection falls back to the default. For example, with m_selectedIndex -1 and
    // default 2, row 2 is selected and stored; if the default is also -1, selectRow ignores it and
    // -1 is stored.
    const int row = m_selectedIndex >= 0 ? m_selectedIndex : m_printers->defaultIndex();
    selectRow(row);
    m_selectedIndex = qint16(row);
    m_refreshing = false;
}

// Ignores rows outside the model, and returns early when the row is already current and selected,
// so no selection change or repaint follows.
void PrinterListCtrl::selectRow(int row)
{
    if (!m_list)
        return;
    QItemSelectionModel *sel = m_list->selectionModel();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex idx = m_model->index(row, 0);
    if (sel->currentIndex().row() == row && sel->isRowSelected(row, {}))
        return;
    sel->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool PrinterListCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // Every left press in the viewport raises OnClick, even on empty space, before the list sees
    // it. The press is not consumed, so the list still handles it.
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            emit OnClick();
    }
    return QWidget::eventFilter(watched, event);
}

void PrinterListCtrl::onRowActivated(const QModelIndex &index)
{
    // While the context menu is open, any activation is undone by putting the list back on the
    // control's own selection.
    if (m_menuOpen) {
        selectRow(m_selectedIndex);
        return;
    }
    const qint16 old = m_selectedIndex;
    // The activated row is the one the click selected. A repaint between the
    // press and the release may already have put the list back on the old
    // selection, so the row comes from the activation itself.
    qint16 now = -1;
    if (index.isValid()) {
        now = qint16(index.row());
        selectRow(now);
    } else {
        const QModelIndexList rows = m_list->selectionModel()->selectedRows();
        now = rows.isEmpty() ? qint16(-1) : qint16(rows.first().row());
    }
    m_selectedIndex = now;
    // For example, with old 0 and a click on row 2, OnSelectedChanged(0, 2) is sent once; the
    // second call from the same click finds the row unchanged.
    if (old != now)
        emit OnSelectedChanged(old, now);
}

int PrinterListCtrl::listRowCount() const
{
    return m_model->rowCount();
}

void PrinterListCtrl::FillList()
{
    // Before the list exists there is nothing to fill; the columns are then
    // created by the first fill that has a list to put them in.
    if (!m_list)
        return;
    if (!m_columnsCreated) {
        m_columnsCreated = true;
        // For example, platformCode 2 gives 12 columns, including Form; any other code gives 11.
        m_columnCount = m_printers->platformCode() == 2 ? 12 : 11;
        QStringList headers;
        for (int c = 0; c < m_columnCount; ++c)
            headers << QString::fromLatin1(kColumnHeaders[c]);
        m_model->setColumns(headers);
        // Hidden columns start at width 0, others at their stored width, which is 100 from init
        // unless changed.
        for (int c = 0; c < m_columnCount; ++c)
            m_list->header()->resizeSection(c, m_columnHidden[size_t(c)] ? 0 : m_columnWidths[size_t(c)]);
    }

    // Every row shows its printer's settings: read the printers together.
    m_printers->loadAll();
    std::vector<plist::PrinterListModel::Row> rows;
    const int def = m_printers->defaultIndex();
    for (int i = 0; i < m_printers->count(); ++i) {
        CPrinter *p = m_printers->printer(i);
        plist::PrinterListModel::Row row;
        // Case-sensitive: "Office FAX" gets a fax picture, "Office Fax" a printer picture. The
        // default printer gets the default variant of either.
        const bool fax = p->printerName().contains(QLatin1String("FAX"), Qt::CaseSensitive);
        if (fax)
            row.image = i == def ? plist::RowImageDefaultFax : plist::RowImageFax;
        else
            row.image = i == def ? plist::RowImageDefaultPrinter : plist::RowImagePrinter;
        // Cells follow kColumnHeaders order; the Form cell is added only when that column exists.
        row.cells << p->printerName() << p->driverName() << p->portName()
                  << (i == def ? QStringLiteral("Yes") : QStringLiteral("No"))
                  << p->orientationName() << p->paperName() << p->binName()
                  << p->duplexText() << p->colorText() << QString::number(p->readCopies())
                  << p->resolutionText();
        if (m_columnCount > ColForm)
            row.cells << p->formName();
        rows.push_back(std::move(row));
    }
    // The model takes the whole row set at once, replacing earlier rows.
    m_model->setRows(std::move(rows));
    // Rebuilding the rows drops the list's selection; the control's own
    // selection comes back as a repaint would bring it.
    refreshAtPaint();
    update();
}

QRect PrinterListCtrl::rowBounds(int row) const
{
    // Requires the list to exist. A row that is not laid out gives an invalid cell and an empty
    // rectangle.
    const QRect cell = m_list->visualRect(m_model->index(row, 0));
    if (!cell.isValid())
        return {};
    // The left edge moves with horizontal scrolling, and the width spans every column. A point
    // right of the last column, or on a row other than this one, is therefore outside.
    const int left = -m_list->header()->offset();
    return QRect(left, cell.top(), m_list->header()->length(), cell.height());
}

// ---------------------------------------------------------------- menu

std::unique_ptr<QMenu> PrinterListCtrl::buildContextMenu(int row)
{
    // Command ids carry family and position: bins 400+j, forms 501+j, paper sizes 703+j, fixed
    // items with fixed ids; carryOutMenuCommand reverses this mapping. Returns null when the row
    // has no printer or the list is missing.
    CPrinter *r = m_printers->printer(row);
    if (!r || !m_list)
        return nullptr;
    auto menu = std::make_unique<QMenu>(m_list);
    // Each action's data holds its command id, which is how ShowContextMenu learns the choice.
    auto item = [](QMenu *m, const QString &text, int command, bool checkable, bool checked) {
        QAction *a = m->addAction(text);
        a->setData(command);
        // Only the current choice carries a mark, as in the system's menus;
        // unchecked items stay plain rather than showing empty boxes.
        if (checkable && checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        return a;
    };

    const QStringList bins = r->binNames();
    // Driver-supplied submenus appear only when the driver offers items; orientation appears only
    // when more than one constant is offered.
    if (!bins.isEmpty()) {
        QMenu *sub = menu->addMenu(QStringLiteral("Set &Bin"));
        const QString current = r->binName();
        for (int j = 0; j < bins.size(); ++j)
            item(sub, bins.at(j), 400 + j, true, bins.at(j) == current);
    }
    if (m_printers->formsSupported()) {
        const QStringList forms = r->formNames();
        if (!forms.isEmpty()) {
            QMenu *sub = menu->addMenu(QStringLiteral("Set &Form"));
            const QString current = r->formName();
            for (int j = 0; j < forms.size(); ++j)
                item(sub, forms.at(j), 501 + j, true, forms.at(j) == current);
        }
    }
    if (r->orientationConstants().size() > 1) {
        QMenu *sub = menu->addMenu(QStringLiteral("Set &Orientation"));
        // Portrait is checked when dmOrientation is 1, and Landscape in every other case.
        const bool portrait = r->dmOrientation() == 1;
        item(sub, QStringLiteral("Portrait"), 602, true, portrait);
        item(sub, QStringLiteral("Landscape"), 603, true, !portrait);
    }
    const QStringList papers = r->paperNames();
    if (!papers.isEmpty()) {
        QMenu *sub = menu->addMenu(QStringLiteral("Set &Paper Size"));
        const QString current = r->paperName();
        for (int j = 0; j < papers.size(); ++j)
            item(sub, papers.at(j), 703 + j, true, papers.at(j) == current);
    }
    // The default printer's own row offers no Set Default.
    if (row != m_printers->defaultIndex())
        item(menu.get(), QStringLiteral("Set &Default"), 805, false, false);
    {
        QMenu *sub = menu->addMenu(QStringLiteral("Set &Duplex"));
        const qint16 d = r->dmDuplex();
        item(sub, QStringLiteral("None"), 905, true, d == 1);
        item(sub, QStringLiteral("Duplex Vertical"), 906, true, d == 2);
        item(sub, QStringLiteral("Duplex Horizontal"), 907, true, d == 3);
    }
    {
        QMenu *sub = menu->addMenu(QStringLiteral("Set &Color"));
        const qint16 c = r->dmColor();
        item(sub, QStringLiteral("Monochrome"), 1007, true, c == 1);
        item(sub, QStringLiteral("Color"), 1008, true, c == 2);
    }
    {
        QMenu *sub = menu->addMenu(QStringLiteral("Set &Resolution"));
        r->resolutionText(); // brings resolutionIsDpi up to date
        // In DPI mode each offered pair is an unchecked item 1106+i; otherwise four quality items,
        // 1106 to 1109, are checked against dmPrintQuality values -4 to -1.
        if (r->resolutionIsDpi()) {
            const auto resolutions = r->resolutions();
            for (int i = 0; i < resolutions.size(); ++i)
                item(sub, QStringLiteral("DPI X: %1, DPI Y: %2").arg(resolutions.at(i).first).arg(resolutions.at(i).second),
                     1106 + i, false, false);
        } else {
            const qint16 q = r->dmPrintQuality();
            item(sub, QStringLiteral("High Resolution"), 1106, true, q == -4);
            item(sub, QStringLiteral("Medium Resolution"), 1107, true, q == -3);
            item(sub, QStringLiteral("Low Resolution"), 1108, true, q == -2);
            item(sub, QStringLiteral("Draft Resolution"), 1109, true, q == -1);
        }
    }
    // Hide Column acts on the column under the click, which ShowContextMenu records before the
    // menu opens.
    item(menu.get(), QStringLiteral("Hide &Column"), 1209, false, false);
    item(menu.get(), QStringLiteral("Show &All Columns"), 1310, false, false);
    return menu;
}

void PrinterListCtrl::ShowContextMenu(const QPoint &viewportPos)
{
    // A ShowMenu value of 0 turns the menu off.
    if (!m_list || m_showMenu == 0)
        return;
    // A right-click on a row selects that row first (the list's own
    // selection; the control's selectedIndex follows activations only).
    const QModelIndex at = m_list->indexAt(viewportPos);
    if (at.isValid())
        selectRow(at.row());
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    // After a right-click on row 3 the selection is row 3, so the check passes. A click below the
    // last row leaves the old selection, whose bounds do not contain the point, so no menu opens.
    const int s = selected.first().row();
    if (!rowBounds(s).contains(viewportPos))
        return;
    // Taken at the click, before the menu opens; carryOutMenuCommand hides it only if validColumn
    // accepts it.
    const int hideTarget = m_list->columnAt(viewportPos.x());

    std::unique_ptr<QMenu> menu = buildContextMenu(s);
    if (!menu)
        return;
    int chosen = -1;
    QList<QAction *> actions;
    collectActions(menu.get(), &actions);
    for (QAction *a : actions) {
        // chosen is captured by reference, which holds because exec blocks until the menu closes.
        // The connections end with the menu, which is their context object.
        connect(a, &QAction::triggered, menu.get(), [&chosen, a] {
            chosen = a->data().toInt();
            // A choice closes the whole menu chain, as the user's click does.
            while (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
    }
    // Set during exec so that activations from the click that closes the menu do not move the
    // selection. Cancelling clears it here; otherwise carryOutMenuCommand clears it.
    m_menuOpen = true;
    menu->exec(m_list->viewport()->mapToGlobal(viewportPos));
    if (chosen < 0) {
        m_menuOpen = false;
        return;
    }
    carryOutMenuCommand(s, chosen, hideTarget);
}

void PrinterListCtrl::carryOutMenuCommand(int row, int command, int hideTarget)
{
    // Decodes the id by range: the offset from each family's base is the position in that
    // printer's list, checked against the list's size before use.
    CPrinter *r = m_printers->printer(row);
    if (!r)
        return;
    m_menuOpen = true;
    if (command >= 400 && command <= 499) {
        m_menuOpen = false;
        const int j = command - 400;
        if (j < r->binConstants().size())
            m_commands->SetSelectedBin(row, r->binConstants().at(j));
    } else if (command >= 500 && command <= 599) {
        const int j = command - 501;
        if (j >= 0 && j < r->formNames().size())
            m_commands->SetSelectedForm(row, r->formNames().at(j));
    } else if (command >= 600 && command <= 699) {
        // Portrait (602) gives position 0 and Landscape (603) position 1 of the printer's
        // orientation constants.
        const int j = command - 602;
        if (j >= 0 && j < r->orientationConstants().size())
            m_commands->SetSelectedOrientation(row, r->orientationConstants().at(j));
    } else if (command >= 700 && command <= 799) {
        const int j = command - 703;
        if (j >= 0 && j < r->paperConstants().size())
            m_commands->SetSelectedPaperSize(row, r->paperConstants().at(j));
    } else if (command >= 800 && command <= 899) {
        // The only id in this range is 805, from Set Default.
        PlSetDefaultPrinter(row);
    } else if (command >= 905 && command <= 907) {
        // For example, 906 gives 2 and 907 gives 3.
        PlSetDuplex(row, qint16(command - 904));
    } else if (command == 1007 || command == 1008) {
        // 1007 gives 1 and 1008 gives 2.
        PlSetColor(row, qint16(command - 1006));
    } else if (command >= 1100 && command <= 1199) {
        // Ids from 1106 mean a DPI pair in one mode and a quality level in the other, so the mode
        // is refreshed and checked here the same way the menu was built.
        r->resolutionText();
        if (r->resolutionIsDpi()) {
            const int i = command - 1106;
            const auto resolutions = r->resolutions();
            if (i >= 0 && i < resolutions.size())
                PlSetResolutionDPI(row, qint16(resolutions.at(i).first), qint16(resolutions.at(i).second));
        } else if (command >= 1106 && command <= 1109) {
            // For example, 1106 gives -4 and 1108 gives -2.
            PlSetResolution(row, qint16(-4 + (command - 1106)));
        }
    } else if (command >= 1200 && command <= 1299) {
        if (validColumn(hideTarget))
            PlHideColumn(hideTarget);
    } else if (command >= 1300 && command <= 1399) {
        // Every zero-width column is shown again at its stored width.
        for (int c = 0; c < m_columnCount; ++c) {
            if (m_list && m_list->header()->sectionSize(c) == 0)
                PlShowColumn(c);
        }
    }
    // The rows are rebuilt so that they show the new settings; the menu flag is cleared only after
    // that.
    FillList();
    m_menuOpen = false;
}

void PrinterListCtrl::showErrorMessage(const QString &text)
{
    // Modal. Once the list exists it is parented to the control's window, otherwise to whatever
    // window is active.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("PrnRoster Error"), text, QMessageBox::Ok,
                    m_list ? window() : QApplication::activeWindow());
    box.exec();
}

// ---------------------------------------------------------------- queries

PlResult PrinterListCtrl::checkPrinter(int index, bool needsForms, CPrinter **printer) const
{
    // The check order decides which error is returned: an empty collection beats a bad index. For
    // example, no printers and index 5 give "No Local Printers". Indexes are checked against the
    // list's rows, so before the first FillList every index fails, even for a printer that exists.
    if (m_printers->count() == 0)
        return PlResult::failure(plist::PLE_NO_LOCAL_PRINTERS, QStringLiteral("No Local Printers"));
    if (needsForms && !m_printers->formsSupported())
        return PlResult::failure(plist::PLE_FORMS_ONLY_NT, QStringLiteral("Forms Only Valid In WinNT"));
    if (index < 0 || index >= listRowCount())
        return PlResult::failure(plist::PLE_INVALID_PRINTER_INDEX, QStringLiteral("Invalid Printer Index"));
    *printer = m_printers->printer(index);
    return PlResult::success();
}

// Declares p and returns the failure early; a function can therefore use it only once.
#define PL_CHECK(index, forms)                                                                      \
    CPrinter *p = nullptr;                                                                          \
    if (PlResult check = checkPrinter((index), (forms), &p); !check.ok())                           \
        return check;

PlResult PrinterListCtrl::PlGetBinNames(int index, QStringList *names)
{
    PL_CHECK(index, false);
    return namesOf(Bin, p, names);
}

PlResult PrinterListCtrl::PlGetBinConstants(int index, QList<qint16> *constants)
{
    PL_CHECK(index, false);
    return constantsOf(Bin, p, constants);
}

PlResult PrinterListCtrl::PlGetFormNames(int index, QStringList *names)
{
    // Forms are refused with their own error when the collection reports no forms support.
    PL_CHECK(index, true);
    *names = p->formNames();
    return {};
}

PlResult PrinterListCtrl::PlGetOrientationConstants(int index, QList<qint16> *constants)
{
    PL_CHECK(index, false);
    return constantsOf(Orientation, p, constants);
}

PlResult PrinterListCtrl::PlGetOrientationNames(int index, QStringList *names)
{
    PL_CHECK(index, false);
    return namesOf(Orientation, p, names);
}

PlResult PrinterListCtrl::PlGetPaperNames(int index, QStringList *names)
{
    PL_CHECK(index, false);
    return namesOf(Paper, p, names);
}

PlResult PrinterListCtrl::PlGetPaperConstants(int index, QList<qint16> *constants)
{
    PL_CHECK(index, false);
    return constantsOf(Paper, p, constants);
}

// Setters forward to PrinterCommands, which refills the list, fires the change signals and shows
// errors through Host.
PlResult PrinterListCtrl::PlSetBin(int index, qint16 binConstant) { return m_commands->PlSetBin(index, binConstant); }
PlResult PrinterListCtrl::PlSetForm(int index, const QString &formName) { return m_commands->PlSetForm(index, formName); }
PlResult PrinterListCtrl::PlSetOrientation(int index, qint16 c) { return m_commands->PlSetOrientation(index, c); }
PlResult PrinterListCtrl::PlSetPaper(int index, qint16 c) { return m_commands->PlSetPaper(index, c); }
PlResult PrinterListCtrl::PlSetDefaultPrinter(int index) { return m_commands->PlSetDefaultPrinter(index); }
PlResult PrinterListCtrl::PlSetDuplex(int index, qint16 c) { return m_commands->PlSetDuplex(index, c); }
PlResult PrinterListCtrl::PlSetColor(int index, qint16 c) { return m_commands->PlSetColor(index, c); }
PlResult PrinterListCtrl::PlSetResolution(int index, qint16 c) { return m_commands->PlSetResolution(index, c); }
PlResult PrinterListCtrl::PlSetResolutionDPI(int index, qint16 x, qint16 y) { return m_commands->PlSetResolutionDPI(index, x, y); }
PlResult PrinterListCtrl::PlSetCopies(int index, qint16 n) { return m_commands->PlSetCopies(index, n); }
PlResult PrinterListCtrl::PlSetMaxCopies(int index, qint16 n) { return m_commands->PlSetMaxCopies(index, n); }

PlResult PrinterListCtrl::PlGetDefaultPrinter(qint16 *index)
{
    // Only an empty collection is refused; the value is the collection's default index as it
    // stands.
    if (m_printers->count() == 0)
        return PlResult::failure(plist::PLE_NO_LOCAL_PRINTERS, QStringLiteral("No Local Printers"));
    *index = m_printers->defaultIndex();
    return {};
}

PlResult PrinterListCtrl::PlGetPrinterName(int index, QString *name)
{
    PL_CHECK(index, false);
    *name = p->printerName();
    return {};
}

PlResult PrinterListCtrl::PlGetDriverName(int index, QString *name)
{
    PL_CHECK(index, false);
    *name = p->driverName();
    return {};
}

PlResult PrinterListCtrl::PlGetPortName(int index, QString *name)
{
    PL_CHECK(index, false);
    *name = p->portName();
    return {};
}

PlResult PrinterListCtrl::PlGetSelectedIndex(qint16 *index)
{
    *index = m_selectedIndex;
    return {};
}

PlResult PrinterListCtrl::PlSetSelectedIndex(int index)
{
    // Checked against the list's rows, like checkPrinter. Setting the index this way emits no
    // OnSelectedChanged.
    if (index < 0 || index >= listRowCount())
        return PlResult::failure(plist::PLE_INVALID_PRINTER_INDEX, QStringLiteral("Invalid Printer Index"));
    selectRow(index);
    m_selectedIndex = qint16(index);
    return {};
}

PlResult PrinterListCtrl::PlGetBin(int index, QString *name)
{
    PL_CHECK(index, false);
    return currentText(Bin, p, name);
}

PlResult PrinterListCtrl::PlGetOrientation(int index, QString *name)
{
    PL_CHECK(index, false);
    return currentText(Orientation, p, name);
}

PlResult PrinterListCtrl::PlGetForm(int index, QString *name)
{
    PL_CHECK(index, true);
    *name = p->formName();
    return {};
}

PlResult PrinterListCtrl::PlGetPaper(int index, QString *name)
{
    PL_CHECK(index, false);
    return currentText(Paper, p, name);
}

PlResult PrinterListCtrl::PlGetAvailableBinName(int index, qint16 binConstant, QString *name)
{
    PL_CHECK(index, false);
    return nameAtConstant(Bin, p, binConstant, name);
}

PlResult PrinterListCtrl::PlGetAvailableBinConstant(int index, const QString &binName, qint16 *constant)
{
    PL_CHECK(index, false);
    return constantAtName(Bin, p, binName, constant);
}

PlResult PrinterListCtrl::PlGetAvailablePaperName(int index, qint16 paperConstant, QString *name)
{
    PL_CHECK(index, false);
    return nameAtConstant(Paper, p, paperConstant, name);
}

PlResult PrinterListCtrl::PlGetAvailablePaperConstant(int index, const QString &paperName, qint16 *constant)
{
    PL_CHECK(index, false);
    return constantAtName(Paper, p, paperName, constant);
}

PlResult PrinterListCtrl::PlGetAvailableOrientationName(int index, qint16 orientationConstant, QString *name)
{
    PL_CHECK(index, false);
    return nameAtConstant(Orientation, p, orientationConstant, name);
}

PlResult PrinterListCtrl::PlGetAvailableOrientationConstant(int index, const QString &orientationName, qint16 *constant)
{
    PL_CHECK(index, false);
    return constantAtName(Orientation, p, orientationName, constant);
}

PlResult PrinterListCtrl::PlGetPrinterCount(qint16 *count)
{
    *count = qint16(m_printers->count());
    return {};
}

PlResult PrinterListCtrl::AboutBox()
{
    // The dialog is modal and is owned by the active window, or by the control's window when none
    // is active.
    QWidget *owner = QApplication::activeWindow();
    if (!owner)
        owner = window();
    plist::AboutDialog dialog(owner);
    dialog.exec();
    return {};
}

PlResult PrinterListCtrl::PlGetDuplex(int index, QString *text)
{
    PL_CHECK(index, false);
    return currentText(Duplex, p, text);
}

PlResult PrinterListCtrl::PlGetAvailableDuplexConstant(int index, const QString &duplexName, qint16 *constant)
{
    PL_CHECK(index, false);
    return constantAtName(Duplex, p, duplexName, constant);
}

PlResult PrinterListCtrl::PlGetAvailableDuplexName(int index, qint16 duplexConstant, QString *name)
{
    PL_CHECK(index, false);
    return nameAtConstant(Duplex, p, duplexConstant, name);
}

PlResult PrinterListCtrl::PlGetDuplexConstants(int index, QList<qint16> *constants)
{
    PL_CHECK(index, false);
    return constantsOf(Duplex, p, constants);
}

PlResult PrinterListCtrl::PlGetDuplexNames(int index, QStringList *names)
{
    PL_CHECK(index, false);
    return namesOf(Duplex, p, names);
}

PlResult PrinterListCtrl::PlGetColor(int index, QString *text)
{
    PL_CHECK(index, false);
    return currentText(Color, p, text);
}

PlResult PrinterListCtrl::PlGetAvailableColorConstant(int index, const QString &colorName, qint16 *constant)
{
    PL_CHECK(index, false);
    return constantAtName(Color, p, colorName, constant);
}

PlResult PrinterListCtrl::PlGetAvailableColorName(int index, qint16 colorConstant, QString *name)
{
    PL_CHECK(index, false);
    return nameAtConstant(Color, p, colorConstant, name);
}

PlResult PrinterListCtrl::PlGetColorConstants(int index, QList<qint16> *constants)
{
    PL_CHECK(index, false);
    return constantsOf(Color, p, constants);
}

PlResult PrinterListCtrl::PlGetColorNames(int index, QStringList *names)
{
    PL_CHECK(index, false);
    return namesOf(Color, p, names);
}

PlResult PrinterListCtrl::PlGetResolution(int index, QString *text)
{
    PL_CHECK(index, false);
    return currentText(Resolution, p, text);
}

PlResult PrinterListCtrl::PlGetAvailableResolutionConstant(int index, const QString &resolutionName, qint16 *constant)
{
    PL_CHECK(index, false);
    return constantAtName(Resolution, p, resolutionName, constant);
}

PlResult PrinterListCtrl::PlGetAvailableResolutionName(int index, qint16 resolutionConstant, QString *name)
{
    PL_CHECK(index, false);
    return nameAtConstant(Resolution, p, resolutionConstant, name);
}

PlResult PrinterListCtrl::PlGetResolutionConstants(int index, QList<qint16> *constants)
{
    PL_CHECK(index, false);
    return constantsOf(Resolution, p, constants);
}

PlResult PrinterListCtrl::PlGetResolutionNames(int index, QStringList *names)
{
    PL_CHECK(index, false);
    return namesOf(Resolution, p, names);
}

PlResult PrinterListCtrl::PlGetCopies(int index, qint16 *copies)
{
    PL_CHECK(index, false);
    *copies = qint16(p->readCopies());
    return {};
}

PlResult PrinterListCtrl::PlIsResolutionDPI(int index, qint16 *isDpi)
{
    PL_CHECK(index, false);
    p->resolutionText(); // the flag follows the current print quality
    *isDpi = p->resolutionIsDpi() ? 1 : 0;
    return {};
}

PlResult PrinterListCtrl::PlGetResolutionDPI(int index, qint32 *xDpi, qint32 *yDpi)
{
    PL_CHECK(index, false);
    // Refreshes the DPI flag before reading it, as PlIsResolutionDPI does.
    p->resolutionText();
    if (!p->resolutionIsDpi())
        return PlResult::failure(plist::PLE_DPI_NOT_AVAILABLE, QStringLiteral("DPI Resolution Not Available"));
    *xDpi = p->dpiX();
    *yDpi = p->dpiY();
    return {};
}

#undef PL_CHECK

// Column indexes outside the created columns are refused: the width and
// hidden tables have room for 20, but a column that does not exist has
// nothing to hide or show.
PlResult PrinterListCtrl::PlShowColumn(int column)
{
    if (!validColumn(column) || !m_list)
        return invalidPropertyValue();
    // Restores the width saved when the column was hidden.
    m_list->header()->resizeSection(column, m_columnWidths[size_t(column)]);
    m_columnHidden[size_t(column)] = false;
    return {};
}

PlResult PrinterListCtrl::PlHideColumn(int column)
{
    if (!validColumn(column) || !m_list)
        return invalidPropertyValue();
    // The current width is saved before it is zeroed. For example, a 140-pixel column hides to 0
    // and shows again at 140.
    m_columnWidths[size_t(column)] = m_list->header()->sectionSize(column);
    m_list->header()->resizeSection(column, 0);
    m_columnHidden[size_t(column)] = true;
    return {};
}

PlResult PrinterListCtrl::PlSetColumnWidth(int column, qint16 width)
{
    // -1 and -2 both mean fit to contents; -3 and below are refused; 0 and above are set as given,
    // and 0 looks like a hidden column.
    if (!validColumn(column) || !m_list || width < -2)
        return invalidPropertyValue();
    if (width == -1 || width == -2) {
        // Fits both the header and the texts.
        m_list->resizeColumnToContents(column);
        const int header = m_list->header()->sectionSizeHint(column);
        // resizeColumnToContents measures only the cells, so the header's hint is enforced as a
        // minimum.
        if (m_list->header()->sectionSize(column) < header)
            m_list->header()->resizeSection(column, header);
    } else {
        m_list->header()->resizeSection(column, width);
    }
    return {};
}

PlResult PrinterListCtrl::PlGetColumnCount(qint16 *count)
{
    *count = qint16(m_columnCount);
    return {};
}

PlResult PrinterListCtrl::PlLoadList()
{
    // Before the list exists this does nothing.
    FillList();
    return {};
}

// ---------------------------------------------------------------- properties

template <typename Apply>
PlResult PrinterListCtrl::stockPut(qint32 dispId, Apply apply)
{
    // The host may veto through propertyRequestEdit; a veto leaves the value unchanged and still
    // returns without an error. Otherwise the value is applied, marked dirty, announced, repainted
    // and reported as changed.
    bool allow = true;
    emit propertyRequestEdit(dispId, &allow);
    if (!allow)
        return {};
    apply();
    m_dirty = true;
    emit propertyChanged(dispId);
    update();
    emit dataChanged();
    return {};
}

PlResult PrinterListCtrl::putBackColor(quint32 color)
{
    // Checked before the host is asked, so an invalid colour never reaches propertyRequestEdit.
    // The colour reaches the list at the repaint through refreshAtPaint.
    if (!translatesToRgb(color))
        return invalidPropertyValue();
    return stockPut(DispBackColor, [&] { m_backColor = color; });
}

PlResult PrinterListCtrl::putForeColor(quint32 color)
{
    if (!translatesToRgb(color))
        return invalidPropertyValue();
    return stockPut(DispForeColor, [&] { m_foreColor = color; });
}

PlResult PrinterListCtrl::putFont(const QFont &font)
{
    // Applied at once when the list exists; otherwise refreshAtPaint applies m_font after the list
    // is made.
    return stockPut(DispFont, [&] {
        m_font = font;
        if (m_list) {
            m_list->setFont(m_font);
            m_list->update();
        }
    });
}

PlResult PrinterListCtrl::putEnabled(qint16 enabled)
{
    return stockPut(DispEnabled, [&] {
        m_enabled = enabled;
        setEnabled(enabled != 0);
    });
}

PlResult PrinterListCtrl::putTabStop(qint16 tabStop)
{
    return stockPut(DispTabStop, [&] {
        // Compares truth values, so changing 1 to -1 stores the new value without touching the
        // focus policy.
        const bool changed = (m_tabStop != 0) != (tabStop != 0);
        m_tabStop = tabStop;
        if (changed && m_list)
            m_list->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    });
}

PlResult PrinterListCtrl::putBorderVisible(qint16 visible)
{
    return stockPut(DispBorderVisible, [&] {
        const bool changed = (m_borderVisible != 0) != (visible != 0);
        m_borderVisible = visible;
        if (changed && m_list)
            applyListStyle();
    });
}

PlResult PrinterListCtrl::putAppearance(qint16 appearance)
{
    // Only 0 (flat) and 1 (sunken 3-D) are accepted; see applyListStyle.
    if (appearance != 0 && appearance != 1)
        return invalidPropertyValue();
    return stockPut(DispAppearance, [&] {
        const bool changed = m_appearance != appearance;
        m_appearance = appearance;
        if (changed && m_list)
            applyListStyle();
    });
}

PlResult PrinterListCtrl::putVisible(qint32 visible)
{
    // Not a stock put: no edit request and no change signal. Before the list exists the value is
    // neither stored nor applied.
    if (visible == m_visible || !m_list)
        return {};
    m_visible = visible;
    setVisible(visible != 0);
    return {};
}

PlResult PrinterListCtrl::putShowMenu(qint32 showMenu)
{
    // Any non-zero value enables the menu; ShowContextMenu reads it at each right-click.
    m_showMenu = showMenu;
    return {};
}

PlResult PrinterListCtrl::putPlAutoLoad(qint32 autoLoad)
{
    // Read only in createListWindow, so it matters only before the first show.
    m_autoLoad = autoLoad != 0 ? 1 : 0;
    return {};
}

// The flag really decides whether the log file is written when the control
// goes: a host that switches it off gets no file.
PlResult PrinterListCtrl::putLogToFile(qint16 value)
{
    // Only -1 counts as on; for example, 1 turns logging off.
    m_logToFile = value == -1;
    m_printers->setWriteLog(m_logToFile);
    return {};
}

PlResult PrinterListCtrl::putDisplayErrorMessages(qint16 value)
{
    // As with logging, only -1 turns the message boxes on.
    m_displayErrorMessages = value == -1;
    return {};
}

// ---------------------------------------------------------------- persistence

namespace {
const QString kKeyForeColor = QStringLiteral("ForeColor");
const QString kKeyBackColor = QStringLiteral("BackColor");
// The extents are stored in HIMETRIC units, converted from the pixel size.
const QString kKeyExtentX = QStringLiteral("_cx");
const QString kKeyExtentY = QStringLiteral("_cy");
const QString kKeyAppearance = QStringLiteral("Appearance");
const QString kKeyBorderVisible = QStringLiteral("BorderVisible");
const QString kKeyEnabled = QStringLiteral("Enabled");
const QString kKeyTabStop = QStringLiteral("TabStop");
const QString kKeyVisible = QStringLiteral("Visible");
const QString kKeyFont = QStringLiteral("Font");
} // namespace

void PrinterListCtrl::saveProperties(shop::PropertyBag &bag) const
{
    // Every value is written: the host's form keeps the whole set.
    bag.writeProperty(kKeyForeColor, shop::PropValue::int32(qint32(m_foreColor)));
    bag.writeProperty(kKeyBackColor, shop::PropValue::int32(qint32(m_backColor)));
    bag.writeProperty(kKeyExtentX, shop::PropValue::int32(pixelsToHimetric(width())));
    bag.writeProperty(kKeyExtentY, shop::PropValue::int32(pixelsToHimetric(height())));
    bag.writeProperty(kKeyAppearance, shop::PropValue::int16(m_appearance));
    bag.writeProperty(kKeyBorderVisible, shop::PropValue::int16(m_borderVisible));
    bag.writeProperty(kKeyEnabled, shop::PropValue::int16(m_enabled));
    bag.writeProperty(kKeyTabStop, shop::PropValue::int16(m_tabStop));
    bag.writeProperty(kKeyVisible, shop::PropValue::int32(m_visible));
    bag.writeProperty(kKeyFont, shop::PropValue::font(m_font));
    // Saving clears the dirty flag that stockPut sets.
    m_dirty = false;
}

PlResult PrinterListCtrl::loadProperties(const shop::PropertyBag &bag)
{
    // Reads every value first, validates all of them, and assigns only after the last check, so a
    // single bad value leaves the control untouched. A missing key falls back to the current
    // value.
    bool ok = true;
    auto readInt = [&](const QString &key, qint32 current) {
        bool good = true;
        // A value that will not convert to an integer marks the whole load as failed.
        const qint32 v = bag.readProperty(key, shop::PropValue::int32(current)).toInt32(&good);
        ok = ok && good;
        return v;
    };
    const quint32 fore = quint32(readInt(kKeyForeColor, qint32(m_foreColor)));
    const quint32 back = quint32(readInt(kKeyBackColor, qint32(m_backColor)));
    const qint32 cx = readInt(kKeyExtentX, pixelsToHimetric(width()));
    const qint32 cy = readInt(kKeyExtentY, pixelsToHimetric(height()));
    const qint32 appearance = readInt(kKeyAppearance, m_appearance);
    const qint32 border = readInt(kKeyBorderVisible, m_borderVisible);
    const qint32 enabled = readInt(kKeyEnabled, m_enabled);
    const qint32 tabStop = readInt(kKeyTabStop, m_tabStop);
    const qint32 visible = readInt(kKeyVisible, m_visible);
    bool fontOk = true;
    const QFont font = bag.readProperty(kKeyFont, shop::PropValue::font(m_font)).toFont(&fontOk);

    // For example, a BorderVisible of 40000 does not fit 16 bits and fails the load.
    auto fits16 = [](qint32 v) { return v >= -32768 && v <= 32767; };
    // Visible is not range-checked; putVisible decides what happens to it.
    if (!ok || !fontOk || !translatesToRgb(fore) || !translatesToRgb(back) || (appearance != 0 && appearance != 1)
        || cx < 0 || cy < 0 || !fits16(border) || !fits16(enabled) || !fits16(tabStop))
        return invalidPropertyValue();

    m_foreColor = fore;
    m_backColor = back;
    // The extents are converted back to pixels at the current resolution.
    resize(himetricToPixels(cx), himetricToPixels(cy));
    m_appearance = qint16(appearance);
    m_borderVisible = qint16(border);
    m_enabled = qint16(enabled);
    m_tabStop = qint16(tabStop);
    // Goes through the put: before the window exists the value is not kept.
    putVisible(visible);
    m_font = font;
    // Unlike the stock puts, this sends no edit request or change signal; the values are applied
    // directly.
    setEnabled(m_enabled != 0);
    applyListStyle();
    update();
    return {};
}

QString PrinterListCtrl::saveSettings() const
{
    // Serialises the same property set as saveProperties, as text.
    shop::PropertyBag bag;
    saveProperties(bag);
    return bag.toText();
}

QString PrinterListCtrl::loadSettings(const QString &text)
{
    QString error;
    // Returns an empty string on success; otherwise the parse error or the property failure's
    // description.
    const std::optional<shop::PropertyBag> bag = shop::PropertyBag::fromText(text, &error);
    if (!bag)
        return error;
    const PlResult r = loadProperties(*bag);
    return r.ok() ? QString() : r.description;
}

// ---------------------------------------------------------------- dispatch

QVariantMap PrinterListCtrl::invoke(const QVariant &member, const QVariantList &args, int flags)
{
    // A string member is dispatched by name, anything else by its integer id. The map always
    // carries code, description and result; result stays a null QVariant when the call sets none.
    QVariant result;
    PlResult r;
    if (member.typeId() == QMetaType::QString)
        r = plist::PrinterListDispatch::invoke(*this, member.toString(), flags, args, &result);
    else
        r = plist::PrinterListDispatch::invoke(*this, member.toInt(), flags, args, &result);
    QVariantMap out;
    out.insert(QStringLiteral("code"), r.code);
    out.insert(QStringLiteral("description"), r.description);
    out.insert(QStringLiteral("result"), result);
    return out;
}
