#pragma once
#include "db/testing/testshop.h"
#include "shopclock.h"
#include "windowparts.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

class QWidget;
namespace station { class frmClient; }

// A demo shop, a program folder that reaches it and stations started on it:
// what a shop's counter looks like, for the suites that attack it.
namespace reliability {

// The window's parts by object name.
using namespace stationtest;

/// The registry key the rig's program folder names in "RegAddress.inf".
QString registryKey();

/// The demo shop's accounting year, two digits.
QString demoYear();

/// One garment row as stored: done, returned, note.
struct GarmentState {
    int done = 0;
    int returned = 0;
    QString note;
    bool operator==(const GarmentState &) const = default;
};

class StationRig
{
public:
    /// A fresh demo shop on the backend, its program folder and the
    /// station's registry key with barcode mode off. nullptr with *error.
    static std::unique_ptr<StationRig> create(shopdb::Backend backend, QString *error,
                                              shopdb::testing::Names names = shopdb::testing::Names::Own);
    ~StationRig();

    shopdb::testing::TestShop &shop() { return *m_shop; }
    /// The rig's own connection: reads what the stations stored.
    shopdb::ShopConnection &db() { return m_shop->db(); }
    QString programFolder() const { return m_program.path(); }
    /// The stations' clock: the demo shop's "today", as the tests set it.
    shop::FixedClock &clock() { return m_clock; }

    /// Starts a station as the program does, shown at 1024 x 768, on the
    /// rig's clock (the demo shop's "today"). nullptr with *error when it
    /// does not start.
    std::unique_ptr<station::frmClient> startStation(QString *error);

    /// Every garment row by row key.
    QMap<int, GarmentState> garments();
    /// Puts every garment back as it was when the rig was made.
    bool restoreGarments(QString *error);
    /// Checksums of every table of the shop (its own table names).
    QMap<QString, QByteArray> checksums();
    /// Rows of a query through the rig's connection; fails loudly on error.
    QList<QVariantList> rows(const QString &sql, const QVariantList &values = {});

private:
    StationRig() = default;
    std::unique_ptr<shopdb::testing::TestShop> m_shop;
    QTemporaryDir m_program;
    QMap<int, GarmentState> m_original;
    shop::FixedClock m_clock{QDateTime(shopdb::testing::demoToday(), QTime(11, 0))};
};

/// Types text as a keyboard or a scanner does: one key press per character
/// (per code point), CR and LF as Return, Tab as Tab.
void typeText(QWidget *w, const QString &text);

/// Typing an order number into the number box and Enter.
void showNumber(station::frmClient &w, const QString &number);

/// Clicks the middle of a widget.
void click(QWidget *w);

} // namespace reliability
