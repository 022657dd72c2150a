/*
 * Tests btnMetroStyle, a widget built from windowless parts: a caption label, an icon holder, a
 * border shape and a scrolling tag label, driven by two MetroTimers. Every geometry check works in
 * twips and rests on initTestCase fixing the screen at 96 dpi, which makes 15 twips per pixel.
 * makeButton gives each case a shown button in the station's colours. Assignments go through the
 * Qt meta-object, so refusals are read back from lastError and propertyChanged rather than from a
 * return value. The later groups check mouse and key signal order, the tag ticker stepped by hand
 * with fire(), and saving and loading through PropertyBag in its fixed key order.
 */
#include "btnmetrostyle.h"
#include "stationtexts.h"

#include "shared/propertybag.h"
#include "shared/twips.h"
#if __has_include("shared/fonts.h")
#include "shared/fonts.h"
// Gates the font installation in initTestCase and the Persian shaping case, which skips itself
// when the header is absent.
#define HAVE_SHOP_FONTS 1
#endif

#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QtTest>
#include <cmath>
#include <memory>

using shop::PropertyBag;
using shop::PropValue;

namespace {

// Colours a station form gives its buttons.
constexpr quint32 kFace = 6900994;      // RGB 2, 77, 105
constexpr quint32 kDown = 2828801;      // RGB 1, 42, 43
constexpr quint32 kDisabled = 8421504;  // grey
constexpr quint32 kText = 16777215;     // white
constexpr quint32 kSelText = 55807;     // RGB 255, 217, 0
constexpr quint32 kBorder = 255;        // red

// Valid only after initTestCase: 30 px times 15 gives 450 twips and 20 px gives 300. These are the
// sizes the unstretched icon holder takes from testIcon.
constexpr float kIconW = 450.0f;        // the 30 x 20 px test icon, in twips
constexpr float kIconH = 300.0f;

// Only the icon's pixel size matters to the layout checks. The solid fill keeps it apart from the
// station colours in grabbed images.
QPixmap testIcon()
{
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(QColor(0, 160, 0));
    return QPixmap::fromImage(img);
}

// A shown button of the given size in twips with the station's colours.
std::unique_ptr<btnMetroStyle> makeButton(QSizeF twipsSize = QSizeF(4350, 1335))
{
    // resize takes pixels, so the default 4350 x 1335 twips becomes 290 x 89 px at 15 twips per
    // pixel.
    auto b = std::make_unique<btnMetroStyle>();
    b->resize(shop::twips::toPixels(twipsSize));
    b->setBackColorDown(kDown);
    b->setBackColorEna(kDisabled);
    b->setFontSelectedColor(kSelText);
    b->setForeColor(kText);
    // BackColorUp is assigned after the plain colour fields, and stateColours shows that it
    // repaints the surface at once. The fields set before it only take effect at the next state
    // change, so a fresh button already shows kFace.
    b->setBackColorUp(kFace);
    b->setBoarderColor(kBorder);
    // Shown so that grab() paints real pixels and QTest events reach the widget.
    b->show();
    return b;
}

// The button's colours are plain integers; converting them lets them be compared with pixels read
// from grab().
QColor rgb(quint32 v) { return shop::toQColor(v); }

// The surface colour as painted, just inside the border.
QColor paintedSurface(btnMetroStyle &b)
{
    // Pixel (2,2) lies inside the one-pixel border at the edge, and above and to the left of any
    // caption text. It therefore reads the bare surface colour.
    return b.grab().toImage().pixelColor(2, 2);
}

// Converts the widget's pixel width back to twips, so 290 px gives 4350. The tag's parked place is
// this width plus 100.
float W(const btnMetroStyle &b) { return float(shop::twips::fromPixels(b.width())); }

} // namespace

// Slots run in declaration order. Each _data slot feeds rows to the slot of the same name, which
// runs once per row.
class TestBtnMetroStyle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void creationDefaults();
    void layout_data();
    void layout();
    void layoutEmptyCaptionNoIcon();
    void stateColours();
    void propertyReports_data();
    void propertyReports();
    void refusedAssignments_data();
    void refusedAssignments();
    void fontSizeReadsHalfToEven_data();
    void fontSizeReadsHalfToEven();
    void readersCopyOnScreenColour();

    void mouseClick_data();
    void mouseClick();
    void pressOnCaptionReportsPartPosition();
    void clicksLeaveUnplacedPartsInPlace();
    void spaceKey();
    void otherKeys_data();
    void otherKeys();
    void focusMakesCaptionBold();
    void disabledTakesNoInput();
    void hostMayDeleteButtonInClick();

    void tickerCycle();
    void tickerRunsOnItsTimers();
    void tickerWaitsForTag();
    void tickerStopsWhenSwitchedOff();

    void saveKeysAndOrder();
    void saveSkipsDefaults();
    void roundTripThroughText();
    void loadAbsentKeysGivesDefaults();
    void loadStopsAtFailingKey_data();
    void loadStopsAtFailingKey();
    void savingWhileSelected();
    void loadDisabled();
    void loadTimerActiveEnabled();
    void loadedFontKeepsOnlyFaceAndSize();

    void persianCaptionShapedWithPersianFont();
    void wideCaptionStaysVisible();
    void captionAlignmentOnScreen_data();
    void captionAlignmentOnScreen();
    void screenshots();
};

// Runs before every other slot, because all twips constants and pixel conversions below assume 15
// twips per pixel.
void TestBtnMetroStyle::initTestCase()
{
#ifdef HAVE_SHOP_FONTS
    // Installed before any button exists, so caption fonts resolve to the registered families when
    // first measured.
    shop::installShopFonts();
#endif
    shop::twips::setDpiOverride(96.0);
    // Stops the whole run early if the override did not take, rather than letting every layout
    // comparison fail on its own.
    QCOMPARE(shop::twips::perPixel(), 15.0);
}

void TestBtnMetroStyle::creationDefaults()
{
    // Built but never shown or coloured, so the values read are the design-time ones.
    btnMetroStyle b;
    // A button nobody has configured: design-time parts, zero fields.
    QCOMPARE(b.size(), QSize(290, 89));
    // 290 x 89 px is the 4350 x 1335 twips design size at 15 twips per pixel.
    QCOMPARE(b.Caption(), QStringLiteral("caption"));
    QCOMPARE(b.Alignment(), qint16(2));
    QCOMPARE(b.ImageAlignment(), btnMetroStyle::teyraImgRight);
    QCOMPARE(b.BoarderColor(), 0x80000008u);
    QCOMPARE(b.surfaceColor(), 0u);
    QCOMPARE(b.lblLabel().foreColor(), 0u);
    // A left of 150 and a width of 4350 - 300 leave a 150-twip margin on each side of the caption.
    QCOMPARE(b.lblLabel().left(), 150.0f);
    QCOMPARE(b.lblLabel().width(), 4350.0f - 300.0f);
    // Without a picture nothing resizes or moves the holder, so it keeps its design position.
    QCOMPARE(b.imgImage().left(), 2040.0f); // no icon: the holder stays put
    QCOMPARE(b.imgImage().top(), 540.0f);
    QCOMPARE(b.shpShape().rect(), QRectF(0, 0, 4350, 1335));
    // The tag is parked 100 twips beyond the right edge, out of sight until the ticker moves it.
    QCOMPARE(b.lblTag().left(), 4350.0f + 100.0f);
    // The interval properties read back as text, so zero reads "0".
    QCOMPARE(b.TimerActiveInterval(), QStringLiteral("0"));
    QVERIFY(!b.TimerActiveEnabled());
    QVERIFY(b.Enabled());
    QVERIFY(!b.Selected());
}

// Each row gives the expected icon and caption placement after the placement changes from
// icon-left to the row's value. NaN means "unchanged since that icon-left layout".
void TestBtnMetroStyle::layout_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("placement");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("captionAlignment");
    QTest::addColumn<float>("iconLeft");
    QTest::addColumn<float>("iconTop");
    QTest::addColumn<float>("labelLeft");
    QTest::addColumn<float>("labelWidth");
    QTest::addColumn<float>("labelShift"); // label top - (H/2 - labelH/2)

    // NaN: the part must stay where the previous (icon left) layout put it.
    const float same = std::nanf("");
    // 4350 x 1335 is the size makeButton uses by default.
    const QSizeF std(4350, 1335);
    // Icon left: left 100, top (1335 - 300) / 2 = 517.5. The caption starts at 100 + 450 + 50 =
    // 600 and is 4350 - 600 - 150 = 3600 wide.
    QTest::newRow("icon left") << std << 1 << "Caption" << 2 << 100.0f << 517.5f << 600.0f << 3600.0f << 0.0f;
    // Icon right: left 4350 - 100 - 450 = 3800. The caption keeps the 150 margin and the same 3600
    // width.
    QTest::newRow("icon right") << std << 0 << "Caption" << 2 << 3800.0f << 517.5f << 150.0f << 3600.0f << 0.0f;
    // Icon centred above a centred caption: left (4350 - 450) / 2 = 1950, raised 200 from 517.5 to
    // 317.5. The caption takes the full 4350 - 300 = 4050 and drops 300 below centre.
    QTest::newRow("icon centre, caption centred") << std << 2 << "Caption" << 2 << 1950.0f << 317.5f << 150.0f << 4050.0f << 300.0f;
    // With a left or right caption the centred icon is not raised and the caption is not lowered;
    // only the width changes.
    QTest::newRow("icon centre, caption left") << std << 2 << "Caption" << 0 << 1950.0f << 517.5f << 150.0f << 4050.0f << 0.0f;
    QTest::newRow("icon centre, caption right") << std << 2 << "Caption" << 1 << 1950.0f << 517.5f << 150.0f << 4050.0f << 0.0f;
    // Without a caption only the icon is placed; the label keeps its icon-left geometry.
    QTest::newRow("icon centre, no caption") << std << 2 << "" << 2 << 1950.0f << 517.5f << same << same << same;
    // Placement 3 is outside the enum's values, so neither icon nor caption moves.
    QTest::newRow("unknown placement") << std << 3 << "Caption" << 2 << same << same << same << same << same;
    // Tall button: left (1215 - 450) / 2 = 382.5, top (3315 - 300) / 2 = 1507.5.
    QTest::newRow("tall, icon centre") << QSizeF(1215, 3315) << 2 << "" << 2 << 382.5f << 1507.5f << same << same << same;
    // The one-character caption raises the icon 200 to 1307.5 and gets 1215 - 300 = 915 of width.
    QTest::newRow("tall, icon centre, caption centred") << QSizeF(1215, 3315) << 2 << "x" << 2
        << 382.5f << 1307.5f << 150.0f << 915.0f << 300.0f;
    // The caption width would be 600 - 450 - 300 < 0: that step is skipped
    // and the label keeps the width the previous layout gave it.
    QTest::newRow("narrow, icon right") << QSizeF(600, 1335) << 0 << "Caption" << 2 << 50.0f << 517.5f << 150.0f << same << 0.0f;
}

void TestBtnMetroStyle::layout()
{
    QFETCH(QSizeF, size);
    QFETCH(int, placement);
    QFETCH(QString, caption);
    QFETCH(int, captionAlignment);
    QFETCH(float, iconLeft);
    QFETCH(float, iconTop);
    QFETCH(float, labelLeft);
    QFETCH(float, labelWidth);
    QFETCH(float, labelShift);

    auto b = makeButton(size);
    b->setCaption(caption);
    QVERIFY(b->setAlignment(qint16(captionAlignment)));
    // Icon-left and a picture come first, so the snapshots below hold a known layout for the NaN
    // rows to compare with.
    b->setImageAlignment(btnMetroStyle::teyraImgLeft);
    b->setIcon(testIcon());
    // Without stretching the holder takes the picture's size, 30 x 20 px = 450 x 300 twips.
    QCOMPARE(b->imgImage().width(), kIconW);
    QCOMPARE(b->imgImage().height(), kIconH);
    const QRectF iconBefore = b->imgImage().rect();
    const QRectF labelBefore = b->lblLabel().rect();

    // The cast lets the "unknown placement" row pass 3, a value the enum does not name.
    b->setImageAlignment(static_cast<btnMetroStyle::imgAlignment>(placement));

    const float H = float(size.height());
    const metro::MetroLabel &label = b->lblLabel();
    const metro::MetroImage &icon = b->imgImage();
    // A NaN expectation means the part must equal its snapshot from before the placement change.
    QCOMPARE(icon.left(), std::isnan(iconLeft) ? float(iconBefore.left()) : iconLeft);
    QCOMPARE(icon.top(), std::isnan(iconTop) ? float(iconBefore.top()) : iconTop);
    QCOMPARE(icon.width(), kIconW); // never stretched
    QCOMPARE(label.left(), std::isnan(labelLeft) ? float(labelBefore.left()) : labelLeft);
    QCOMPARE(label.width(), std::isnan(labelWidth) ? float(labelBefore.width()) : labelWidth);
    if (std::isnan(labelShift)) {
        QCOMPARE(label.top(), float(labelBefore.top()));
    } else {
        // One line of the caption's font, centred vertically, then shifted.
        QCOMPARE(label.height(), float(label.textSize().height()));
        // For H = 1335 the label is centred at 667.5 - height / 2, then lowered by the row's
        // shift, e.g. 300 under a centred icon.
        QCOMPARE(label.top(), H / 2 - label.height() / 2 + labelShift);
    }
    // Whatever the placement, tag and border are laid out.
    QCOMPARE(b->shpShape().rect(), QRectF(QPointF(0, 0), size));
    QCOMPARE(b->lblTag().left(), float(size.width()) + 100.0f);
    // The tag sits 50 twips above the bottom edge.
    QCOMPARE(b->lblTag().top(), H - b->lblTag().height() - 50.0f);
}

void TestBtnMetroStyle::layoutEmptyCaptionNoIcon()
{
    auto b = makeButton();
    // An empty caption exercises the case with neither text nor picture.
    b->setCaption(QString());
    const metro::MetroLabel &label = b->lblLabel();
    QCOMPARE(label.left(), 150.0f);
    QCOMPARE(label.width(), 4350.0f - 300.0f);
    QVERIFY(label.height() > 0.0f); // one empty line, not nothing
    // One line of the font, in pixels from QFontMetricsF times 15. An empty caption still gets a
    // full line height, not zero.
    QCOMPARE(label.height(), float(QFontMetricsF(label.font()).height() * 15.0));
}

void TestBtnMetroStyle::stateColours()
{
    auto b = makeButton();
    // The normal look: surface and label background share BackColorUp, and the text uses
    // ForeColor.
    QCOMPARE(b->surfaceColor(), kFace);
    QCOMPARE(b->lblLabel().backColor(), kFace);
    QCOMPARE(b->lblLabel().foreColor(), kText);
    QCOMPARE(paintedSurface(*b), rgb(kFace));

    // Selected switches to BackColorDown and FontSelectedColor, and the border stays visible.
    b->setSelected(true);
    QCOMPARE(b->surfaceColor(), kDown);
    QCOMPARE(b->lblLabel().backColor(), kDown);
    QCOMPARE(b->lblLabel().foreColor(), kSelText);
    QCOMPARE(paintedSurface(*b), rgb(kDown));
    QVERIFY(b->shpShape().isVisible());

    // Disabling paints the disabled colour and hides the border shape.
    b->setControlEnabled(false);
    QCOMPARE(b->surfaceColor(), kDisabled);
    QCOMPARE(b->lblLabel().foreColor(), 12632256u);
    QVERIFY(!b->shpShape().isVisible());
    QCOMPARE(paintedSurface(*b), rgb(kDisabled));
    // The border is not painted: the corner pixel is the surface.
    QCOMPARE(b->grab().toImage().pixelColor(0, 0), rgb(kDisabled));

    // A layout on a disabled button paints the selected colours; it stays
    // disabled with its border hidden.
    b->SetBorder();
    QCOMPARE(b->surfaceColor(), kDown);
    QVERIFY(!b->isEnabled());
    QVERIFY(!b->shpShape().isVisible());

    // Enabled again: normal colours although still selected, until a layout.
    b->setControlEnabled(true);
    QCOMPARE(b->surfaceColor(), kFace);
    QCOMPARE(b->lblLabel().foreColor(), kText);
    QVERIFY(b->shpShape().isVisible());
    // The border is painted again, so the corner pixel turns kBorder.
    QCOMPARE(b->grab().toImage().pixelColor(0, 0), rgb(kBorder));
    b->SetBorder();
    QCOMPARE(b->surfaceColor(), kDown);

    // QWidget::setEnabled on the button itself is the same assignment.
    b->setEnabled(false);
    QVERIFY(!b->Enabled());
    QCOMPARE(b->surfaceColor(), kDisabled);
    b->setEnabled(true);

    // A selected value that is neither 0 nor -1 picks no look at all.
    b->setSelected(false);
    // Selected is stored as a number; 1 is neither 0 nor -1, so no look is chosen, yet Selected()
    // reads it as true.
    b->setSelectedValue(1);
    QCOMPARE(b->surfaceColor(), kFace);
    b->setBackColorUp(kDisabled);
    // BackColorUp repaints the surface itself, apart from any state change.
    QCOMPARE(b->surfaceColor(), kDisabled); // set by the property itself
    QVERIFY(b->Selected());

    // The public fields wait for the next state change.
    b->setSelectedValue(0);
    // BackColorDown is a plain field; it shows only after the next selection change.
    b->setBackColorDown(kBorder);
    QCOMPARE(b->surfaceColor(), kDisabled);
    b->setSelected(true);
    QCOMPARE(b->surfaceColor(), kBorder);
}

// For each property: the name propertyChanged reports, and whether the assignment triggers a new
// layout.
void TestBtnMetroStyle::propertyReports_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("laysOut");

    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(11);
    QTest::newRow("ImageAlignment") << QByteArray("ImageAlignment") << QVariant::fromValue(btnMetroStyle::teyraImgCenter) << "ImageAlignment" << true;
    QTest::newRow("Selected") << QByteArray("Selected") << QVariant(true) << "Selected" << true;
    QTest::newRow("Alignment") << QByteArray("Alignment") << QVariant::fromValue(qint16(0)) << "Alignment" << true;
    QTest::newRow("Enabled") << QByteArray("Enabled") << QVariant(false) << "Enabled" << false;
    QTest::newRow("TimerActiveEnabled") << QByteArray("TimerActiveEnabled") << QVariant(true) << "TimerActiveEnabled" << true;
    QTest::newRow("Icon") << QByteArray("Icon") << QVariant(testIcon()) << "Icon" << true;
    QTest::newRow("BackColorUp") << QByteArray("BackColorUp") << QVariant(quint32(kDown)) << "BackColorUp" << true;
    QTest::newRow("BoarderColor") << QByteArray("BoarderColor") << QVariant(quint32(0)) << "BoarderColor" << true;
    QTest::newRow("FontSizeTag") << QByteArray("FontSizeTag") << QVariant::fromValue(qint16(9)) << "FontSizeTag" << true;
    QTest::newRow("FontSize") << QByteArray("FontSize") << QVariant::fromValue(qint16(9)) << "FontSize" << true;
    QTest::newRow("FontTag") << QByteArray("FontTag") << QVariant(f) << "FontTag" << true;
    QTest::newRow("Font") << QByteArray("Font") << QVariant(f) << "Font" << true;
    QTest::newRow("ForeColorTag") << QByteArray("ForeColorTag") << QVariant(quint32(0)) << "ForeColorTag" << false;
    QTest::newRow("ForeColor") << QByteArray("ForeColor") << QVariant(quint32(0)) << "ForeColor" << false;
    QTest::newRow("CaptionTag") << QByteArray("CaptionTag") << QVariant(QStringLiteral("12")) << "CaptionTag" << true;
    QTest::newRow("Caption") << QByteArray("Caption") << QVariant(kExit) << "Caption" << true;
    // The interval properties report their saved key names, which differ from the property names.
    QTest::newRow("TimerActiveInterval") << QByteArray("TimerActiveInterval") << QVariant(QStringLiteral("1000")) << "tActiveInterval" << false;
    QTest::newRow("TimerMoveInterval") << QByteArray("TimerMoveInterval") << QVariant(QStringLiteral("50")) << "tMoveInterval" << false;
    // Public fields are plain storage.
    QTest::newRow("BackColorDown") << QByteArray("BackColorDown") << QVariant(quint32(1)) << "" << false;
    QTest::newRow("BackColorEna") << QByteArray("BackColorEna") << QVariant(quint32(1)) << "" << false;
    QTest::newRow("FontSelectedColor") << QByteArray("FontSelectedColor") << QVariant(quint32(1)) << "" << false;
}

void TestBtnMetroStyle::propertyReports()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QString, reported);
    QFETCH(bool, laysOut);

    auto b = makeButton();
    // The tag needs text, or the move step would have nothing to move.
    b->setCaptionTag(QStringLiteral("abc"));
    // Move the tag off its parking place: only a layout puts it back.
    b->timMove()->fire();
    const float parked = W(*b) + 100.0f;
    QCOMPARE(b->lblTag().left(), parked - 100.0f);

    QSignalSpy reports(b.get(), &btnMetroStyle::propertyChanged);
    // setProperty goes through the meta-object, as a form loader would.
    QVERIFY(b->setProperty(property.constData(), value));
    if (reported.isEmpty()) {
        QCOMPARE(reports.count(), 0);
    } else {
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.at(0).at(0).toString(), reported);
    }
    // laysOut is true exactly when the tag is back at W + 100.
    QCOMPARE(b->lblTag().left() == parked, laysOut);
    // What was assigned reads back.
    const QVariant back = b->property(property.constData());
    // Pixmaps and fonts have no useful toString, so they are compared by size and point size
    // instead.
    if (value.metaType() == QMetaType::fromType<QPixmap>())
        QCOMPARE(back.value<QPixmap>().size(), value.value<QPixmap>().size());
    else if (value.metaType() == QMetaType::fromType<QFont>())
        QCOMPARE(back.value<QFont>().pointSize(), value.value<QFont>().pointSize());
    else
        QCOMPARE(back.toString(), value.toString());
}

// code 0 marks an accepted write. readBack is the value read afterwards; for refused rows it is
// the starting value set in refusedAssignments.
void TestBtnMetroStyle::refusedAssignments_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("readBack");

    // Only 0, 1 and 2 are alignments, so 3 and -1 are refused and the 1 set earlier stays.
    QTest::newRow("alignment 3") << QByteArray("Alignment") << QVariant::fromValue(qint16(3)) << 380 << "1";
    QTest::newRow("alignment -1") << QByteArray("Alignment") << QVariant::fromValue(qint16(-1)) << 380 << "1";
    QTest::newRow("interval text") << QByteArray("TimerMoveInterval") << QVariant(QStringLiteral("fast")) << 13 << "40";
    QTest::newRow("interval empty") << QByteArray("TimerMoveInterval") << QVariant(QString()) << 13 << "40";
    // 65536 is one past MetroTimer::kMaxInterval and is refused like a negative value.
    QTest::newRow("interval too long") << QByteArray("TimerActiveInterval") << QVariant(QStringLiteral("65536")) << 380 << "40";
    QTest::newRow("interval negative") << QByteArray("TimerActiveInterval") << QVariant(QStringLiteral("-1")) << 380 << "40";
    // 1e12 is too large to convert at all, and fails with a different code from an out-of-range
    // value.
    QTest::newRow("interval overflow") << QByteArray("TimerActiveInterval") << QVariant(QStringLiteral("1e12")) << 6 << "40";
    QTest::newRow("font size 0") << QByteArray("FontSize") << QVariant::fromValue(qint16(0)) << 380 << "14";
    // Accepted, for contrast: blanks and fractions convert like the host's.
    QTest::newRow("interval with blanks") << QByteArray("TimerMoveInterval") << QVariant(QStringLiteral(" 250 ")) << 0 << "250";
    // A fractional interval is accepted: "2.5" is stored as 2.
    QTest::newRow("interval half") << QByteArray("TimerMoveInterval") << QVariant(QStringLiteral("2.5")) << 0 << "2";
    // 65535, the upper bound itself, is accepted.
    QTest::newRow("interval max") << QByteArray("TimerActiveInterval") << QVariant(QStringLiteral("65535")) << 0 << "65535";
}

void TestBtnMetroStyle::refusedAssignments()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(int, code);
    QFETCH(QString, readBack);

    auto b = makeButton();
    // Known starting values (alignment 1, intervals 40, size 14) let a refused write be seen by
    // its read-back.
    QVERIFY(b->setAlignment(1));
    QVERIFY(b->setTimerMoveInterval(QStringLiteral("40")));
    QVERIFY(b->setTimerActiveInterval(QStringLiteral("40")));
    QVERIFY(b->setFontSize(14));
    QSignalSpy reports(b.get(), &btnMetroStyle::propertyChanged);

    // The result of setProperty is not checked here; the outcome comes from lastError.
    b->setProperty(property.constData(), value);
    QCOMPARE(b->lastError().code, code);
    // propertyChanged is emitted only when the write succeeds.
    QCOMPARE(reports.count(), code == 0 ? 1 : 0);
    QCOMPARE(b->property(property.constData()).toString(), readBack);
    // Every refusal also carries a description text.
    if (code != 0)
        QVERIFY(!b->lastError().description.isEmpty());
}

// Fractional point sizes read back as whole numbers. Ties go to the even neighbour, so 14.5 gives
// 14 and 15.5 gives 16, while 14.25 and 14.75 round to the nearer integer.
void TestBtnMetroStyle::fontSizeReadsHalfToEven_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("reads");
    QTest::newRow("14.25") << 14.25 << 14;
    QTest::newRow("14.5") << 14.5 << 14;
    QTest::newRow("15.5") << 15.5 << 16;
    QTest::newRow("14.75") << 14.75 << 15;
}

void TestBtnMetroStyle::fontSizeReadsHalfToEven()
{
    QFETCH(double, points);
    QFETCH(int, reads);
    btnMetroStyle b;
    QFont f = b.Font();
    f.setPointSizeF(points);
    // The caption font and the tag font are set to the same size, so both readers are checked on
    // the same value.
    b.setCaptionFont(f);
    b.setFontTag(f);
    QCOMPARE(int(b.FontSize()), reads);
    QCOMPARE(int(b.FontSizeTag()), reads);
}

void TestBtnMetroStyle::readersCopyOnScreenColour()
{
    // Reading BackColorUp or ForeColor while selected makes the selected
    // colours the normal ones; forms saved this way rely on it.
    auto b = makeButton();
    // After these reads, the selected colours have become the normal BackColorUp and ForeColor.
    b->setSelected(true);
    QCOMPARE(b->BackColorUp(), kDown);
    QCOMPARE(b->ForeColor(), kSelText);
    b->setSelected(false);
    // After deselecting, the copied colours stay on screen: the surface keeps kDown and the text
    // keeps kSelText.
    QCOMPARE(b->surfaceColor(), kDown);
    QCOMPARE(b->lblLabel().foreColor(), kSelText);

    // ForeColor assigned while selected shows at once, until the next layout.
    auto c = makeButton();
    c->setSelected(true);
    // While selected, a new ForeColor replaces the selected text colour on the label at once.
    c->setForeColor(kBorder);
    QCOMPARE(c->lblLabel().foreColor(), kBorder);
    // The layout restores FontSelectedColor, because the button is still selected.
    c->SetBorder();
    QCOMPARE(c->lblLabel().foreColor(), kSelText);
    c->setSelected(false);
    // After deselecting, the assigned colour is the normal one.
    QCOMPARE(c->lblLabel().foreColor(), kBorder);
}

void TestBtnMetroStyle::mouseClick_data()
{
    // code is the button number expected in MouseDown and MouseUp: left 1, right 2, middle 4.
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("releaseOutside");
    QTest::addColumn<bool>("selected");
    QTest::newRow("left") << Qt::LeftButton << 1 << false << false;
    QTest::newRow("right") << Qt::RightButton << 2 << false << false;
    QTest::newRow("middle") << Qt::MiddleButton << 4 << false << false;
    QTest::newRow("left, released off the button") << Qt::LeftButton << 1 << true << false;
    QTest::newRow("left, selected") << Qt::LeftButton << 1 << false << true;
}

void TestBtnMetroStyle::mouseClick()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(int, code);
    QFETCH(bool, releaseOutside);
    QFETCH(bool, selected);

    auto b = makeButton();
    b->setSelected(selected);
    const float restTop = b->lblLabel().top();
    const float restIconTop = b->imgImage().top();
    QStringList log;
    quint32 colourAtDown = 0;
    float topAtDown = 0;
    // Handlers receive pointers, so they can write into the arguments; the 99 written here must
    // not reach MouseUp.
    connect(b.get(), &btnMetroStyle::MouseDown, this, [&](qint16 *btn, qint16 *shift, float *x, float *y) {
        log << QStringLiteral("MouseDown %1 %2 %3 %4").arg(*btn).arg(*shift).arg(*x).arg(*y);
        colourAtDown = b->surfaceColor();
        topAtDown = b->lblLabel().top();
        *btn = 99; // a handler may change its arguments; the button ignores it
    });
    connect(b.get(), &btnMetroStyle::Click, this, [&] { log << QStringLiteral("Click"); });
    connect(b.get(), &btnMetroStyle::MouseUp, this, [&](qint16 *btn, qint16 *shift, float *x, float *y) {
        log << QStringLiteral("MouseUp %1 %2 %3 %4").arg(*btn).arg(*shift).arg(*x).arg(*y);
    });

    // A point of the bare surface: left of the caption text, above it.
    const QPoint at(4, 4);
    // (4,4) px with Shift is expected to report x = y = 60 twips and shift 1.
    QTest::mousePress(b.get(), button, Qt::ShiftModifier, at);
    // By the time MouseDown is emitted the pressed look is on: the down colour, and the caption
    // and icon lowered by 100 twips.
    QCOMPARE(colourAtDown, kDown);
    QCOMPARE(topAtDown, restTop + 100.0f);
    QCOMPARE(b->imgImage().top(), restIconTop + 100.0f);
    QCOMPARE(paintedSurface(*b), rgb(kDown));

    // A release at (-30, 200) px, i.e. -450 and 3000 twips, lies off the button, yet Click still
    // follows.
    const QPoint off = releaseOutside ? QPoint(-30, 200) : at;
    QTest::mouseRelease(b.get(), button, Qt::NoModifier, off);
    // The order is MouseDown, Click, MouseUp. MouseUp carries the original button code and shift
    // 0, because the release has no modifiers.
    const QStringList expected {
        QStringLiteral("MouseDown %1 1 60 60").arg(code),
        QStringLiteral("Click"),
        QStringLiteral("MouseUp %1 0 %2 %3").arg(code).arg(off.x() * 15).arg(off.y() * 15),
    };
    QCOMPARE(log, expected);
    // Laid out afresh: no press offset, the state's colour back.
    QCOMPARE(b->lblLabel().top(), restTop);
    QCOMPARE(b->imgImage().top(), restIconTop);
    QCOMPARE(b->surfaceColor(), selected ? kDown : kFace);
}

void TestBtnMetroStyle::pressOnCaptionReportsPartPosition()
{
    auto b = makeButton();
    b->setIcon(testIcon());
    b->setImageAlignment(btnMetroStyle::teyraImgLeft);
    const QRectF label = b->lblLabel().rect();
    const QRectF icon = b->imgImage().rect();
    QList<QPointF> downs, ups;
    connect(b.get(), &btnMetroStyle::MouseDown, this, [&](qint16 *, qint16 *, float *x, float *y) { downs << QPointF(*x, *y); });
    connect(b.get(), &btnMetroStyle::MouseUp, this, [&](qint16 *, qint16 *, float *x, float *y) { ups << QPointF(*x, *y); });

    // On the caption: measured from the caption's corner as it was pressed,
    // also for the release, wherever that happens.
    const QPoint onLabel = shop::twips::toPixels(label).center();
    QTest::mousePress(b.get(), Qt::LeftButton, {}, onLabel);
    QTest::mouseRelease(b.get(), Qt::LeftButton, {}, QPoint(1, 1));
    // A press on the caption reports its position from the caption's top-left corner, not the
    // button's.
    QCOMPARE(downs.value(0), QPointF(onLabel) * 15 - label.topLeft());
    // The caption sat 100 twips lower while pressed.
    QCOMPARE(ups.value(0), QPointF(15, 15) - label.topLeft() - QPointF(0, 100));

    const QPoint onIcon = shop::twips::toPixels(icon).center();
    QTest::mouseClick(b.get(), Qt::LeftButton, {}, onIcon);
    // On the icon, positions are likewise measured from the icon holder's corner.
    QCOMPARE(downs.value(1), QPointF(onIcon) * 15 - icon.topLeft());
}

void TestBtnMetroStyle::clicksLeaveUnplacedPartsInPlace()
{
    // With a placement the layout does not know, nothing places icon and
    // caption; clicks (and Space) must still not walk them down the button.
    auto b = makeButton();
    b->setIcon(testIcon());
    // With placement 3 no layout places icon or caption, so a press offset cannot be cleared by
    // re-placing them.
    b->setImageAlignment(static_cast<btnMetroStyle::imgAlignment>(3));
    const QRectF label = b->lblLabel().rect();
    const QRectF icon = b->imgImage().rect();
    // Three rounds of click and Space would leave parts 600 twips lower if the press offset were
    // added without being taken back.
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(b.get(), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(b.get(), Qt::Key_Space);
    }
    QCOMPARE(b->lblLabel().rect(), label);
    QCOMPARE(b->imgImage().rect(), icon);
}

void TestBtnMetroStyle::spaceKey()
{
    auto b = makeButton();
    const float restTop = b->lblLabel().top();
    QStringList log;
    connect(b.get(), &btnMetroStyle::Click, this, [&] { log << QStringLiteral("Click"); });
    connect(b.get(), &btnMetroStyle::KeyDown, this, [&](qint16 *k, qint16 *s) { log << QStringLiteral("KeyDown %1 %2").arg(*k).arg(*s); });
    connect(b.get(), &btnMetroStyle::KeyPress, this, [&](qint16 *k) { log << QStringLiteral("KeyPress %1").arg(*k); });
    connect(b.get(), &btnMetroStyle::KeyUp, this, [&](qint16 *k, qint16 *s) { log << QStringLiteral("KeyUp %1 %2").arg(*k).arg(*s); });

    // Space alone gives the pressed look, like a mouse press.
    QTest::keyPress(b.get(), Qt::Key_Space);
    QCOMPARE(b->surfaceColor(), kDown);
    QCOMPARE(b->lblLabel().top(), restTop + 100.0f);
    // Held down: the platform repeats presses (and, on X11, auto-repeat
    // releases); each repeat pushes the caption down once more.
    for (int i = 0; i < 2; ++i) {
        // The true flag marks an auto-repeat event, as the platform sends while the key is held.
        QKeyEvent rel(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(b.get(), &rel);
        QKeyEvent rep(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
        QApplication::sendEvent(b.get(), &rep);
    }
    // 300 is the first press plus two repeats, each lowering the caption by 100 twips.
    QCOMPARE(b->lblLabel().top(), restTop + 300.0f);
    // Neither a repeated press nor an auto-repeat release clicks.
    QVERIFY(!log.contains(QStringLiteral("Click")));

    QTest::keyRelease(b.get(), Qt::Key_Space);
    // The real release lays out again, which returns the caption to rest and restores the face
    // colour.
    QCOMPARE(b->lblLabel().top(), restTop);
    QCOMPARE(b->surfaceColor(), kFace);
    QCOMPARE(log.count(QStringLiteral("Click")), 1);
    // One initial press plus two repeats gives three KeyDown and KeyPress signals. Key code 32 is
    // Space, and 0 means no modifiers.
    QCOMPARE(log.count(QStringLiteral("KeyDown 32 0")), 3);
    QCOMPARE(log.count(QStringLiteral("KeyPress 32")), 3);
    // Click is emitted before KeyUp.
    QCOMPARE(log.mid(log.size() - 2), (QStringList { QStringLiteral("Click"), QStringLiteral("KeyUp 32 0") }));
}

void TestBtnMetroStyle::otherKeys_data()
{
    // expected lists the signals in order. KeyPress appears only for keys that carry text, so F2
    // and Down produce none. The second number is the modifier: Shift 1, Control 2.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << "\r"
        << QStringList { "KeyDown 13 0", "KeyPress 13", "KeyUp 13 0" };
    QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << "\x1b"
        << QStringList { "KeyDown 27 0", "KeyPress 27", "KeyUp 27 0" };
    QTest::newRow("shift A") << int(Qt::Key_A) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "A"
        << QStringList { "KeyDown 65 1", "KeyPress 65", "KeyUp 65 1" };
    QTest::newRow("F2") << int(Qt::Key_F2) << Qt::KeyboardModifiers() << ""
        << QStringList { "KeyDown 113 0", "KeyUp 113 0" };
    QTest::newRow("ctrl Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ControlModifier) << ""
        << QStringList { "KeyDown 40 2", "KeyUp 40 2" };
}

void TestBtnMetroStyle::otherKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    auto b = makeButton();
    const float restTop = b->lblLabel().top();
    QStringList log;
    connect(b.get(), &btnMetroStyle::Click, this, [&] { log << QStringLiteral("Click"); });
    connect(b.get(), &btnMetroStyle::KeyDown, this, [&](qint16 *k, qint16 *s) { log << QStringLiteral("KeyDown %1 %2").arg(*k).arg(*s); });
    connect(b.get(), &btnMetroStyle::KeyPress, this, [&](qint16 *k) { log << QStringLiteral("KeyPress %1").arg(*k); });
    connect(b.get(), &btnMetroStyle::KeyUp, this, [&](qint16 *k, qint16 *s) { log << QStringLiteral("KeyUp %1 %2").arg(*k).arg(*s); });

    // Sent directly so the event carries exactly the given text, which decides whether KeyPress is
    // emitted.
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(b.get(), &press);
    // Only Space gives the pressed look; other keys leave colour and caption in place.
    QCOMPARE(b->surfaceColor(), kFace); // no press look
    QCOMPARE(b->lblLabel().top(), restTop);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(b.get(), &release);
    QCOMPARE(log, expected); // and no Click
}

void TestBtnMetroStyle::focusMakesCaptionBold()
{
    QWidget form;
    // A second widget that can take focus, so the button can lose it again.
    auto *other = new QLabel(&form);
    other->setFocusPolicy(Qt::StrongFocus);
    auto *b = new btnMetroStyle(&form);
    b->setForeColor(kText);
    b->move(0, 100);
    form.resize(400, 300);
    form.show();
    // Focus is only given inside the active window, so the form is activated before setFocus.
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QRectF before = b->lblLabel().rect();

    b->setFocus();
    QTRY_VERIFY(b->hasFocus());
    QVERIFY(b->lblLabel().font().bold());
    // Bolding changes only the font; the caption's rectangle keeps its size and place.
    QCOMPARE(b->lblLabel().rect(), before); // no new layout
    const QImage boldLook = b->grab().toImage();

    other->setFocus();
    QTRY_VERIFY(!b->hasFocus());
    QVERIFY(!b->lblLabel().font().bold());
    // Losing focus drops the bold, and the painted image changes with it.
    QVERIFY(b->grab().toImage() != boldLook);
}

void TestBtnMetroStyle::disabledTakesNoInput()
{
    auto b = makeButton();
    b->setControlEnabled(false);
    QSignalSpy clicks(b.get(), &btnMetroStyle::Click);
    QSignalSpy downs(b.get(), &btnMetroStyle::MouseDown);
    QTest::mouseClick(b.get(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(b.get(), Qt::Key_Space);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(downs.count(), 0);
    QCOMPARE(b->surfaceColor(), kDisabled);
    // The button cannot take focus: either its focus policy is NoFocus or the widget itself is
    // disabled.
    QCOMPARE(b->focusPolicy() != Qt::NoFocus && b->isEnabled(), false);
}

void TestBtnMetroStyle::hostMayDeleteButtonInClick()
{
    // A station closes forms and rebuilds rows from Click handlers.
    QPointer<btnMetroStyle> b = makeButton().release();
    connect(b.data(), &btnMetroStyle::Click, this, [&] { delete b.data(); });
    // The button must not touch its own members after emitting Click; the click completing without
    // a crash is part of the check.
    QTest::mouseClick(b.data(), Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(b.isNull());
}

void TestBtnMetroStyle::tickerCycle()
{
    auto b = makeButton();
    b->setCaptionTag(QStringLiteral("abc"));
    // The active timer gives the pause between runs, and the move timer gives the step.
    QVERIFY(b->setTimerActiveInterval(QStringLiteral("1000")));
    QVERIFY(b->setTimerMoveInterval(QStringLiteral("50")));
    b->setTimerActiveEnabled(true);
    const float w = W(*b);
    const float tagW = b->lblTag().width();
    QVERIFY(tagW > 0);
    QCOMPARE(b->lblTag().left(), w + 100.0f);
    // After enabling, only the pause timer counts; the tag waits at its parked place.
    QVERIFY(b->timActive()->isRunning());
    QVERIFY(!b->timMove()->isEnabled());

    // Pause over: the step timer takes over.
    b->timActive()->fire();
    QVERIFY(b->timMove()->isRunning());
    QVERIFY(!b->timActive()->isEnabled());
    // TimerActiveEnabled reports the ticker as a whole, not the pause timer alone.
    QVERIFY(b->TimerActiveEnabled()); // still on while moving

    // Leftwards 100 twips a step until the tag has wholly left the surface.
    float expected = w + 100.0f;
    int steps = 0;
    // The 1000-step cap ends the loop if the move timer never switches itself off.
    while (b->timMove()->isEnabled() && steps < 1000) {
        b->timMove()->fire();
        ++steps;
        expected -= 100.0f;
        if (expected + tagW < 0.0f)
            expected = -tagW - 100.0f;
        QCOMPARE(b->lblTag().left(), expected);
        QVERIFY(!b->TagMovingRight());
    }
    QCOMPARE(steps, int(std::floor((w + 100.0f + tagW) / 100.0f)) + 1);
    QCOMPARE(b->lblTag().left(), -tagW - 100.0f);
    // Stepping stops and the pause timer starts again, ready for the next run.
    QVERIFY(b->timActive()->isRunning());

    // And back to the right edge.
    b->timActive()->fire();
    b->timMove()->fire();
    QVERIFY(b->TagMovingRight());
    QCOMPARE(b->lblTag().left(), -tagW);
    steps = 0;
    while (b->timMove()->isEnabled() && steps < 1000) {
        b->timMove()->fire();
        ++steps;
    }
    // A rightward run ends parked again at w + 100 and restarts the pause.
    QCOMPARE(b->lblTag().left(), w + 100.0f);
    QVERIFY(b->timActive()->isRunning());
    b->timActive()->fire();
    b->timMove()->fire();
    QVERIFY(!b->TagMovingRight());
    // Directions alternate, so this run starts leftwards from w + 100 - 100 = w.
    QCOMPARE(b->lblTag().left(), w);

    // A click lays out again: the next run starts from the right.
    QTest::mouseClick(b.get(), Qt::LeftButton, {}, QPoint(4, 4));
    // The click's layout parks the tag again, so the next run starts from the right.
    QCOMPARE(b->lblTag().left(), w + 100.0f);
}

void TestBtnMetroStyle::tickerRunsOnItsTimers()
{
    // A small button with a 2 ms step keeps a real run under the QTRY timeouts.
    auto b = makeButton(QSizeF(1500, 600));
    b->setCaptionTag(QStringLiteral("abc"));
    QVERIFY(b->setTimerActiveInterval(QStringLiteral("150")));
    QVERIFY(b->setTimerMoveInterval(QStringLiteral("2")));
    const float w = W(*b);
    const float tagW = b->lblTag().width();

    QElapsedTimer clock;
    qint64 firstStep = -1;
    QList<float> lefts;
    connect(b->timMove(), &metro::MetroTimer::Timer, this, [&] {
        // Records when the first step came, to show the 150 ms pause was waited out.
        if (firstStep < 0)
            firstStep = clock.elapsed();
        lefts << b->lblTag().left();
    });
    clock.start();
    b->setTimerActiveEnabled(true);
    QTRY_COMPARE_WITH_TIMEOUT(b->lblTag().left(), -tagW - 100.0f, 5000);
    // The pause is 150 ms; 140 leaves room for timers that fire slightly early.
    QVERIFY2(firstStep >= 140, qPrintable(QString::number(firstStep)));
    // After the leftward run comes another pause and a full rightward run back to the parked
    // place.
    QTRY_COMPARE_WITH_TIMEOUT(b->lblTag().left(), w + 100.0f, 5000);
    QVERIFY(b->TagMovingRight());
    // Every step was 100 twips (or a jump to a parking place).
    for (int i = 1; i < lefts.size(); ++i) {
        const float step = std::fabs(lefts[i] - lefts[i - 1]);
        // A gap other than 100 is allowed only at a jump, either to or from a parking place.
        QVERIFY(step == 100.0f || lefts[i] == -tagW - 100.0f || lefts[i] == w + 100.0f || lefts[i - 1] == -tagW - 100.0f);
    }
    // Stopped before the button is destroyed, so no step runs during teardown.
    b->setTimerActiveEnabled(false);
}

void TestBtnMetroStyle::tickerWaitsForTag()
{
    auto b = makeButton();
    // Both timers at 5 ms, but no tag text is set.
    QVERIFY(b->setTimerActiveInterval(QStringLiteral("5")));
    QVERIFY(b->setTimerMoveInterval(QStringLiteral("5")));
    b->setTimerActiveEnabled(true);
    QSignalSpy pauses(b->timActive(), &metro::MetroTimer::Timer);
    // The pause keeps firing, yet without tag text no run begins and the tag stays parked.
    QTRY_VERIFY(pauses.count() >= 3);
    QVERIFY(!b->timMove()->isEnabled());
    QCOMPARE(b->lblTag().left(), W(*b) + 100.0f);

    // Once text exists, a later pause starts a run; either the move timer turns on or the tag has
    // already moved.
    b->setCaptionTag(QStringLiteral("12"));
    QTRY_VERIFY(b->timMove()->isEnabled() || b->lblTag().left() != W(*b) + 100.0f);

    // Interval 0 never ticks, even enabled.
    auto c = makeButton();
    c->setCaptionTag(QStringLiteral("x"));
    // Enabled with the default interval 0: MetroTimer counts as enabled but is not running.
    c->setTimerActiveEnabled(true);
    QVERIFY(c->timActive()->isEnabled());
    QVERIFY(!c->timActive()->isRunning());
    QSignalSpy none(c->timActive(), &metro::MetroTimer::Timer);
    // 30 ms of waiting confirms that an interval of 0 never ticks.
    QTest::qWait(30);
    QCOMPARE(none.count(), 0);
}

void TestBtnMetroStyle::tickerStopsWhenSwitchedOff()
{
    auto b = makeButton();
    b->setCaptionTag(QStringLiteral("abc"));
    QVERIFY(b->setTimerMoveInterval(QStringLiteral("50")));
    b->setTimerActiveEnabled(true);
    b->timActive()->fire();
    b->timMove()->fire();
    QVERIFY(b->timMove()->isRunning());
    // Switching off in mid-run stops both timers and parks the tag again.
    b->setTimerActiveEnabled(false);
    QVERIFY(!b->timMove()->isEnabled());
    QVERIFY(!b->timActive()->isEnabled());
    QCOMPARE(b->lblTag().left(), W(*b) + 100.0f);
}

void TestBtnMetroStyle::saveKeysAndOrder()
{
    auto b = makeButton();
    b->setCaptionTag(QStringLiteral("12"));
    b->setIcon(testIcon());
    QVERIFY(b->setTimerMoveInterval(QStringLiteral("50")));
    QVERIFY(b->setTimerActiveInterval(QStringLiteral("1000")));
    b->setTimerActiveEnabled(true);
    b->setImageAlignment(btnMetroStyle::teyraImgRight);
    b->setControlEnabled(false);
    // Disabled first, then selected, so both flags and the on-screen colours are saved.
    b->setSelected(true);

    PropertyBag bag;
    b->writeProperties(bag);
    QStringList keys;
    for (const auto &e : bag.entries())
        keys << e.key;
    // The key order is fixed. The border is saved as "BorderColor" although the property is
    // spelled BoarderColor, and "BackColorUps" is written next to BackColorUp.
    const QStringList expected {
        "ForeColor", "ForeColorTag", "BackColorUp", "BackColorUps", "BackColorDown", "FontSelectedColor",
        "BorderColor", "Font", "FontTag", "FontSize", "FontSizeTag", "Caption", "CaptionTag", "Enabled",
        "BackColorEna", "Selected", "Icon", "Alignment", "ImageAlignment", "tMoveInterval",
        "tActiveInterval", "TimerActiveEnabled",
    };
    QCOMPARE(keys, expected);

    using K = PropValue::Kind;
    // Each key keeps its stored kind: colours and ImageAlignment as Int32, booleans as Bool16,
    // FontSize as Currency, Alignment as Int16.
    QCOMPARE(bag.readProperty("ForeColor").kind(), K::Int32);
    QCOMPARE(bag.readProperty("Font").kind(), K::Font);
    QCOMPARE(bag.readProperty("FontSize").kind(), K::Currency);
    QCOMPARE(bag.readProperty("Caption").kind(), K::String);
    QCOMPARE(bag.readProperty("Enabled").kind(), K::Bool16);
    QCOMPARE(bag.readProperty("Icon").kind(), K::Picture);
    QCOMPARE(bag.readProperty("Alignment").kind(), K::Int16);
    QCOMPARE(bag.readProperty("ImageAlignment").kind(), K::Int32);
    QCOMPARE(bag.readProperty("TimerActiveEnabled").kind(), K::Bool16);
    QCOMPARE(bag.readProperty("tActiveInterval").toInt32(), 1000);
    // Booleans are stored as 0 for false and -1 for true.
    QCOMPARE(bag.readProperty("Enabled").toInt32(), 0);
    QCOMPARE(bag.readProperty("Selected").toInt32(), -1);
    // What is on screen: a layout after disabling painted the selected colours.
    QCOMPARE(quint32(bag.readProperty("BackColorUp").toInt32()), kDown);
    QCOMPARE(quint32(bag.readProperty("BorderColor").toInt32()), kBorder);
}

void TestBtnMetroStyle::saveSkipsDefaults()
{
    btnMetroStyle b;
    // Values equal to their defaults: white colours, enabled, not selected,
    // icon on the left, timers at 0 and off.
    b.setBackColorUp(16777215);
    // 16777215 is the default for every colour key, so none of them is written.
    b.setForeColor(16777215);
    b.setForeColorTag(16777215);
    b.setBackColorDown(16777215);
    b.setFontSelectedColor(16777215);
    b.setBackColorEna(16777215);
    b.setBoarderColor(16777215);
    b.setImageAlignment(btnMetroStyle::teyraImgLeft);
    PropertyBag bag;
    b.writeProperties(bag);
    QStringList keys;
    for (const auto &e : bag.entries())
        keys << e.key;
    // Objects, texts and the alignment have defaults of another type (or an
    // impossible value) and are always stored.
    QCOMPARE(keys, (QStringList { "Font", "FontTag", "FontSize", "FontSizeTag", "Caption", "CaptionTag", "Icon", "Alignment" }));
    // A button without a picture still writes an Icon key, with empty picture data.
    QCOMPARE(bag.readProperty("Icon").pictureData(), QByteArray()); // "no picture"
}

void TestBtnMetroStyle::roundTripThroughText()
{
    auto a = makeButton();
    a->setCaption(kPrintNumber);
    a->setCaptionTag(QStringLiteral("03-1234"));
    a->setForeColorTag(kSelText);
    QVERIFY(a->setAlignment(0));
    QFont f(QStringLiteral("B Yekan"));
    f.setPointSizeF(15.0);
    a->setCaptionFont(f);
    QVERIFY(a->setFontSizeTag(9));
    a->setIcon(testIcon());
    a->setImageAlignment(btnMetroStyle::teyraImgCenter);
    // A border colour with the high bit set must come back unchanged through the text form.
    a->setBoarderColor(0x80000012u);
    QVERIFY(a->setTimerMoveInterval(QStringLiteral("50")));
    QVERIFY(a->setTimerActiveInterval(QStringLiteral("1000")));

    PropertyBag saved;
    a->writeProperties(saved);
    QString err;
    // Goes through the text form, not just the in-memory bag, so quoting and number formats are
    // exercised too.
    const auto reread = PropertyBag::fromText(saved.toText(), &err);
    QVERIFY2(reread, qPrintable(err));

    // The loading button starts in the station colours; the loaded values must replace them, and
    // the asserts below check that.
    auto b = makeButton();
    const MetroResult r = b->readProperties(*reread);
    QVERIFY2(r.ok(), qPrintable(r.key + QLatin1String(": ") + r.description));
    QCOMPARE(b->Caption(), kPrintNumber);
    QCOMPARE(b->CaptionTag(), QStringLiteral("03-1234"));
    QCOMPARE(b->ForeColorTag(), kSelText);
    QCOMPARE(b->Alignment(), qint16(0));
    QCOMPARE(b->Font().family(), QStringLiteral("B Yekan"));
    QCOMPARE(b->Font().pointSizeF(), 15.0);
    QCOMPARE(b->FontSizeTag(), qint16(9));
    QCOMPARE(b->Icon().toImage(), a->Icon().toImage());
    QCOMPARE(b->ImageAlignment(), btnMetroStyle::teyraImgCenter);
    QCOMPARE(b->BoarderColor(), 0x80000012u);
    QCOMPARE(b->TimerMoveInterval(), QStringLiteral("50"));
    QCOMPARE(b->TimerActiveInterval(), QStringLiteral("1000"));
    QCOMPARE(b->BackColorDown(), kDown);
    QCOMPARE(b->BackColorEna(), kDisabled);
    QCOMPARE(b->FontSelectedColor(), kSelText);
    QCOMPARE(b->surfaceColor(), kFace);
    // Loading lays the button out, so icon and caption end where they were in the saved button.
    QCOMPARE(b->imgImage().rect(), a->imgImage().rect());
    QCOMPARE(b->lblLabel().rect(), a->lblLabel().rect());

    // Saved again, the settings are the same, byte for byte.
    PropertyBag again;
    b->writeProperties(again);
    // Saving the loaded button reproduces the same text, so loading and saving are inverse.
    QCOMPARE(again.toText(), saved.toText());
}

void TestBtnMetroStyle::loadAbsentKeysGivesDefaults()
{
    auto b = makeButton();
    b->setCaptionTag(QStringLiteral("kept"));
    b->setIcon(testIcon());
    b->setSelected(true);
    QVERIFY(b->setAlignment(0));
    QSignalSpy reports(b.get(), &btnMetroStyle::propertyChanged);
    // An empty bag loads with success: each key falls back to its default.
    const MetroResult r = b->readProperties(PropertyBag());
    QVERIFY(r.ok());
    QCOMPARE(b->lblLabel().foreColor(), 16777215u);
    QCOMPARE(b->surfaceColor(), 16777215u);
    QCOMPARE(b->BackColorDown(), 16777215u);
    QCOMPARE(b->BoarderColor(), 16777215u);
    QCOMPARE(b->Font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(b->FontSize(), qint16(14));
    QCOMPARE(b->FontSizeTag(), qint16(14));
    QCOMPARE(b->Caption(), QStringLiteral("Caption"));
    // CaptionTag and Icon are the exceptions: without a key they keep their current values.
    QCOMPARE(b->CaptionTag(), QStringLiteral("kept"));
    QVERIFY(!b->Icon().isNull()); // the icon it had
    QCOMPARE(b->Alignment(), qint16(2));
    QCOMPARE(b->ImageAlignment(), btnMetroStyle::teyraImgLeft);
    QVERIFY(b->Enabled());
    QVERIFY(!b->Selected());
    QVERIFY(!b->TimerActiveEnabled());
    // Only the "as property" keys are reported, in load order.
    QStringList names;
    for (const auto &args : reports)
        names << args.at(0).toString();
    // Only these six keys emit propertyChanged during a load, in the bag's key order.
    QCOMPARE(names, (QStringList { "ForeColor", "ForeColorTag", "BackColorUp", "Enabled", "Selected", "ImageAlignment" }));
}

void TestBtnMetroStyle::loadStopsAtFailingKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("bagText");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("appliedBefore"); // a property read after the failed load
    QTest::addColumn<QString>("valueBefore");
    QTest::addColumn<QString>("notAppliedAfter");
    QTest::addColumn<QString>("valueAfter");

    // A shared tail of keys that come after the failing key in load order; none of them may be
    // applied.
    const QString tail = QStringLiteral(
        "Caption = string \"after\"\nImageAlignment = int32 0\ntActiveInterval = int32 700\n");
    // The load stops at Alignment 5. Caption, read before it, is applied; ImageAlignment after it
    // keeps the creation default, not the bag's 0.
    QTest::newRow("alignment out of range") << "Alignment"
        << QStringLiteral("Caption = string \"after\"\nAlignment = int16 5\nImageAlignment = int32 0\n")
        << 380 << "Caption" << "after" << "ImageAlignment" << "teyraImgRight";
    // 70000 exceeds 65535, so tActiveInterval is never reached and still reads "0".
    QTest::newRow("interval too long") << "tMoveInterval"
        << QStringLiteral("Caption = string \"after\"\ntMoveInterval = int32 70000\ntActiveInterval = int32 700\n")
        << 380 << "Caption" << "after" << "TimerActiveInterval" << "0";
    // A string where a colour belongs fails on type. ForeColor, read earlier, got the default
    // white; Caption, read later, keeps "caption".
    QTest::newRow("colour as words") << "ForeColorTag"
        << QStringLiteral("ForeColorTag = string \"red\"\n") + tail
        << 13 << "ForeColor" << "16777215" << "Caption" << "caption";
    QTest::newRow("font size as words") << "FontSize"
        << QStringLiteral("FontSize = string \"big\"\n") + tail
        << 13 << "BoarderColor" << "16777215" << "Caption" << "caption";
    QTest::newRow("icon not a picture") << "Icon"
        << QStringLiteral("Icon = int32 5\n") + tail
        << 13 << "Caption" << "after" << "ImageAlignment" << "teyraImgRight";
    // The kind is right but the bytes do not decode as a picture, which gives its own code.
    QTest::newRow("icon bytes not a picture") << "Icon"
        << QStringLiteral("Icon = picture png AAAA\n") + tail
        << 481 << "Caption" << "after" << "ImageAlignment" << "teyraImgRight";
    // Selected stays true from before the load, since the load stopped before reaching Selected.
    QTest::newRow("enabled as words") << "Enabled"
        << QStringLiteral("Enabled = string \"maybe\"\n") + tail
        << 13 << "Caption" << "after" << "Selected" << "true";
}

void TestBtnMetroStyle::loadStopsAtFailingKey()
{
    QFETCH(QString, key);
    QFETCH(QString, bagText);
    QFETCH(int, code);
    QFETCH(QString, appliedBefore);
    QFETCH(QString, valueBefore);
    QFETCH(QString, notAppliedAfter);
    QFETCH(QString, valueAfter);

    QString err;
    const auto bag = PropertyBag::fromText(bagText, &err);
    QVERIFY2(bag, qPrintable(err));
    btnMetroStyle b;
    // Selected is set before loading, so the "enabled as words" row can show that the Selected key
    // was never applied.
    b.setSelected(true);
    const MetroResult r = b.readProperties(*bag);
    QCOMPARE(r.code, code);
    QCOMPARE(r.key, key);
    QVERIFY(!r.description.isEmpty());
    // The properties are read by name, so any property can be checked from the row's data.
    QVariant before = b.property(appliedBefore.toLatin1());
    QVariant after = b.property(notAppliedAfter.toLatin1());
    // The enum is printed by its key name, because toString gives no name for it.
    auto text = [](const QVariant &v) {
        if (v.metaType() == QMetaType::fromType<btnMetroStyle::imgAlignment>())
            return QString::fromLatin1(QMetaEnum::fromType<btnMetroStyle::imgAlignment>().valueToKey(v.toInt()));
        return v.toString();
    };
    QCOMPARE(text(before), valueBefore);
    QCOMPARE(text(after), valueAfter);
}

void TestBtnMetroStyle::savingWhileSelected()
{
    auto a = makeButton();
    a->setSelected(true);
    PropertyBag bag;
    a->writeProperties(bag);
    // Saving while selected stores the selected colours as the normal ones, under both BackColorUp
    // and BackColorUps.
    QCOMPARE(quint32(bag.readProperty("BackColorUp").toInt32()), kDown);
    QCOMPARE(quint32(bag.readProperty("BackColorUps").toInt32()), kDown);
    QCOMPARE(quint32(bag.readProperty("ForeColor").toInt32()), kSelText);
    // Saving leaves the live button as it was.
    a->setSelected(false);
    QCOMPARE(a->surfaceColor(), kFace);
    QCOMPARE(a->lblLabel().foreColor(), kText);

    // Reloaded, the normal look is the one that was on screen.
    btnMetroStyle b;
    QVERIFY(b.readProperties(bag).ok());
    b.setSelected(false);
    // The reloaded button takes the saved selected colours as its normal look.
    QCOMPARE(b.surfaceColor(), kDown);
    QCOMPARE(b.lblLabel().foreColor(), kSelText);

    // "BackColorUps" is never read: it alone changes nothing.
    PropertyBag onlyUps;
    // A bag holding BackColorUps alone leaves the surface at the default white.
    onlyUps.writeProperty("BackColorUps", PropValue::int32(123));
    btnMetroStyle c;
    QVERIFY(c.readProperties(onlyUps).ok());
    QCOMPARE(c.surfaceColor(), 16777215u);
}

void TestBtnMetroStyle::loadDisabled()
{
    PropertyBag bag;
    bag.writeProperty("BackColorUp", PropValue::int32(qint32(kFace)));
    bag.writeProperty("Enabled", PropValue::bool16(false));
    bag.writeProperty("BackColorEna", PropValue::int32(qint32(kDisabled)));
    btnMetroStyle b;
    // Enabled false is loaded after BackColorUp in the key order.
    QVERIFY(b.readProperties(bag).ok());
    // Disabled with its border hidden, yet in the normal colours: the
    // disabled ones arrive with the next assignment of Enabled.
    QVERIFY(!b.Enabled());
    QVERIFY(!b.shpShape().isVisible());
    QCOMPARE(b.surfaceColor(), kFace);
    // Assigning Enabled again applies the disabled colour.
    b.setControlEnabled(false);
    QCOMPARE(b.surfaceColor(), kDisabled);
}

void TestBtnMetroStyle::loadTimerActiveEnabled()
{
    PropertyBag bag;
    bag.writeProperty("CaptionTag", PropValue::string("abc"));
    bag.writeProperty("tMoveInterval", PropValue::int32(50));
    bag.writeProperty("tActiveInterval", PropValue::int32(1000));
    bag.writeProperty("TimerActiveEnabled", PropValue::bool16(true));
    btnMetroStyle b;
    QVERIFY(b.readProperties(bag).ok());
    QVERIFY(b.timActive()->isRunning());
    QCOMPARE(b.timActive()->interval(), 1000);
    QVERIFY(!b.timMove()->isEnabled());
    // Loaded ticker: the pause runs at 1000 ms, and the step starts after the first pause.
    b.timActive()->fire();
    QVERIFY(b.timMove()->isRunning());

    // Saved in mid-run, the ticker stays on after a reload.
    PropertyBag midRun;
    b.writeProperties(midRun);
    // While moving, TimerActiveEnabled is still saved as -1 (true).
    QCOMPARE(midRun.readProperty("TimerActiveEnabled").toInt32(), -1);
}

void TestBtnMetroStyle::loadedFontKeepsOnlyFaceAndSize()
{
    QFont stored(QStringLiteral("B Yekan"));
    stored.setPointSizeF(20);
    stored.setBold(true);
    stored.setItalic(true);
    PropertyBag bag;
    bag.writeProperty("Font", PropValue::font(stored));
    // FontSize is loaded after Font and overrides the 20-point size stored with it.
    bag.writeProperty("FontSize", PropValue::currency(14.25));
    btnMetroStyle b;
    QVERIFY(b.readProperties(bag).ok());
    QCOMPARE(b.Font().family(), QStringLiteral("B Yekan"));
    QCOMPARE(b.Font().pointSizeF(), 14.25);
    // Bold and italic from the stored font are dropped; only the family and size remain.
    QVERIFY(!b.Font().bold());
    QVERIFY(!b.Font().italic());
    // 14.25 points reads back as 14.
    QCOMPARE(b.FontSize(), qint16(14));
}

// The family that really draws the first glyphs of a text (QFontInfo can
// name a family that is not the one Qt falls back to for Arabic script).
static QString drawingFamily(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    // A text that lays out into no glyph run gives an empty name.
    return runs.isEmpty() ? QString() : runs.first().rawFont().familyName();
}

void TestBtnMetroStyle::persianCaptionShapedWithPersianFont()
{
#ifndef HAVE_SHOP_FONTS
    // Without the shop fonts no Persian family is registered, so the case is skipped rather than
    // failed.
    QSKIP("shared/fonts.h is not there yet: no Persian substitutes registered");
#else
    auto b = makeButton();
    b->setCaption(kExit);
    const QString family = drawingFamily(kExit, b->Font());
    // The failure message prints the family that actually drew the text.
    QVERIFY2(family.contains(QLatin1String("Vazirmatn"), Qt::CaseInsensitive)
                 || family.contains(QLatin1String("Noto Sans Arabic"), Qt::CaseInsensitive),
             qPrintable(family));
    // Shaped: the word is drawn with joining forms, not the letters' own
    // (isolated) glyphs one after another.
    QTextLayout layout(kExit, b->Font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QGlyphRun run = layout.glyphRuns().value(0);
    // The glyphs the layout chose after shaping, compared with the font's one-glyph-per-character
    // mapping below.
    QSet<quint32> shaped(run.glyphIndexes().cbegin(), run.glyphIndexes().cend());
    const QList<quint32> isolatedList = run.rawFont().glyphIndexesForString(kExit);
    QSet<quint32> isolated(isolatedList.cbegin(), isolatedList.cend());
    QVERIFY(!shaped.isEmpty());
    // If the sets differ, joining forms replaced at least some of the isolated glyphs.
    QVERIFY(shaped != isolated);
    // The whole word fits on the first line, so the comparison covers all of it.
    QVERIFY(layout.lineAt(0).textLength() == kExit.size());
#endif
}

void TestBtnMetroStyle::wideCaptionStaysVisible()
{
    // A caption far wider than the button still shows (its beginning, with
    // an ellipsis), inside the caption's own rectangle.
    auto b = makeButton(QSizeF(1500, 600));
    // Three captions joined, far wider than 1500 twips.
    b->setCaption(kAllItems + QStringLiteral(" , ") + kReturned + QStringLiteral(" , ") + kPrintNumber);
    // Confirms the text is wider than its label before checking how it is clipped.
    QVERIFY(b->lblLabel().textSize().width() > b->lblLabel().width());
    const QImage img = b->grab().toImage();
    const QRect labelPx = shop::twips::toPixels(b->lblLabel().rect());
    int textPixels = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Light pixels are taken to be caption text, since the face colour is dark.
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200) { // the white caption
                ++textPixels;
                // Every text pixel must lie inside the label's pixel rectangle.
                QVERIFY2(labelPx.contains(x, y), qPrintable(QStringLiteral("text at %1,%2").arg(x).arg(y)));
            }
        }
    }
    // More than 40 light pixels shows that part of the caption is still drawn.
    QVERIFY2(textPixels > 40, qPrintable(QString::number(textPixels)));
}

void TestBtnMetroStyle::captionAlignmentOnScreen_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("side");
    QTest::newRow("0 left") << 0 << "left";
    QTest::newRow("1 right") << 1 << "right";
    QTest::newRow("2 centred") << 2 << "centre";
}

void TestBtnMetroStyle::captionAlignmentOnScreen()
{
    // The values name sides of the screen: a right-to-left host (every
    // station form is one) must not mirror them.
    QFETCH(int, alignment);
    QFETCH(QString, side);
    QWidget host;
    // A right-to-left host, so any mirroring of the alignment values would show up.
    host.setLayoutDirection(Qt::RightToLeft);
    host.resize(shop::twips::toPixels(QSizeF(3600, 1200)));
    auto *b = new btnMetroStyle(&host);
    b->setGeometry(QRect(QPoint(0, 0), shop::twips::toPixels(QSizeF(3000, 900))));
    b->setForeColor(kText);
    b->setBackColorUp(kFace);
    b->setCaption(QStringLiteral("MMMM"));
    QVERIFY(b->setAlignment(qint16(alignment)));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    const QImage img = b->grab().toImage();
    // Finds the leftmost and rightmost light columns, which bound the drawn caption.
    int first = img.width(), last = -1;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 160 && c.green() > 160 && c.blue() > 160) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    QVERIFY2(last >= first, "no caption pixels");
    const QRect label = shop::twips::toPixels(b->lblLabel().rect());
    // Short text leaves room on both sides; otherwise left, right and centre could not be told
    // apart.
    QVERIFY2(last - first < label.width() / 2, "the test caption must be narrow to tell the sides apart");
    const QString where = QStringLiteral("caption at x %1-%2 in label %3-%4")
                              .arg(first).arg(last).arg(label.left()).arg(label.right());
    constexpr int slack = 4; // side bearings of the glyphs
    if (side == QLatin1String("left"))
        QVERIFY2(first - label.left() <= slack, qPrintable(where));
    else if (side == QLatin1String("right"))
        QVERIFY2(label.right() - last <= slack, qPrintable(where));
    else
        QVERIFY2(std::abs((first + last) / 2 - label.center().x()) <= slack, qPrintable(where));
}

void TestBtnMetroStyle::screenshots()
{
    // Written under SHOP_BINARY_DIR when that is set, otherwise under the temp directory.
    const QString dir = qEnvironmentVariable("SHOP_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots");
    QVERIFY(QDir().mkpath(dir));

    QWidget sheet;
    sheet.setStyleSheet(QStringLiteral("background: #d8d8d8"));
    auto *grid = new QGridLayout(&sheet);
    grid->setSpacing(8);
    std::vector<btnMetroStyle *> buttons;
    // Ten looks laid out two per row: i / 2 gives the row, and the label and button take columns
    // (i % 2) * 2 and the one after it.
    const QStringList looks { "normal", "selected", "pressed", "focused", "disabled",
                              "icon left", "icon right", "icon centre", "with tag", "wider caption" };
    for (int i = 0; i < looks.size(); ++i) {
        auto *label = new QLabel(looks[i], &sheet);
        auto *b = new btnMetroStyle(&sheet);
        b->setFixedSize(shop::twips::toPixels(QSizeF(3795, 855)));
        b->setBackColorDown(kDown);
        b->setBackColorEna(kDisabled);
        b->setFontSelectedColor(kSelText);
        b->setForeColor(kText);
        b->setBackColorUp(kFace);
        b->setBoarderColor(kBorder);
        b->setCaption(kShow);
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(b, i / 2, (i % 2) * 2 + 1);
        buttons.push_back(b);
    }
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    QVERIFY(QTest::qWaitForWindowActive(&sheet));

    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(255, 217, 0));
        p.setPen(Qt::NoPen);
        p.drawEllipse(2, 2, 28, 28);
    }
    buttons[1]->setSelected(true);
    buttons[2]->setCaption(kExit);
    // The press is held until the sheet has been grabbed, so the pressed look is captured.
    QTest::mousePress(buttons[2], Qt::LeftButton, {}, QPoint(4, 4)); // stays pressed for the picture
    buttons[3]->setCaption(kPrintNumber);
    buttons[3]->setFocus();
    buttons[4]->setControlEnabled(false);
    buttons[5]->setIcon(QPixmap::fromImage(icon));
    buttons[5]->setImageAlignment(btnMetroStyle::teyraImgLeft);
    buttons[6]->setIcon(QPixmap::fromImage(icon));
    buttons[6]->setImageAlignment(btnMetroStyle::teyraImgRight);
    // The centred icon needs the taller 1335-twip button to fit above the caption.
    buttons[7]->setFixedSize(shop::twips::toPixels(QSizeF(3795, 1335)));
    buttons[7]->setCaption(kReturned);
    buttons[7]->setIcon(QPixmap::fromImage(icon));
    buttons[7]->setImageAlignment(btnMetroStyle::teyraImgCenter);
    buttons[8]->setCaption(kAllItems);
    buttons[8]->setForeColorTag(kSelText);
    QVERIFY(buttons[8]->setFontSizeTag(8));
    buttons[8]->setCaptionTag(QStringLiteral("03-1234"));
    buttons[8]->timMove()->fire(); // move the tag into sight
    // Twenty more steps, 21 in all, move the tag 2100 twips left from 3795 + 100, to 1795 twips.
    for (int i = 0; i < 20; ++i)
        buttons[8]->timMove()->fire();
    buttons[9]->setCaption(kAllItems + QStringLiteral(" , ") + kReturned + QStringLiteral(" , ") + kPrintNumber);
    QTRY_VERIFY(buttons[3]->hasFocus());
    grid->activate(); // the centred-icon button grew: lay the sheet out again
    QCoreApplication::sendPostedEvents();
    // The centred-icon caption must end within the button's 1335-twip height.
    QCOMPARE(buttons[7]->lblLabel().top() + buttons[7]->lblLabel().height() <= 1335.0f, true);

    const QString path = dir + QStringLiteral("/metro_looks.png");
    QVERIFY(sheet.grab().save(path));
    qInfo("screenshot: %s", qPrintable(path));
    // Releases the held press only after the image is saved.
    QTest::mouseRelease(buttons[2], Qt::LeftButton, {}, QPoint(4, 4));
}

// Creates the application the widgets need and runs every slot of the test class.
QTEST_MAIN(TestBtnMetroStyle)
#include "tst_btnmetrostyle.moc"
