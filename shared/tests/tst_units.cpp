/*
 * Checks the unit conversions shared by the programs: twips to pixels at pinned DPI values, colour
 * numbers with red in the low byte and blue in the high byte, system colours taken from the
 * application palette, and the 16-bit boolean whose true is -1.
 */
#include "shared/bool16.h"
#include "shared/colorvalue.h"
#include "shared/twips.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

using namespace shop;

class TestUnits : public QObject
{
    Q_OBJECT
private slots:
    // Clearing the override lets later tests see the real screen DPI.
    void cleanup() { twips::setDpiOverride(0); }
    void twipsToPixels_data();
    void twipsToPixels();
    void rectsMeetWithoutGaps();
    void colorValues_data();
    void colorValues();
    void systemColorsFollowPalette();
    void bool16();
};

void TestUnits::twipsToPixels_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<double>("tw");
    QTest::addColumn<int>("px");
    QTest::newRow("96 dpi 15") << 96.0 << 15.0 << 1;
    QTest::newRow("96 dpi 4350") << 96.0 << 4350.0 << 290;
    // At 96 dpi a pixel is 15 twips: 7 gives 0.47 and rounds to 0, 8 gives 0.53 and rounds to 1.
    QTest::newRow("96 dpi 7 rounds to 0") << 96.0 << 7.0 << 0;
    QTest::newRow("96 dpi 8 rounds to 1") << 96.0 << 8.0 << 1;
    QTest::newRow("144 dpi 15") << 144.0 << 15.0 << 2;   // 15 * 96/144 = 10 twips a pixel -> 1.5 -> 2
    QTest::newRow("144 dpi 1440") << 144.0 << 1440.0 << 144;
    QTest::newRow("120 dpi 1440") << 120.0 << 1440.0 << 120;
}

void TestUnits::twipsToPixels()
{
    QFETCH(double, dpi);
    QFETCH(double, tw);
    QFETCH(int, px);
    twips::setDpiOverride(dpi);
    QCOMPARE(twips::toPixels(tw), px);
    // Converting to fractional pixels and back returns the same twips.
    QCOMPARE(twips::fromPixels(twips::toPixelsF(tw)), tw);
}

void TestUnits::rectsMeetWithoutGaps()
{
    twips::setDpiOverride(96);
    // At 15 twips a pixel the first rect ends at 1007/15 = 67.13, rounded to 67, where the second
    // begins, so a.right() is 66.
    const QRect a = twips::toPixels(QRectF(0, 0, 1007, 100));
    const QRect b = twips::toPixels(QRectF(1007, 0, 1007, 100));
    QCOMPARE(a.right() + 1, b.left());
    QCOMPARE(twips::perPixel(), 15.0);
}

void TestUnits::colorValues_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QColor>("color");
    QTest::newRow("white") << quint32(16777215) << QColor(255, 255, 255);
    QTest::newRow("silver") << quint32(12632256) << QColor(192, 192, 192);
    // 2828801 = 43*65536 + 42*256 + 1, so red 1, green 42, blue 43.
    QTest::newRow("station background 2828801") << quint32(2828801) << QColor(1, 42, 43);
    QTest::newRow("pure red is low byte") << quint32(0x0000FF) << QColor(255, 0, 0);
    QTest::newRow("pure blue is high byte") << quint32(0xFF0000) << QColor(0, 0, 255);
}

void TestUnits::colorValues()
{
    QFETCH(quint32, value);
    QFETCH(QColor, color);
    QCOMPARE(toQColor(value), color);
    QCOMPARE(fromQColor(color), value);
    QVERIFY(!isSystemColor(value));
}

void TestUnits::systemColorsFollowPalette()
{
    QPalette pal = QGuiApplication::palette();
    pal.setColor(QPalette::Text, QColor(10, 20, 30));
    pal.setColor(QPalette::ButtonText, QColor(40, 50, 60));
    QGuiApplication::setPalette(pal);
    // Palette colours changed above must come back through the system colour numbers.
    QCOMPARE(kWindowTextColor, 0x80000008u);
    QCOMPARE(kButtonTextColor, 0x80000012u);
    QCOMPARE(toQColor(kWindowTextColor), QColor(10, 20, 30));
    QCOMPARE(toQColor(kButtonTextColor), QColor(40, 50, 60));
    QVERIFY(isSystemColor(kWindowTextColor));
    // A flagged number with no matching palette entry gives black.
    QCOMPARE(toQColor(kSystemColorFlag | 200), QColor(Qt::black));
}

void TestUnits::bool16()
{
    QCOMPARE(toBool16(true), Bool16(-1));
    QCOMPARE(toBool16(false), Bool16(0));
    // Any non-zero 16-bit value reads as true, though true is written as -1.
    QVERIFY(fromBool16(1));
    QVERIFY(fromBool16(-1));
    QVERIFY(!fromBool16(0));
}

QTEST_MAIN(TestUnits)
#include "tst_units.moc"
