#include "captionparts.h"

#include "shared/twips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace shop::caption {

void ImagePart::paint(QPainter &p) const
{
    if (!visible || picture.isNull())
        return;
    const QRectF target = twips::toPixelsF(rect);
    if (stretch) {
        p.drawImage(target, picture);
    } else {
        p.save();
        p.setClipRect(target);
        p.drawImage(target.topLeft(), picture);
        p.restore();
    }
}

QVariantMap ImagePart::describe() const
{
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("left"), rect.left()},
        {QStringLiteral("top"), rect.top()},
        {QStringLiteral("width"), rect.width()},
        {QStringLiteral("height"), rect.height()},
        {QStringLiteral("visible"), visible},
        {QStringLiteral("stretch"), stretch},
        {QStringLiteral("picture"), picture},
    };
}

QSizeF LabelPart::textSize() const
{
    const QFontMetricsF fm(font);
    // An empty label still has one line's height.
    const QSizeF px = fm.size(0, text.isEmpty() ? QStringLiteral(" ") : text);
    const double w = text.isEmpty() ? 0.0 : std::ceil(px.width());
    return {twips::fromPixels(w), twips::fromPixels(std::ceil(px.height()))};
}

void LabelPart::fitIfAutoSize()
{
    if (autoSize)
        rect.setSize(textSize());
}

void LabelPart::paint(QPainter &p) const
{
    if (!visible || text.isEmpty())
        return;
    const QRectF box = twips::toPixelsF(rect);
    // The labels were sized for a face whose line is exactly as tall as the
    // label; the substitutes drawn here have taller lines. Centring the text
    // on the label's middle keeps it where the layout meant it, and only the
    // sides clip, so no ascender or dot is cut off.
    const QFontMetricsF fm(font, p.device());
    const double textHeight = fm.size(0, text).height();
    const QRectF line(box.left(), box.center().y() - textHeight / 2, box.width(), textHeight);
    p.save();
    p.setClipRect(QRectF(box.left(), line.top() - fm.height(), box.width(), textHeight + 2 * fm.height()));
    p.setFont(font);
    p.setPen(toQColor(foreColor));
    p.setLayoutDirection(Qt::RightToLeft);
    // Absolute: "right-justified" means the right edge even though the
    // reading order is right to left.
    p.drawText(line, int(alignment | Qt::AlignAbsolute | Qt::AlignVCenter), text);
    p.restore();
}

QVariantMap LabelPart::describe() const
{
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("left"), rect.left()},
        {QStringLiteral("top"), rect.top()},
        {QStringLiteral("width"), rect.width()},
        {QStringLiteral("height"), rect.height()},
        {QStringLiteral("visible"), visible},
        {QStringLiteral("autoSize"), autoSize},
        {QStringLiteral("text"), text},
        {QStringLiteral("font"), font},
        {QStringLiteral("bold"), font.bold()},
        {QStringLiteral("pointSize"), font.pointSizeF()},
        {QStringLiteral("foreColor"), foreColor},
        {QStringLiteral("alignment"), int(alignment)},
    };
}

QSizeF naturalSize(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QSizeF px = picture.deviceIndependentSize();
    return {twips::fromPixels(px.width()), twips::fromPixels(px.height())};
}

} // namespace shop::caption
