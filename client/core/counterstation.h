#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

#include "db/shopsettings.h"
#include "orderlistreader.h"

namespace shopdb { class ShopConnection; class ShopRows; }
namespace shop { class Clock; }

namespace station {

using shopdb::ShopSettings;

/// The list columns of the garment list, in display order.
enum GarmentColumn {
    ColFactorNumber, ColRowCode, ColDescriptions, ColServices, ColColour, ColColourRowKey,
    ColGarmentName, ColDone, ColRowPK, ColReturned, ColNote, GarmentColumnCount
};

/// One garment of the order on screen: what the list shows and the working
/// state of its row of buttons. Index 0 of the panel is the all-items row and
/// is not one of these.
struct GarmentRow
{
    QStringList columns;   ///< GarmentColumnCount texts
    QString rowPK;
    QString caption;
    QString note;
    bool done = false;
    bool returned = false;
};

/// The names of a garment's services (ordinal 4 of their rows), as the
/// list and the caption show them.
QString serviceNames(const shopdb::ShopRows &services);
/// Garment row i of the garment statement's result, as the screen shows it.
GarmentRow garmentRowOf(const shopdb::ShopRows &garments, int i, const QString &services);

/// What the print button (and a scan) asks the label printer for.
struct PrintRequest
{
    QString factorNumber;
    QString year;
    int garmentCount = 0;
    QString customerName;
};

/// Outcome of a scan, for the window and for the tests.
struct ScanOutcome
{
    /// NotRead: the garment was found but its order could not be read, so
    /// nothing was marked or printed.
    enum Kind { UnknownCode, NoMatchingRow, Marked, AlreadyDone, NotStored, NotRead } kind = UnknownCode;
    bool loadedOtherOrder = false;
    bool printed = false;
    int row = 0;  ///< panel index of the scanned garment
};

/// What the window hears from the station.
class StationListener
{
public:
    virtual ~StationListener() = default;
    /// Start of a load: the panel should show no garment rows.
    virtual void orderCleared() {}
    /// A load found its order: header, list and panel rows are to be built.
    virtual void orderLoaded() {}
    /// A scan of another year's garment moved the year box to that year.
    virtual void yearChanged(const QString &year) { Q_UNUSED(year); }
    /// Row states (Selected, notes) changed by an action.
    virtual void rowsChanged() {}
    /// The ready count line changed.
    virtual void countChanged() {}
    /// A step failed; the clerk sees the short message, work goes on. The
    /// detail (the driver's own words) is for the log and the curious.
    virtual void stationError(const QString &message, const QString &detail)
    {
        Q_UNUSED(message);
        Q_UNUSED(detail);
    }
};

/// The counter's order logic: finding orders, loading one, marking its
/// garments, the ready notice and the scan. It keeps the working copy of the
/// order on screen; the window only shows it and forwards presses.
///
/// A statement that fails never leaves the working copy claiming a state the
/// database does not hold, and nothing is logged or queued for a change that
/// was not stored. After a failed action the rows are read again; when they
/// cannot be, the order is dropped from the screen. An order whose header or
/// garments could not be read is not shown, and no action works on it. A
/// failure is reported to the listener and the connection is opened again at
/// the start of the next action.
class CounterStation
{
public:
    /// The clock stamps the ready notices; it must outlive the station.
    explicit CounterStation(shopdb::ShopConnection &db);
    CounterStation(shopdb::ShopConnection &db, const shop::Clock &clock);

    void setListener(StationListener *listener) { m_listener = listener; }
    void setSettings(const ShopSettings &settings) { m_settings = settings; }
    const ShopSettings &settings() const { return m_settings; }

    /// The accounting year box; every order key is built from it.
    void setYear(const QString &year) { m_year = year; }
    QString year() const { return m_year; }

    // Finding orders --------------------------------------------------------
    static QString filterTag(int filter);
    int currentFilter() const { return m_currentFilter; }
    /// Makes filter k (0 ready, 1 not ready, 2 all) the current filter and
    /// gives the reader of its list; nothing is read yet.
    OrderListReader filterListReader(int filter);
    /// The reader of the list of an intake date under the current filter,
    /// the date as typed.
    OrderListReader dateListReader(const QString &date);
    /// The query of the list of filter k, or of a date under the current filter.
    shopdb::statements::OrderListQuery listQuery(int filter, const std::optional<QString> &date = {}) const;
    /// Reads the next page of a list into `out`. A failure is reported: on
    /// the first page as a list that could not be read, later as a list
    /// that is not complete.
    bool readListPage(OrderListReader &reader, shopdb::TextColumn &out);
    /// The whole list of filter k, read at once; nullopt when it failed.
    std::optional<shopdb::TextColumn> filterList(int filter);
    /// The whole list of an intake date under the current filter.
    std::optional<shopdb::TextColumn> dateList(const QString &date);

    // The order on screen ---------------------------------------------------
    /// Shows an order; false when it was not found or could not be read (the
    /// previous header and count stay, no garment rows, no action works).
    /// Services that cannot be read leave the garments without them.
    bool loadFactor(const QString &number);
    QString currentFactorNumber() const { return m_currentFactorNumber; }
    QString currentCustomerName() const { return m_currentCustomerName; }
    QString currentMobile() const { return m_currentMobile; }
    QString phoneText() const { return m_phoneText; }
    QString headerText() const { return m_header; }
    QString countText() const { return m_countText; }
    /// Whether the all-items row is shown: the last load found and read its
    /// order, and no failed action since has left it unreadable.
    bool orderShown() const { return m_orderShown; }
    const QVector<GarmentRow> &rows() const { return m_rows; }
    /// Panel index i (1..n) is rows()[i - 1].
    const GarmentRow &row(int index) const { return m_rows.at(index - 1); }
    int garmentCount() const { return int(m_rows.size()); }
    bool allItemsDoneSelected() const { return m_allDone; }
    bool allItemsReturnedSelected() const { return m_allReturned; }

    /// The clerk edited a note; it is stored by that row's own action only.
    void setNote(int index, const QString &note);

    /// Rows another station or the shop's main program changed, already
    /// merged into the working copy (a note the clerk is writing kept) while
    /// the clerk left the station alone. When flags moved, the all-items
    /// buttons take what the rows now hold; the count line is recounted.
    void adoptFollowedRows(QVector<GarmentRow> rows);

    // Marking ---------------------------------------------------------------
    void pressStatus(int index);
    void pressReturned(int index);
    void countsValue();

    // Scanning and printing -------------------------------------------------
    /// FactorID of the garment row with this key, or nullopt.
    std::optional<QString> findFacNumber(const QString &scanned);
    ScanOutcome scan(const QString &scanned);

    using PrintAction = std::function<void(const PrintRequest &)>;
    void setPrintAction(PrintAction action) { m_print = std::move(action); }
    void print();

private:
    class ActionTransaction
    {
    public:
        explicit ActionTransaction(CounterStation &station);
        ~ActionTransaction();
        ActionTransaction(const ActionTransaction &) = delete;
        ActionTransaction &operator=(const ActionTransaction &) = delete;
        /// Commits; a failed commit is reported.
        void finish();

    private:
        CounterStation &m_station;
        bool m_open;
    };

    bool beginAction();
    std::optional<shopdb::TextColumn> wholeList(OrderListReader reader);
    bool beginOrderAction(int index);
    void endOrderAction();
    void settleAfterFailure();
    void dropOrder();
    void takeAllItemsFromRows();
    void reportError(const QString &what, const QString &detail);
    bool updateFactor(const GarmentRow &row, bool done, bool returned);
    bool updateFactorAll(const GarmentRow &row, bool done, bool returned);
    void readyNoticeCheck();
    void queueReadyNotice();
    void withdrawNotices();
    bool saveSms(const QString &id, const QString &title, const QString &mobile);
    std::optional<QString> readSetting(const QString &table, const QString &column);

    shopdb::ShopConnection &m_db;
    const shop::Clock &m_clock;
    StationListener *m_listener = nullptr;
    ShopSettings m_settings;
    PrintAction m_print;
    QString m_year;
    int m_currentFilter = 1;
    bool m_failed = false;
    // Something of the running action failed: its rows are read back at the end.
    bool m_actionFailed = false;

    QString m_currentFactorNumber;
    QString m_currentCustomerName;
    QString m_currentMobile;
    QString m_phoneText;
    QString m_header;
    QString m_countText;
    bool m_orderShown = false;
    bool m_allDone = false;
    bool m_allReturned = false;
    QVector<GarmentRow> m_rows;
};

} // namespace station
