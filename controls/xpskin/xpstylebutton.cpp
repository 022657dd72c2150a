/*
 * A QWidget that draws a button from nine stored bitmap pieces and a centred caption. ApplySkin
 * loads the pieces of one look (normal, over, focus, down) and takes the corner sizes from the
 * bitmaps. layoutSkin then places all pieces in twips, and paintEvent converts them to pixels. Qt
 * mouse, key and focus events are turned into host-style calls (pointerMove, buttonPress, keyUp
 * and so on). These calls share skinState, hasFocus and pointerInside in Private, pick the next
 * look and emit MouseMove, MouseDown, KeyDown, KeyUp and Click. Settings go through a PropertyBag,
 * and readProperties must end by applying the normal look before it lays out.
 */
#include "xpstylebutton.h"

#include "shared/hostinput.h"
#include "shared/colorvalue.h"
#include "shared/fonts.h"
#include "shared/propertybag.h"
#include "shared/twips.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <array>
#include <cmath>

using namespace xpskin;
namespace twips = shop::twips;

namespace {

// Only the edges have a fixed thickness. Corners take their size from their bitmaps in ApplySkin,
// and layoutSkin derives everything else.
constexpr double kEdgeHeight = 45.0;  // top and bottom edges, twips
constexpr double kSideWidth = 30.0;   // left and right edges, twips
constexpr double kInitialWidth = 1305.0;
constexpr double kInitialHeight = 360.0;

// Compared with the host-style codes from shop::hostinput (buttonCode, buttonMask, shiftState,
// virtualKeyCode), not with Qt enums.
constexpr qint16 kLeftButton = 1;
constexpr qint16 kKeySpace = 32;
constexpr qint16 kAltOnly = 4;
constexpr qint16 kCtrlU = 21;

using shop::hostinput::buttonCode;
using shop::hostinput::buttonMask;
using shop::hostinput::shiftState;

qint16 virtualKeyCode(int key) { return shop::hostinput::virtualKeyCode(key); }

/// The character a key press types, as the desktop reports it: Ctrl with a
/// letter gives the control character (Ctrl+U is 21) even where the
/// platform leaves the text empty.
qint16 typedCharacter(const QKeyEvent *e)
{
    const auto mods = e->modifiers();
    // Ctrl+Alt combinations are left out here and fall through to the text the platform reports.
    // Key_U gives 85 − 65 + 1 = 21.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)
        && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return qint16(e->key() - Qt::Key_A + 1);
    const QString t = e->text();
    // Only the first UTF-16 unit is kept. An empty text gives 0, which keyPressEvent treats as no
    // character typed.
    return t.isEmpty() ? qint16(0) : qint16(t.at(0).unicode());
}

// ApplySkin and paintEvent pass their loop index, so a piece index from kPieces and an Element
// value must name the same slot of parts.
bool isCorner(int i)
{
    using E = XPStyleButton::Element;
    const auto e = E(i);
    return e == E::LTC || e == E::TRC || e == E::BLC || e == E::BRC;
}

} // namespace

// Holds all of the control's state behind d. Every rect is in twips, and conversion to pixels
// happens only in paintEvent.
struct XPStyleButton::Private
{
    struct Part
    {
        QRectF rect;          // twips
        QImage picture;
        QString pictureName;
    };
    // Indexed both by Element and by the piece loop index. The caption's rect lives apart in
    // labelRect.
    std::array<Part, kPieceCount> parts;   // indexed by Element, caption excluded
    QRectF labelRect;                      // twips
    QString caption = QStringLiteral("XPButton");
    QFont font;
    // A cache of the caption's size. It must be recomputed after every caption or font change, or
    // growForCaption and layoutSkin work from the old size.
    QSizeF textSize;                       // twips
    QColor captionColor = Qt::black;

    // The look last applied in full. applyIfChanged compares against it to skip reloading.
    qint16 skinState = NORMAL;
    // Passed straight to resourceName. Any value other than 0 picks the same set, and no range is
    // checked.
    qint32 scheme = 0;
    // Once a click sets this, every later pointerMove clears pointerInside first. Each move inside
    // then re-runs the enter branch and re-picks the look.
    bool hoverRecheck = false;
    bool hasFocus = false;
    bool pointerInside = false;

    QString accessKey;
    // 0 means no shortcut is grabbed. UpdateAccessKey releases the old id before grabbing a new
    // one.
    int shortcutId = 0;
    // Set when the window's shortcut already clicked for the access key, so
    // the release of that same key press does not click a second time.
    bool accessKeyClicked = false;
    // Set while the control calls setEnabled itself, so that changeEvent leaves the colour and
    // look to the caller.
    bool settingEnabled = false;
    QString lastError;

    Part &part(Element e) { return parts[size_t(e)]; }
    const Part &part(Element e) const { return parts[size_t(e)]; }
};

// The order matters: the font comes before textSize, and ApplySkin sets the corner sizes before
// layoutSkin places them.
XPStyleButton::XPStyleButton(QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    shop::installShopFonts();
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // paintEvent fills the whole rect before drawing, so Qt need not clear the background.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Only the fixed dimension is set here. layoutSkin supplies the positions and the other
    // dimension.
    d->part(Element::TopIMage).rect.setHeight(kEdgeHeight);
    d->part(Element::BottomImage).rect.setHeight(kEdgeHeight);
    d->part(Element::LeftImage).rect.setWidth(kSideWidth);
    d->part(Element::RightImage).rect.setWidth(kSideWidth);

    d->font = QFont(QStringLiteral("Tahoma"));
    d->font.setPointSizeF(8.25);
    d->font.setWeight(QFont::Normal);
    d->textSize = captionTextSize();

    resize(twips::toPixels(QSizeF(kInitialWidth, kInitialHeight)));

    updateCaptionColor();
    UpdateAccessKey();
    // On failure lastError holds the missing name and skinState keeps its default of NORMAL.
    if (ApplySkin(SkinWord::Normal))
        d->skinState = NORMAL;
    // Called directly, because the resize above reaches a hidden widget only once it is shown.
    layoutSkin();
}

// Releases the grab so that the mouse is not left held by a widget being destroyed.
XPStyleButton::~XPStyleButton()
{
    releaseCapture();
}

// ---- properties -------------------------------------------------------------

XPStyleButton::XPTtype XPStyleButton::xpBtnStyle() const { return XPTtype(d->scheme); }

void XPStyleButton::setXPBtnStyle(XPTtype value)
{
    // No range check. Whatever look was showing is replaced by the normal look of the new set.
    d->scheme = qint32(value);
    emit propertyChanged(QStringLiteral("XPBtnStyle"));
    updateCaptionColor();
    showNormalLook();
}

QString XPStyleButton::caption() const { return d->caption; }

void XPStyleButton::setCaption(const QString &text)
{
    // setCaptionText ignores unchanged text, but the change is still announced and the access key
    // rechecked.
    setCaptionText(text);
    emit propertyChanged(QStringLiteral("Caption"));
    UpdateAccessKey();
}

QFont XPStyleButton::captionFont() const { return d->font; }

void XPStyleButton::setCaptionFont(const QFont &font)
{
    d->font = font;
    d->textSize = captionTextSize();
    emit propertyChanged(QStringLiteral("Font"));
    growForCaption();
    layoutSkin();
    update();
}

bool XPStyleButton::isButtonEnabled() const
{
    // The control's own flag: a disabled container greys the caption but
    // does not change what the control saves.
    return !testAttribute(Qt::WA_ForceDisabled);
}

void XPStyleButton::setButtonEnabled(bool enabled)
{
    // The bracket keeps changeEvent from reacting, so the colour and look are updated only after
    // propertyChanged is emitted.
    d->settingEnabled = true;
    setEnabled(enabled);
    d->settingEnabled = false;
    emit propertyChanged(QStringLiteral("Enabled"));
    updateCaptionColor();
    showNormalLook();
}

qint16 XPStyleButton::skinState() const { return d->skinState; }
QString XPStyleButton::accessKey() const { return d->accessKey; }
bool XPStyleButton::hoverRecheck() const { return d->hoverRecheck; }
bool XPStyleButton::pointerInside() const { return d->pointerInside; }
bool XPStyleButton::focusFlag() const { return d->hasFocus; }
// True only while Qt's current mouse grabber is this widget.
bool XPStyleButton::holdsCapture() const { return QWidget::mouseGrabber() == this; }
QString XPStyleButton::lastError() const { return d->lastError; }
QColor XPStyleButton::captionColor() const { return d->captionColor; }

QRectF XPStyleButton::elementRect(Element e) const
{
    // Label1 has no slot in parts, so it answers from labelRect and, in the two methods below,
    // with empty values.
    return e == Element::Label1 ? d->labelRect : d->part(e).rect;
}

QString XPStyleButton::elementPictureName(Element e) const
{
    return e == Element::Label1 ? QString() : d->part(e).pictureName;
}

QImage XPStyleButton::elementPicture(Element e) const
{
    return e == Element::Label1 ? QImage() : d->part(e).picture;
}

QSizeF XPStyleButton::captionTextSize() const
{
    // A self-sizing label takes whole pixels; "&" marks the access key and is
    // not drawn, "&&" draws one ampersand.
    const QFontMetricsF fm(d->font);
    const QSizeF px = fm.size(Qt::TextSingleLine | Qt::TextShowMnemonic, d->caption);
    // Pixels are rounded up before conversion, so a width of 47.3 px counts as 48 px.
    return QSizeF(twips::fromPixels(std::ceil(px.width())), twips::fromPixels(std::ceil(px.height())));
}

QSize XPStyleButton::sizeHint() const
{
    return twips::toPixels(QSizeF(kInitialWidth, kInitialHeight));
}

QSize XPStyleButton::minimumSizeHint() const
{
    // Layouts must not squeeze the button below the size it would raise itself to.
    return twips::toPixels(QSizeF(kMinimumExtent, kMinimumExtent));
}

QFont XPStyleButton::ambientFont() const
{
    // The fallback font for both reading and writing settings, so a font equal to the parent's is
    // treated as the default.
    return parentWidget() ? parentWidget()->font() : QApplication::font();
}

// ---- skin and layout --------------------------------------------------------

bool XPStyleButton::ApplySkin(const QString &state)
{
    // The pieces are loaded in kPieces order. On the first missing bitmap it returns false, and
    // the pieces already loaded keep the new look while the rest keep the old one.
    for (int i = 0; i < kPieceCount; ++i) {
        const QString name = resourceName(state, kPieces[i], d->scheme);
        QString error;
        QImage img = loadBitmap(name, &error);
        if (img.isNull()) {
            d->lastError = error;
            update();
            return false;
        }
        auto &part = d->parts[size_t(i)];
        part.picture = img;
        part.pictureName = name;
        // Only corners take their size from the bitmap. Their position, and the size of every
        // other piece, come from layoutSkin.
        if (isCorner(i))
            part.rect.setSize(QSizeF(twips::fromPixels(img.width()), twips::fromPixels(img.height())));
    }
    // Emitted only when all nine pieces loaded.
    emit skinApplied(state);
    update();
    return true;
}

bool XPStyleButton::ApplySkin(SkinWord state)
{
    return ApplySkin(stateWord(state));
}

void XPStyleButton::layoutSkin()
{
    double W = twips::fromPixels(width());
    double H = twips::fromPixels(height());
    bool clamp = false;
    // Sizes at or below kMinimumExtent are raised to it. The resize below fires resizeEvent, which
    // runs this method again with the clamped size.
    if (H <= kMinimumExtent) {
        H = kMinimumExtent;
        clamp = true;
    }
    if (W <= kMinimumExtent) {
        W = kMinimumExtent;
        clamp = true;
    }
    if (clamp)
        resize(twips::toPixels(QSizeF(W, H)));   // lays out again for the same size

    auto &ltc = d->part(Element::LTC).rect;
    auto &trc = d->part(Element::TRC).rect;
    auto &blc = d->part(Element::BLC).rect;
    auto &brc = d->part(Element::BRC).rect;
    auto &top = d->part(Element::TopIMage).rect;
    auto &bottom = d->part(Element::BottomImage).rect;
    auto &left = d->part(Element::LeftImage).rect;
    auto &right = d->part(Element::RightImage).rect;
    auto &center = d->part(Element::CenterImage).rect;

    // The pieces go clockwise from the top-left. Say every corner is 45 × 45 twips, W = 1305 and H
    // = 360. Then left starts at y 45 with height 270, blc sits at y 315, top starts at x 45 with
    // width 1215, and trc sits at x 1260. Center spans x 30 to 1275, because it uses the 30-twip
    // sides, and y 45 to 315.
    ltc.moveTo(0, 0);
    left = QRectF(0, ltc.top() + ltc.height(), left.width(), H - blc.height() - ltc.height());
    blc.moveTo(0, left.height() + ltc.height());
    top = QRectF(ltc.width() + ltc.left(), 0, W - ltc.width() - trc.width(), top.height());
    trc.moveTo(top.width() + top.left(), 0);
    center = QRectF(left.width() + left.left(), top.height() + top.top(),
                    W - left.width() - right.width(), H - bottom.height() - top.height());
    // Right copies left's top and height. Bottom copies top's width and blc's row, so brc lands at
    // x 1260 in the example.
    right = QRectF(center.width() + center.left(), left.top(), right.width(), left.height());
    bottom = QRectF(blc.width() + blc.left(), blc.top(), top.width(), bottom.height());
    brc.moveTo(bottom.width() + bottom.left(), blc.top());

    // Vertically centred on the whole height and spanning the face's width. paintEvent centres the
    // text horizontally inside it.
    d->labelRect = QRectF(center.left(), (H - d->textSize.height()) / 2.0,
                          center.width(), d->textSize.height());
    update();
}

double XPStyleButton::grownWidth(double width, double captionWidth, double leftEdgeWidth, double rightEdgeWidth)
{
    // The sum is compared as a float. When the caption does not fit, the two edges are scaled by
    // kGrowthFactor and added to the caption width. The width never shrinks.
    const float needed = float(leftEdgeWidth + captionWidth + rightEdgeWidth);
    if (needed > width)
        return (rightEdgeWidth + leftEdgeWidth) * double(kGrowthFactor) + captionWidth;
    return width;
}

void XPStyleButton::growForCaption()
{
    const double W = twips::fromPixels(width());
    const double grown = grownWidth(W, d->textSize.width(),
                                    d->part(Element::LeftImage).rect.width(),
                                    d->part(Element::RightImage).rect.width());
    // The width only ever grows here. An unchanged width skips both the resize and the layout.
    if (grown != W) {
        resize(twips::toPixels(grown), height());
        layoutSkin();   // a hidden control gets its resize event only when shown
    }
}

void XPStyleButton::setCaptionText(const QString &text)
{
    // Unchanged text returns before any measuring or layout.
    if (text == d->caption)
        return;
    d->caption = text;
    d->textSize = captionTextSize();
    growForCaption();
    // Keep the caption centred over the face even when the width stays.
    layoutSkin();
}

void XPStyleButton::updateCaptionColor()
{
    // Enabled captions are always black. Disabled ones take the system colour that toQColor gives
    // for the flagged SysAppWorkspace value.
    d->captionColor = isEnabled() ? QColor(Qt::black)
                                  : shop::toQColor(shop::kSystemColorFlag | shop::SysAppWorkspace);
    update();
}

void XPStyleButton::showNormalLook()
{
    // If loading fails, skinState keeps its old value while some pieces may already show the
    // normal look.
    if (ApplySkin(SkinWord::Normal))
        d->skinState = NORMAL;
}

void XPStyleButton::applyIfChanged(SkinStateValue to)
{
    // Indexed by the state value, so NORMAL, OVER, FOCUS and DOWN must number 0 to 3 in this
    // order.
    static constexpr SkinWord words[] = {SkinWord::Normal, SkinWord::Over, SkinWord::Focus, SkinWord::Down};
    // Loading is skipped when the state is already `to`. A failed load leaves skinState unchanged.
    if (d->skinState != to && !ApplySkin(words[to]))
        return;
    d->skinState = to;
}

void XPStyleButton::UpdateAccessKey()
{
    QString key;
    const QString &c = d->caption;
    const qsizetype n = c.size();
    const QChar amp = QLatin1Char('&');
    // "&Save" gives "s". "A&&B&c" skips the drawn "&&" at 1 and finds "c" after the & at 4. A
    // trailing "&" gives no key, and only the first two ampersands are ever examined.
    if (n >= 2) {
        const qsizetype p = c.indexOf(amp);
        if (p >= 0 && p < n - 1) {
            if (c.at(p + 1) != amp) {
                key = c.at(p + 1).toLower();
            } else {
                // "&&" draws an ampersand; a later single "&" may still mark a key.
                const qsizetype q = c.indexOf(amp, p + 2);
                if (q >= 0 && q < n - 1 && c.at(q + 1) != amp)
                    key = c.at(q + 1).toLower();
            }
        }
    }
    // Nothing is done when the key is unchanged and either there is no key or its shortcut is
    // already held.
    if (key == d->accessKey && (key.isEmpty() || d->shortcutId != 0))
        return;
    if (d->shortcutId != 0) {
        releaseShortcut(d->shortcutId);
        d->shortcutId = 0;
    }
    d->accessKey = key;
    if (!key.isEmpty()) {
        const QChar upper = key.at(0).toUpper();
        // Alt plus the upper-case character, window-wide. For Latin letters and digits the Qt key
        // code equals that character's code.
        d->shortcutId = grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(upper.unicode()))),
                                     Qt::WindowShortcut);
    }
}

// ---- persistence ------------------------------------------------------------

bool XPStyleButton::readProperties(const shop::PropertyBag &bag, QString *error)
{
    using shop::PropValue;
    // Each failure returns at once, so the values read before it stay applied.
    auto fail = [&](const char *key) {
        d->lastError = QStringLiteral("saved value \"%1\" has the wrong type").arg(QLatin1String(key));
        if (error)
            *error = d->lastError;
        return false;
    };
    bool ok = false;

    // An absent value falls back to a 16-bit 0, which toInt32 widens.
    const qint32 style = bag.readProperty(QStringLiteral("XPBtnStyle"), PropValue::int16(0)).toInt32(&ok);
    if (!ok)
        return fail("XPBtnStyle");
    d->scheme = style;

    const bool enabled = bag.readProperty(QStringLiteral("Enabled"), PropValue::bool16(true)).toBool(&ok);
    if (!ok)
        return fail("Enabled");
    // The bracket keeps changeEvent quiet. updateCaptionColor below sets the colour once the
    // caption is in place.
    d->settingEnabled = true;
    setEnabled(enabled);
    d->settingEnabled = false;

    const QFont font = bag.readProperty(QStringLiteral("Font"), PropValue::font(ambientFont())).toFont(&ok);
    if (!ok)
        return fail("Font");
    d->font = font;
    d->textSize = captionTextSize();

    const QString text = bag.readProperty(QStringLiteral("Caption"), PropValue::string(kDefaultSavedCaption)).toString(&ok);
    if (!ok)
        return fail("Caption");
    // May widen the control through growForCaption, before the normal look and the layout are
    // applied below.
    setCaptionText(text);

    updateCaptionColor();
    // The error comes from loadBitmap and names the missing piece. Here skinState is left as it
    // was.
    if (!ApplySkin(SkinWord::Normal)) {
        if (error)
            *error = d->lastError;
        return false;
    }
    d->skinState = NORMAL;
    UpdateAccessKey();
    layoutSkin();
    return true;
}

void XPStyleButton::writeProperties(shop::PropertyBag &bag) const
{
    using shop::PropValue;
    // Each value is paired with the same default readProperties falls back on, and the font
    // default is the ambient font in both places.
    bag.writeProperty(QStringLiteral("Enabled"), PropValue::bool16(isButtonEnabled()), PropValue::bool16(true));
    bag.writeProperty(QStringLiteral("Font"), PropValue::font(d->font), PropValue::font(ambientFont()));
    bag.writeProperty(QStringLiteral("Caption"), PropValue::string(d->caption), PropValue::string(kDefaultSavedCaption));
    bag.writeProperty(QStringLiteral("XPBtnStyle"), PropValue::int32(d->scheme), PropValue::int32(0));
}

QString XPStyleButton::saveSettings() const
{
    shop::PropertyBag bag;
    writeProperties(bag);
    return bag.toText();
}

// Returns an empty string on success and error text otherwise.
QString XPStyleButton::loadSettings(const QString &text)
{
    QString error;
    const auto bag = shop::PropertyBag::fromText(text, &error);
    if (!bag)
        return error;
    if (!readProperties(*bag, &error))
        return error.isEmpty() ? QStringLiteral("the settings could not be applied") : error;
    return QString();
}

// ---- input ------------------------------------------------------------------

bool XPStyleButton::isOutside(float x, float y) const
{
    const double W = twips::fromPixels(width());
    const double H = twips::fromPixels(height());
    // Takes twips. The right and bottom edges count as inside, so x equal to W is not outside.
    return x < 0 || y < 0 || x > W || y > H;
}

void XPStyleButton::takeCapture()
{
    // Only a visible widget grabs, and a capture already held is not taken again.
    if (!holdsCapture() && isVisible())
        grabMouse();
}

void XPStyleButton::releaseCapture()
{
    if (holdsCapture())
        releaseMouse();
}

void XPStyleButton::pointerMove(qint16 button, qint16 shift, float x, float y)
{
    // Slots receive pointers to these local copies, so a slot that changes x or y also changes the
    // hit test below.
    emit MouseMove(&button, &shift, &x, &y);
    if (d->hoverRecheck)
        d->pointerInside = false;
    if (isOutside(x, y)) {
        releaseCapture();
        d->pointerInside = false;
        // Leaving the button shows focus if the button has it and normal otherwise. The release
        // lets the form hear the pointer again.
        applyIfChanged(d->hasFocus ? FOCUS : NORMAL);
        return;
    }
    // The capture keeps moves coming after the pointer leaves, which is the only way the branch
    // above sees the exit.
    takeCapture();
    if (d->pointerInside)
        return;
    d->pointerInside = true;
    // With no left button held, the look is OVER even while focused. With the left button held,
    // the look is DOWN only when focused, and otherwise it stays as it is.
    if (button != kLeftButton)
        applyIfChanged(OVER);
    else if (d->hasFocus)
        applyIfChanged(DOWN);
}

void XPStyleButton::buttonPress(qint16 button, qint16 shift, float x, float y)
{
    if (button == kLeftButton) {
        // Only the left button changes the look. A failed load also suppresses MouseDown.
        if (!ApplySkin(SkinWord::Down))
            return;
        d->skinState = DOWN;
    }
    emit MouseDown(&button, &shift, &x, &y);
}

void XPStyleButton::buttonRelease(qint16 button, qint16, float, float)
{
    // Only a left release while focused clicks, and where the release lands is ignored.
    if (!d->hasFocus || button != kLeftButton)
        return;
    if (!ApplySkin(SkinWord::Focus))
        return;
    d->skinState = FOCUS;
    d->hoverRecheck = true;
    emit Click();
}

void XPStyleButton::focusGained()
{
    d->accessKeyClicked = false;
    // This does not update skinState. The pointerMove at (−1, −1) below takes the outside branch,
    // releases the capture and records FOCUS through applyIfChanged.
    if (!ApplySkin(SkinWord::Focus))
        return;
    d->hasFocus = true;
    pointerMove(0, 0, -1, -1);
}

void XPStyleButton::focusLost()
{
    if (!ApplySkin(SkinWord::Normal))
        return;
    d->skinState = NORMAL;
    d->hasFocus = false;
}

void XPStyleButton::keyDown(qint16 keyCode, qint16 shift)
{
    // Only the space key presses the button and raises KeyDown, through a synthetic left press at
    // (1, 1), which also emits MouseDown.
    if (keyCode != kKeySpace)
        return;
    buttonPress(kLeftButton, shift, 1, 1);
    emit KeyDown(&keyCode, &shift);
}

void XPStyleButton::keyUp(qint16 keyCode, qint16 shift)
{
    if (keyCode == kKeySpace) {
        // Clicks as a left release would. The pointerMove at (−1, −1) then returns the look to
        // FOCUS and drops the capture.
        buttonRelease(kLeftButton, shift, -1, -1);
        pointerMove(0, shift, -1, -1);
    }
    // With Alt alone held and the released key matching the access key, this clicks unless the
    // window shortcut already clicked for this press.
    if (!d->accessKey.isEmpty() && shift == kAltOnly
        && QString(QChar(char16_t(keyCode)).toLower()) == d->accessKey) {
        if (!d->accessKeyClicked)
            accessKeyPressed();
    }
    // Cleared on every release so that the next access-key press is judged afresh.
    d->accessKeyClicked = false;
    emit KeyUp(&keyCode, &shift);
}

void XPStyleButton::keyCharacter(qint16 keyAscii)
{
    // Ctrl+U clicks straight away, with no focus check and no change of look.
    if (keyAscii == kCtrlU)
        emit Click();
}

void XPStyleButton::accessKeyPressed()
{
    emit Click();
}

// ---- Qt events --------------------------------------------------------------

bool XPStyleButton::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate && d->hasFocus
        && window()->focusWidget() != this) {
        // The focus moved on while the window was inactive, when Qt tells
        // no one; catch up now that the window is back.
        focusLost();
    }
    if (e->type() == QEvent::Shortcut) {
        auto *se = static_cast<QShortcutEvent *>(e);
        // Only this button's own shortcut is consumed. The flag stops the matching key release
        // from clicking a second time.
        if (d->shortcutId != 0 && se->shortcutId() == d->shortcutId) {
            d->accessKeyClicked = true;
            accessKeyPressed();
            return true;
        }
    }
    return QWidget::event(e);
}

void XPStyleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The whole rect is filled first, since WA_OpaquePaintEvent tells Qt nothing else clears it.
    p.fillRect(rect(), shop::toQColor(shop::kSystemColorFlag | shop::SysWindow));
    for (int i = 0; i < kPieceCount; ++i) {
        const auto &part = d->parts[size_t(i)];
        if (part.picture.isNull())
            continue;
        const QRect r = twips::toPixels(part.rect);
        // Edges are one colour along their length, so plain sampling keeps
        // the border and rims exact; only the face gradient gains from
        // smoothing when it is stretched.
        p.setRenderHint(QPainter::SmoothPixmapTransform, Element(i) == Element::CenterImage);
        // Corners are drawn at their bitmap size. Every other piece is stretched into its rect,
        // and an empty rect is skipped.
        if (isCorner(i))
            p.drawImage(r.topLeft(), part.picture);
        else if (!r.isEmpty())
            p.drawImage(r, part.picture);
    }
    p.setFont(d->font);
    p.setPen(d->captionColor);
    // Drawn top-aligned because layoutSkin has already centred labelRect vertically.
    p.drawText(twips::toPixelsF(d->labelRect),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic, d->caption);
}

void XPStyleButton::resizeEvent(QResizeEvent *)
{
    // layoutSkin may clamp and resize, which comes back here once more with the clamped size.
    layoutSkin();
}

void XPStyleButton::mouseMoveEvent(QMouseEvent *e)
{
    const float x = float(twips::fromPixels(e->position().x()));
    const float y = float(twips::fromPixels(e->position().y()));
    // Qt keeps sending moves to the widget a drag started on; the control
    // only hears moves inside it or while it holds the capture.
    if (isOutside(x, y) && !holdsCapture())
        return;
    pointerMove(buttonMask(e->buttons()), shiftState(e->modifiers()), x, y);
}

void XPStyleButton::mousePressEvent(QMouseEvent *e)
{
    const qint16 b = buttonCode(e->button());
    // A button that buttonCode maps to 0 is ignored.
    if (b == 0)
        return;
    buttonPress(b, shiftState(e->modifiers()),
                float(twips::fromPixels(e->position().x())), float(twips::fromPixels(e->position().y())));
}

void XPStyleButton::mouseReleaseEvent(QMouseEvent *e)
{
    const float x = float(twips::fromPixels(e->position().x()));
    const float y = float(twips::fromPixels(e->position().y()));
    // A release after the pointer left (and the capture went with it)
    // belongs to whatever is under the pointer, not to this button.
    if (isOutside(x, y) && !holdsCapture())
        return;
    const qint16 b = buttonCode(e->button());
    if (b == 0)
        return;
    buttonRelease(b, shiftState(e->modifiers()), x, y);
}

void XPStyleButton::focusInEvent(QFocusEvent *e)
{
    // Switching windows or opening a popup does not move the focus within
    // the form, so it is no focus change for the button either.
    const bool windowSwitch = e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason;
    if (!(windowSwitch && d->hasFocus))
        focusGained();
}

void XPStyleButton::focusOutEvent(QFocusEvent *e)
{
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    focusLost();
}

void XPStyleButton::keyPressEvent(QKeyEvent *e)
{
    d->accessKeyClicked = false;
    const qint16 code = virtualKeyCode(e->key());
    const qint16 typed = typedCharacter(e);
    // Only space and Ctrl+U are accepted. keyDown still runs for every key so that hosts see it.
    if (code == kKeySpace || typed == kCtrlU)
        e->accept();
    else
        e->ignore();   // let the form see keys the button does not use
    keyDown(code, shiftState(e->modifiers()));
    if (typed != 0)
        keyCharacter(typed);
}

void XPStyleButton::keyReleaseEvent(QKeyEvent *e)
{
    // A held key repeats its press only, as the shop's hosts always saw it.
    if (e->isAutoRepeat())
        return;
    // Release of a key the shortcut handled finds accessKeyClicked still set, because a fresh
    // press clears it.
    keyUp(virtualKeyCode(e->key()), shiftState(e->modifiers()));
}

void XPStyleButton::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            releaseCapture();   // a disabled control must not keep the pointer from the form
        // When the change comes from setButtonEnabled or readProperties, those methods handle the
        // colour and look themselves.
        if (!d->settingEnabled) {
            updateCaptionColor();
            showNormalLook();
        }
    }
    QWidget::changeEvent(e);
}

void XPStyleButton::hideEvent(QHideEvent *e)
{
    // A hidden widget must not keep the pointer grabbed away from the form.
    releaseCapture();
    QWidget::hideEvent(e);
}
