#pragma once
#include <QLineF>
#include <QRectF>
#include <QSizeF>

namespace station {

/// Where the parts of the station window go, in twips, each relative to the
/// part that contains it. The figures are the shop's screen design; the
/// resize rules stretch the lists and panels to whatever screen the counter
/// has. The window places widgets from this and nothing else, so the
/// arithmetic is checked without a window.
struct StationLayout
{
    // Window level.
    QRectF picMenu, lblName, lblCustomer, lstFactor, frame2, frame1;
    // Inside picMenu.
    QRectF label1, txtAccountingYear, txtFactorID, btnShow, btnFilter[3], txtDates, label2, btnShowDate, lstFilter;
    QLineF line1;
    // Inside Frame2.
    QRectF btnUp, btnDown, txtDescription0, btnStatus0, btnStatusBack0;
    // Inside Frame1.
    QRectF btnExit, btnPrint, chkBarcode, lblCount;
    QLineF line2;
    /// Width of the descriptions column of the garment list.
    double descriptionColumnWidth = 0;

    /// Lays out a window of the given height on a screen of the given size.
    static StationLayout compute(QSizeF screenTwips, double windowHeightTwips);
};

/// Vertical gap between two garment rows.
inline constexpr double kRowGap = 100;

/// Widths of the garment list's columns (0 = hidden), before the resize sets
/// the descriptions column.
inline constexpr double kGarmentColumnWidths[11] = {0, 3400, 2500, 1500, 0, 2040, 0, 0, 0, 0, 0};

} // namespace station
