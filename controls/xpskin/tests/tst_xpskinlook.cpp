// The skin set and what the button looks like with it: every stored name
// resolves with its size, and a rendered button shows the border, rims,
// corners and face colours of each look in both schemes. Writes a sheet of
// all looks at 2x to <build>/artifacts/xpskin/looks.png for a person to check.
#include "xpskinimages.h"
#include "xpstylebutton.h"

#include "shared/twips.h"

#include <QDir>
#include <QPainter>
#include <QSet>
#include <QTest>

using namespace xpskin;
using E = XPStyleButton::Element;

namespace {

// Gives the expected pixel size of each stored piece. Corners are 3x3, the top and bottom strips
// are 3 high, the side strips are 2 wide and 15 high, and the face is 15 high. Any nonzero scheme
// counts as silver, whose strips and face are 8 pixels wider than the warm ones (75 against 67, 77
// against 69).
QSize pieceSize(Piece p, qint32 scheme)
{
    const bool silver = scheme != 0;
    switch (p) {
    case Piece::LTC: case Piece::RTC: case Piece::LBC: case Piece::RBC: return {3, 3};
    case Piece::TOP: case Piece::BOTTOM: return {silver ? 75 : 67, 3};
    case Piece::LEFT: case Piece::RIGHT: return {2, 15};
    case Piece::CENTER: return {silver ? 77 : 69, 15};
    }
    return {};
}

QString hex(QRgb c)
{
    // Masking to the low 24 bits drops alpha, so an opaque pixel 0xFF003C74 prints as 003C74,
    // padded to six upper-case digits.
    return QStringLiteral("%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

bool near(QRgb a, QRgb b, int tol)
{
    // Red, green and blue may each differ by at most tol; alpha is ignored.
    return qAbs(qRed(a) - qRed(b)) <= tol && qAbs(qGreen(a) - qGreen(b)) <= tol
        && qAbs(qBlue(a) - qBlue(b)) <= tol;
}

QString artifactDir()
{
    const QByteArray bin = qgetenv("SHOP_BINARY_DIR");
    // With SHOP_BINARY_DIR unset, the sheet goes under the system temp directory. mkpath creates
    // any missing parents and also succeeds when the directory already exists.
    const QString dir = (bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin)) + QStringLiteral("/artifacts/xpskin");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

class TestXPSkinLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // At 96 dpi one pixel is 15 twips, and every twip size the button computes depends on that.
    void initTestCase() { shop::twips::setDpiOverride(96.0); }

    void everyNameResolves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // Adds one row per scheme, skin word and piece, each named after the resource itself;
        // namesAreDistinct keeps those row names unique.
        for (qint32 scheme : {0, 1})
            for (SkinWord s : kSkinWords)
                for (Piece p : kPieces) {
                    const QString n = resourceName(s, p, scheme);
                    QTest::newRow(qPrintable(n)) << n << pieceSize(p, scheme);
                }
    }
    void everyNameResolves()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QString error;
        const QImage img = loadBitmap(name, &error);
        QVERIFY2(!img.isNull(), qPrintable(error));
        // The expected size comes from pieceSize, so a warm name must load the narrower strip and
        // a silver name the wider one.
        QCOMPARE(img.size(), size);
        // Stored as 24-bit colour: nothing see-through.
        QVERIFY(!img.hasAlphaChannel());
    }

    void namesAreDistinct()
    {
        QSet<QString> names;
        for (qint32 scheme : {0, 1})
            for (SkinWord s : kSkinWords)
                for (Piece p : kPieces)
                    names.insert(resourceName(s, p, scheme));
        // Inserting into a set collapses duplicates, so reaching 72 means no two scheme, word and
        // piece combinations share a name.
        QCOMPARE(names.size(), 72);
    }

    void storedSpellings_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("piece");
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QString>("name");
        const int bottom = int(Piece::BOTTOM);
        // Warm names end in N, and the bottom strip of NORMAL, OVER and FOCUS is spelled BUTTOM
        // while DOWN uses BOTTOM. Silver names carry no suffix.
        QTest::newRow("normal bottom, warm") << "NORMAL" << bottom << 0 << "NORMALBUTTOMN";
        QTest::newRow("over bottom, warm") << "OVER" << bottom << 0 << "OVERBUTTOMN";
        QTest::newRow("focus bottom, warm") << "FOCUS" << bottom << 0 << "FOCUSBUTTOMN";
        QTest::newRow("down bottom, warm") << "DOWN" << bottom << 0 << "DOWNBOTTOMN";
        QTest::newRow("normal bottom, silver") << "NORMAL" << bottom << 1 << "NORMALBOTTOM";
        QTest::newRow("focus bottom-left, silver") << "FOCUS" << int(Piece::LBC) << 1 << "FOCUSLBC";
        QTest::newRow("over right, silver") << "OVER" << int(Piece::RIGHT) << 1 << "OVERRIGHT";
        QTest::newRow("normal top-left, warm") << "NORMAL" << int(Piece::LTC) << 0 << "NORMALLTCN";
        QTest::newRow("focus top, warm") << "FOCUS" << int(Piece::TOP) << 0 << "FOCUSTOPN";
        QTest::newRow("down face, warm") << "DOWN" << int(Piece::CENTER) << 0 << "DOWNCENTERN";
        // Any nonzero scheme, such as 9, selects the silver spelling.
        QTest::newRow("scheme 9 is silver") << "DOWN" << int(Piece::CENTER) << 9 << "DOWNCENTER";
    }
    void storedSpellings()
    {
        QFETCH(QString, state);
        QFETCH(int, piece);
        QFETCH(int, scheme);
        QFETCH(QString, name);
        QCOMPARE(resourceName(state, Piece(piece), scheme), name);
    }

    void disabledPiecesAndIcon()
    {
        // Disabled pieces exist in one set only, with the silver sizes and no N suffix. The
        // resource named 30000 has the same 16x15 size that paletteIcon returns.
        const struct { const char *name; QSize size; } extra[] = {
            {"DISABLEDLTC", {3, 3}}, {"DISABLEDRTC", {3, 3}}, {"DISABLEDLBC", {3, 3}}, {"DISABLEDRBC", {3, 3}},
            {"DISABLEDTOP", {75, 3}}, {"DISABLEDBOTTOM", {75, 3}}, {"DISABLEDLEFT", {2, 15}},
            {"DISABLEDRIGHT", {2, 15}}, {"DISABLEDCENTER", {77, 15}}, {"30000", {16, 15}},
        };
        for (const auto &x : extra) {
            const QImage img = loadBitmap(QLatin1String(x.name));
            QVERIFY2(img.size() == x.size, x.name);
        }
        const QImage top = loadBitmap(QStringLiteral("DISABLEDTOP"));
        // Pixel samples from the middle of the disabled top strip and face pin the stored colours,
        // not only the sizes.
        QCOMPARE(hex(top.pixel(10, 0)), QStringLiteral("C9C7BA"));
        QCOMPARE(hex(loadBitmap(QStringLiteral("DISABLEDCENTER")).pixel(30, 7)), QStringLiteral("F5F4EA"));
        QCOMPARE(paletteIcon().size(), QSize(16, 15));
        QString error;
        // loadBitmap returns a null image for an unknown name and puts that name into the error
        // text.
        QVERIFY(loadBitmap(QStringLiteral("NORMALBOTTOMN"), &error).isNull());   // the misspelt set has no such name
        QVERIFY(error.contains(QLatin1String("NORMALBOTTOMN")));
    }

    void renderedColours_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("scheme");
        // top rims outer/inner, bottom rims inner/outer, face top/bottom,
        // left rim at the top, first face column at the top
        QTest::addColumn<QList<uint>>("c");
        using L = QList<uint>;
        // Each list gives the expectations in the column order above; renderedColours reads them
        // as c[0] to c[7].
        QTest::newRow("NORMAL silver") << "NORMAL" << 1 << L{0xFFFFFF, 0xFFFFFF, 0xC6C5D7, 0xC6C5D7, 0xFDFDFD, 0xCDCCDF, 0xFFFFFF, 0xFDFDFD};
        QTest::newRow("NORMAL warm") << "NORMAL" << 0 << L{0xFFFFFF, 0xFEFEFE, 0xE2DFD6, 0xD6D0C5, 0xFCFCFB, 0xECEBE6, 0xFDFDFC, 0xFCFCFB};
        QTest::newRow("OVER silver") << "OVER" << 1 << L{0xFFF0CF, 0xFDD889, 0xF8B330, 0xE59700, 0xFDFDFD, 0xCDCCDF, 0xFEDF9A, 0xFCD279};
        QTest::newRow("OVER warm") << "OVER" << 0 << L{0xFFF0CF, 0xFDD889, 0xF8B330, 0xE59700, 0xFCFCFB, 0xECEBE6, 0xFEDF9A, 0xFCD279};
        QTest::newRow("DOWN silver") << "DOWN" << 1 << L{0xFFFFFF, 0xACABBD, 0xFFFFFF, 0xFFFFFF, 0xB3B2C5, 0xFFFFFF, 0xFFFFFF, 0xB3B2C5};
        QTest::newRow("DOWN warm") << "DOWN" << 0 << L{0xD1CCC1, 0xDCD8CF, 0xEAE9E3, 0xF2F1EE, 0xE5E4DD, 0xE0E0D7, 0xD8D4CB, 0xE5E4DD};
        QTest::newRow("FOCUS silver") << "FOCUS" << 1 << L{0xCEE7FF, 0xBCD4F6, 0x89ADE4, 0x6982EE, 0xFDFDFD, 0xCDCCDF, 0xBAD3F5, 0xFFFFFF};
        QTest::newRow("FOCUS warm") << "FOCUS" << 0 << L{0xCEE7FF, 0xBCD4F6, 0x89ADE4, 0x6982EE, 0xFCFCFB, 0xECEBE6, 0xBAD3F5, 0xFCFCFB};
    }
    void renderedColours()
    {
        QFETCH(QString, state);
        QFETCH(int, scheme);
        QFETCH(QList<uint>, c);
        // A fresh button keeps its default 87x24 pixel size, which the grabbed image must match.
        XPStyleButton b;
        b.setXPBtnStyle(scheme);
        b.setCaption(QString());   // nothing over the face
        // ApplySkin returns false when a piece for the state is missing, so an unknown look fails
        // here before any pixel is read.
        QVERIFY(b.ApplySkin(state));
        const QImage img = b.grab().toImage();
        QCOMPARE(img.size(), QSize(87, 24));
        // With 87 columns (0 to 86) and 24 rows (0 to 23), column 43 is the middle, and x = 86 and
        // y = 23 are the last column and row.
        const int mid = 43, last = 86, bottom = 23;

        // Compares one pixel within a per-channel tolerance; on failure the message names the
        // part, its position and both colours in hex.
        auto expectAt = [&](int x, int y, uint rgb, int tol, const char *what) {
            const QRgb got = img.pixel(x, y);
            QVERIFY2(near(got, rgb, tol),
                     qPrintable(QStringLiteral("%1 at (%2,%3): %4, expected %5").arg(QLatin1String(what))
                                    .arg(x).arg(y).arg(hex(got), hex(rgb))));
        };
        // One-pixel dark blue border on all four sides, white corner tips.
        expectAt(mid, 0, 0x003C74, 0, "top border");
        expectAt(mid, bottom, 0x003C74, 0, "bottom border");
        expectAt(0, 12, 0x003C74, 0, "left border");
        expectAt(last, 12, 0x003C74, 0, "right border");
        // Each corner tip must be exactly white, with no tolerance.
        for (QPoint tip : {QPoint(0, 0), QPoint(last, 0), QPoint(0, bottom), QPoint(last, bottom)})
            expectAt(tip.x(), tip.y(), 0xFFFFFF, 0, "corner tip");
        expectAt(1, 1, 0x164D7E, 0, "corner curve");
        // The rim rows sit at y = 1 and 2 from the top and at 21 and 22 from the bottom, just
        // inside the border, and allow a tolerance of 2; the face samples further in allow 6.
        expectAt(mid, 1, c[0], 2, "top outer rim");
        expectAt(mid, 2, c[1], 2, "top inner rim");
        expectAt(mid, bottom - 2, c[2], 2, "bottom inner rim");
        expectAt(mid, bottom - 1, c[3], 2, "bottom outer rim");
        expectAt(mid, 3, c[4], 6, "face top");
        expectAt(mid, bottom - 3, c[5], 6, "face bottom");
        // Column 1 is the left rim and column 2 the first face column, both sampled on row 3, just
        // below the top rims.
        expectAt(1, 3, c[6], 6, "left rim");
        expectAt(2, 3, c[7], 6, "first face column");
        // Hover and the silver focus mark both ends of the face alike.
        if (state == QLatin1String("OVER") || (state == QLatin1String("FOCUS") && scheme != 0))
            expectAt(last - 2, 3, c[7], 6, "last face column");
        // The inner corner pixel takes the state's top rim.
        expectAt(2, 2, c[1], 2, "inner corner pixel");
    }

    void lookSheet()
    {
        // Rows: the two schemes, plus a tall focused one and a disabled one;
        // columns: the four looks. Scaled 2x without smoothing so each skin
        // pixel can be inspected.
        const QStringList states{QStringLiteral("NORMAL"), QStringLiteral("OVER"), QStringLiteral("DOWN"), QStringLiteral("FOCUS")};
        const int cellW = 120, cellH = 60, gap = 10;
        // The sheet is 10 + 4 x 130 = 530 pixels wide and 10 + 3 x 70 + 24 + 10 = 254 high: three
        // rows of 60-pixel cells, then one row of default 24-pixel buttons, each followed by a
        // 10-pixel gap.
        QImage sheet(gap + 4 * (cellW + gap), gap + 3 * (cellH + gap) + 24 + gap, QImage::Format_RGB32);
        sheet.fill(QColor(0xEC, 0xE9, 0xD8));
        QPainter p(&sheet);
        // Row 0 uses the warm scheme and rows 1 and 2 use silver; the buttons in row 2 are resized
        // to the full 120x60 cell.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) {
                XPStyleButton b;
                b.setXPBtnStyle(row == 0 ? 0 : 1);
                if (row == 2) {
                    b.resize(cellW, cellH);
                    b.setCaption(col == 3 ? QStringLiteral("Disabled") : states[col] + QStringLiteral(" tall"));
                    // The disabled cell gets no ApplySkin below, so it shows the look that
                    // disabling leaves.
                    if (col == 3)
                        b.setButtonEnabled(false);
                } else {
                    // Gives the caption in title case, e.g. NORMAL becomes Normal.
                    b.setCaption(states[col].left(1) + states[col].mid(1).toLower());
                }
                if (!(row == 2 && col == 3))
                    QVERIFY(b.ApplySkin(states[col]));
                // Each button is grabbed at its own size and drawn at its cell's top-left corner.
                // A default 87x24 button therefore leaves the rest of its 120x60 cell in the
                // background colour.
                p.drawImage(gap + col * (cellW + gap), gap + row * (cellH + gap), b.grab().toImage());
            }
        }
        // Captions as the shop writes them: an access key, a doubled
        // ampersand, Persian text right to left.
        const QStringList captions{QStringLiteral("&Save"), QStringLiteral("R&&D &close"),
                                   QString::fromUtf8("&\xd8\xb0\xd8\xae\xdb\x8c\xd8\xb1\xd9\x87"),
                                   QString::fromUtf8("\xda\xa9\xd8\xa7\xd8\xb1\xd8\xaa \xd9\x85\xd8\xb4\xd8\xaa\xd8\xb1\xdb\x8c")};
        for (int col = 0; col < 4; ++col) {
            XPStyleButton b;
            b.setXPBtnStyle(col % 2);
            b.setCaption(captions[col]);
            QVERIFY(b.ApplySkin(QStringLiteral("NORMAL")));
            p.drawImage(gap + col * (cellW + gap), gap + 3 * (cellH + gap), b.grab().toImage());
        }
        p.end();
        // FastTransformation scales without smoothing, so each pixel becomes a 2x2 block. The
        // first button, drawn at (10, 10), has the middle pixel of its top border (43, 0) at sheet
        // point (53, 10), and the check below reads it at (106, 20) in the scaled image.
        const QImage big = sheet.scaled(sheet.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        const QString file = artifactDir() + QStringLiteral("/looks.png");
        QVERIFY(big.save(file));
        qInfo("look sheet: %s", qPrintable(file));
        // The sheet is what the buttons drew: the first button's border is there.
        QCOMPARE(hex(big.pixel(2 * (gap + 43), 2 * gap)), QStringLiteral("003C74"));
    }
};

QTEST_MAIN(TestXPSkinLook)
#include "tst_xpskinlook.moc"
