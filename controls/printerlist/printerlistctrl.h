#pragma once

#include "plistctl_export.h"

#include "plresult.h"

#include <QFont>
#include <QVariant>
#include <QWidget>

#include <array>
#include <memory>
#include <utility>

class QMenu;
class QTreeView;

namespace shop {
class PropertyBag;
}
namespace plist {
class CPrinter;
class PrintSpooler;
class PrinterCollection;
class PrinterCommands;
class PrinterListModel;
}

// The printer list control: one report-style list with a row per printer and
// a column per setting, a context menu that changes the row's printer, and
// the scripting interface IPrinterListCtrl / IPrinterListCtrl2.
//
// Every scripting member returns a plist::PlResult (0, or a 32-bit code with
// its description); getters write their result only when they succeed. The
// Q_PROPERTYs carry the same values for Qt hosts and Designer; the events are
// the four signals On..., delivered synchronously in connection order.
//
// The list window is created when the control is first shown (or by
// createListWindow()), after the host had its chance to restore saved
// properties or set PlAutoLoad.
class PLISTCTL_EXPORT PrinterListCtrl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColorProperty)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColorProperty)
    // uic turns a property named Font into QWidget::setFont, which the list
    // never hears; Designer and uic reach it as ListFont instead.
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty DESIGNABLE false)
    Q_PROPERTY(QFont ListFont READ Font WRITE setListFont)
    Q_PROPERTY(qint16 Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(qint16 TabStop READ TabStop WRITE setTabStopProperty)
    Q_PROPERTY(qint16 BorderVisible READ BorderVisible WRITE setBorderVisibleProperty)
    Q_PROPERTY(qint16 Appearance READ Appearance WRITE setAppearanceProperty)
    Q_PROPERTY(qint32 Visible READ Visible WRITE setVisibleProperty)
    Q_PROPERTY(qint32 ShowMenu READ ShowMenu WRITE setShowMenuProperty)
    Q_PROPERTY(qint32 PlAutoLoad READ PlAutoLoad WRITE setPlAutoLoadProperty)
    Q_PROPERTY(qint16 LogToFile READ LogToFile WRITE setLogToFileProperty)
    Q_PROPERTY(qint16 DisplayErrorMessages READ DisplayErrorMessages WRITE setDisplayErrorMessagesProperty)

public:
    static constexpr const char *kProgId = "PrnRosterCtrl.PrinterListCtrl.1";
    static constexpr const char *kVersionIndependentProgId = "PrnRosterCtrl.PrinterListCtrl";
    static constexpr const char *kClassId = "{3574D77D-41DD-11D3-8994-000000000000}";
    static constexpr const char *kInterfaceId = "{3574D77C-41DD-11D3-8994-000000000000}";
    static constexpr const char *kInterface2Id = "{69EA04C7-9B14-4D05-997F-EC076B6590FE}";
    static constexpr const char *kEventsId = "{120ECBA1-4D1F-11D3-89B5-000000000000}";
    static constexpr const char *kTypeLibrary = "PRNROSTERCTRLLib";
    static constexpr const char *kTypeLibraryId = "{3574D770-41DD-11D3-8994-000000000000}";
    static constexpr const char *kDescription = "PrinterListCtrl Class";

    // Dispatch ids of the stock properties.
    enum StockDispId : qint32 {
        DispBackColor = -501,
        DispFont = -512,
        DispForeColor = -513,
        DispEnabled = -514,
        DispTabStop = -516,
        DispBorderVisible = -519,
        DispAppearance = -520,
    };

    // Column positions.
    enum Column { ColName, ColDevice, ColPort, ColDefault, ColOrientation, ColPaper, ColBin,
                  ColDuplex, ColColor, ColCopies, ColResolution, ColForm };

    using PlResult = plist::PlResult;

    explicit PrinterListCtrl(QWidget *parent = nullptr);
    // The spooler is the system's unless a host (or a test) brings its own.
    PrinterListCtrl(std::unique_ptr<plist::PrintSpooler> spooler, QWidget *parent = nullptr);
    ~PrinterListCtrl() override;

    // ---- IPrinterListCtrl ----
    PlResult PlGetBinNames(int index, QStringList *names);
    PlResult PlGetBinConstants(int index, QList<qint16> *constants);
    PlResult PlGetFormNames(int index, QStringList *names);
    PlResult PlGetOrientationConstants(int index, QList<qint16> *constants);
    PlResult PlGetOrientationNames(int index, QStringList *names);
    PlResult PlGetPaperNames(int index, QStringList *names);
    PlResult PlGetPaperConstants(int index, QList<qint16> *constants);
    PlResult PlSetBin(int index, qint16 binConstant);
    PlResult PlSetForm(int index, const QString &formName);
    PlResult PlSetOrientation(int index, qint16 orientationConstant);
    PlResult PlSetPaper(int index, qint16 paperConstant);
    PlResult PlGetDefaultPrinter(qint16 *index);
    PlResult PlSetDefaultPrinter(int index);
    PlResult PlGetPrinterName(int index, QString *name);
    PlResult PlGetDriverName(int index, QString *name);
    PlResult PlGetPortName(int index, QString *name);
    PlResult PlGetSelectedIndex(qint16 *index);
    PlResult PlSetSelectedIndex(int index);
    PlResult PlGetBin(int index, QString *name);
    PlResult PlGetOrientation(int index, QString *name);
    PlResult PlGetForm(int index, QString *name);
    PlResult PlGetPaper(int index, QString *name);
    PlResult PlGetAvailableBinName(int index, qint16 binConstant, QString *name);
    PlResult PlGetAvailableBinConstant(int index, const QString &binName, qint16 *constant);
    PlResult PlGetAvailablePaperName(int index, qint16 paperConstant, QString *name);
    PlResult PlGetAvailablePaperConstant(int index, const QString &paperName, qint16 *constant);
    PlResult PlGetAvailableOrientationName(int index, qint16 orientationConstant, QString *name);
    PlResult PlGetAvailableOrientationConstant(int index, const QString &orientationName, qint16 *constant);
    PlResult PlGetPrinterCount(qint16 *count);
    // Modal; succeeds when the dialog closes.
    PlResult AboutBox();

    // ---- IPrinterListCtrl2 ----
    PlResult PlSetDuplex(int index, qint16 duplexConstant);
    PlResult PlGetDuplex(int index, QString *text);
    PlResult PlGetAvailableDuplexConstant(int index, const QString &duplexName, qint16 *constant);
    PlResult PlGetAvailableDuplexName(int index, qint16 duplexConstant, QString *name);
    PlResult PlGetDuplexConstants(int index, QList<qint16> *constants);
    PlResult PlGetDuplexNames(int index, QStringList *names);
    PlResult PlSetColor(int index, qint16 colorConstant);
    PlResult PlGetColor(int index, QString *text);
    PlResult PlGetAvailableColorConstant(int index, const QString &colorName, qint16 *constant);
    PlResult PlGetAvailableColorName(int index, qint16 colorConstant, QString *name);
    PlResult PlGetColorConstants(int index, QList<qint16> *constants);
    PlResult PlGetColorNames(int index, QStringList *names);
    PlResult PlSetResolution(int index, qint16 resolutionConstant);
    PlResult PlGetResolution(int index, QString *text);
    PlResult PlGetAvailableResolutionConstant(int index, const QString &resolutionName, qint16 *constant);
    PlResult PlGetAvailableResolutionName(int index, qint16 resolutionConstant, QString *name);
    PlResult PlGetResolutionConstants(int index, QList<qint16> *constants);
    PlResult PlGetResolutionNames(int index, QStringList *names);
    PlResult PlSetCopies(int index, qint16 numCopies);
    PlResult PlGetCopies(int index, qint16 *copies);
    PlResult PlShowColumn(int column);
    PlResult PlHideColumn(int column);
    PlResult PlSetResolutionDPI(int index, qint16 xDpi, qint16 yDpi);
    PlResult PlSetColumnWidth(int column, qint16 width);
    PlResult PlGetColumnCount(qint16 *count);
    PlResult PlSetMaxCopies(int index, qint16 copies);
    PlResult PlIsResolutionDPI(int index, qint16 *isDpi);
    PlResult PlGetResolutionDPI(int index, qint32 *xDpi, qint32 *yDpi);
    PlResult PlLoadList();

    // ---- stock and custom properties (get / put) ----
    quint32 BackColor() const { return m_backColor; }
    PlResult putBackColor(quint32 color);
    quint32 ForeColor() const { return m_foreColor; }
    PlResult putForeColor(quint32 color);
    QFont Font() const { return m_font; }
    /// The Font property under the name Designer's forms use (uic calls it).
    void setListFont(const QFont &font) { putFont(font); }
    PlResult putFont(const QFont &font);
    qint16 Enabled() const { return m_enabled; }
    PlResult putEnabled(qint16 enabled);
    qint16 TabStop() const { return m_tabStop; }
    PlResult putTabStop(qint16 tabStop);
    qint16 BorderVisible() const { return m_borderVisible; }
    PlResult putBorderVisible(qint16 visible);
    qint16 Appearance() const { return m_appearance; }
    PlResult putAppearance(qint16 appearance);
    qint32 Visible() const { return m_visible; }
    PlResult putVisible(qint32 visible);
    qint32 ShowMenu() const { return m_showMenu; }
    PlResult putShowMenu(qint32 showMenu);
    qint32 PlAutoLoad() const { return m_autoLoad; }
    PlResult putPlAutoLoad(qint32 autoLoad);
    qint16 LogToFile() const { return m_logToFile ? -1 : 0; }
    PlResult putLogToFile(qint16 value);
    qint16 DisplayErrorMessages() const { return m_displayErrorMessages ? -1 : 0; }
    PlResult putDisplayErrorMessages(qint16 value);

    // ---- persistence ----
    // Writes ForeColor, BackColor, the size (HIMETRIC), Appearance,
    // BorderVisible, Enabled, TabStop, Visible and Font, in this order.
    void saveProperties(shop::PropertyBag &bag) const;
    // Reads the same keys (absent keys keep their value). A value the control
    // cannot take fails with 0x800403E9 and nothing is changed.
    PlResult loadProperties(const shop::PropertyBag &bag);
    // Set by every successful put, cleared by saveProperties.
    bool isDirty() const { return m_dirty; }
    // The same as readable text, for hosts that keep a form as text:
    // loadSettings returns the reason for a refusal, empty when it loaded.
    Q_INVOKABLE QString saveSettings() const;
    Q_INVOKABLE QString loadSettings(const QString &text);

    // ---- window ----
    // Creates the list (and fills it when PlAutoLoad is set); showing the
    // control does this too. Idempotent.
    void createListWindow();
    bool hasListWindow() const { return m_list != nullptr; }
    QTreeView *listView() const { return m_list; }
    void FillList();
    int columnCount() const { return m_columnCount; }
    int selectedIndex() const { return m_selectedIndex; }
    bool isMenuOpen() const { return m_menuOpen; }
    // The right-click path at a point of the list's viewport: builds the
    // menu, waits for a choice and carries it out.
    void ShowContextMenu(const QPoint &viewportPos);
    // The menu for a row as it would be shown (the caller owns it); commands
    // are in each action's data(). Null when no menu would be shown.
    std::unique_ptr<QMenu> buildContextMenu(int row);
    // Carries out one menu command for a row.
    void carryOutMenuCommand(int row, int command, int hideTarget);

    plist::PrinterCollection &printers() const { return *m_printers; }

    // The dispatch interface for hosts that only have names and variants
    // (scripts, controlhost): member by name or dispatch id, arguments as a
    // list, lists coming back as variant lists. Returns
    // { "code": int, "description": text, "result": value }.
    // flags: 0 = method, or property get without arguments / put with one;
    // else 1 method, 2 property get, 4 property put.
    Q_INVOKABLE QVariantMap invoke(const QVariant &member, const QVariantList &args = {}, int flags = 0);

signals:
    // Events of _IPrinterListCtrlEvents.
    void OnDefaultChanged(qint16 OldDefault, qint16 NewDefault);
    void OnSelectedChanged(qint16 OldSelection, qint16 NewSelection);
    void OnClick();
    void OnPrinterPropertyChanged(qint16 PropertyConstant);

    // Property notifications to the host: it may refuse a change by setting
    // *allow to false (the put then succeeds without a change).
    void propertyRequestEdit(qint32 dispId, bool *allow);
    void propertyChanged(qint32 dispId);
    void dataChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the setting changes need of the list (rows, refresh, events,
    // messages); kept out of this header so users need no data-layer header.
    class Host;
    int listRowCount() const;
    void showErrorMessage(const QString &text);

    void init();
    // Checks of the per-printer query methods; *printer set on success.
    PlResult checkPrinter(int index, bool needsForms, plist::CPrinter **printer) const;
    template <typename Apply>
    PlResult stockPut(qint32 dispId, Apply apply);
    void applyListStyle();
    void refreshAtPaint();
    void selectRow(int row);
    void onRowActivated(const QModelIndex &index);
    bool validColumn(int column) const { return column >= 0 && column < m_columnCount; }
    QRect rowBounds(int row) const;

    void setBackColorProperty(quint32 v) { putBackColor(v); }
    void setForeColorProperty(quint32 v) { putForeColor(v); }
    void setFontProperty(const QFont &v) { putFont(v); }
    void setEnabledProperty(qint16 v) { putEnabled(v); }
    void setTabStopProperty(qint16 v) { putTabStop(v); }
    void setBorderVisibleProperty(qint16 v) { putBorderVisible(v); }
    void setAppearanceProperty(qint16 v) { putAppearance(v); }
    void setVisibleProperty(qint32 v) { putVisible(v); }
    void setShowMenuProperty(qint32 v) { putShowMenu(v); }
    void setPlAutoLoadProperty(qint32 v) { putPlAutoLoad(v); }
    void setLogToFileProperty(qint16 v) { putLogToFile(v); }
    void setDisplayErrorMessagesProperty(qint16 v) { putDisplayErrorMessages(v); }

    std::unique_ptr<plist::PrinterCollection> m_printers;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<plist::PrinterCommands> m_commands;
    plist::PrinterListModel *m_model = nullptr;
    QTreeView *m_list = nullptr;

    // Stock properties. The colours start as the window's own system colours.
    quint32 m_backColor = 0x80000005;
    quint32 m_foreColor = 0x80000008;
    QFont m_font;
    qint16 m_enabled = -1;
    qint16 m_tabStop = -1;
    qint16 m_borderVisible = 0;
    qint16 m_appearance = 1;
    // Custom properties. A new instance is visible with its menu on.
    qint32 m_visible = -1;
    qint32 m_showMenu = 1;
    qint32 m_autoLoad = 1;
    bool m_logToFile = true;
    bool m_displayErrorMessages = true;
    mutable bool m_dirty = false;

    // List window state.
    qint16 m_selectedIndex = 0;
    bool m_menuOpen = false;
    std::array<int, 20> m_columnWidths;
    std::array<bool, 20> m_columnHidden;
    int m_columnCount = 0;
    bool m_columnsCreated = false;
    bool m_refreshing = false;
};
