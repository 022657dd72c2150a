#include "captionbutton.h"

#include "shared/fonts.h"
#include "shared/hostinput.h"
#include "shared/propertybag.h"
#include "shared/twips.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

using shop::PropValue;
namespace twips = shop::twips;

namespace shop::caption {

namespace {

constexpr double kHeldCaptionDrop = 20;     // how far a left press pushes the caption down
constexpr shop::ColorValue kWhite = 16777215;

const QString kDefaultFont = QStringLiteral("Tahoma");
const QString kDefaultCaption = QStringLiteral("TeyraCMD");

using shop::hostinput::buttonCode;

/// A picture from the saved settings. No picture, or an empty text that
/// another writer may have stored as the default, is a valid "none".
bool pictureFrom(const PropValue &v, QImage *out)
{
    if (v.kind() == PropValue::Kind::String && v.toString().isEmpty()) {
        *out = QImage();
        return true;
    }
    if (v.kind() != PropValue::Kind::Picture)
        return false;
    if (v.pictureData().isEmpty()) {
        *out = QImage();
        return true;
    }
    *out = v.toImage();
    return !out->isNull();
}

} // namespace

QFont designFont()
{
    // The builds that do not inherit the surface's font were laid out in
    // "MS Sans Serif" 9.75 pt with the Arabic character set; Qt picks the
    // script from the text, so only face and size carry over.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    return f;
}

CaptionButton::CaptionButton(QWidget *parent)
    : QWidget(parent)
{
    // The faces the shop's forms name are not on Linux; a host that has not
    // mapped them would get Persian captions drawn from a Latin face.
    shop::installShopFonts();
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);

    m_lblCaption.name = QStringLiteral("lblCaption");
    m_lblCaption.text = QStringLiteral("Label1");
    m_lblCaption.foreColor = shop::kButtonTextColor;
    m_lblCaption.rect = QRectF(600, 300, 495, 195);

    m_imgDown.name = QStringLiteral("imgDown");
    m_imgDown.rect = QRectF(0, 0, 915, 825);
    m_imgDown.visible = false;
    m_imgDown.stretch = true;

    m_imgUp.name = QStringLiteral("imgUp");
    m_imgUp.rect = QRectF(0, 0, 915, 825);
    m_imgUp.visible = false;
    m_imgUp.stretch = false;

    m_imgButton.name = QStringLiteral("imgButton");
    m_imgButton.rect = QRectF(0, 0, kSurfaceWidth, kSurfaceHeight);
    m_imgButton.visible = true;
    m_imgButton.stretch = true;
}

CaptionButton::~CaptionButton() = default;

void CaptionButton::finishConstruction()
{
    applySurfaceSize(QSizeF(kSurfaceWidth, kSurfaceHeight));
    m_imgButton.picture = m_imgUp.picture;
}

// ---------------------------------------------------------------------------
// Surface size

QSizeF CaptionButton::surfaceSize() const
{
    // A host may have resized a hidden control whose resize event Qt has not
    // delivered yet; the pixels it asked for are the truth then.
    if (twips::toPixels(m_surface) != size())
        return QSizeF(twips::fromPixels(width()), twips::fromPixels(height()));
    return m_surface;
}

void CaptionButton::setSurfaceSize(double widthTwips, double heightTwips)
{
    applySurfaceSize(QSizeF(widthTwips, heightTwips));
    update();
}

void CaptionButton::applySurfaceSize(const QSizeF &twipsSize)
{
    m_surface = twipsSize;
    resize(twips::toPixels(twipsSize));
    followResize();
}

void CaptionButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (twips::toPixels(m_surface) != size()) {
        m_surface = QSizeF(twips::fromPixels(width()), twips::fromPixels(height()));
        followResize();
    }
}

void CaptionButton::centreCaptionsVertically()
{
    const double h = surfaceSize().height();
    for (LabelPart *label : captionLabels())
        label->rect.moveTop(h / 2 - label->rect.height() / 2);
}

QSize CaptionButton::sizeHint() const
{
    return twips::toPixels(m_surface);
}

// ---------------------------------------------------------------------------
// Properties

void CaptionButton::setDownPicture(const QImage &picture)
{
    m_imgDown.picture = picture;
    emit propertyChanged(QStringLiteral("DownPicture"));
    update();
}

void CaptionButton::setUpPicture(const QImage &picture)
{
    m_imgUp.picture = picture;
    // Until the first picture arrives the holder takes each picture's own
    // size, and with it the button; after that it keeps its size and later
    // pictures are stretched to it.
    if (!m_imgUp.stretch && !picture.isNull())
        m_imgUp.rect.setSize(naturalSize(picture));
    m_imgButton.picture = picture;
    emit propertyChanged(QStringLiteral("UpPicture"));

    // No picture has no size to give: the button keeps the size its host
    // gave it, and the next real picture still sets the size.
    if (!picture.isNull()) {
        applySurfaceSize(m_imgUp.rect.size());
        m_imgButton.rect.setSize(m_imgUp.rect.size());
    }
    centreCaptionsVertically();
    if (!picture.isNull())
        m_imgUp.stretch = true;
    update();
}

void CaptionButton::setCaption(const QString &text)
{
    applyLoadedCaption(text);
    emit propertyChanged(QStringLiteral("Caption"));
    update();
}

void CaptionButton::applyLoadedCaption(const QString &text)
{
    m_lblCaption.text = text;
    m_lblCaption.fitIfAutoSize();
}

void CaptionButton::setFontName(const QString &faceName)
{
    // A face the system lacks is still kept by name; the font database
    // substitutes at drawing time, so nothing here can fail visibly.
    if (!faceName.isEmpty()) {
        for (LabelPart *label : captionLabels())
            label->font.setFamily(faceName);
        m_lblCaption.fitIfAutoSize();
    }
    emit propertyChanged(QStringLiteral("Font"));
    update();
}

void CaptionButton::setForeColor(shop::ColorValue color)
{
    m_lblCaption.foreColor = color;
    emit propertyChanged(QStringLiteral("ForeColor"));
    update();
}

// ---------------------------------------------------------------------------
// Mouse

bool CaptionButton::partHandlesMouse(const QPointF &p) const
{
    // Only the face and the caption take the mouse. Other captions and
    // layers are decoration: a click on them reaches what lies below.
    return (m_lblCaption.visible && m_lblCaption.rect.contains(p))
        || (m_imgButton.visible && m_imgButton.rect.contains(p));
}

void CaptionButton::mousePressEvent(QMouseEvent *event)
{
    const qint16 code = buttonCode(event->button());
    const QPointF at(twips::fromPixels(event->position().x()), twips::fromPixels(event->position().y()));
    // Once a press has begun on a part, that part has the mouse until every
    // button is up, wherever the pointer goes.
    if (code == 0 || (!m_pressActive && !partHandlesMouse(at))) {
        event->ignore();
        return;
    }
    event->accept();
    m_pressActive = true;
    if (code == 1) {
        m_imgButton.picture = m_imgDown.picture;
        for (LabelPart *label : captionLabels())
            label->rect.translate(0, kHeldCaptionDrop);
        update();
        emit HoldOn();
    } else {
        qint16 button = code;
        emit MouseDown(&button);
    }
}

void CaptionButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressActive || buttonCode(event->button()) == 0) {
        event->ignore();
        return;
    }
    event->accept();
    if (event->buttons() == Qt::NoButton)
        m_pressActive = false;
    endHeldLook();
    // A handler may delete the button (a host closing its form on HoldOff).
    QPointer<CaptionButton> alive(this);
    emit HoldOff();
    if (alive)
        emit Click();
}

void CaptionButton::endHeldLook()
{
    m_imgButton.picture = m_imgUp.picture;
    centreCaptionsVertically();
    update();
}

void CaptionButton::cancelPress()
{
    // A disabled or hidden button never sees the release. A host that acts
    // while the button is held must still hear that the hold ended; no click
    // happened, so there is no Click.
    if (!m_pressActive)
        return;
    m_pressActive = false;
    endHeldLook();
    emit HoldOff();
}

void CaptionButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        cancelPress();
}

void CaptionButton::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    cancelPress();
}

// ---------------------------------------------------------------------------
// Drawing

void CaptionButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), shop::toQColor(shop::kButtonFaceColor));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Bottom of the stack first: the images, then the labels above them.
    const auto images = imageParts();
    std::for_each(images.crbegin(), images.crend(), [&p](const ImagePart *part) { part->paint(p); });
    const auto labels = labelParts();
    std::for_each(labels.crbegin(), labels.crend(), [&p](const LabelPart *part) { part->paint(p); });
}

// ---------------------------------------------------------------------------
// Constituents

QStringList CaptionButton::constituentNames() const
{
    QStringList names;
    for (const LabelPart *label : labelParts())
        names << label->name;
    for (const ImagePart *image : imageParts())
        names << image->name;
    names << QStringLiteral("surface");
    return names;
}

const LabelPart *CaptionButton::labelPart(const QString &name) const
{
    for (const LabelPart *label : labelParts())
        if (label->name == name)
            return label;
    return nullptr;
}

QVariantMap CaptionButton::constituent(const QString &name) const
{
    for (const ImagePart *image : imageParts())
        if (image->name == name)
            return image->describe();
    if (const LabelPart *lbl = labelPart(name))
        return lbl->describe();
    if (name == QLatin1String("surface")) {
        const QSizeF s = surfaceSize();
        return {{QStringLiteral("name"), name},
                {QStringLiteral("width"), s.width()},
                {QStringLiteral("height"), s.height()},
                {QStringLiteral("enabled"), isEnabled()},
                {QStringLiteral("face"), m_imgButton.picture.isNull() ? QStringLiteral("none")
                                         : m_imgButton.picture.cacheKey() == m_imgDown.picture.cacheKey() ? QStringLiteral("down")
                                         : m_imgButton.picture.cacheKey() == m_imgUp.picture.cacheKey() ? QStringLiteral("up")
                                         : QStringLiteral("other")}};
    }
    return {};
}

// ---------------------------------------------------------------------------
// Saved settings

void CaptionButton::writeProperties(shop::PropertyBag &bag) const
{
    // The picture defaults are texts, which a picture never equals, so a
    // picture (or its absence) is always stored.
    const PropValue noPicture = PropValue::string(QString());
    bag.writeProperty(QStringLiteral("Font"), PropValue::string(m_lblCaption.font.family()), PropValue::string(kDefaultFont));
    writeAfterFont(bag);
    bag.writeProperty(QStringLiteral("ForeColor"), PropValue::int32(qint32(m_lblCaption.foreColor)), PropValue::int32(qint32(kWhite)));
    bag.writeProperty(QStringLiteral("Caption"), PropValue::string(m_lblCaption.text), PropValue::string(kDefaultCaption));
    bag.writeProperty(QStringLiteral("DownPicture"), PropValue::picture(m_imgDown.picture), noPicture);
    bag.writeProperty(QStringLiteral("UpPicture"), PropValue::picture(m_imgUp.picture), noPicture);
    writeExtras(bag);
}

bool CaptionButton::failLoad(const QString &key, const PropValue &value)
{
    m_loadError = QStringLiteral("%1: a %2 value cannot be used here").arg(key, PropValue::kindName(value.kind()));
    update();
    return false;
}

bool CaptionButton::readPicture(const shop::PropertyBag &bag, const QString &key, const QImage &held, QImage *out)
{
    // The held picture is the default; keep the very object when absent.
    if (!bag.contains(key)) {
        *out = held;
        return true;
    }
    const PropValue v = bag.readProperty(key, PropValue::picture(held));
    return pictureFrom(v, out) ? true : failLoad(key, v);
}

bool CaptionButton::readProperties(const shop::PropertyBag &bag, QString *error)
{
    m_loadError.clear();
    const bool ok = [&] {
        bool valid = false;
        auto readText = [&](const QString &key, const QString &def, QString *out) {
            const PropValue v = bag.readProperty(key, PropValue::string(def));
            *out = v.toString(&valid);
            return valid ? true : failLoad(key, v);
        };

        QString text;
        if (!readText(QStringLiteral("Font"), kDefaultFont, &text))
            return false;
        for (LabelPart *label : captionLabels())
            label->font.setFamily(text);
        m_lblCaption.fitIfAutoSize();
        if (!readAfterFont(bag))
            return false;

        const PropValue color = bag.readProperty(QStringLiteral("ForeColor"), PropValue::int32(qint32(kWhite)));
        const qint32 c = color.toInt32(&valid);
        if (!valid)
            return failLoad(QStringLiteral("ForeColor"), color);
        m_lblCaption.foreColor = shop::ColorValue(c);

        if (!readText(QStringLiteral("Caption"), kDefaultCaption, &text))
            return false;
        applyLoadedCaption(text);

        QImage picture;
        if (!readPicture(bag, QStringLiteral("DownPicture"), m_imgDown.picture, &picture))
            return false;
        setDownPicture(picture);
        if (!readPicture(bag, QStringLiteral("UpPicture"), m_imgUp.picture, &picture))
            return false;
        setUpPicture(picture);
        return readExtras(bag);
    }();
    if (!ok && error)
        *error = m_loadError;
    update();
    return ok;
}

QString CaptionButton::saveSettings() const
{
    shop::PropertyBag bag;
    writeProperties(bag);
    return bag.toText();
}

bool CaptionButton::loadSettings(const QString &text)
{
    QString why;
    const auto bag = shop::PropertyBag::fromText(text, &why);
    if (!bag) {
        m_loadError = why;
        return false;
    }
    return readProperties(*bag);
}

} // namespace shop::caption
