/*
 * Checks that, after installShopFonts, Persian text set in the legacy family names is drawn by the
 * shop's Persian faces. Tahoma, B Yekan and MS Sans Serif must land on persianUiFamily, and B Titr
 * on the face named Titr. initTestCase installs the fonts once, before any row runs.
 */
#include "shared/fonts.h"

#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

class TestFonts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { shop::installShopFonts(); }
    void persianTextUsesPersianFace_data();
    void persianTextUsesPersianFace();
};

void TestFonts::persianTextUsesPersianFace_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("expected");
    const QString vazir = shop::persianUiFamily();
    QTest::newRow("Tahoma") << "Tahoma" << vazir;
    QTest::newRow("B Yekan") << "B Yekan" << vazir;
    QTest::newRow("MS Sans Serif") << "MS Sans Serif" << vazir;
    QTest::newRow("B Titr") << "B Titr" << "Titr";
}

// QFontInfo can claim a family while the glyphs come from DejaVu Sans; the
// glyph runs tell which face really draws the text.
void TestFonts::persianTextUsesPersianFace()
{
    QFETCH(QString, family);
    QFETCH(QString, expected);
    // Without this guard, an empty family name would turn the first three rows into comparisons
    // against an empty string.
    QVERIFY(!shop::persianUiFamily().isEmpty());
    QFont f(family);
    f.setPointSize(14);
    // A single line is laid out, so glyphRuns covers the whole string.
    QTextLayout layout(QString::fromUtf8("شماره فاکتور"), f);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    // Every run must come from the expected face, so a fallback for even one word fails. Case is
    // folded on both sides.
    for (const QGlyphRun &run : runs)
        QCOMPARE(run.rawFont().familyName().toLower(), expected.toLower());
}

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
