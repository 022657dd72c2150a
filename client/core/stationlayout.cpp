/*
 * Turns a screen size and a window height into twip rectangles. The menu panel sits against the
 * right edge, its controls go at fixed design figures, and the main area takes the width left
 * beside it.
 */
#include "stationlayout.h"

namespace station {

StationLayout StationLayout::compute(QSizeF screen, double windowHeight)
{
    const double sw = screen.width();
    const double sh = screen.height();
    StationLayout l;

    const double menuWidth = 4095;
    // The menu keeps 100 twips from the right, top and bottom edges: on a 15000 by 9000 screen it
    // spans x 10805 to 14900 and is 8800 tall.
    l.picMenu = QRectF(sw - menuWidth - 100, 100, menuWidth, sh - 200);

    l.label1 = QRectF(180, 120, 3795, 435);
    l.txtAccountingYear = QRectF(180, 600, 795, 495);
    l.txtFactorID = QRectF(1020, 600, 2955, 495);
    l.btnShow = QRectF(180, 1200, 3795, 615);
    l.line1 = QLineF(180, 1920, 3960, 1920);
    for (int i = 0; i < 3; ++i)
        l.btnFilter[i] = QRectF(180, 2040 + 900 * i, 3795, 855);
    l.txtDates = QRectF(180, 4860, 2355, 495);
    l.label2 = QRectF(2160, 4920, 1815, 435);
    l.btnShowDate = QRectF(180, 5400, 3795, 615);
    // The filter list grows with the menu: with the 8800-tall menu it is 8800 - 6200 = 2600 tall.
    l.lstFilter = QRectF(180, 6120, 3795, l.picMenu.height() - 6200);

    // The main area is the screen width left beside the menu, less 300 of margins: 15000 - 4095 -
    // 300 = 10605.
    const double mainWidth = sw - menuWidth - 300;
    const double barHeight = 915;
    l.frame1 = QRectF(100, sh - barHeight - 200, mainWidth, barHeight);
    l.line2 = QLineF(0, 0, l.frame1.width() - 100, 0);
    l.btnExit = QRectF(0, 60, 2655, 855);
    l.btnPrint = QRectF(2760, 60, 2655, 855);
    l.chkBarcode = QRectF(5940, 180, 1995, 615);
    const double countWidth = 6675;
    l.lblCount = QRectF(l.frame1.width() - countWidth, 180, countWidth, 495);

    l.lblCustomer = QRectF(4000, 100, mainWidth - 3900, 495);
    l.lblName = QRectF(100, 100, 3800, 495);
    l.lstFactor = QRectF(100, 700, mainWidth, 2055);
    l.frame2 = QRectF(100, 2800, l.lstFactor.width(), windowHeight - 3900);
    l.descriptionColumnWidth = l.lstFactor.width() - 7000;

    const double upHeight = 3315, upWidth = 1215;
    l.btnUp = QRectF(0, 0, upWidth, upHeight);
    l.btnDown = QRectF(0, l.frame2.height() - upHeight, upWidth, upHeight);

    const double noteWidth = 3195, backWidth = 1395;
    // The status button takes what the list width leaves after the arrows, the note box, the back
    // button and the gaps: 10605 - 1215 + 50 - 3195 - 1395 - 100 = 4750.
    const double statusWidth = l.lstFactor.width() - upWidth + 50 - noteWidth - backWidth - 100;
    l.btnStatus0 = QRectF(4560, l.btnUp.top(), statusWidth, 615);
    l.btnStatusBack0 = QRectF(l.btnStatus0.left() + statusWidth + 50, l.btnUp.top(), backWidth, 615);
    l.txtDescription0 = QRectF(1320, l.btnUp.top(), noteWidth, 600);
    return l;
}

} // namespace station
