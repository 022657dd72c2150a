#pragma once
#include "metrobtn_export.h"
#include "shared/colorvalue.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;
class QTimer;

namespace metro {

/// A windowless part of the button. Geometry is kept in twips as floats
/// (the layout arithmetic depends on fractions and on float comparisons);
/// the button converts to pixels only when it paints.
class METROBTN_EXPORT MetroPart
{
public:
    virtual ~MetroPart() = default;

    float left() const { return m_left; }
    float top() const { return m_top; }
    float width() const { return m_width; }
    float height() const { return m_height; }
    QRectF rect() const { return QRectF(m_left, m_top, m_width, m_height); }

    void setLeft(float v) { m_left = v; }
    void setTop(float v) { m_top = v; }
    /// A negative size is refused (returns false) and the old size stays,
    /// as the layout relies on.
    bool setWidth(float v);
    bool setHeight(float v);

    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }

    /// Whether a point (twips, in the button's coordinates) falls on the part.
    bool contains(QPointF p) const;

protected:
    MetroPart(float l, float t, float w, float h) : m_left(l), m_top(t), m_width(w), m_height(h) {}

private:
    float m_left, m_top, m_width, m_height;
    bool m_visible = true;
};

/// Caption alignment of a text label.
enum LabelAlignment : qint16 { AlignLeftJustify = 0, AlignRightJustify = 1, AlignCenter = 2 };

/// A text label: one line of text, transparent unless told otherwise.
class METROBTN_EXPORT MetroLabel : public MetroPart
{
public:
    MetroLabel(float l, float t, float w, float h) : MetroPart(l, t, w, h) {}

    QString caption() const { return m_caption; }
    void setCaption(const QString &text);

    qint16 alignment() const { return m_alignment; }
    /// Only 0 (left), 1 (right) and 2 (centred) exist; anything else is refused.
    bool setAlignment(qint16 a);

    QFont font() const { return m_font; }
    void setFont(const QFont &f);

    shop::ColorValue foreColor() const { return m_foreColor; }
    void setForeColor(shop::ColorValue c) { m_foreColor = c; }
    /// Kept even while transparent, where it is not painted.
    shop::ColorValue backColor() const { return m_backColor; }
    void setBackColor(shop::ColorValue c) { m_backColor = c; }
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool t) { m_transparent = t; }

    bool isRightToLeft() const { return m_rightToLeft; }
    void setRightToLeft(bool r) { m_rightToLeft = r; }

    /// While on, the label takes the size of its one-line text and follows
    /// every later change of text or font; switching it off keeps the size.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool on);

    /// The one-line size of the text in the label's font, in twips.
    QSizeF textSize() const;

    void paint(QPainter &p) const;

private:
    void fitToText();

    QString m_caption;
    qint16 m_alignment = AlignLeftJustify;
    QFont m_font;
    shop::ColorValue m_foreColor = 0;
    shop::ColorValue m_backColor = 0;
    bool m_transparent = true;
    bool m_rightToLeft = false;
    bool m_autoSize = false;
};

/// A picture holder. Without stretching it takes the size of its picture.
class METROBTN_EXPORT MetroImage : public MetroPart
{
public:
    MetroImage(float l, float t, float w, float h) : MetroPart(l, t, w, h) {}

    bool hasPicture() const { return !m_picture.isNull(); }
    QImage picture() const { return m_picture; }
    /// The picture as it was stored (PNG or BMP bytes), so a save writes back
    /// exactly what was loaded; a picture set from an image is encoded as PNG.
    QByteArray encoded() const;
    void setPicture(const QImage &image);
    /// False (and nothing changes) when the bytes are not a picture; empty
    /// bytes remove the picture.
    bool setEncoded(const QByteArray &bytes);

    bool stretch() const { return m_stretch; }
    void setStretch(bool s);

    void paint(QPainter &p) const;

private:
    void fitToPicture();

    QImage m_picture;
    QByteArray m_encoded;
    bool m_stretch = false;
};

/// A rectangle outline, one pixel wide, transparent inside. Shapes take no
/// mouse input, so clicks fall through to the parts below.
class METROBTN_EXPORT MetroShape : public MetroPart
{
public:
    MetroShape(float l, float t, float w, float h) : MetroPart(l, t, w, h) {}

    shop::ColorValue borderColor() const { return m_borderColor; }
    void setBorderColor(shop::ColorValue c) { m_borderColor = c; }
    int borderWidth() const { return 1; }

    void paint(QPainter &p) const;

private:
    shop::ColorValue m_borderColor = shop::kWindowTextColor;
};

/// A timer that ticks every `interval` ms while enabled. Unlike QTimer an
/// interval of 0 never ticks, and the interval is limited to 0..65535 ms.
class METROBTN_EXPORT MetroTimer : public QObject
{
    Q_OBJECT
public:
    explicit MetroTimer(QObject *parent = nullptr);

    static constexpr int kMaxInterval = 65535;

    int interval() const { return m_interval; }
    /// Refused (false, nothing changes) outside 0..65535.
    bool setInterval(qint64 ms);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    /// Whether the underlying timer is really counting (enabled, interval > 0).
    bool isRunning() const;

    /// Runs one tick now, as if the interval had elapsed; lets a test step a
    /// ticker without waiting on the clock.
    void fire() { emit Timer(); }

Q_SIGNALS:
    void Timer();

private:
    void sync();

    QTimer *m_timer;
    int m_interval = 0;
    bool m_enabled = false;
};

} // namespace metro
