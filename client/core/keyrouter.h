#pragma once
#include "scanburst.h"

#include <QString>

namespace station {

/// Where a key landed, as far as routing cares.
enum class KeyTarget { NumberBox, YearBox, DateBox, OtherBox, NoBox };

/// One key press as the window saw it. box identifies the text box (any
/// stable pointer; nullptr for lists and buttons); boxText is what it held
/// before the key; timeMs is when the key came.
struct KeyPress
{
    KeyTarget target = KeyTarget::NoBox;
    const void *box = nullptr;
    QString boxText;
    int key = 0;
    QString text;
    qint64 timeMs = 0;
};

/// What the window is to do with a key.
struct KeyRoute
{
    enum Action {
        PassOn,           ///< the key goes to its widget as usual
        FocusNumberBox,
        FocusDateBox,
        ShowOrder,        ///< the number box's Enter (a scan in barcode mode)
        ShowDateList,
        StepDate,         ///< stepCode moves the date box
        RetypeDigit,      ///< the key again, as the ASCII digit in text
        StartInNumberBox, ///< clear the number box, focus it, and type text there
        ScanFromBox,      ///< put restoreText back into the box; scan text from the number box
    } action = PassOn;
    int stepCode = 0;
    QString text;
    QString restoreText;
};

/// The station's keyboard: F1/F2, Enter per box, Persian digits in the
/// number, year and date boxes, the date box's stepping keys, and in barcode
/// mode telling a scanner from a clerk by the pace of the keys, so a code
/// scanned while another box has the focus is taken back out of that box and
/// scanned. It sees times, never a clock, so it is tested with given times.
class KeyRouter
{
public:
    void setBarcodeMode(bool on) { m_barcode = on; }
    bool barcodeMode() const { return m_barcode; }

    KeyRoute route(const KeyPress &key);

private:
    bool scannerKey(const KeyPress &key, KeyRoute *route);

    bool m_barcode = false;
    ScanBurst m_burst;
    const void *m_burstBox = nullptr;
    QString m_burstBoxText;
};

} // namespace station
