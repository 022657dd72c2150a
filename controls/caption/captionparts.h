#pragma once
#include "capbuttonbase_export.h"
#include "shared/colorvalue.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariantMap>

class QPainter;

namespace shop::caption {

/// A windowless image inside the button. Geometry is in twips; the control
/// paints visible images in its stacking order.
struct CAPBUTTONBASE_EXPORT ImagePart
{
    QString name;
    QRectF rect;          ///< twips
    bool visible = true;
    bool stretch = true;  ///< false: the picture is drawn at its own size and the part takes that size
    QImage picture;

    void paint(QPainter &p) const;
    QVariantMap describe() const;
};

/// A windowless text label inside the button, transparent, one reading
/// order for the whole surface (right to left).
struct CAPBUTTONBASE_EXPORT LabelPart
{
    QString name;
    QRectF rect;          ///< twips
    bool visible = true;
    bool autoSize = false;
    Qt::Alignment alignment = Qt::AlignHCenter;
    QString text;
    QFont font;
    ColorValue foreColor = 0;

    /// The size the text needs, in twips, rounded up to whole pixels the way
    /// a label that fits its text measures itself.
    QSizeF textSize() const;
    /// Takes the text's size when auto-size is on; call after text or font changes.
    void fitIfAutoSize();
    void paint(QPainter &p) const;
    QVariantMap describe() const;
};

/// The picture's own size in twips, one picture pixel to one screen pixel.
CAPBUTTONBASE_EXPORT QSizeF naturalSize(const QImage &picture);

} // namespace shop::caption
