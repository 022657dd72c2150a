/*
 * Converts twips to and from device-independent pixels: every conversion divides or multiplies by
 * perPixel, which is 15 twips at 96 dpi scaled by the current logical DPI.
 */
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace shop::twips {

namespace {
// Zero or below means no override.
double g_dpiOverride = 0.0;

double logicalDpi()
{
    if (g_dpiOverride > 0.0)
        return g_dpiOverride;
    // Without a GUI application, or without a primary screen, the ratio falls back to 96 dpi.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (QScreen *s = app->primaryScreen())
            return s->logicalDotsPerInch();
    }
    return 96.0;
}
} // namespace

void setDpiOverride(double dpi) { g_dpiOverride = dpi; }

// At 144 dpi: 15 * 96 / 144 = 10 twips a pixel.
double perPixel() { return kTwipsPerPixelAt96 * 96.0 / logicalDpi(); }

double toPixelsF(double tw) { return tw / perPixel(); }
// std::lround rounds halves away from zero, so 1.5 pixels becomes 2.
int toPixels(double tw) { return static_cast<int>(std::lround(toPixelsF(tw))); }
double fromPixels(double px) { return px * perPixel(); }

QRectF toPixelsF(const QRectF &r)
{
    const double k = perPixel();
    return QRectF(r.x() / k, r.y() / k, r.width() / k, r.height() / k);
}

QRect toPixels(const QRectF &r)
{
    // Round the edges, not the size, so that neighbouring parts meet exactly.
    const int l = toPixels(r.left()), t = toPixels(r.top());
    // At 15 twips a pixel, left 1007 and width 1007 give edges 67 and 134, so the rect is 67 wide
    // and a neighbour starting at 2014 twips starts at pixel 134.
    const int rr = toPixels(r.left() + r.width()), b = toPixels(r.top() + r.height());
    return QRect(l, t, rr - l, b - t);
}

QSize toPixels(const QSizeF &s) { return QSize(toPixels(s.width()), toPixels(s.height())); }
QPointF toPixelsF(const QPointF &p) { return QPointF(toPixelsF(p.x()), toPixelsF(p.y())); }

QRectF fromPixels(const QRectF &r)
{
    const double k = perPixel();
    return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k);
}

} // namespace shop::twips
