#include "capbutton.h"

#include "shared/hostinput.h"
#include "shared/fonts.h"
#include "shared/propertybag.h"
#include "shared/twips.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <optional>

using shop::PropValue;
using shop::caption::ImagePart;
using shop::caption::LabelPart;
namespace twips = shop::twips;

namespace CAPTION_NAMESPACE {

namespace {

constexpr double kSurfaceWidth = 3180;
constexpr double kSurfaceHeight = 825;
constexpr double kHeldCaptionDrop = 20;     // how far a left press pushes the caption down
constexpr double kCaptionLeftAfterCaption = 50;
constexpr double kCaptionMargin = 300;      // capButton: button width = caption width + this

constexpr shop::ColorValue kWhite = 16777215;
constexpr shop::ColorValue kGreyCaption = 8421504;   // 0x00808080

const QString kDefaultFont = QStringLiteral("Tahoma");
const QString kDefaultCaption = QStringLiteral("TeyraCMD");

#if defined(CAPTION_FOLLOWS_RESIZE)
QFont designFont()
{
    // The builds that do not inherit the surface's font were laid out in
    // "MS Sans Serif" 9.75 pt with the Arabic character set; Qt picks the
    // script from the text, so only face and size carry over.
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(9.75);
    return f;
}
#endif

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

CAPTION_CLASS::CAPTION_CLASS(QWidget *parent)
    : QWidget(parent)
{
    // The faces the shop's forms name are not on Linux; a host that has not
    // mapped them would get Persian captions drawn from a Latin face.
    shop::installShopFonts();
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_lblCaption.name = QStringLiteral("lblCaption");
    m_lblCaption.text = QStringLiteral("Label1");
    m_lblCaption.foreColor = shop::kButtonTextColor;
#if defined(CAPTION_CENTERED)
    m_lblCaption.rect = QRectF(600, 300, 495, 315);
    m_lblCaption.alignment = Qt::AlignHCenter;
    m_lblCaption.font = designFont();
#elif defined(CAPTION_FOLLOWS_RESIZE)
    m_lblCaption.rect = QRectF(600, 300, 495, 195);
    m_lblCaption.alignment = Qt::AlignRight;
    m_lblCaption.font = designFont();
#else
    m_lblCaption.rect = QRectF(600, 300, 495, 195);
    m_lblCaption.alignment = Qt::AlignHCenter;
    m_lblCaption.autoSize = true;
    m_lblCaption.font = font();
    m_lblCaption.fitIfAutoSize();
#endif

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

#if defined(CAPTION_CENTERED)
    m_lblVis.name = QStringLiteral("lblVis");
    m_lblVis.text = QStringLiteral("Label1");
    m_lblVis.foreColor = kGreyCaption;
    m_lblVis.rect = QRectF(0, 0, 495, 315);
    m_lblVis.alignment = Qt::AlignHCenter;
    m_lblVis.font = designFont();
    m_lblVis.visible = false;

    // Visible from the start: a button nobody enabled reads as disabled
    // until the host says otherwise (it has no picture, so nothing shows).
    m_imgEnabled.name = QStringLiteral("imgEnabled");
    m_imgEnabled.rect = QRectF(0, 0, kSurfaceWidth, kSurfaceHeight);
    m_imgEnabled.visible = true;
    m_imgEnabled.stretch = true;

    setFocusPolicy(Qt::StrongFocus);
#else
    setFocusPolicy(Qt::NoFocus);
#endif

    applySurfaceSize(QSizeF(kSurfaceWidth, kSurfaceHeight));
    m_imgButton.picture = m_imgUp.picture;
}

CAPTION_CLASS::~CAPTION_CLASS() = default;

// ---------------------------------------------------------------------------
// Surface size

QSizeF CAPTION_CLASS::surfaceSize() const
{
    // A host may have resized a hidden control whose resize event Qt has not
    // delivered yet; the pixels it asked for are the truth then.
    if (twips::toPixels(m_surface) != size())
        return QSizeF(twips::fromPixels(width()), twips::fromPixels(height()));
    return m_surface;
}

void CAPTION_CLASS::setSurfaceSize(double widthTwips, double heightTwips)
{
    applySurfaceSize(QSizeF(widthTwips, heightTwips));
    update();
}

void CAPTION_CLASS::applySurfaceSize(const QSizeF &twipsSize)
{
    m_surface = twipsSize;
    resize(twips::toPixels(twipsSize));
    followResize();
}

void CAPTION_CLASS::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (twips::toPixels(m_surface) != size()) {
        m_surface = QSizeF(twips::fromPixels(width()), twips::fromPixels(height()));
        followResize();
    }
}

void CAPTION_CLASS::followResize()
{
#if defined(CAPTION_FOLLOWS_RESIZE)
    const double w = m_surface.width();
    auto span = [w](QRectF &r) {
        r.moveLeft(0);
        r.setWidth(w);
    };
#if defined(CAPTION_CENTERED)
    span(m_imgButton.rect);
    span(m_imgEnabled.rect);
    span(m_imgUp.rect);
    span(m_imgDown.rect);
    span(m_lblCaption.rect);
    span(m_lblVis.rect);
#else
    span(m_lblCaption.rect);
    span(m_imgButton.rect);
    span(m_imgUp.rect);
    span(m_imgDown.rect);
#endif
#endif
}

void CAPTION_CLASS::centreCaptionsVertically()
{
    const double h = surfaceSize().height();
    m_lblCaption.rect.moveTop(h / 2 - m_lblCaption.rect.height() / 2);
#if defined(CAPTION_CENTERED)
    m_lblVis.rect.moveTop(h / 2 - m_lblVis.rect.height() / 2);
#endif
}

QSize CAPTION_CLASS::sizeHint() const
{
    return twips::toPixels(m_surface);
}

// ---------------------------------------------------------------------------
// Properties

void CAPTION_CLASS::setDownPicture(const QImage &picture)
{
    m_imgDown.picture = picture;
    emit propertyChanged(QStringLiteral("DownPicture"));
    update();
}

void CAPTION_CLASS::setUpPicture(const QImage &picture)
{
    m_imgUp.picture = picture;
    // Until the first picture arrives the holder takes each picture's own
    // size, and with it the button; after that it keeps its size and later
    // pictures are stretched to it.
    if (!m_imgUp.stretch && !picture.isNull())
        m_imgUp.rect.setSize(shop::caption::naturalSize(picture));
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

void CAPTION_CLASS::setCaption(const QString &text)
{
#if defined(CAPTION_CENTERED)
    setCaptionText(m_lblCaption, text);
    setCaptionText(m_lblVis, text);
    emit propertyChanged(QStringLiteral("Caption"));
#else
    m_lblCaption.text = text;
    m_lblCaption.fitIfAutoSize();
    emit propertyChanged(QStringLiteral("Caption"));
#if !defined(CAPTION_FOLLOWS_RESIZE)
    // The base build grows or shrinks to its caption.
    m_lblCaption.rect.moveLeft(kCaptionLeftAfterCaption);
    const double w = m_lblCaption.rect.width() + kCaptionMargin;
    applySurfaceSize(QSizeF(w, surfaceSize().height()));
    m_imgButton.rect.setWidth(w);
    m_imgUp.rect.setWidth(w);
    m_imgDown.rect.setWidth(w);
#endif
#endif
    update();
}

void CAPTION_CLASS::setCaptionText(LabelPart &label, const QString &text)
{
    label.text = text;
#if defined(CAPTION_CENTERED)
    // Fit the label to the text (its height is the text's from now on), then
    // stretch it across the button so the centred text sits in the middle.
    label.autoSize = true;
    label.fitIfAutoSize();
    label.autoSize = false;
    label.rect.setWidth(surfaceSize().width());
    label.rect.moveLeft(0);
#else
    label.fitIfAutoSize();
#endif
}

void CAPTION_CLASS::setFontName(const QString &faceName)
{
    // A face the system lacks is still kept by name; the font database
    // substitutes at drawing time, so nothing here can fail visibly.
    if (!faceName.isEmpty()) {
        m_lblCaption.font.setFamily(faceName);
        m_lblCaption.fitIfAutoSize();
#if defined(CAPTION_CENTERED)
        m_lblVis.font.setFamily(faceName);
#endif
    }
    emit propertyChanged(QStringLiteral("Font"));
    update();
}

void CAPTION_CLASS::setForeColor(shop::ColorValue color)
{
    m_lblCaption.foreColor = color;
    emit propertyChanged(QStringLiteral("ForeColor"));
    update();
}

#if defined(CAPTION_CENTERED)

void CAPTION_CLASS::setEnaPicture(const QImage &picture)
{
    m_imgEnabled.picture = picture;
    emit propertyChanged(QStringLiteral("EnaPicture"));
    update();
}

QString CAPTION_CLASS::fontSize() const
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(m_lblCaption.font.pointSizeF(), 'g', QLocale::FloatingPointShortest);
}

namespace {
/// Points from text in the user's locale, or in the C locale that stored
/// settings and scripts use; nullopt for text that is not a usable size.
std::optional<double> parsePoints(const QString &text)
{
    bool ok = false;
    double v = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v) || v <= 0 || v > 2048)
        return std::nullopt;
    return v;
}
} // namespace

void CAPTION_CLASS::setFontSize(const QString &pointsText)
{
    const auto points = parsePoints(pointsText);
    if (!points)
        return;
    m_lblCaption.font.setPointSizeF(*points);
    m_lblVis.font.setPointSizeF(*points);
    emit propertyChanged(QStringLiteral("FontSize"));
    update();
}

void CAPTION_CLASS::setSelected(shop::Bool16 value)
{
    iSelected = shop::toBool16(shop::fromBool16(value));
    m_imgButton.picture = shop::fromBool16(value) ? m_imgDown.picture : m_imgUp.picture;
    emit propertyChanged(QStringLiteral("Selected"));
    update();
}

void CAPTION_CLASS::setEnabledValue(shop::Bool16 value)
{
    const bool enable = shop::fromBool16(value);
    m_imgEnabled.visible = !enable;
    m_imgEnabled.stretch = true;
    m_imgEnabled.rect = m_imgButton.rect;
    if (m_imgEnabled.visible) {
        m_lblCaption.visible = false;
        m_lblVis.visible = true;
        m_lblCaption.font.setBold(false);
        setEnabled(false);
    } else {
        m_lblCaption.visible = true;
        m_lblVis.visible = false;
        setEnabled(true);
    }
    emit propertyChanged(QStringLiteral("Enabled"));
    update();
}

void CAPTION_CLASS::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (!m_imgEnabled.visible) {
        m_lblCaption.font.setBold(true);
        update();
    }
}

void CAPTION_CLASS::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    if (!m_imgEnabled.visible) {
        m_lblCaption.font.setBold(false);
        update();
    }
}

void CAPTION_CLASS::keyReleaseEvent(QKeyEvent *event)
{
    // A held Space key repeats; the button clicks once, when it is let go.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && hasFocus()) {
        event->accept();
        emit Click();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

#endif // CAPTION_CENTERED

// ---------------------------------------------------------------------------
// Mouse

bool CAPTION_CLASS::partHandlesMouse(const QPointF &p) const
{
    // Only the face and the caption take the mouse. The grey caption and the
    // disabled layer are decoration: a click on them reaches what lies below.
    return (m_lblCaption.visible && m_lblCaption.rect.contains(p))
        || (m_imgButton.visible && m_imgButton.rect.contains(p));
}

void CAPTION_CLASS::mousePressEvent(QMouseEvent *event)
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
        m_lblCaption.rect.translate(0, kHeldCaptionDrop);
#if defined(CAPTION_CENTERED)
        m_lblVis.rect.translate(0, kHeldCaptionDrop);
#endif
        update();
        emit HoldOn();
    } else {
        qint16 button = code;
        emit MouseDown(&button);
    }
}

void CAPTION_CLASS::mouseReleaseEvent(QMouseEvent *event)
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
    QPointer<CAPTION_CLASS> alive(this);
    emit HoldOff();
    if (alive)
        emit Click();
}

void CAPTION_CLASS::endHeldLook()
{
    m_imgButton.picture = m_imgUp.picture;
    centreCaptionsVertically();
    update();
}

void CAPTION_CLASS::cancelPress()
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

void CAPTION_CLASS::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        cancelPress();
}

void CAPTION_CLASS::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    cancelPress();
}

// ---------------------------------------------------------------------------
// Drawing

void CAPTION_CLASS::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), shop::toQColor(shop::kButtonFaceColor));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Bottom of the stack first.
    m_imgButton.paint(p);
    m_imgUp.paint(p);
    m_imgDown.paint(p);
#if defined(CAPTION_CENTERED)
    m_imgEnabled.paint(p);
    m_lblCaption.paint(p);
    m_lblVis.paint(p);
#else
    m_lblCaption.paint(p);
#endif
}

// ---------------------------------------------------------------------------
// Constituents

QStringList CAPTION_CLASS::constituentNames() const
{
#if defined(CAPTION_CENTERED)
    return {QStringLiteral("lblVis"), QStringLiteral("lblCaption"), QStringLiteral("imgEnabled"),
            QStringLiteral("imgDown"), QStringLiteral("imgUp"), QStringLiteral("imgButton"),
            QStringLiteral("surface")};
#else
    return {QStringLiteral("lblCaption"), QStringLiteral("imgDown"), QStringLiteral("imgUp"),
            QStringLiteral("imgButton"), QStringLiteral("surface")};
#endif
}

const ImagePart *CAPTION_CLASS::imagePart(const QString &name) const
{
    for (const ImagePart *part : {&m_imgDown, &m_imgUp, &m_imgButton
#if defined(CAPTION_CENTERED)
                                  , &m_imgEnabled
#endif
         }) {
        if (part->name == name)
            return part;
    }
    return nullptr;
}

const LabelPart *CAPTION_CLASS::labelPart(const QString &name) const
{
    if (m_lblCaption.name == name)
        return &m_lblCaption;
#if defined(CAPTION_CENTERED)
    if (m_lblVis.name == name)
        return &m_lblVis;
#endif
    return nullptr;
}

QVariantMap CAPTION_CLASS::constituent(const QString &name) const
{
    if (const ImagePart *img = imagePart(name))
        return img->describe();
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

void CAPTION_CLASS::writeProperties(shop::PropertyBag &bag) const
{
    // The picture defaults are texts, which a picture never equals, so a
    // picture (or its absence) is always stored.
    const PropValue noPicture = PropValue::string(QString());
    bag.writeProperty(QStringLiteral("Font"), PropValue::string(m_lblCaption.font.family()), PropValue::string(kDefaultFont));
#if defined(CAPTION_CENTERED)
    bag.writeProperty(QStringLiteral("FontSize"), PropValue::currency(m_lblCaption.font.pointSizeF()), PropValue::string(QStringLiteral("12")));
#endif
    bag.writeProperty(QStringLiteral("ForeColor"), PropValue::int32(qint32(m_lblCaption.foreColor)), PropValue::int32(qint32(kWhite)));
    bag.writeProperty(QStringLiteral("Caption"), PropValue::string(m_lblCaption.text), PropValue::string(kDefaultCaption));
    bag.writeProperty(QStringLiteral("DownPicture"), PropValue::picture(m_imgDown.picture), noPicture);
    bag.writeProperty(QStringLiteral("UpPicture"), PropValue::picture(m_imgUp.picture), noPicture);
#if defined(CAPTION_CENTERED)
    bag.writeProperty(QStringLiteral("EnaPicture"), PropValue::picture(m_imgEnabled.picture), noPicture);
    // "Enabled" and "Selected" are deliberately not saved: a loaded button
    // always starts enabled and not selected.
#endif
}

bool CAPTION_CLASS::readProperties(const shop::PropertyBag &bag, QString *error)
{
    QString why;
    auto fail = [&](const QString &key, const PropValue &v) {
        why = QStringLiteral("%1: a %2 value cannot be used here").arg(key, PropValue::kindName(v.kind()));
        m_loadError = why;
        if (error)
            *error = why;
        update();
        return false;
    };
    m_loadError.clear();
    bool ok = false;

    auto readText = [&](const QString &key, const QString &def, QString *out) {
        const PropValue v = bag.readProperty(key, PropValue::string(def));
        *out = v.toString(&ok);
        return ok ? true : fail(key, v);
    };
    auto readPicture = [&](const QString &key, const QImage &held, QImage *out) {
        const PropValue v = bag.readProperty(key, PropValue::picture(held));
        // The held picture is the default; keep the very object when absent.
        if (!bag.contains(key)) {
            *out = held;
            return true;
        }
        return pictureFrom(v, out) ? true : fail(key, v);
    };

    QString text;
    if (!readText(QStringLiteral("Font"), kDefaultFont, &text))
        return false;
    m_lblCaption.font.setFamily(text);
    m_lblCaption.fitIfAutoSize();

#if defined(CAPTION_CENTERED)
    auto readPoints = [&](double *out) {
        const PropValue v = bag.readProperty(QStringLiteral("FontSize"), PropValue::string(QStringLiteral("12")));
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d <= 0 || d > 2048)
            return fail(QStringLiteral("FontSize"), v);
        *out = d;
        return true;
    };
    double points = 0;
    if (!readPoints(&points))
        return false;
    m_lblCaption.font.setPointSizeF(points);
    if (!readText(QStringLiteral("Font"), kDefaultFont, &text))
        return false;
    m_lblVis.font.setFamily(text);
    if (!readPoints(&points))
        return false;
    m_lblVis.font.setPointSizeF(points);
#endif

    {
        const PropValue v = bag.readProperty(QStringLiteral("ForeColor"), PropValue::int32(qint32(kWhite)));
        const qint32 c = v.toInt32(&ok);
        if (!ok)
            return fail(QStringLiteral("ForeColor"), v);
        m_lblCaption.foreColor = shop::ColorValue(c);
    }

    if (!readText(QStringLiteral("Caption"), kDefaultCaption, &text))
        return false;
#if defined(CAPTION_CENTERED)
    setCaptionText(m_lblCaption, text);
    if (!readText(QStringLiteral("Caption"), kDefaultCaption, &text))
        return false;
    setCaptionText(m_lblVis, text);
#else
    // Directly: capButton's width adjustment belongs to the property only.
    m_lblCaption.text = text;
    m_lblCaption.fitIfAutoSize();
#endif

    QImage picture;
    if (!readPicture(QStringLiteral("DownPicture"), m_imgDown.picture, &picture))
        return false;
    setDownPicture(picture);
    if (!readPicture(QStringLiteral("UpPicture"), m_imgUp.picture, &picture))
        return false;
    setUpPicture(picture);

#if defined(CAPTION_CENTERED)
    if (!readPicture(QStringLiteral("EnaPicture"), m_imgEnabled.picture, &picture))
        return false;
    setEnaPicture(picture);

    {
        // Only the layer: another writer's "Enabled" = False shows the
        // disabled picture but leaves caption, input and focus alone.
        const PropValue v = bag.readProperty(QStringLiteral("Enabled"), PropValue::bool16(true));
        const bool enable = v.toBool(&ok);
        if (!ok)
            return fail(QStringLiteral("Enabled"), v);
        m_imgEnabled.visible = !enable;
    }
    {
        const PropValue v = bag.readProperty(QStringLiteral("Selected"), PropValue::bool16(false));
        const bool sel = v.toBool(&ok);
        if (!ok)
            return fail(QStringLiteral("Selected"), v);
        iSelected = shop::toBool16(sel);
    }
#endif
    update();
    return true;
}

QString CAPTION_CLASS::saveSettings() const
{
    shop::PropertyBag bag;
    writeProperties(bag);
    return bag.toText();
}

bool CAPTION_CLASS::loadSettings(const QString &text)
{
    QString why;
    const auto bag = shop::PropertyBag::fromText(text, &why);
    if (!bag) {
        m_loadError = why;
        return false;
    }
    return readProperties(*bag);
}

} // namespace CAPTION_NAMESPACE
