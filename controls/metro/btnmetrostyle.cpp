#include "btnmetrostyle.h"

#include "shared/hostinput.h"
#include "shared/bool16.h"
#include "shared/fonts.h"
#include "shared/propertybag.h"
#include "shared/twips.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

using metro::MetroImage;
using metro::MetroLabel;
using metro::MetroShape;
using metro::MetroTimer;
namespace tw = shop::twips;

namespace {

constexpr quint32 kSilver = 12632256; // 0x00C0C0C0, the caption of a disabled button
constexpr float kPressOffset = 100.0f;

MetroResult failure(int code, const QString &key = QString())
{
    MetroResult r;
    r.code = code;
    r.key = key;
    switch (code) {
    case 6: r.description = QStringLiteral("Overflow"); break;
    case 13: r.description = QStringLiteral("Type mismatch"); break;
    case 380: r.description = QStringLiteral("Invalid property value"); break;
    case 481: r.description = QStringLiteral("Invalid picture"); break;
    default: r.description = QStringLiteral("Error %1").arg(code); break;
    }
    return r;
}

// Font sizes are read back as whole points with halves going to the even
// neighbour (14.5 -> 14, 15.5 -> 16), the host's integer conversion.
qint16 roundedPoints(const QFont &f)
{
    return qint16(std::nearbyint(f.pointSizeF()));
}

bool validPointSize(double pt)
{
    return pt > 0.0 && pt <= 2048.0;
}

using shop::hostinput::buttonCode;
using shop::hostinput::shiftState;

qint16 keyCode(const QKeyEvent *e)
{
    if (const qint16 code = shop::hostinput::virtualKeyCode(e->key(), e->modifiers()))
        return code;
    // Keys of other layouts (a Persian letter, say) have no desktop code of
    // their own; the native code is the best the platform can tell.
    const quint32 native = e->nativeVirtualKey();
    return native <= 0x7FFF ? qint16(native) : qint16(0);
}

} // namespace

class btnMetroStyle::Private
{
public:
    explicit Private(btnMetroStyle *q)
        : lblTag(60, 960, 1215, 255)
        , imgImage(2040, 540, 975, 615)
        , shpShape(120, 240, 1215, 495)
        , lblLabel(1620, 300, 2235, 435)
        , timActive(new MetroTimer(q))
        , timMove(new MetroTimer(q))
    {
    }

    enum class Part { Surface, Label, Image, Tag };

    MetroLabel lblTag;
    MetroImage imgImage;
    MetroShape shpShape;
    MetroLabel lblLabel;
    MetroTimer *timActive;
    MetroTimer *timMove;

    // The control's own fields start at zero, before any settings arrive.
    quint32 BackColorEna = 0;
    quint32 BackColorDown = 0;
    quint32 FontSelectedColor = 0;
    bool TagMovingRight = false;
    quint32 BackColorUpValue = 0;
    quint32 ForeColorValue = 0;
    qint16 SelectedValue = 0;
    qint32 ImageAlignmentValue = 0;

    quint32 surfaceBack = 0;
    bool lastEnabled = true;     // the enabled state the look was last applied for
    bool assigningEnabled = false;
    Part pressedPart = Part::Surface;
    MetroResult lastError;

    void setSurfaceColor(quint32 c)
    {
        // The caption's own background follows the surface; it is transparent,
        // so what shows is the surface either way.
        surfaceBack = c;
        lblLabel.setBackColor(c);
    }

    Part partAt(QPointF p) const
    {
        // Topmost first; the border shape takes no mouse input.
        if (lblTag.contains(p)) return Part::Tag;
        if (imgImage.hasPicture() && imgImage.contains(p)) return Part::Image;
        if (lblLabel.contains(p)) return Part::Label;
        return Part::Surface;
    }

    QPointF origin(Part part) const
    {
        switch (part) {
        case Part::Tag: return lblTag.rect().topLeft();
        case Part::Image: return imgImage.rect().topLeft();
        case Part::Label: return lblLabel.rect().topLeft();
        case Part::Surface: break;
        }
        return QPointF();
    }

    void pressLook()
    {
        setSurfaceColor(BackColorDown);
        lblLabel.setTop(lblLabel.top() + kPressOffset);
        imgImage.setTop(imgImage.top() + kPressOffset);
        labelPressOffset += kPressOffset;
        iconPressOffset += kPressOffset;
    }

    // The layout places caption and icon afresh in most cases, which removes
    // the press offset; where it leaves a part alone (no icon, an unknown
    // placement) the offset must go too, or every click would push the part
    // another 100 twips down the button.
    void undoPressOffset()
    {
        lblLabel.setTop(lblLabel.top() - labelPressOffset);
        imgImage.setTop(imgImage.top() - iconPressOffset);
        labelPressOffset = 0.0f;
        iconPressOffset = 0.0f;
    }

    float labelPressOffset = 0.0f;
    float iconPressOffset = 0.0f;
};

btnMetroStyle::btnMetroStyle(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>(this))
{
    // Forms name "Tahoma"; without its Persian substitute Qt would draw the
    // captions from whatever face has Arabic glyphs. Hosts that load the
    // button through the factory may not have set that up.
    static const bool fontsReady = (shop::installShopFonts(), true);
    Q_UNUSED(fontsReady);

    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setLayoutDirection(Qt::RightToLeft);
    // The design-time face of the surface, which both labels inherit; the
    // shop's forms store "Tahoma" 14 pt unless they chose otherwise.
    QFont surfaceFont(QStringLiteral("Tahoma"));
    surfaceFont.setPointSizeF(14.0);
    QWidget::setFont(surfaceFont);

    d->lblTag.setFont(surfaceFont);
    // A label's own text colour until the form gives one: the system
    // button-text colour.
    d->lblTag.setForeColor(shop::kButtonTextColor);
    d->lblTag.setAlignment(metro::AlignRightJustify);
    d->lblTag.setRightToLeft(true);

    d->imgImage.setStretch(false);

    d->lblLabel.setFont(surfaceFont);
    d->lblLabel.setCaption(QStringLiteral("caption"));
    d->lblLabel.setAlignment(metro::AlignCenter);
    d->lblLabel.setBackColor(12632256);
    d->lblLabel.setRightToLeft(true);

    connect(d->timActive, &MetroTimer::Timer, this, [this] {
        // The pause ends only when there is a tag to run.
        if (!d->lblTag.caption().isEmpty()) {
            d->timMove->setEnabled(true);
            d->timActive->setEnabled(false);
        }
    });
    connect(d->timMove, &MetroTimer::Timer, this, [this] {
        const float W = float(tw::fromPixels(width()));
        const float tagW = d->lblTag.width();
        MetroLabel &tag = d->lblTag;
        if (tag.left() == W + 100.0f)
            d->TagMovingRight = false;
        else if (tag.left() == -tagW - 100.0f)
            d->TagMovingRight = true;

        if (!d->TagMovingRight) {
            tag.setLeft(tag.left() - 100.0f);
            if (tag.left() + tagW < 0.0f) {
                d->timMove->setEnabled(false);
                tag.setLeft(-tagW - 100.0f);
                d->timActive->setEnabled(true);
            }
        } else {
            tag.setLeft(tag.left() + 100.0f);
            if (tag.left() > W + 100.0f) {
                d->timMove->setEnabled(false);
                tag.setLeft(W + 100.0f);
                d->timActive->setEnabled(true);
            }
        }
        update();
    });

    resize(tw::toPixels(QSizeF(4350, 1335)));
    SetBorder();
}

btnMetroStyle::~btnMetroStyle() = default;

// ---- public fields -----------------------------------------------------------

quint32 btnMetroStyle::BackColorEna() const { return d->BackColorEna; }
void btnMetroStyle::setBackColorEna(quint32 c) { d->BackColorEna = c; }
quint32 btnMetroStyle::BackColorDown() const { return d->BackColorDown; }
void btnMetroStyle::setBackColorDown(quint32 c) { d->BackColorDown = c; }
quint32 btnMetroStyle::FontSelectedColor() const { return d->FontSelectedColor; }
void btnMetroStyle::setFontSelectedColor(quint32 c) { d->FontSelectedColor = c; }

// ---- properties --------------------------------------------------------------

btnMetroStyle::imgAlignment btnMetroStyle::ImageAlignment() const
{
    return static_cast<imgAlignment>(d->ImageAlignmentValue);
}

void btnMetroStyle::setImageAlignment(imgAlignment a)
{
    d->ImageAlignmentValue = qint32(a);
    SetBorder();
    emit propertyChanged(QStringLiteral("ImageAlignment"));
}

bool btnMetroStyle::Selected() const { return d->SelectedValue != 0; }
void btnMetroStyle::setSelected(bool on) { setSelectedValue(shop::toBool16(on)); }
qint16 btnMetroStyle::SelectedValue() const { return d->SelectedValue; }

void btnMetroStyle::setSelectedValue(qint16 v)
{
    d->SelectedValue = v;
    SetBorder();
    emit propertyChanged(QStringLiteral("Selected"));
}

qint16 btnMetroStyle::Alignment() const { return d->lblLabel.alignment(); }

bool btnMetroStyle::setAlignment(qint16 a)
{
    if (!d->lblLabel.setAlignment(a)) {
        d->lastError = failure(380);
        return false;
    }
    d->lastError = {};
    SetBorder();
    emit propertyChanged(QStringLiteral("Alignment"));
    return true;
}

bool btnMetroStyle::Enabled() const
{
    // The button's own state, not whether a disabled parent blocks it.
    return !testAttribute(Qt::WA_Disabled);
}

void btnMetroStyle::setControlEnabled(bool on)
{
    d->assigningEnabled = true;
    QWidget::setEnabled(on);
    d->assigningEnabled = false;

    const bool now = Enabled();
    d->lastEnabled = now;
    if (now) {
        // The selected state is not consulted here: a selected button shows
        // the normal colours until the next layout.
        d->setSurfaceColor(d->BackColorUpValue);
        d->shpShape.setVisible(true);
        d->lblLabel.setForeColor(d->ForeColorValue);
    } else {
        d->setSurfaceColor(d->BackColorEna);
        d->shpShape.setVisible(false);
        d->lblLabel.setForeColor(kSilver);
    }
    update();
    emit propertyChanged(QStringLiteral("Enabled"));
}

bool btnMetroStyle::TimerActiveEnabled() const
{
    // While the tag is moving the pause timer is off, yet the ticker is on;
    // answering false here would let a save in mid-run switch it off for good.
    return d->timActive->isEnabled() || d->timMove->isEnabled();
}

void btnMetroStyle::setTimerActiveEnabled(bool on)
{
    d->timActive->setEnabled(on);
    if (!on)
        d->timMove->setEnabled(false);
    SetBorder();
    emit propertyChanged(QStringLiteral("TimerActiveEnabled"));
}

QPixmap btnMetroStyle::Icon() const { return QPixmap::fromImage(d->imgImage.picture()); }

void btnMetroStyle::setIcon(const QPixmap &icon)
{
    d->imgImage.setPicture(icon.isNull() ? QImage() : icon.toImage());
    SetBorder();
    emit propertyChanged(QStringLiteral("Icon"));
}

quint32 btnMetroStyle::BackColorUp()
{
    d->BackColorUpValue = d->surfaceBack;
    return d->surfaceBack;
}

void btnMetroStyle::setBackColorUp(quint32 c)
{
    d->BackColorUpValue = c;
    d->setSurfaceColor(c);
    SetBorder();
    emit propertyChanged(QStringLiteral("BackColorUp"));
}

quint32 btnMetroStyle::BoarderColor() const { return d->shpShape.borderColor(); }

void btnMetroStyle::setBoarderColor(quint32 c)
{
    d->shpShape.setBorderColor(c);
    SetBorder();
    emit propertyChanged(QStringLiteral("BoarderColor"));
}

qint16 btnMetroStyle::FontSizeTag() const { return roundedPoints(d->lblTag.font()); }

bool btnMetroStyle::setFontSizeTag(qint16 points)
{
    if (!validPointSize(points)) {
        d->lastError = failure(380);
        return false;
    }
    d->lastError = {};
    QFont f = d->lblTag.font();
    f.setPointSizeF(points);
    d->lblTag.setFont(f);
    SetBorder();
    emit propertyChanged(QStringLiteral("FontSizeTag"));
    return true;
}

qint16 btnMetroStyle::FontSize() const { return roundedPoints(d->lblLabel.font()); }

bool btnMetroStyle::setFontSize(qint16 points)
{
    if (!validPointSize(points)) {
        d->lastError = failure(380);
        return false;
    }
    d->lastError = {};
    QFont f = d->lblLabel.font();
    f.setPointSizeF(points);
    d->lblLabel.setFont(f);
    SetBorder();
    emit propertyChanged(QStringLiteral("FontSize"));
    return true;
}

QFont btnMetroStyle::FontTag() const { return d->lblTag.font(); }

void btnMetroStyle::setFontTag(const QFont &f)
{
    d->lblTag.setFont(f);
    SetBorder();
    emit propertyChanged(QStringLiteral("FontTag"));
}

QFont btnMetroStyle::Font() const { return d->lblLabel.font(); }

void btnMetroStyle::setCaptionFont(const QFont &f)
{
    QFont font = f;
    // A font given while the button has the focus still shows the focus.
    if (hasFocus())
        font.setBold(true);
    d->lblLabel.setFont(font);
    SetBorder();
    emit propertyChanged(QStringLiteral("Font"));
}

quint32 btnMetroStyle::ForeColorTag() const { return d->lblTag.foreColor(); }

void btnMetroStyle::setForeColorTag(quint32 c)
{
    d->lblTag.setForeColor(c);
    update();
    emit propertyChanged(QStringLiteral("ForeColorTag"));
}

quint32 btnMetroStyle::ForeColor()
{
    d->ForeColorValue = d->lblLabel.foreColor();
    return d->ForeColorValue;
}

void btnMetroStyle::setForeColor(quint32 c)
{
    d->lblLabel.setForeColor(c);
    d->ForeColorValue = c;
    update();
    emit propertyChanged(QStringLiteral("ForeColor"));
}

QString btnMetroStyle::CaptionTag() const { return d->lblTag.caption(); }

void btnMetroStyle::setCaptionTag(const QString &text)
{
    d->lblTag.setCaption(text);
    SetBorder();
    emit propertyChanged(QStringLiteral("CaptionTag"));
}

QString btnMetroStyle::Caption() const { return d->lblLabel.caption(); }

void btnMetroStyle::setCaption(const QString &text)
{
    d->lblLabel.setCaption(text);
    SetBorder();
    emit propertyChanged(QStringLiteral("Caption"));
}

namespace {
// Interval text converts like the host's conversion to a 32-bit integer:
// surrounding blanks allowed, fractions rounded half to even.
MetroResult intervalFromText(const QString &text, qint64 *ms)
{
    bool isNumber = false;
    const double v = text.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(v))
        return failure(13);
    const double r = std::nearbyint(v);
    if (r < -2147483648.0 || r > 2147483647.0)
        return failure(6);
    *ms = qint64(r);
    return {};
}
} // namespace

QString btnMetroStyle::TimerActiveInterval() const { return QString::number(d->timActive->interval()); }

bool btnMetroStyle::setTimerActiveInterval(const QString &text)
{
    qint64 ms = 0;
    MetroResult r = intervalFromText(text, &ms);
    if (r.ok() && !d->timActive->setInterval(ms))
        r = failure(380);
    d->lastError = r;
    if (!r.ok())
        return false;
    emit propertyChanged(QStringLiteral("tActiveInterval"));
    return true;
}

QString btnMetroStyle::TimerMoveInterval() const { return QString::number(d->timMove->interval()); }

bool btnMetroStyle::setTimerMoveInterval(const QString &text)
{
    qint64 ms = 0;
    MetroResult r = intervalFromText(text, &ms);
    if (r.ok() && !d->timMove->setInterval(ms))
        r = failure(380);
    d->lastError = r;
    if (!r.ok())
        return false;
    emit propertyChanged(QStringLiteral("tMoveInterval"));
    return true;
}

// ---- layout ------------------------------------------------------------------

void btnMetroStyle::SetBorder()
{
    const float W = float(tw::fromPixels(width()));
    const float H = float(tw::fromPixels(height()));
    MetroLabel &label = d->lblLabel;
    MetroImage &icon = d->imgImage;

    // The caption takes the size of its one-line text and keeps it; its
    // width is then set for the placement. A width that would be negative
    // is refused by the label and the old one stays.
    auto fitCaption = [this, &label] {
        label.setAutoSize(true);
        label.setAutoSize(false);
        d->labelPressOffset = 0.0f; // placed afresh below
    };

    // Icon and caption.
    if (icon.hasPicture()) {
        icon.setStretch(false);
        const float iconW = icon.width();
        const float iconH = icon.height();
        if (d->ImageAlignmentValue >= teyraImgRight && d->ImageAlignmentValue <= teyraImgCenter)
            d->iconPressOffset = 0.0f;
        switch (d->ImageAlignmentValue) {
        case teyraImgLeft:
            icon.setLeft(100.0f);
            icon.setTop(H / 2 - iconH / 2);
            fitCaption();
            label.setWidth(W - iconW - 300.0f);
            label.setLeft(iconW + 150.0f);
            label.setTop(H / 2 - label.height() / 2);
            break;
        case teyraImgRight:
            icon.setLeft(W - iconW - 100.0f);
            icon.setTop(H / 2 - iconH / 2);
            fitCaption();
            label.setWidth(W - iconW - 300.0f);
            label.setLeft(150.0f);
            label.setTop(H / 2 - label.height() / 2);
            break;
        case teyraImgCenter:
            icon.setLeft(W / 2 - iconW / 2);
            icon.setTop(H / 2 - iconH / 2);
            if (!label.caption().isEmpty()) {
                fitCaption();
                label.setWidth(W - 300.0f);
                label.setLeft(150.0f);
                label.setTop(H / 2 - label.height() / 2);
                // A centred caption goes under the icon.
                if (label.alignment() == metro::AlignCenter) {
                    icon.setTop(icon.top() - 200.0f);
                    label.setTop(label.top() + 300.0f);
                }
            }
            break;
        default:
            // An unknown placement leaves icon and caption where they are.
            break;
        }
    } else {
        fitCaption();
        label.setWidth(W - 300.0f);
        label.setLeft(150.0f);
        label.setTop(H / 2 - label.height() / 2);
    }

    // State colours. Values other than the two Booleans change nothing.
    if (d->SelectedValue == shop::kFalse16) {
        d->setSurfaceColor(d->BackColorUpValue);
        label.setForeColor(d->ForeColorValue);
    } else if (d->SelectedValue == shop::kTrue16) {
        d->setSurfaceColor(d->BackColorDown);
        label.setForeColor(d->FontSelectedColor);
    }

    // The tag is parked just beyond the right edge, where the ticker starts.
    MetroLabel &tag = d->lblTag;
    tag.setAutoSize(false);
    tag.setAutoSize(true);
    tag.setTop(H - tag.height() - 50.0f);
    tag.setLeft(W + 100.0f);

    // The border runs along the edges of the surface.
    d->shpShape.setWidth(W);
    d->shpShape.setHeight(H);
    d->shpShape.setLeft(0.0f);
    d->shpShape.setTop(0.0f);

    update();
}

void btnMetroStyle::SetEna()
{
}

bool btnMetroStyle::TagMovingRight() const { return d->TagMovingRight; }
MetroResult btnMetroStyle::lastError() const { return d->lastError; }

const MetroLabel &btnMetroStyle::lblLabel() const { return d->lblLabel; }
const MetroLabel &btnMetroStyle::lblTag() const { return d->lblTag; }
const MetroImage &btnMetroStyle::imgImage() const { return d->imgImage; }
const MetroShape &btnMetroStyle::shpShape() const { return d->shpShape; }
MetroTimer *btnMetroStyle::timActive() const { return d->timActive; }
MetroTimer *btnMetroStyle::timMove() const { return d->timMove; }
quint32 btnMetroStyle::surfaceColor() const { return d->surfaceBack; }

QSize btnMetroStyle::sizeHint() const
{
    return tw::toPixels(QSizeF(4350, 1335));
}

// ---- settings ----------------------------------------------------------------

void btnMetroStyle::writeProperties(shop::PropertyBag &bag) const
{
    using shop::PropValue;
    const PropValue white = PropValue::int32(16777215);
    const auto colour = [](quint32 c) { return PropValue::int32(qint32(c)); };

    bag.writeProperty(QStringLiteral("ForeColor"), colour(d->lblLabel.foreColor()), white);
    bag.writeProperty(QStringLiteral("ForeColorTag"), colour(d->lblTag.foreColor()), white);
    bag.writeProperty(QStringLiteral("BackColorUp"), colour(d->surfaceBack), white);
    // Older readers look for this spelling; nothing reads it back.
    bag.writeProperty(QStringLiteral("BackColorUps"), colour(d->surfaceBack), white);
    bag.writeProperty(QStringLiteral("BackColorDown"), colour(d->BackColorDown), white);
    bag.writeProperty(QStringLiteral("FontSelectedColor"), colour(d->FontSelectedColor), white);
    bag.writeProperty(QStringLiteral("BorderColor"), colour(d->shpShape.borderColor()), white);
    bag.writeProperty(QStringLiteral("Font"), PropValue::font(d->lblLabel.font()), white);
    bag.writeProperty(QStringLiteral("FontTag"), PropValue::font(d->lblTag.font()), white);
    bag.writeProperty(QStringLiteral("FontSize"), PropValue::currency(d->lblLabel.font().pointSizeF()),
                      PropValue::string(QStringLiteral("14")));
    bag.writeProperty(QStringLiteral("FontSizeTag"), PropValue::currency(d->lblTag.font().pointSizeF()),
                      PropValue::string(QStringLiteral("14")));
    bag.writeProperty(QStringLiteral("Caption"), PropValue::string(d->lblLabel.caption()), white);
    bag.writeProperty(QStringLiteral("CaptionTag"), PropValue::string(d->lblTag.caption()), white);
    bag.writeProperty(QStringLiteral("Enabled"), PropValue::bool16(Enabled()), PropValue::bool16(true));
    bag.writeProperty(QStringLiteral("BackColorEna"), colour(d->BackColorEna), white);
    bag.writeProperty(QStringLiteral("Selected"), PropValue::bool16(d->SelectedValue != 0), PropValue::bool16(false));
    bag.writeProperty(QStringLiteral("Icon"), PropValue::picture(d->imgImage.encoded()), white);
    bag.writeProperty(QStringLiteral("Alignment"), PropValue::int16(d->lblLabel.alignment()), PropValue::int16(4));
    bag.writeProperty(QStringLiteral("ImageAlignment"), PropValue::int32(d->ImageAlignmentValue), PropValue::int32(1));
    bag.writeProperty(QStringLiteral("tMoveInterval"), PropValue::int32(d->timMove->interval()), PropValue::int32(0));
    bag.writeProperty(QStringLiteral("tActiveInterval"), PropValue::int32(d->timActive->interval()), PropValue::int32(0));
    bag.writeProperty(QStringLiteral("TimerActiveEnabled"), PropValue::bool16(TimerActiveEnabled()), PropValue::int32(0));
}

namespace {

// Reads one key and converts it the way the host converts a stored value to
// the type the setting needs; a conversion that fails names the key.
class SettingsReader
{
public:
    explicit SettingsReader(const shop::PropertyBag &bag) : m_bag(bag) {}

    const MetroResult &result() const { return m_result; }

    bool fail(const QString &key, int code)
    {
        m_result = failure(code, key);
        return false;
    }

    bool int32(const QString &key, const shop::PropValue &def, qint32 *out)
    {
        const shop::PropValue v = m_bag.readProperty(key, def);
        bool isNumber = false;
        v.toDouble(&isNumber);
        if (!isNumber)
            return fail(key, 13);
        bool fits = false;
        *out = v.toInt32(&fits);
        return fits ? true : fail(key, 6);
    }

    bool colour(const QString &key, quint32 *out)
    {
        const shop::PropValue v = m_bag.readProperty(key, shop::PropValue::int32(16777215));
        bool isNumber = false;
        const double dv = v.toDouble(&isNumber);
        if (!isNumber)
            return fail(key, 13);
        // Colours are stored as signed 32-bit numbers; system colours
        // (0x80000000 and up) may also come back unsigned from edited files.
        const double r = std::nearbyint(dv);
        if (r < -2147483648.0 || r > 4294967295.0)
            return fail(key, 6);
        *out = r < 0 ? quint32(qint32(r)) : quint32(r);
        return true;
    }

    bool int16(const QString &key, const shop::PropValue &def, qint16 *out)
    {
        qint32 v = 0;
        if (!int32(key, def, &v))
            return false;
        if (v < -32768 || v > 32767)
            return fail(key, 6);
        *out = qint16(v);
        return true;
    }

    bool number(const QString &key, const shop::PropValue &def, double *out)
    {
        bool ok = false;
        *out = m_bag.readProperty(key, def).toDouble(&ok);
        return ok ? true : fail(key, 13);
    }

    bool boolean(const QString &key, const shop::PropValue &def, bool *out)
    {
        bool ok = false;
        *out = m_bag.readProperty(key, def).toBool(&ok);
        return ok ? true : fail(key, 13);
    }

    bool text(const QString &key, const shop::PropValue &def, QString *out)
    {
        bool ok = false;
        *out = m_bag.readProperty(key, def).toString(&ok);
        return ok ? true : fail(key, 13);
    }

    bool picture(const QString &key, const shop::PropValue &def, QByteArray *out)
    {
        const shop::PropValue v = m_bag.readProperty(key, def);
        if (v.kind() != shop::PropValue::Kind::Picture)
            return fail(key, 13);
        *out = v.pictureData();
        return true;
    }

private:
    const shop::PropertyBag &m_bag;
    MetroResult m_result;
};

} // namespace

MetroResult btnMetroStyle::readProperties(const shop::PropertyBag &bag)
{
    using shop::PropValue;
    SettingsReader in(bag);
    const PropValue tahoma = PropValue::string(QStringLiteral("Tahoma"));
    const PropValue fourteen = PropValue::string(QStringLiteral("14"));
    quint32 c = 0;
    qint32 i32 = 0;
    qint16 i16 = 0;
    double size = 0.0;
    bool flag = false;
    QString text;
    QByteArray bytes;

    if (!in.colour(QStringLiteral("ForeColor"), &c)) return in.result();
    setForeColor(c);
    if (!in.colour(QStringLiteral("ForeColorTag"), &c)) return in.result();
    setForeColorTag(c);
    if (!in.colour(QStringLiteral("ForeColor"), &c)) return in.result();
    d->ForeColorValue = c;
    if (!in.colour(QStringLiteral("BackColorUp"), &c)) return in.result();
    setBackColorUp(c);
    if (!in.colour(QStringLiteral("BackColorUp"), &c)) return in.result();
    d->BackColorUpValue = c;
    if (!in.colour(QStringLiteral("BackColorDown"), &c)) return in.result();
    d->BackColorDown = c;
    if (!in.colour(QStringLiteral("FontSelectedColor"), &c)) return in.result();
    d->FontSelectedColor = c;
    if (!in.colour(QStringLiteral("BorderColor"), &c)) return in.result();
    d->shpShape.setBorderColor(c);

    // Only the face names come back; weight and style stay the label's own.
    if (!in.text(QStringLiteral("Font"), tahoma, &text)) return in.result();
    {
        QFont f = d->lblLabel.font();
        f.setFamily(text);
        d->lblLabel.setFont(f);
    }
    if (!in.text(QStringLiteral("FontTag"), tahoma, &text)) return in.result();
    {
        QFont f = d->lblTag.font();
        f.setFamily(text);
        d->lblTag.setFont(f);
    }
    if (!in.number(QStringLiteral("FontSize"), fourteen, &size)) return in.result();
    if (!validPointSize(size)) { in.fail(QStringLiteral("FontSize"), 380); return in.result(); }
    {
        QFont f = d->lblLabel.font();
        f.setPointSizeF(size);
        d->lblLabel.setFont(f);
    }
    if (!in.number(QStringLiteral("FontSizeTag"), fourteen, &size)) return in.result();
    if (!validPointSize(size)) { in.fail(QStringLiteral("FontSizeTag"), 380); return in.result(); }
    {
        QFont f = d->lblTag.font();
        f.setPointSizeF(size);
        d->lblTag.setFont(f);
    }

    if (!in.text(QStringLiteral("Caption"), PropValue::string(QStringLiteral("Caption")), &text)) return in.result();
    d->lblLabel.setCaption(text);
    if (!in.text(QStringLiteral("CaptionTag"), PropValue::string(d->lblTag.caption()), &text)) return in.result();
    d->lblTag.setCaption(text);

    if (!in.boolean(QStringLiteral("Enabled"), PropValue::bool16(true), &flag)) return in.result();
    setControlEnabled(flag);
    if (!in.colour(QStringLiteral("BackColorEna"), &c)) return in.result();
    d->BackColorEna = c;
    if (!in.boolean(QStringLiteral("Selected"), PropValue::bool16(false), &flag)) return in.result();
    setSelected(flag);

    if (!in.picture(QStringLiteral("Icon"), PropValue::picture(d->imgImage.encoded()), &bytes)) return in.result();
    if (bytes != d->imgImage.encoded() && !d->imgImage.setEncoded(bytes)) {
        in.fail(QStringLiteral("Icon"), 481);
        return in.result();
    }

    if (!in.int16(QStringLiteral("Alignment"), PropValue::int16(2), &i16)) return in.result();
    if (!d->lblLabel.setAlignment(i16)) { in.fail(QStringLiteral("Alignment"), 380); return in.result(); }
    if (!in.int32(QStringLiteral("ImageAlignment"), PropValue::int32(1), &i32)) return in.result();
    setImageAlignment(static_cast<imgAlignment>(i32));

    if (!in.int32(QStringLiteral("tMoveInterval"), PropValue::int32(0), &i32)) return in.result();
    if (!d->timMove->setInterval(i32)) { in.fail(QStringLiteral("tMoveInterval"), 380); return in.result(); }
    if (!in.int32(QStringLiteral("tActiveInterval"), PropValue::int32(0), &i32)) return in.result();
    if (!d->timActive->setInterval(i32)) { in.fail(QStringLiteral("tActiveInterval"), 380); return in.result(); }
    // Only the pause timer: the tag starts moving when it first ticks.
    if (!in.boolean(QStringLiteral("TimerActiveEnabled"), PropValue::bool16(false), &flag)) return in.result();
    d->timActive->setEnabled(flag);

    update();
    return in.result();
}

QString btnMetroStyle::saveSettings() const
{
    shop::PropertyBag bag;
    writeProperties(bag);
    return bag.toText();
}

QString btnMetroStyle::loadSettings(const QString &bagText)
{
    QString parseError;
    const auto bag = shop::PropertyBag::fromText(bagText, &parseError);
    if (!bag)
        return parseError;
    const MetroResult r = readProperties(*bag);
    if (r.ok())
        return QString();
    return QStringLiteral("%1: %2 (%3)").arg(r.key, r.description).arg(r.code);
}

// ---- painting and input ------------------------------------------------------

void btnMetroStyle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), shop::toQColor(d->surfaceBack));
    // Bottom of the stack first, so that higher parts cover lower ones.
    d->lblLabel.paint(p);
    d->shpShape.paint(p);
    d->imgImage.paint(p);
    d->lblTag.paint(p);
}

void btnMetroStyle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SetBorder();
}

void btnMetroStyle::mousePressEvent(QMouseEvent *event)
{
    // Whatever the part, the press is the button's; the part only decides
    // what the position is measured from.
    const QPointF at(tw::fromPixels(event->position().x()), tw::fromPixels(event->position().y()));
    const Private::Part part = d->partAt(at);
    d->pressedPart = part;
    const QPointF rel = at - d->origin(part);
    qint16 button = buttonCode(event->button());
    qint16 shift = shiftState(event->modifiers());
    float x = float(rel.x());
    float y = float(rel.y());
    event->accept();

    d->pressLook();
    update();
    // Let the press look paint (and whatever else is queued run) before the
    // host hears of the press.
    QPointer<btnMetroStyle> alive(this);
    QCoreApplication::processEvents();
    if (!alive)
        return;
    SetEna();
    emit MouseDown(&button, &shift, &x, &y);
}

void btnMetroStyle::mouseReleaseEvent(QMouseEvent *event)
{
    // The release belongs to the part where the press began, wherever the
    // pointer is now.
    const QPointF at(tw::fromPixels(event->position().x()), tw::fromPixels(event->position().y()));
    const QPointF rel = at - d->origin(d->pressedPart);
    qint16 button = buttonCode(event->button());
    qint16 shift = shiftState(event->modifiers());
    float x = float(rel.x());
    float y = float(rel.y());
    event->accept();

    d->setSurfaceColor(d->BackColorUpValue);
    d->undoPressOffset();
    SetBorder();
    QPointer<btnMetroStyle> alive(this);
    QCoreApplication::processEvents();
    if (!alive)
        return;
    SetEna();
    emit Click();
    // A host may close the form from its Click handler.
    if (!alive)
        return;
    emit MouseUp(&button, &shift, &x, &y);
}

void btnMetroStyle::keyPressEvent(QKeyEvent *event)
{
    qint16 code = keyCode(event);
    qint16 shift = shiftState(event->modifiers());
    if (event->key() == Qt::Key_Space) {
        // Every repeat of a held Space pushes the caption down once more.
        d->pressLook();
        update();
        event->accept();
    } else {
        // Other keys go on to the parent too (a form that watches Enter).
        event->ignore();
    }
    QPointer<btnMetroStyle> alive(this);
    emit KeyDown(&code, &shift);
    if (!alive)
        return;
    const QString text = event->text();
    if (!text.isEmpty()) {
        qint16 ascii = qint16(text.at(0).unicode());
        emit KeyPress(&ascii);
    }
}

void btnMetroStyle::keyReleaseEvent(QKeyEvent *event)
{
    // A held key repeats presses only; its one release comes when let go.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    qint16 code = keyCode(event);
    qint16 shift = shiftState(event->modifiers());
    QPointer<btnMetroStyle> alive(this);
    if (event->key() == Qt::Key_Space) {
        event->accept();
        d->setSurfaceColor(d->BackColorUpValue);
        d->undoPressOffset();
        SetBorder();
        emit Click();
        if (!alive)
            return;
    } else {
        event->ignore();
    }
    emit KeyUp(&code, &shift);
}

void btnMetroStyle::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    QFont f = d->lblLabel.font();
    f.setBold(true);
    d->lblLabel.setFont(f);
    update();
}

void btnMetroStyle::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    QFont f = d->lblLabel.font();
    f.setBold(false);
    d->lblLabel.setFont(f);
    update();
}

void btnMetroStyle::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // QWidget::setEnabled() on the button itself is an assignment of Enabled;
    // a parent being disabled is not, and leaves the look alone.
    if (event->type() == QEvent::EnabledChange && !d->assigningEnabled && Enabled() != d->lastEnabled)
        setControlEnabled(Enabled());
}
