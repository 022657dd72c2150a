#pragma once
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QRect>

class QWidget;

namespace shop {

// Geometry of windows and controls is kept in twips (1/1440 inch) as the
// stored forms give it. 15 twips make one pixel at 96 dpi; on other screens
// the logical DPI scales that. This is the only place that knows the ratio.
namespace twips {

inline constexpr double kTwipsPerInch = 1440.0;
inline constexpr double kTwipsPerPixelAt96 = 15.0;

/// Twips per device-independent pixel on the primary screen (15 at 96 dpi).
double perPixel();

/// Tests pin the DPI so that figures do not depend on the machine; 0 clears it.
void setDpiOverride(double logicalDpi);

double toPixelsF(double tw);
int toPixels(double tw);        // rounded to the nearest pixel
double fromPixels(double px);

QRect toPixels(const QRectF &twipsRect);
QRectF toPixelsF(const QRectF &twipsRect);
QSize toPixels(const QSizeF &twipsSize);
QPointF toPixelsF(const QPointF &twipsPoint);
QRectF fromPixels(const QRectF &pixelRect);

/// Millimetres, for label layouts that are designed in mm.
inline constexpr double fromMillimetres(double mm) { return mm * kTwipsPerInch / 25.4; }
inline constexpr double toMillimetres(double tw) { return tw * 25.4 / kTwipsPerInch; }

} // namespace twips
} // namespace shop
