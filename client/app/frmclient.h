#pragma once
#include "counterstation.h"
#include "keyrouter.h"
#include "orderlistreader.h"
#include "ordernumbermodel.h"

#include <QRectF>
#include <QSize>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;
class QTimer;
class QTreeView;
class btnMetroStyle;

namespace shopdb { class ShopConnection; }
namespace station::follow {
class InputIdleWatch;
class ShopFollower;
struct FollowedRows;
}
namespace shop { class Clock; }

namespace station {

class OrderListFill;

/// The counter station's window. It holds the widgets, places them from the
/// layout arithmetic on every resize, and forwards the clerk's presses to
/// CounterStation, which does the work and tells the window what changed.
class frmClient : public QWidget, public StationListener
{
    Q_OBJECT
public:
    /// programFolder holds "RegAddress.inf" and "win.ini".
    /// The clock presets the accounting year and date boxes and stamps the
    /// notices; it must outlive the window.
    explicit frmClient(const QString &programFolder, QWidget *parent = nullptr);
    frmClient(const QString &programFolder, const shop::Clock &clock, QWidget *parent = nullptr);
    ~frmClient() override;

    /// The start-up steps. False with *error when the station cannot work
    /// (missing or short configuration files, no database, no order list).
    bool startUp(QString *error);

    /// Screen size the layout is computed for; by default the window's screen.
    void setScreenSizeOverride(QSize pixels);
    QSize layoutScreenSize() const;

    CounterStation *station() const { return m_station.get(); }
    shopdb::ShopConnection *connection() const { return m_db.get(); }
    QString regKeyName() const { return m_regKeyName; }

    /// Where garment panel row i (0 = all-items) sits inside Frame2, in twips.
    struct RowPlace
    {
        QRectF status, back, note;
        bool operator==(const RowPlace &) const = default;
    };
    RowPlace rowPlace(int index) const;
    /// Panel rows shown, the all-items row included.
    int panelRowCount() const { return int(btnStatus.size()); }

    QStandardItemModel *garmentModel() const { return m_garments; }
    /// The order numbers of lstFilter.
    OrderNumberModel *filterModel() const { return m_filterList; }
    /// The list is still being read into lstFilter, page by page.
    bool listFilling() const;
    /// Keeps the screen in step with other stations while the clerk is idle.
    follow::ShopFollower *follower() const { return m_follower; }

    // Actions, as the buttons and keys run them.
    void filterAction(int index);
    void dateListAction();
    void showAction();
    void listClicked(int row);
    void scrollDown();
    void scrollUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // StationListener
    void orderCleared() override;
    void orderLoaded() override;
    void rowsChanged() override;
    void countChanged() override;
    void yearChanged(const QString &year) override;
    void stationError(const QString &message, const QString &detail) override;

    void buildMenu();
    void buildGarmentArea();
    void buildBottomBar();
    void applyLayout();
    void placeRow(size_t index);
    void addGarmentRow(int index);
    void destroyGarmentRows();
    void showFilterList(OrderListReader reader);
    void refreshList();
    void showListKeepingPlace(const shopdb::TextColumn &numbers);
    void listStopped();
    shopdb::statements::OrderListQuery currentListQuery() const;
    void startFollowing();
    void listShown();
    void applyFollowedRows(const follow::FollowedRows &followed);
    void backToNumberBox();
    void afterAction(void (frmClient::*action)());
    void fitGarmentColumns();
    void selectNumberBox();
    void setBarcodeFromRegistry(const QString &value);
    bool handleKey(QObject *watched, QKeyEvent *key);
    KeyTarget keyTarget(QObject *watched) const;
    void fitHeader();

    QLineEdit *txtFactorID = nullptr;
    QLineEdit *txtAccountingYear = nullptr;
    QLineEdit *txtDates = nullptr;
    QFrame *picMenu = nullptr;
    QFrame *Frame1 = nullptr;
    QFrame *Frame2 = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblCustomer = nullptr;
    QLabel *lblCount = nullptr;
    QLabel *lblError = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QTreeView *lstFactor = nullptr;
    QListView *lstFilter = nullptr;
    QLineEdit *txtMobileNumber = nullptr;
    QCheckBox *chkBarcode = nullptr;
    btnMetroStyle *btnShow = nullptr;
    btnMetroStyle *btnShowDate = nullptr;
    btnMetroStyle *btnFilter[3] = {};
    btnMetroStyle *btnUp = nullptr;
    btnMetroStyle *btnDown = nullptr;
    btnMetroStyle *btnExit = nullptr;
    btnMetroStyle *btnPrint = nullptr;
    QFrame *Line1 = nullptr;
    QFrame *Line2 = nullptr;

    // The garment row arrays; index 0 is the all-items row.
    std::vector<btnMetroStyle *> btnStatus;
    std::vector<btnMetroStyle *> btnStatusBack;
    std::vector<QLineEdit *> txtDescription;
    // Their places in twips inside Frame2, kept as the scroll arithmetic works on them.
    std::vector<QRectF> statusTwips, backTwips, noteTwips;

    // Garment row controls outlive a load, hidden, and serve the next one:
    // building 300 controls afresh for each large order costs more than the
    // clerk's patience. Slot i always serves row i + 1, so its wiring holds.
    struct RowControls { btnMetroStyle *status; btnMetroStyle *back; QLineEdit *note; };
    std::vector<RowControls> m_rowPool;

    QString m_programFolder;
    QString m_regKeyName;
    QSize m_screenOverride;
    std::unique_ptr<shopdb::ShopConnection> m_db;
    std::unique_ptr<CounterStation> m_station;
    QStandardItemModel *m_garments = nullptr;
    OrderNumberModel *m_filterList = nullptr;
    OrderListFill *m_listFill = nullptr;
    QTimer *m_errorTimer = nullptr;
    const shop::Clock &m_clock;
    KeyRouter m_keys;
    // The list on screen came from this date (else from the current filter).
    std::optional<QString> m_listDate;
    // Garments done as the screen last showed them, for the lists.
    int m_shownDone = 0;
    int m_descriptionWidth = 0;
    follow::InputIdleWatch *m_idleWatch = nullptr;
    follow::ShopFollower *m_follower = nullptr;
};

} // namespace station
