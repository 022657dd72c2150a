#include "capbuttonresizecenter.h"

#include "shared/propertybag.h"

#include <QKeyEvent>
#include <QLocale>
#include <cmath>
#include <optional>

using shop::PropValue;
using shop::caption::LabelPart;

namespace TyCapButtonResizeCenter {

namespace {

constexpr shop::ColorValue kGreyCaption = 8421504;   // 0x00808080

bool usablePoints(double v) { return std::isfinite(v) && v > 0 && v <= 2048; }

/// Points from text in the user's locale, or in the C locale that stored
/// settings and scripts use; nullopt for text that is not a usable size.
std::optional<double> parsePoints(const QString &text)
{
    bool ok = false;
    double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !usablePoints(v))
        return std::nullopt;
    return v;
}

} // namespace

capButtonResize::capButtonResize(QWidget *parent)
    : CaptionButton(parent)
{
    m_lblCaption.rect = QRectF(600, 300, 495, 315);
    m_lblCaption.alignment = Qt::AlignHCenter;
    m_lblCaption.font = shop::caption::designFont();

    m_lblVis.name = QStringLiteral("lblVis");
    m_lblVis.text = QStringLiteral("Label1");
    m_lblVis.foreColor = kGreyCaption;
    m_lblVis.rect = QRectF(0, 0, 495, 315);
    m_lblVis.alignment = Qt::AlignHCenter;
    m_lblVis.font = shop::caption::designFont();
    m_lblVis.visible = false;

    // Visible from the start: a button nobody enabled reads as disabled
    // until the host says otherwise (it has no picture, so nothing shows).
    m_imgEnabled.name = QStringLiteral("imgEnabled");
    m_imgEnabled.rect = QRectF(0, 0, shop::caption::kSurfaceWidth, shop::caption::kSurfaceHeight);
    m_imgEnabled.visible = true;
    m_imgEnabled.stretch = true;

    setFocusPolicy(Qt::StrongFocus);
    finishConstruction();
}

capButtonResize::~capButtonResize() = default;

void capButtonResize::followResize()
{
    const double w = keptSurface().width();
    for (QRectF *r : {&m_imgButton.rect, &m_imgEnabled.rect, &m_imgUp.rect, &m_imgDown.rect,
                      &m_lblCaption.rect, &m_lblVis.rect}) {
        r->moveLeft(0);
        r->setWidth(w);
    }
}

void capButtonResize::applyLoadedCaption(const QString &text)
{
    setCaptionText(m_lblCaption, text);
    setCaptionText(m_lblVis, text);
}

void capButtonResize::setCaptionText(LabelPart &label, const QString &text)
{
    label.text = text;
    // Fit the label to the text (its height is the text's from now on), then
    // stretch it across the button so the centred text sits in the middle.
    label.autoSize = true;
    label.fitIfAutoSize();
    label.autoSize = false;
    label.rect.setWidth(surfaceSize().width());
    label.rect.moveLeft(0);
}

void capButtonResize::setEnaPicture(const QImage &picture)
{
    m_imgEnabled.picture = picture;
    emit propertyChanged(QStringLiteral("EnaPicture"));
    update();
}

QString capButtonResize::fontSize() const
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(m_lblCaption.font.pointSizeF(), 'g', QLocale::FloatingPointShortest);
}

void capButtonResize::setFontSize(const QString &pointsText)
{
    const auto points = parsePoints(pointsText);
    if (!points)
        return;
    m_lblCaption.font.setPointSizeF(*points);
    m_lblVis.font.setPointSizeF(*points);
    emit propertyChanged(QStringLiteral("FontSize"));
    update();
}

void capButtonResize::setSelected(shop::Bool16 value)
{
    iSelected = shop::toBool16(shop::fromBool16(value));
    m_imgButton.picture = shop::fromBool16(value) ? m_imgDown.picture : m_imgUp.picture;
    emit propertyChanged(QStringLiteral("Selected"));
    update();
}

void capButtonResize::setEnabledValue(shop::Bool16 value)
{
    const bool enable = shop::fromBool16(value);
    m_imgEnabled.visible = !enable;
    m_imgEnabled.stretch = true;
    m_imgEnabled.rect = m_imgButton.rect;
    m_lblCaption.visible = enable;
    m_lblVis.visible = !enable;
    if (!enable)
        m_lblCaption.font.setBold(false);
    setEnabled(enable);
    emit propertyChanged(QStringLiteral("Enabled"));
    update();
}

void capButtonResize::focusInEvent(QFocusEvent *event)
{
    CaptionButton::focusInEvent(event);
    if (!m_imgEnabled.visible) {
        m_lblCaption.font.setBold(true);
        update();
    }
}

void capButtonResize::focusOutEvent(QFocusEvent *event)
{
    CaptionButton::focusOutEvent(event);
    if (!m_imgEnabled.visible) {
        m_lblCaption.font.setBold(false);
        update();
    }
}

void capButtonResize::keyReleaseEvent(QKeyEvent *event)
{
    // A held Space key repeats; the button clicks once, when it is let go.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && hasFocus()) {
        event->accept();
        emit Click();
        return;
    }
    CaptionButton::keyReleaseEvent(event);
}

// ---------------------------------------------------------------------------
// Saved settings: the caption size after the face, the disabled picture
// last. "Enabled" and "Selected" are deliberately not saved: a loaded
// button always starts enabled and not selected.

void capButtonResize::writeAfterFont(shop::PropertyBag &bag) const
{
    bag.writeProperty(QStringLiteral("FontSize"), PropValue::currency(m_lblCaption.font.pointSizeF()),
                      PropValue::string(QStringLiteral("12")));
}

void capButtonResize::writeExtras(shop::PropertyBag &bag) const
{
    bag.writeProperty(QStringLiteral("EnaPicture"), PropValue::picture(m_imgEnabled.picture), PropValue::string(QString()));
}

bool capButtonResize::readAfterFont(const shop::PropertyBag &bag)
{
    const PropValue v = bag.readProperty(QStringLiteral("FontSize"), PropValue::string(QStringLiteral("12")));
    bool ok = false;
    const double points = v.toDouble(&ok);
    if (!ok || !usablePoints(points))
        return failLoad(QStringLiteral("FontSize"), v);
    m_lblCaption.font.setPointSizeF(points);
    m_lblVis.font.setPointSizeF(points);
    return true;
}

bool capButtonResize::readExtras(const shop::PropertyBag &bag)
{
    QImage picture;
    if (!readPicture(bag, QStringLiteral("EnaPicture"), m_imgEnabled.picture, &picture))
        return false;
    setEnaPicture(picture);

    bool ok = false;
    // Only the layer: another writer's "Enabled" = False shows the disabled
    // picture but leaves caption, input and focus alone.
    const PropValue enabled = bag.readProperty(QStringLiteral("Enabled"), PropValue::bool16(true));
    const bool enable = enabled.toBool(&ok);
    if (!ok)
        return failLoad(QStringLiteral("Enabled"), enabled);
    m_imgEnabled.visible = !enable;

    const PropValue selected = bag.readProperty(QStringLiteral("Selected"), PropValue::bool16(false));
    const bool sel = selected.toBool(&ok);
    if (!ok)
        return failLoad(QStringLiteral("Selected"), selected);
    iSelected = shop::toBool16(sel);
    return true;
}

} // namespace TyCapButtonResizeCenter
