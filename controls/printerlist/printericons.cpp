#include "printericons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace plist {
namespace {

// Every picture is designed on a 32 x 32 grid and scaled once; the strokes are
// at least two grid units wide so that the 16 pixel rendering keeps them.
constexpr qreal kGrid = 32.0;

const QColor kOutline(0x2b, 0x33, 0x3d);
const QColor kBody(0x9a, 0xa6, 0xb4);
const QColor kBodyLight(0xd5, 0xdc, 0xe4);
const QColor kPaper(0xff, 0xff, 0xff);
const QColor kInk(0x4a, 0x6f, 0xa5);
const QColor kBadge(0x1e, 0x8e, 0x3e);

void drawPrinter(QPainter &p)
{
    // Sheet going in at the back.
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(9, 2, 14, 11));
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(QPointF(12, 6), QPointF(20, 6));
    p.drawLine(QPointF(12, 9), QPointF(18, 9));

    // Body.
    QLinearGradient g(0, 11, 0, 25);
    g.setColorAt(0, kBodyLight);
    g.setColorAt(1, kBody);
    p.setPen(QPen(kOutline, 2));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(2, 11, 28, 14), 3, 3);

    // Status light.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3c, 0xc8, 0x5a));
    p.drawEllipse(QRectF(23, 14, 4, 4));

    // Printed sheet coming out at the front.
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(8, 20, 16, 10));
    p.setPen(QPen(kOutline, 1.5));
    p.drawLine(QPointF(11, 24), QPointF(21, 24));
    p.drawLine(QPointF(11, 27), QPointF(18, 27));
}

void drawFax(QPainter &p)
{
    // Handset on the left.
    p.setPen(QPen(kOutline, 2));
    p.setBrush(QColor(0x50, 0x5a, 0x66));
    p.drawRoundedRect(QRectF(2, 6, 7, 23), 3, 3);

    // Body with the paper slot.
    QLinearGradient g(0, 10, 0, 29);
    g.setColorAt(0, QColor(0xf1, 0xe3, 0xc0));
    g.setColorAt(1, QColor(0xd8, 0xbf, 0x86));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(10, 10, 20, 19), 3, 3);

    // Sheet in the slot.
    p.setPen(QPen(kOutline, 1.5));
    p.setBrush(kPaper);
    p.drawRect(QRectF(13, 2, 14, 10));
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(QPointF(16, 5), QPointF(24, 5));
    p.drawLine(QPointF(16, 8), QPointF(22, 8));

    // Keypad: three by two keys.
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(14 + col * 5, 17 + row * 5, 3, 3));
}

void drawDefaultBadge(QPainter &p)
{
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(kBadge);
    p.drawEllipse(QRectF(17, 17, 14, 14));
    QPainterPath tick;
    tick.moveTo(20.5, 24);
    tick.lineTo(23, 27);
    tick.lineTo(28, 20.5);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

QPixmap canvas(int size, qreal dpr, QPainter &p)
{
    QPixmap pm(QSize(size, size) * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    p.begin(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kGrid, size / kGrid);
    return pm;
}

} // namespace

QPixmap rowPixmap(RowImage kind, int size, qreal devicePixelRatio)
{
    QPainter p;
    QPixmap pm = canvas(size, devicePixelRatio, p);
    const bool fax = kind == RowImageFax || kind == RowImageDefaultFax;
    if (fax)
        drawFax(p);
    else
        drawPrinter(p);
    if (kind == RowImageDefaultPrinter || kind == RowImageDefaultFax)
        drawDefaultBadge(p);
    p.end();
    return pm;
}

QIcon rowIcon(RowImage kind)
{
    QIcon icon;
    icon.addPixmap(rowPixmap(kind, 16));
    icon.addPixmap(rowPixmap(kind, 32));
    return icon;
}

QPixmap aboutPixmap(int size, qreal devicePixelRatio)
{
    QPainter p;
    QPixmap pm = canvas(size, devicePixelRatio, p);
    // A rounded tile behind a printer with a list sheet: the control's face.
    QLinearGradient g(0, 0, 0, kGrid);
    g.setColorAt(0, QColor(0x5b, 0x8d, 0xd6));
    g.setColorAt(1, QColor(0x2f, 0x5a, 0x9e));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, kGrid, kGrid), 6, 6);
    p.translate(4, 4);
    p.scale(0.75, 0.75);
    drawPrinter(p);
    p.end();
    return pm;
}

} // namespace plist
