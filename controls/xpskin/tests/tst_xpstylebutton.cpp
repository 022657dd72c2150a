// The XP-style button on a real form: layout in twips, the looks it shows
// through mouse and keyboard sequences, its events, access keys and saved
// settings. Input goes in through the window, as a real pointer and keyboard
// would deliver it, so focus-on-click, implicit grabs and shortcuts are Qt's own.
#include "xpstylebutton.h"

#include "shared/colorvalue.h"
#include "shared/propertybag.h"
#include "shared/twips.h"

#include <QLineEdit>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

using E = XPStyleButton::Element;

namespace {

// Turns a skinState code into the look name ApplySkin uses. Any other code prints as ? followed by
// the number, so a wrong state shows plainly in a failed comparison.
QString stateName(qint16 s)
{
    switch (s) {
    case XPStyleButton::NORMAL: return QStringLiteral("NORMAL");
    case XPStyleButton::OVER: return QStringLiteral("OVER");
    case XPStyleButton::FOCUS: return QStringLiteral("FOCUS");
    case XPStyleButton::DOWN: return QStringLiteral("DOWN");
    }
    return QStringLiteral("?%1").arg(s);
}

/// Everything the button tells its container, in order, as short lines.
class EventLog : public QObject
{
public:
    // Logs each event signal the moment it is emitted, so the lines keep emission order, and the
    // pointer arguments are read at that time. Coordinates are in twips and rounded: the point 20,
    // 10 in button pixels logs as 300 150 at 96 dpi. The connections use this log as context, so
    // they end when it is destroyed.
    explicit EventLog(XPStyleButton *b)
    {
        connect(b, &XPStyleButton::Click, this, [this] { add(QStringLiteral("Click")); });
        connect(b, &XPStyleButton::MouseMove, this, [this](qint16 *bt, qint16 *s, float *x, float *y) {
            add(QStringLiteral("MouseMove %1 %2 %3 %4").arg(*bt).arg(*s).arg(qRound(*x)).arg(qRound(*y)));
        });
        connect(b, &XPStyleButton::MouseDown, this, [this](qint16 *bt, qint16 *s, float *x, float *y) {
            add(QStringLiteral("MouseDown %1 %2 %3 %4").arg(*bt).arg(*s).arg(qRound(*x)).arg(qRound(*y)));
        });
        connect(b, &XPStyleButton::KeyDown, this, [this](qint16 *k, qint16 *s) {
            add(QStringLiteral("KeyDown %1 %2").arg(*k).arg(*s));
        });
        connect(b, &XPStyleButton::KeyUp, this, [this](qint16 *k, qint16 *s) {
            add(QStringLiteral("KeyUp %1 %2").arg(*k).arg(*s));
        });
        connect(b, &XPStyleButton::MouseUp, this, [this] { add(QStringLiteral("MouseUp")); });
        connect(b, &XPStyleButton::KeyPress, this, [this] { add(QStringLiteral("KeyPress")); });
        // Applied looks go to a separate list, so a test can check which skins were shown apart
        // from the events.
        connect(b, &XPStyleButton::skinApplied, this, [this](const QString &s) { applied << s; });
    }
    void add(const QString &s) { lines << s; }
    /// Events without the pointer moves, for sequences where only the rest matters.
    QStringList withoutMoves() const
    {
        // Keeps the order of the remaining lines, so a sequence can be compared without the moves
        // between its presses and releases.
        QStringList out;
        for (const QString &l : lines)
            if (!l.startsWith(QLatin1String("MouseMove")))
                out << l;
        return out;
    }
    void clear() { lines.clear(); applied.clear(); }
    int count(const QString &prefix) const
    {
        int n = 0;
        // A bool adds 0 or 1, so this counts the lines starting with the prefix; a prefix as long
        // as MouseDown 1 0 1 1 matches only that exact event.
        for (const QString &l : lines)
            n += l.startsWith(prefix);
        return n;
    }
    QStringList lines;
    QStringList applied;
};

/// A form with a text box that holds the focus first and the button below it.
struct Form
{
    // The window owns the text box and the button, so both go when the Form does.
    QWidget window;
    QLineEdit *edit = nullptr;
    XPStyleButton *button = nullptr;

    // The text box takes the focus first, so every test starts with the button unfocused. The
    // button sits at 40, 60 at its default 87x24 size, covering window pixels 40 to 126 across and
    // 60 to 83 down.
    Form()
    {
        window.resize(320, 160);
        edit = new QLineEdit(&window);
        edit->setGeometry(5, 5, 100, 22);
        button = new XPStyleButton(&window);
        button->move(40, 60);
        edit->setFocus();
    }
    // Returns false when the window never becomes active or the text box has lost the focus, so a
    // test fails at once on a broken start.
    bool show()
    {
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        // Start every test with the pointer on the form, away from the
        // button: Qt drops a move to where the pointer already is.
        static int nudge = 0;
        // The resting point is 300 across and 140 to 149 down as nudge counts up (the first call
        // gives 141), below and right of the button, so two tests in a row never ask for the same
        // point.
        move(QPoint(300, 140 + (++nudge % 10)));
        return edit->hasFocus();
    }
    QWindow *win() { return window.windowHandle(); }
    /// A point given in the button's own pixels, in window coordinates.
    QPoint at(int x, int y) const { return button->mapTo(&window, QPoint(x, y)); }
    // inside is 20, 10 in button pixels, which events report as 300 150 twips. outside is 15
    // pixels left of the button's left edge, reported as x = -225.
    QPoint inside() const { return at(20, 10); }
    QPoint outside() const { return at(-15, 10); }

    void move(QPoint p) { QTest::mouseMove(win(), p); }
    void press(Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mousePress(win(), b, m, p); }
    void release(Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseRelease(win(), b, m, p); }
    // Reads the button's state code, not the look last applied; ApplySkin alone leaves the code
    // unchanged.
    QString state() const { return stateName(button->skinState()); }
};

} // namespace

class TestXPStyleButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fixes 15 twips per pixel for every test; the twip figures in the expectations assume it.
        shop::twips::setDpiOverride(96.0);
        // The offscreen platform cannot grab the pointer at the window-system
        // level and says so on every grab; Qt still routes the grab itself.
        static QtMessageHandler previous = nullptr;
        // The handler is a lambda without captures, so it converts to a plain function pointer.
        // The previous handler therefore lives in a static, and every message except the grab
        // warning is passed on to it.
        previous = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &c, const QString &m) {
            if (!m.contains(QLatin1String("does not support grabbing the mouse")))
                previous(t, c, m);
        });
    }
    // Runs after every test function, including one that failed between a press and its release,
    // so no test starts with a button still held.
    void cleanup()
    {
        // QTest remembers held buttons across tests; let go of all of them.
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
    }

    // Checks a new control with no form: its defaults, its 87x24 pixel size and the warm scheme's
    // piece names.
    void newControl()
    {
        XPStyleButton b;
        QCOMPARE(b.caption(), QStringLiteral("XPButton"));
        QCOMPARE(b.captionFont().family(), QStringLiteral("Tahoma"));
        QCOMPARE(b.captionFont().pointSizeF(), 8.25);
        QCOMPARE(b.xpBtnStyle(), XPStyleButton::XPDefault);
        QVERIFY(b.isButtonEnabled());
        // 87 by 24 pixels is 1305 by 360 twips at 15 twips per pixel.
        QCOMPARE(b.size(), QSize(87, 24));
        QCOMPARE(b.skinState(), qint16(XPStyleButton::NORMAL));
        QCOMPARE(b.elementPictureName(E::LTC), QStringLiteral("NORMALLTCN"));
        QCOMPARE(b.elementPictureName(E::BottomImage), QStringLiteral("NORMALBUTTOMN"));
        QCOMPARE(b.accessKey(), QString());
        QCOMPARE(b.captionColor(), QColor(Qt::black));
        // The state can also be read through the meta-object as SkinState, where NORMAL is 0.
        QCOMPARE(b.property("SkinState").toInt(), 0);
    }

    // ---- layout -------------------------------------------------------------

    void layout_data()
    {
        // Twips are pixels times 15, and each side is raised to at least 15 pixels (225 twips) on
        // its own. So 200x4 becomes 3000x225, 1x40 becomes 225x600, and 16 pixels stays 240.
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<QSizeF>("expectedTwips");
        QTest::newRow("initial 1305 x 360") << QSize(87, 24) << QSizeF(1305, 360);
        QTest::newRow("10 x 10 px raised to the minimum") << QSize(10, 10) << QSizeF(225, 225);
        QTest::newRow("exactly the minimum") << QSize(15, 15) << QSizeF(225, 225);
        QTest::newRow("only the height too small") << QSize(200, 4) << QSizeF(3000, 225);
        QTest::newRow("only the width too small") << QSize(1, 40) << QSizeF(225, 600);
        QTest::newRow("one pixel over the minimum") << QSize(16, 16) << QSizeF(240, 240);
    }
    void layout()
    {
        QFETCH(QSize, pixels);
        QFETCH(QSizeF, expectedTwips);
        Form f;
        QVERIFY(f.show());
        XPStyleButton &b = *f.button;
        b.resize(pixels);
        const double W = expectedTwips.width(), H = expectedTwips.height();
        QCOMPARE(shop::twips::fromPixels(b.width()), W);
        QCOMPARE(shop::twips::fromPixels(b.height()), H);

        // Corners are 45 twips (3 pixels) square, the top and bottom strips are 45 high and the
        // side strips 30 wide. For 1305x360 the face starts at 30, 45 and is 1245 wide and 270
        // high.
        const struct { E e; QRectF r; } expected[] = {
            {E::LTC, {0, 0, 45, 45}},
            {E::TopIMage, {45, 0, W - 90, 45}},
            {E::TRC, {W - 45, 0, 45, 45}},
            {E::LeftImage, {0, 45, 30, H - 90}},
            {E::CenterImage, {30, 45, W - 60, H - 90}},
            {E::RightImage, {W - 30, 45, 30, H - 90}},
            {E::BLC, {0, H - 45, 45, 45}},
            {E::BottomImage, {45, H - 45, W - 90, 45}},
            {E::BRC, {W - 45, H - 45, 45, 45}},
        };
        // Rects are compared exactly; the message prints the enumerator's name through QMetaEnum
        // and the rect actually found.
        for (const auto &x : expected)
            QVERIFY2(b.elementRect(x.e) == x.r,
                     qPrintable(QStringLiteral("%1: got %2,%3 %4x%5").arg(QMetaEnum::fromType<E>().valueToKey(int(x.e)))
                                    .arg(b.elementRect(x.e).x()).arg(b.elementRect(x.e).y())
                                    .arg(b.elementRect(x.e).width()).arg(b.elementRect(x.e).height())));

        // The nine pieces tile the control: no overlap, and their areas add up.
        double area = 0;
        // The enumerators 0 to 8 are taken as the nine pieces. QRectF::intersects is false for
        // rects that only share an edge, so neighbouring pieces pass.
        for (int i = 0; i < 9; ++i) {
            const QRectF ri = b.elementRect(E(i));
            area += ri.width() * ri.height();
            for (int j = i + 1; j < 9; ++j)
                QVERIFY(!ri.intersects(b.elementRect(E(j))));
        }
        // With no overlaps, an area sum equal to W x H means the pieces cover the control with no
        // gap.
        QCOMPARE(area, W * H);

        const QRectF label = b.elementRect(E::Label1);
        const double textH = b.captionTextSize().height();
        // The label spans the face between the 30-twip side strips and is centred vertically on
        // the caption's text height.
        QCOMPARE(label, QRectF(30, (H - textH) / 2.0, W - 60, textH));
    }

    void specifiedFigures()
    {
        // The figures a form designer sees for a new control and a squeezed one.
        XPStyleButton b;
        // The face of the new control is 1305 - 60 = 1245 wide and 360 - 90 = 270 high.
        QCOMPARE(b.elementRect(E::CenterImage), QRectF(30, 45, 1245, 270));
        // The bottom-right corner starts at 1305 - 45 = 1260 across and 360 - 45 = 315 down.
        QCOMPARE(b.elementRect(E::BRC).topLeft(), QPointF(1260, 315));
        b.show();   // a hidden widget hears of its new size when shown
        b.resize(3, 3);
        // 3x3 pixels is raised to the 225-twip minimum, leaving a face of 225 - 60 = 165 by 225 -
        // 90 = 135.
        QCOMPARE(b.elementRect(E::CenterImage).size(), QSizeF(165, 135));
    }

    void cornersFollowThePixelDensity()
    {
        // On a 120 dpi screen a pixel is 12 twips: the corners keep their
        // three pixels while the edges keep their sizes in twips.
        shop::twips::setDpiOverride(120.0);
        // The override is 120 only while the control is built and goes back to 96 at once, so
        // later tests keep 15 twips per pixel. The corners, measured in twips, become 3 x 12 = 36.
        XPStyleButton b;
        shop::twips::setDpiOverride(96.0);
        QCOMPARE(b.elementRect(E::LTC).size(), QSizeF(36, 36));
        QCOMPARE(b.elementRect(E::BRC).size(), QSizeF(36, 36));
        QCOMPARE(b.elementRect(E::TopIMage).height(), 45.0);
        QCOMPARE(b.elementRect(E::LeftImage).width(), 30.0);
    }

    // ---- caption growth -----------------------------------------------------

    void growthRule_data()
    {
        // The rows trace this rule: when the caption width plus 30 plus 30 exceeds the width, the
        // width becomes the caption width plus 210; otherwise it stays. So 1300 + 60 = 1360 > 1305
        // gives 1510, 1245 + 60 = 1305 is not more and keeps 1305, and 1246 gives 1456.
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("captionWidth");
        QTest::addColumn<double>("expected");
        QTest::newRow("1300 wide caption widens 1305 to 1510") << 1305.0 << 1300.0 << 1510.0;
        QTest::newRow("1245 + 60 is not more than 1305") << 1305.0 << 1245.0 << 1305.0;
        QTest::newRow("one twip over") << 1305.0 << 1246.0 << 1456.0;
        QTest::newRow("short caption never narrows") << 3000.0 << 100.0 << 3000.0;
        QTest::newRow("empty caption") << 225.0 << 0.0 << 225.0;
    }
    void growthRule()
    {
        QFETCH(double, width);
        QFETCH(double, captionWidth);
        QFETCH(double, expected);
        // grownWidth is static, so the rule is checked without a widget; the two 30s are the
        // margins that add up to 60 in the rows above.
        QCOMPARE(XPStyleButton::grownWidth(width, captionWidth, 30, 30), expected);
    }

    void captionGrowsTheControl()
    {
        Form f;
        QVERIFY(f.show());
        XPStyleButton &b = *f.button;
        const int before = b.width();
        // propertyChanged carries the changed property's name as its first argument.
        QSignalSpy changed(&b, &XPStyleButton::propertyChanged);

        b.setCaption(QStringLiteral("A caption far too long for eighty-seven pixels"));
        // One setCaption emits a single change, for Caption, even though the width changes too.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Caption"));
        const double textW = b.captionTextSize().width();
        QVERIFY(textW + 60 > 1305);
        // The new width is the text width plus 210 twips, the same rule grownWidth applies.
        QCOMPARE(shop::twips::fromPixels(b.width()), textW + 210);
        QVERIFY(b.width() > before);
        // The layout followed the new width.
        QCOMPARE(b.elementRect(E::BRC).left(), shop::twips::fromPixels(b.width()) - 45);
        // The label keeps its 30-twip inset on each side of the new width.
        QCOMPARE(b.elementRect(E::Label1).width(), shop::twips::fromPixels(b.width()) - 60);

        const int wide = b.width();
        b.setCaption(QStringLiteral("OK"));
        QCOMPARE(b.width(), wide);   // never narrows

        // A larger font grows it again.
        QFont big = b.captionFont();
        // The caption is set again after the font change so the growth rule runs with the wider
        // text; the font change itself is reported as Font.
        big.setPointSizeF(20);
        b.setCaptionFont(big);
        QCOMPARE(changed.last().at(0).toString(), QStringLiteral("Font"));
        b.setCaption(QStringLiteral("A caption far too long for eighty-seven pixels"));
        QCOMPARE(shop::twips::fromPixels(b.width()), b.captionTextSize().width() + 210);
        QVERIFY(b.width() > wide);
    }

    // ---- skin names and scheme ----------------------------------------------

    void scheme_data()
    {
        // Only 0 selects the warm names (N suffix, BUTTOM). Every other value, including 2, 7 and
        // -1, selects the silver ones, and the property keeps the value as given.
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("leftCorner");
        QTest::addColumn<QString>("bottom");
        QTest::newRow("XPDefault") << 0 << "NORMALLTCN" << "NORMALBUTTOMN";
        QTest::newRow("XPSilver") << 1 << "NORMALLTC" << "NORMALBOTTOM";
        QTest::newRow("2") << 2 << "NORMALLTC" << "NORMALBOTTOM";
        QTest::newRow("7") << 7 << "NORMALLTC" << "NORMALBOTTOM";
        QTest::newRow("negative") << -1 << "NORMALLTC" << "NORMALBOTTOM";
    }
    void scheme()
    {
        QFETCH(int, value);
        QFETCH(QString, leftCorner);
        QFETCH(QString, bottom);
        Form f;
        QVERIFY(f.show());
        XPStyleButton &b = *f.button;
        // The button is focused first, so the check below shows a style change dropping the look
        // from FOCUS to NORMAL.
        b.setFocus();
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));
        QSignalSpy changed(&b, &XPStyleButton::propertyChanged);
        QVERIFY(b.setProperty("XPBtnStyle", value));
        QCOMPARE(int(b.xpBtnStyle()), value);
        QCOMPARE(b.property("XPBtnStyle").toInt(), value);
        // A style change emits exactly one propertyChanged, named XPBtnStyle.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("XPBtnStyle"));
        QCOMPARE(f.state(), QStringLiteral("NORMAL"));
        QCOMPARE(b.elementPictureName(E::LTC), leftCorner);
        QCOMPARE(b.elementPictureName(E::BottomImage), bottom);
    }

    void applySkinStopsAtAMissingPiece()
    {
        XPStyleButton b;
        QSignalSpy applied(&b, &XPStyleButton::skinApplied);
        // HOVER is not a look. The error names its first missing piece in the warm spelling, LTC
        // keeps its NORMAL picture, and skinApplied is not emitted.
        QVERIFY(!b.ApplySkin(QStringLiteral("HOVER")));
        QVERIFY2(b.lastError().contains(QLatin1String("HOVERLTCN")), qPrintable(b.lastError()));
        QCOMPARE(b.elementPictureName(E::LTC), QStringLiteral("NORMALLTCN"));
        QCOMPARE(applied.count(), 0);
        QCOMPARE(b.skinState(), qint16(XPStyleButton::NORMAL));

        QVERIFY(b.ApplySkin(QStringLiteral("DOWN")));
        // A valid look replaces the pieces; in the warm scheme, DOWN's bottom strip is
        // DOWNBOTTOMN.
        QCOMPARE(b.elementPictureName(E::BottomImage), QStringLiteral("DOWNBOTTOMN"));
        // Showing pieces is not a state change; the caller decides that.
        QCOMPARE(b.skinState(), qint16(XPStyleButton::NORMAL));
    }

    // ---- mouse --------------------------------------------------------------

    void hoverWithoutFocus()
    {
        // Entering shows OVER and takes the capture, and the move is logged with no buttons and no
        // Shift, at 300 150 twips.
        Form f;
        QVERIFY(f.show());
        EventLog log(f.button);
        f.move(f.inside());
        QCOMPARE(f.state(), QStringLiteral("OVER"));
        QVERIFY(f.button->holdsCapture());
        QCOMPARE(log.lines, QStringList{QStringLiteral("MouseMove 0 0 300 150")});

        f.move(f.at(30, 12));
        QCOMPARE(log.applied, QStringList{QStringLiteral("OVER")});   // nothing re-applied inside

        // The move that leaves is still heard because the button held the capture. It releases the
        // capture, shows NORMAL and logs x = -225, 15 pixels left of the edge.
        f.move(f.outside());
        QCOMPARE(f.state(), QStringLiteral("NORMAL"));
        QVERIFY(!f.button->holdsCapture());
        // pointerInside is cleared once the pointer has left.
        QVERIFY(!f.button->pointerInside());
        QCOMPARE(log.applied, (QStringList{QStringLiteral("OVER"), QStringLiteral("NORMAL")}));
        QCOMPARE(log.lines.last(), QStringLiteral("MouseMove 0 0 -225 150"));
    }

    void edgesCountAsInside()
    {
        // The line just past the right and bottom edges still counts as
        // inside; the control hears it because it holds the capture.
        Form f;
        QVERIFY(f.show());
        EventLog log(f.button);
        f.move(f.inside());
        // The point width, height (87, 24 in button pixels) is just past the bottom-right corner,
        // yet it logs as 1305 360 and still counts as inside.
        f.move(f.at(f.button->width(), f.button->height()));
        QCOMPARE(log.lines.last(), QStringLiteral("MouseMove 0 0 1305 360"));
        QCOMPARE(f.state(), QStringLiteral("OVER"));
        QVERIFY(f.button->holdsCapture());
        QVERIFY(f.button->pointerInside());
        // x = width + 1 is outside; below, row 0 counts as inside and row -1 as outside.
        f.move(f.at(f.button->width() + 1, 5));
        QCOMPARE(f.state(), QStringLiteral("NORMAL"));
        f.move(f.at(5, 0));
        QCOMPARE(f.state(), QStringLiteral("OVER"));
        f.move(f.at(5, -1));
        QCOMPARE(f.state(), QStringLiteral("NORMAL"));
    }

    void clickOnFocusedControl()
    {
        Form f;
        QVERIFY(f.show());
        f.button->setFocus();
        EventLog log(f.button);

        // The button already has the focus, so a press reaches DOWN, and a release inside returns
        // to FOCUS, not OVER, leaving hoverRecheck set.
        f.move(f.inside());
        QCOMPARE(f.state(), QStringLiteral("OVER"));
        f.press(Qt::LeftButton, f.inside());
        QCOMPARE(f.state(), QStringLiteral("DOWN"));
        f.release(Qt::LeftButton, f.inside());
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));
        QVERIFY(f.button->hoverRecheck());
        // The left button logs as 1 in MouseDown; the release inside adds Click but no MouseUp
        // event.
        QCOMPARE(log.withoutMoves(), (QStringList{QStringLiteral("MouseDown 1 0 300 150"), QStringLiteral("Click")}));

        // It moves one pixel away from inside(), because a move to the point the pointer is
        // already at would be dropped.
        f.move(f.at(21, 10));   // the next move inside shows the hover again
        QCOMPARE(f.state(), QStringLiteral("OVER"));
        f.move(f.outside());
        // Leaving a focused button returns it to FOCUS rather than NORMAL and releases the
        // capture.
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));
        QVERIFY(!f.button->holdsCapture());
        QCOMPARE(log.count(QStringLiteral("Click")), 1);
        QCOMPARE(log.count(QStringLiteral("MouseUp")), 0);
    }

    void clickOnUnfocusedControl()
    {
        Form f;
        QVERIFY(f.show());
        EventLog log(f.button);
        f.move(f.inside());
        QCOMPARE(f.state(), QStringLiteral("OVER"));
        // The log is cleared after the hover, so only the press and its focus change are compared.
        log.clear();

        f.press(Qt::LeftButton, f.inside());
        // Qt's click focus reaches the button and sets its own focus flag too.
        QVERIFY(f.button->hasFocus());
        QVERIFY(f.button->focusFlag());
        // The focus comes first: its move reports (-1, -1), then the press.
        QCOMPARE(log.lines, (QStringList{QStringLiteral("MouseMove 0 0 -1 -1"), QStringLiteral("MouseDown 1 0 300 150")}));
        QCOMPARE(f.state(), QStringLiteral("DOWN"));
        f.release(Qt::LeftButton, f.inside());
        QCOMPARE(log.count(QStringLiteral("Click")), 1);
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));
    }

    void dragOutAndBack()
    {
        Form f;
        QVERIFY(f.show());
        f.button->setFocus();
        EventLog log(f.button);
        f.move(f.inside());
        f.press(Qt::LeftButton, f.inside());
        QCOMPARE(f.state(), QStringLiteral("DOWN"));

        // Dragging out while the button is held shows FOCUS and drops the capture, so the next
        // move outside is not heard at all.
        f.move(f.outside());
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));
        QVERIFY(!f.button->holdsCapture());
        const int movesBefore = log.count(QStringLiteral("MouseMove"));
        f.move(f.at(-40, 30));   // further out: the control no longer hears it
        QCOMPARE(log.count(QStringLiteral("MouseMove")), movesBefore);

        f.move(f.inside());      // back in with the button held: pressed again
        QCOMPARE(f.state(), QStringLiteral("DOWN"));
        // The move back in logs the held left button as 1 and presses the button again.
        QCOMPARE(log.lines.last(), QStringLiteral("MouseMove 1 0 300 150"));
        f.release(Qt::LeftButton, f.inside());
        QCOMPARE(log.count(QStringLiteral("Click")), 1);

        // Pressed, dragged out and let go outside: no click.
        f.press(Qt::LeftButton, f.inside());
        f.move(f.outside());
        f.release(Qt::LeftButton, f.outside());
        QCOMPARE(log.count(QStringLiteral("Click")), 1);
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));
    }

    void rightButtonChangesNothing()
    {
        Form f;
        QVERIFY(f.show());
        f.button->setFocus();
        EventLog log(f.button);
        f.move(f.inside());
        QCOMPARE(f.state(), QStringLiteral("OVER"));
        log.clear();

        // Right with Shift logs as MouseDown 2 1: the button codes are 1, 2 and 4 for left, right
        // and middle, and Shift is 1. Neither right nor middle changes the look or clicks, and
        // their releases log nothing.
        f.press(Qt::RightButton, f.inside(), Qt::ShiftModifier);
        f.release(Qt::RightButton, f.inside());
        QCOMPARE(log.lines, QStringList{QStringLiteral("MouseDown 2 1 300 150")});
        QCOMPARE(log.applied, QStringList());
        QCOMPARE(f.state(), QStringLiteral("OVER"));

        f.press(Qt::MiddleButton, f.inside());
        f.release(Qt::MiddleButton, f.inside());
        QCOMPARE(log.lines.last(), QStringLiteral("MouseDown 4 0 300 150"));
        QCOMPARE(log.count(QStringLiteral("Click")), 0);
    }

    void enteringWithBothButtonsShowsHover()
    {
        Form f;
        QVERIFY(f.show());
        f.button->setFocus();
        EventLog log(f.button);
        f.move(f.inside());
        f.press(Qt::LeftButton, f.inside());
        // With left and right both held the button mask is 3, and coming back in shows OVER, not
        // DOWN.
        f.press(Qt::RightButton, f.inside());
        f.move(f.outside());
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));
        f.move(f.inside());
        QCOMPARE(log.lines.last(), QStringLiteral("MouseMove 3 0 300 150"));
        QCOMPARE(f.state(), QStringLiteral("OVER"));
        f.release(Qt::RightButton, f.inside());
        f.release(Qt::LeftButton, f.inside());
        // Releasing the left button inside still clicks once.
        QCOMPARE(log.count(QStringLiteral("Click")), 1);
    }

    void handlerMayChangeMoveArguments()
    {
        // The container moves the reported point outside: the control acts
        // on the changed value, not on where the pointer really is.
        Form f;
        QVERIFY(f.show());
        bool pushOut = true;
        // The handler rewrites x to -100 twips and the buttons to 0, so the control treats the
        // move as outside: it stays NORMAL and takes no capture. pushOut is captured by reference
        // and switched below.
        connect(f.button, &XPStyleButton::MouseMove, f.button, [&](qint16 *bt, qint16 *, float *x, float *) {
            if (pushOut) {
                *x = -100;
                *bt = 0;
            }
        });
        f.move(f.inside());
        QCOMPARE(f.state(), QStringLiteral("NORMAL"));
        QVERIFY(!f.button->holdsCapture());

        // And a forced left button on an entering move of a focused control presses it.
        f.button->setFocus();
        // Both handlers run on each move, in connection order. With pushOut false only this one
        // acts, forcing the left button, so entering a focused control shows DOWN.
        connect(f.button, &XPStyleButton::MouseMove, f.button, [&](qint16 *bt, qint16 *, float *, float *) {
            if (!pushOut)
                *bt = 1;
        });
        pushOut = false;
        f.move(f.at(30, 12));
        QCOMPARE(f.state(), QStringLiteral("DOWN"));
    }

    // ---- focus and keyboard -------------------------------------------------

    void focusGainedAndLost()
    {
        Form f;
        QVERIFY(f.show());
        EventLog log(f.button);
        // Tab focus logs one MouseMove at -1, -1 and applies FOCUS twice.
        f.button->setFocus(Qt::TabFocusReason);
        QCOMPARE(log.lines, QStringList{QStringLiteral("MouseMove 0 0 -1 -1")});
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));
        QCOMPARE(log.applied, (QStringList{QStringLiteral("FOCUS"), QStringLiteral("FOCUS")}));
        QVERIFY(f.button->focusFlag());

        log.clear();
        // Losing the focus logs no event and shows NORMAL.
        f.edit->setFocus(Qt::TabFocusReason);
        QCOMPARE(log.lines, QStringList());
        QCOMPARE(f.state(), QStringLiteral("NORMAL"));
        QVERIFY(!f.button->focusFlag());
    }

    void windowSwitchIsNoFocusChange()
    {
        Form f;
        QVERIFY(f.show());
        f.button->setFocus();
        // A second top-level window takes the activation, while the form's focus stays on the
        // button.
        QWidget other;
        other.resize(50, 50);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Another window took over; the form's focus did not move.
        QVERIFY(f.button->focusFlag());
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));

        // The focus moves on while the form is inactive; coming back shows it.
        f.edit->setFocus();
        // Reactivating the form after the focus moved to the text box shows NORMAL and clears the
        // flag.
        f.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QVERIFY(!f.button->focusFlag());
        QCOMPARE(f.state(), QStringLiteral("NORMAL"));
    }

    void spaceClicks()
    {
        Form f;
        QVERIFY(f.show());
        f.button->setFocus();
        EventLog log(f.button);
        // Pressing Space shows DOWN and logs a MouseDown with the left button at 1, 1 before
        // KeyDown 32. The release logs Click, then a MouseMove at -1, -1, then KeyUp, and sets
        // hoverRecheck.
        QTest::keyPress(f.win(), Qt::Key_Space);
        QCOMPARE(f.state(), QStringLiteral("DOWN"));
        QTest::keyRelease(f.win(), Qt::Key_Space);
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));
        QCOMPARE(log.lines, (QStringList{
            QStringLiteral("MouseDown 1 0 1 1"), QStringLiteral("KeyDown 32 0"),
            QStringLiteral("Click"), QStringLiteral("MouseMove 0 0 -1 -1"), QStringLiteral("KeyUp 32 0")}));
        QVERIFY(f.button->hoverRecheck());

        log.clear();
        // With Shift held, every logged Shift argument becomes 1.
        QTest::keyPress(f.win(), Qt::Key_Space, Qt::ShiftModifier);
        QTest::keyRelease(f.win(), Qt::Key_Space, Qt::ShiftModifier);
        // The Shift key itself comes up last, with its own KeyUp.
        QCOMPARE(log.lines, (QStringList{
            QStringLiteral("MouseDown 1 1 1 1"), QStringLiteral("KeyDown 32 1"),
            QStringLiteral("Click"), QStringLiteral("MouseMove 0 1 -1 -1"), QStringLiteral("KeyUp 32 1"),
            QStringLiteral("KeyUp 16 0")}));
    }

    void heldSpaceRepeatsThePress()
    {
        Form f;
        QVERIFY(f.show());
        f.button->setFocus();
        EventLog log(f.button);
        // The last argument of simulateEvent marks a repeat. One real press and three repeat pairs
        // make four presses, each logging MouseDown and KeyDown and applying DOWN.
        QTest::simulateEvent(f.button, true, Qt::Key_Space, {}, QStringLiteral(" "), false);
        for (int i = 0; i < 3; ++i) {
            // Auto-repeat as X11 delivers it: a release and a press per repeat.
            QTest::simulateEvent(f.button, false, Qt::Key_Space, {}, QStringLiteral(" "), true);
            QTest::simulateEvent(f.button, true, Qt::Key_Space, {}, QStringLiteral(" "), true);
        }
        QCOMPARE(log.count(QStringLiteral("MouseDown 1 0 1 1")), 4);
        QCOMPARE(log.count(QStringLiteral("KeyDown 32 0")), 4);
        QCOMPARE(log.applied, QStringList(4, QStringLiteral("DOWN")));
        QCOMPARE(log.count(QStringLiteral("Click")), 0);
        // Repeat releases neither click nor log KeyUp; only this final real release gives the one
        // Click and the one KeyUp.
        QTest::simulateEvent(f.button, false, Qt::Key_Space, {}, QStringLiteral(" "), false);
        QCOMPARE(log.count(QStringLiteral("Click")), 1);
        QCOMPARE(log.count(QStringLiteral("KeyUp")), 1);
    }

    void otherKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QString>("keyUp");
        // Keys other than Space log only KeyUp, with Ctrl as 2 in the Shift argument. Ctrl+U is
        // the only row that clicks, and the look stays FOCUS throughout.
        QTest::newRow("Enter does not click") << int(Qt::Key_Return) << 0 << 0 << "KeyUp 13 0";
        QTest::newRow("Ctrl+U clicks") << int(Qt::Key_U) << int(Qt::ControlModifier) << 1 << "KeyUp 85 2";
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << 0 << "KeyUp 65 0";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << 0 << "KeyUp 27 0";
        QTest::newRow("F2") << int(Qt::Key_F2) << 0 << 0 << "KeyUp 113 0";
    }
    void otherKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, clicks);
        QFETCH(QString, keyUp);
        Form f;
        QVERIFY(f.show());
        f.button->setFocus();
        EventLog log(f.button);
        // keyClick sends a press and a release through the window.
        QTest::keyClick(f.win(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(log.count(QStringLiteral("Click")), clicks);
        QCOMPARE(log.count(QStringLiteral("KeyDown")), 0);
        QCOMPARE(log.count(QStringLiteral("KeyPress")), 0);
        // On failure the message shows the whole log, joined with bars.
        QVERIFY2(log.lines.contains(keyUp), qPrintable(log.lines.join(QLatin1String(" | "))));
        QCOMPARE(f.state(), QStringLiteral("FOCUS"));
    }

    // ---- access key -----------------------------------------------------------

    void accessKeyFromCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        // The rows trace this rule: a doubled ampersand is a literal and is skipped, the first
        // single ampersand followed by a character gives that character in lower case, and an
        // ampersand at the end gives none. So R&&D &close gives c, and a&&b&&c gives nothing.
        QTest::newRow("&Save") << "&Save" << "s";
        QTest::newRow("in the middle") << "Pr&int" << "i";
        QTest::newRow("ampersand last") << "Save&" << "";
        QTest::newRow("doubled, nothing later") << "Salt && Pepper" << "";
        QTest::newRow("doubled, then &c") << "R&&D &close" << "c";
        QTest::newRow("doubled, then a doubled one") << "a&&b&&c" << "";
        QTest::newRow("doubled, then & last") << "a&&b&" << "";
        QTest::newRow("just two ampersands") << "&&" << "";
        QTest::newRow("one character") << "&" << "";
        QTest::newRow("two characters") << "&x" << "x";
        QTest::newRow("no ampersand") << "XPButton" << "";
        QTest::newRow("Persian") << QString::fromUtf8("&\xd8\xb0\xd8\xae\xdb\x8c\xd8\xb1\xd9\x87") << QString::fromUtf8("\xd8\xb0");
    }
    void accessKeyFromCaption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, key);
        XPStyleButton b;
        // &Zoom gives z first, so each row also checks that a caption without a key clears the
        // previous one.
        b.setCaption(QStringLiteral("&Zoom"));
        b.setCaption(caption);
        QCOMPARE(b.accessKey(), key);
    }

    void accessKeyClicksOnce()
    {
        Form f;
        f.button->setCaption(QStringLiteral("&Save"));
        QVERIFY(f.show());
        EventLog log(f.button);

        // From anywhere on the form.
        QTest::keyClick(f.win(), Qt::Key_S, Qt::AltModifier);
        // The click comes without moving the focus: the text box keeps it.
        QCOMPARE(log.count(QStringLiteral("Click")), 1);
        QVERIFY(f.edit->hasFocus());

        // With the focus on the button the window's shortcut and the key's
        // release both see Alt+S; one key press is still one click.
        f.button->setFocus();
        log.clear();
        QTest::keyClick(f.win(), Qt::Key_S, Qt::AltModifier);
        QCOMPARE(log.count(QStringLiteral("Click")), 1);
        // The release is still logged, with Alt as 4 in the Shift argument.
        QVERIFY(log.lines.contains(QStringLiteral("KeyUp 83 4")));

        // A release the window did not treat as a shortcut still clicks.
        log.clear();
        QTest::keyRelease(f.win(), Qt::Key_S, Qt::AltModifier);
        // A lone release logs Click, then KeyUp for the key, then KeyUp for Alt itself.
        QCOMPARE(log.lines, (QStringList{QStringLiteral("Click"), QStringLiteral("KeyUp 83 4"), QStringLiteral("KeyUp 18 0")}));

        // Not with Ctrl+Alt, not with another letter.
        log.clear();
        QTest::keyRelease(f.win(), Qt::Key_S, Qt::AltModifier | Qt::ControlModifier);
        QTest::keyClick(f.win(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(log.count(QStringLiteral("Click")), 0);

        // A new caption moves the key.
        f.button->setCaption(QStringLiteral("&Delete"));
        QTest::keyClick(f.win(), Qt::Key_S, Qt::AltModifier);
        // The log is not cleared again, so the count keeps adding up: Alt+S under the new caption
        // leaves it at 0, and Alt+D then makes it 1.
        QCOMPARE(log.count(QStringLiteral("Click")), 0);
        QTest::keyClick(f.win(), Qt::Key_D, Qt::AltModifier);
        QCOMPARE(log.count(QStringLiteral("Click")), 1);
    }

    // ---- enabled ------------------------------------------------------------

    void enabledLook()
    {
        // Switches to silver and hovers first, so disabling has a capture to release and a look to
        // replace.
        Form f;
        QVERIFY(f.show());
        XPStyleButton &b = *f.button;
        b.setXPBtnStyle(XPStyleButton::XPSilver);
        f.move(f.inside());
        QVERIFY(b.holdsCapture());
        QSignalSpy changed(&b, &XPStyleButton::propertyChanged);

        // Enabled also sets QWidget's enabled flag, and changing it emits one propertyChanged.
        QVERIFY(b.setProperty("Enabled", false));
        QVERIFY(!b.isEnabled());
        QVERIFY(!b.property("Enabled").toBool());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("Enabled"));
        QCOMPARE(f.state(), QStringLiteral("NORMAL"));
        // Disabling applies NORMAL with the silver face name.
        QCOMPARE(b.elementPictureName(E::CenterImage), QStringLiteral("NORMALCENTER"));
        // A disabled button's caption takes the system app-workspace colour through
        // shop::toQColor; enabling it again brings back black and keeps the scheme.
        QCOMPARE(b.captionColor(), shop::toQColor(shop::kSystemColorFlag | shop::SysAppWorkspace));
        QVERIFY(b.captionColor() != QColor(Qt::black));
        QVERIFY(!b.holdsCapture());   // the form gets its pointer back

        b.setButtonEnabled(true);
        QCOMPARE(b.captionColor(), QColor(Qt::black));
        QCOMPARE(b.xpBtnStyle(), XPStyleButton::XPSilver);

        // A disabled container greys the caption but the control's own flag stays.
        f.window.setEnabled(false);
        QCOMPARE(b.captionColor(), shop::toQColor(shop::kSystemColorFlag | shop::SysAppWorkspace));
        QVERIFY(b.isButtonEnabled());
        f.window.setEnabled(true);
        QCOMPARE(b.captionColor(), QColor(Qt::black));
    }

    // ---- saved settings -----------------------------------------------------

    void readWithoutKeys()
    {
        // The parent's font is set first, so the control's ambient font differs from Tahoma.
        QWidget form;
        QFont ambient(QStringLiteral("Noto Sans"));
        ambient.setPointSizeF(11);
        form.setFont(ambient);
        auto *b = new XPStyleButton(&form);
        // Every setting is moved off its default first, so the empty bag's effect shows on each
        // one.
        b->setXPBtnStyle(5);
        b->setButtonEnabled(false);
        b->setCaption(QStringLiteral("&Old"));
        b->ApplySkin(QStringLiteral("OVER"));

        QString error;
        // An empty bag resets each setting: style 0, enabled, the parent's font instead of Tahoma,
        // the caption XPStyleButton rather than a new control's XPButton, no access key, black,
        // and NORMAL with the warm names.
        QVERIFY2(b->readProperties(shop::PropertyBag(), &error), qPrintable(error));
        QCOMPARE(b->xpBtnStyle(), XPStyleButton::XPDefault);
        QVERIFY(b->isButtonEnabled());
        QCOMPARE(b->captionFont().family(), ambient.family());
        QCOMPARE(b->captionFont().pointSizeF(), 11.0);
        QCOMPARE(b->caption(), QStringLiteral("XPStyleButton"));
        QCOMPARE(b->accessKey(), QString());
        QCOMPARE(b->captionColor(), QColor(Qt::black));
        QCOMPARE(b->skinState(), qint16(XPStyleButton::NORMAL));
        QCOMPARE(b->elementPictureName(E::LTC), QStringLiteral("NORMALLTCN"));
    }

    void saveAndRestore()
    {
        QWidget form;
        auto *b = new XPStyleButton(&form);
        // A fresh control differs from the saved defaults in its caption and font only.
        shop::PropertyBag fresh;
        // Only settings that differ from the read defaults are written, in a fixed order: Enabled,
        // Font, Caption, XPBtnStyle. A fresh control writes Font and Caption because its Tahoma
        // font and XPButton caption are not those defaults.
        b->writeProperties(fresh);
        QStringList keys;
        for (const auto &e : fresh.entries())
            keys << e.key;
        QCOMPARE(keys, (QStringList{QStringLiteral("Font"), QStringLiteral("Caption")}));
        QCOMPARE(fresh.readProperty(QStringLiteral("Caption")).toString(), QStringLiteral("XPButton"));

        QFont font(QStringLiteral("Tahoma"));
        font.setPointSizeF(12);
        font.setBold(true);
        b->setXPBtnStyle(7);
        b->setCaption(QStringLiteral("&Print"));
        b->setCaptionFont(font);
        b->setButtonEnabled(false);
        shop::PropertyBag bag;
        b->writeProperties(bag);
        keys.clear();
        for (const auto &e : bag.entries())
            keys << e.key;
        QCOMPARE(keys, (QStringList{QStringLiteral("Enabled"), QStringLiteral("Font"), QStringLiteral("Caption"),
                                    QStringLiteral("XPBtnStyle")}));
        // The style is stored as a 32-bit integer, keeping 7 as given.
        QCOMPARE(bag.readProperty(QStringLiteral("XPBtnStyle")).kind(), shop::PropValue::Kind::Int32);
        QCOMPARE(bag.readProperty(QStringLiteral("XPBtnStyle")).toInt32(), 7);

        // Through the text form, as a host stores it, into a new control.
        const auto back = shop::PropertyBag::fromText(bag.toText());
        // fromText returns an empty optional when the text does not parse.
        QVERIFY(back.has_value());
        auto *c = new XPStyleButton(&form);
        QString error;
        QVERIFY2(c->readProperties(*back, &error), qPrintable(error));
        QCOMPARE(int(c->xpBtnStyle()), 7);
        // Style 7 gives the silver names, and the restored caption gives the access key p.
        QCOMPARE(c->elementPictureName(E::LTC), QStringLiteral("NORMALLTC"));
        QCOMPARE(c->caption(), QStringLiteral("&Print"));
        QCOMPARE(c->accessKey(), QStringLiteral("p"));
        QCOMPARE(c->captionFont().pointSizeF(), 12.0);
        QVERIFY(c->captionFont().bold());
        QVERIFY(!c->isButtonEnabled());
        // The disabled setting comes back, and with it the greyed caption.
        QCOMPARE(c->captionColor(), shop::toQColor(shop::kSystemColorFlag | shop::SysAppWorkspace));
    }

    void readRefusesAWrongType()
    {
        XPStyleButton b;
        b.setCaption(QStringLiteral("Keep"));
        shop::PropertyBag bag;
        bag.writeProperty(QStringLiteral("Caption"), shop::PropValue::string(QStringLiteral("New")));
        // The string maybe is the wrong type for Enabled.
        bag.writeProperty(QStringLiteral("Enabled"), shop::PropValue::string(QStringLiteral("maybe")));
        QString error;
        // The read fails, names the key and leaves Enabled at true.
        QVERIFY(!b.readProperties(bag, &error));
        QVERIFY2(error.contains(QLatin1String("Enabled")), qPrintable(error));
        QCOMPARE(b.caption(), QStringLiteral("Keep"));   // read after the failing key
        QVERIFY(b.isButtonEnabled());
    }

    void settingsTextForHosts()
    {
        // A host holding only a QWidget goes through the meta-object.
        XPStyleButton a;
        a.setCaption(QStringLiteral("&Go"));
        a.setXPBtnStyle(1);
        QWidget *w = &a;
        QString text;
        // saveSettings and loadSettings can be invoked by name; the saved text equals
        // writeProperties followed by toText.
        QVERIFY(QMetaObject::invokeMethod(w, "saveSettings", Q_RETURN_ARG(QString, text)));
        shop::PropertyBag bag;
        a.writeProperties(bag);
        QCOMPARE(text, bag.toText());

        XPStyleButton b;
        QString error;
        // loadSettings returns an empty string on success and the reason otherwise.
        QVERIFY(QMetaObject::invokeMethod(&b, "loadSettings", Q_RETURN_ARG(QString, error), Q_ARG(QString, text)));
        QCOMPARE(error, QString());
        QCOMPARE(b.caption(), QStringLiteral("&Go"));
        QCOMPARE(int(b.xpBtnStyle()), 1);

        // Text that is no settings text, and a value of the wrong type, are refused with the reason.
        QVERIFY(b.loadSettings(QStringLiteral("Caption string")).startsWith(QLatin1String("line 1: ")));
        // Text that does not parse is refused with a line-numbered reason, and a value of the
        // wrong type names its key; the style keeps 1 after both.
        QVERIFY(b.loadSettings(QStringLiteral("XPBtnStyle = string \"silver\"\n")).contains(QLatin1String("XPBtnStyle")));
        QCOMPARE(int(b.xpBtnStyle()), 1);
    }
};

QTEST_MAIN(TestXPStyleButton)
#include "tst_xpstylebutton.moc"
