#include "metroparts.h"

#include "shared/twips.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>
#include <QTimer>

namespace metro {

namespace tw = shop::twips;

// ---- MetroPart -------------------------------------------------------------

bool MetroPart::setWidth(float v)
{
    if (v < 0.0f)
        return false;
    m_width = v;
    return true;
}

bool MetroPart::setHeight(float v)
{
    if (v < 0.0f)
        return false;
    m_height = v;
    return true;
}

bool MetroPart::contains(QPointF p) const
{
    return m_visible && p.x() >= m_left && p.x() < m_left + m_width
        && p.y() >= m_top && p.y() < m_top + m_height;
}

// ---- MetroLabel ------------------------------------------------------------

void MetroLabel::setCaption(const QString &text)
{
    m_caption = text;
    if (m_autoSize)
        fitToText();
}

bool MetroLabel::setAlignment(qint16 a)
{
    if (a < AlignLeftJustify || a > AlignCenter)
        return false;
    m_alignment = a;
    return true;
}

void MetroLabel::setFont(const QFont &f)
{
    m_font = f;
    if (m_autoSize)
        fitToText();
}

void MetroLabel::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on)
        fitToText();
}

QSizeF MetroLabel::textSize() const
{
    const QFontMetricsF fm(m_font);
    return QSizeF(tw::fromPixels(fm.horizontalAdvance(m_caption)), tw::fromPixels(fm.height()));
}

void MetroLabel::fitToText()
{
    // An empty caption still keeps one line of height, so a later text
    // appears where the layout expects it.
    const QSizeF s = textSize();
    setWidth(float(s.width()));
    setHeight(float(s.height()));
}

void MetroLabel::paint(QPainter &p) const
{
    if (!isVisible() || width() <= 0.0f || height() <= 0.0f)
        return;
    const QRectF r = tw::toPixelsF(rect());
    p.save();
    p.setClipRect(r.toAlignedRect());
    if (!m_transparent)
        p.fillRect(r, shop::toQColor(m_backColor));
    p.setFont(m_font);
    p.setPen(shop::toQColor(m_foreColor));
    p.setLayoutDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);

    // A caption longer than its label keeps its beginning (the right end of
    // a Persian text) with an ellipsis instead of being cut at both ends.
    const QFontMetricsF fm(m_font);
    QString text = m_caption;
    QRectF box = r;
    QTextOption opt(Qt::AlignLeading | Qt::AlignTop);
    // Half a pixel of slack: an auto-sized label is exactly as wide as its
    // text, give or take the float rounding of the twips round trip.
    const qreal advance = fm.horizontalAdvance(text);
    if (advance > r.width() + 0.5) {
        text = fm.elidedText(text, Qt::ElideRight, r.width());
    } else {
        // The alignment names a side of the screen whatever the reading
        // order, so the text's box is placed here and the text fills it;
        // left to QTextOption, a right-to-left text drew "left" at the right.
        qreal x = r.left();
        if (m_alignment == AlignRightJustify)
            x = r.right() - advance;
        else if (m_alignment == AlignCenter)
            x = r.left() + (r.width() - advance) / 2;
        box = QRectF(x, r.top(), advance, r.height());
        opt.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }
    opt.setTextDirection(m_rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    opt.setWrapMode(QTextOption::NoWrap);
    p.drawText(box, text, opt);
    p.restore();
}

// ---- MetroImage ------------------------------------------------------------

QByteArray MetroImage::encoded() const
{
    if (m_picture.isNull())
        return QByteArray();
    if (!m_encoded.isEmpty())
        return m_encoded;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    m_picture.save(&buf, "PNG");
    return bytes;
}

void MetroImage::setPicture(const QImage &image)
{
    m_picture = image;
    m_encoded.clear();
    if (!m_stretch)
        fitToPicture();
}

bool MetroImage::setEncoded(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        setPicture(QImage());
        return true;
    }
    const QImage img = QImage::fromData(bytes);
    if (img.isNull())
        return false;
    setPicture(img);
    m_encoded = bytes;
    return true;
}

void MetroImage::setStretch(bool s)
{
    m_stretch = s;
    if (!s)
        fitToPicture();
}

void MetroImage::fitToPicture()
{
    // An empty holder keeps its size, as it does on a form at design time.
    if (m_picture.isNull())
        return;
    setWidth(float(tw::fromPixels(m_picture.width())));
    setHeight(float(tw::fromPixels(m_picture.height())));
}

void MetroImage::paint(QPainter &p) const
{
    if (!isVisible() || m_picture.isNull())
        return;
    const QRect r = tw::toPixels(rect());
    if (m_stretch)
        p.drawImage(r, m_picture);
    else
        p.drawImage(r.topLeft(), m_picture);
}

// ---- MetroShape ------------------------------------------------------------

void MetroShape::paint(QPainter &p) const
{
    if (!isVisible())
        return;
    const QRect r = shop::twips::toPixels(rect());
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p.save();
    QPen pen(shop::toQColor(m_borderColor));
    pen.setWidth(0); // cosmetic: one device pixel whatever the scale
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The outline runs along the innermost pixels of the rectangle.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.restore();
}

// ---- MetroTimer ------------------------------------------------------------

MetroTimer::MetroTimer(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &MetroTimer::Timer);
}

bool MetroTimer::setInterval(qint64 ms)
{
    if (ms < 0 || ms > kMaxInterval)
        return false;
    m_interval = int(ms);
    sync();
    return true;
}

void MetroTimer::setEnabled(bool on)
{
    if (on == m_enabled)
        return; // enabling a running timer does not restart its count
    m_enabled = on;
    sync();
}

bool MetroTimer::isRunning() const
{
    return m_timer->isActive();
}

void MetroTimer::sync()
{
    if (m_enabled && m_interval > 0) {
        // Re-enabling or a new interval restarts the count, like the desktop timer.
        m_timer->start(m_interval);
    } else {
        m_timer->stop();
    }
}

} // namespace metro
