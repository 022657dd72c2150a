/*
 * Tests PropertyBag and PropValue. writeProperty stores a value only when it differs from the
 * given default; keys match without regard to case and keep their first spelling and position. The
 * tests also cover conversions to int and text, a toText/fromText round trip that keeps order,
 * every kind and exact picture bytes, and fromText refusing damaged text with a "line N:" error.
 */
#include "shared/propertybag.h"

#include <QBuffer>
#include <QPainter>
#include <QTest>

using shop::PropValue;
using shop::PropertyBag;

class TestPropertyBag : public QObject
{
    Q_OBJECT
private slots:
    void writeSkipsDefault_data();
    void writeSkipsDefault();
    void readDefaultsAndCase();
    void conversions_data();
    void conversions();
    void roundTripKeepsOrderAndValues();
    void roundTripPictureBytesExactly();
    void malformed_data();
    void malformed();
};

void TestPropertyBag::writeSkipsDefault_data()
{
    // The rows pin down the default comparison. bool16 true equals int16 -1, and bool16 false
    // equals int32 0. Currency 14 equals int32 14 but not the string "14". A string never equals a
    // number with the same digits, and text compares with case.
    QTest::addColumn<PropValue>("value");
    QTest::addColumn<PropValue>("def");
    QTest::addColumn<bool>("stored");
    QTest::newRow("int equal") << PropValue::int32(16777215) << PropValue::int32(16777215) << false;
    QTest::newRow("int differs") << PropValue::int32(0) << PropValue::int32(16777215) << true;
    QTest::newRow("bool false vs 0") << PropValue::bool16(false) << PropValue::int32(0) << false;
    QTest::newRow("bool true vs -1") << PropValue::bool16(true) << PropValue::int16(-1) << false;
    QTest::newRow("bool true vs True") << PropValue::bool16(true) << PropValue::bool16(true) << false;
    QTest::newRow("int16 2 vs 4") << PropValue::int16(2) << PropValue::int32(4) << true;
    QTest::newRow("currency 14 vs text 14") << PropValue::currency(14) << PropValue::string("14") << true;
    QTest::newRow("currency 14 vs int 14") << PropValue::currency(14) << PropValue::int32(14) << false;
    QTest::newRow("text vs number") << PropValue::string("16777215") << PropValue::int32(16777215) << true;
    QTest::newRow("text equal") << PropValue::string("Caption") << PropValue::string("Caption") << false;
    QTest::newRow("text case differs") << PropValue::string("caption") << PropValue::string("Caption") << true;
    QTest::newRow("font vs number") << PropValue::font(QFont("Tahoma")) << PropValue::int32(16777215) << true;
    QTest::newRow("empty picture vs number") << PropValue::picture(QByteArray()) << PropValue::int32(16777215) << true;
}

void TestPropertyBag::writeSkipsDefault()
{
    QFETCH(PropValue, value);
    QFETCH(PropValue, def);
    QFETCH(bool, stored);
    PropertyBag bag;
    bag.writeProperty(QStringLiteral("Key"), value, def);
    // The property is written as "Key" and looked up as "key", so each row also checks the
    // case-blind lookup.
    QCOMPARE(bag.contains(QStringLiteral("key")), stored);
}

void TestPropertyBag::readDefaultsAndCase()
{
    PropertyBag bag;
    bag.writeProperty(QStringLiteral("forecolor"), PropValue::int32(255), PropValue::int32(16777215));
    // A stored key wins over the default passed to readProperty; the next line reads it with no
    // default at all.
    QCOMPARE(bag.readProperty(QStringLiteral("ForeColor"), PropValue::int32(1)).toInt32(), 255);
    QCOMPARE(bag.readProperty(QStringLiteral("FORECOLOR")).toInt32(), 255);
    // An absent key returns the given default with its kind unchanged.
    const PropValue absent = bag.readProperty(QStringLiteral("Caption"), PropValue::string("Caption"));
    QCOMPARE(absent.kind(), PropValue::Kind::String);
    QCOMPARE(absent.toString(), QStringLiteral("Caption"));
    // A rewrite of the same key replaces it in place and keeps the order.
    bag.writeProperty(QStringLiteral("Second"), PropValue::int32(2), {});
    // The rewrite under "FORECOLOR" replaces the entry written as "forecolor": there are still two
    // entries, and the first keeps its old spelling and takes the value 7.
    bag.writeProperty(QStringLiteral("FORECOLOR"), PropValue::int32(7), {});
    QCOMPARE(bag.entries().size(), 2);
    QCOMPARE(bag.entries().first().key, QStringLiteral("forecolor"));
    QCOMPARE(bag.entries().first().value.toInt32(), 7);
}

void TestPropertyBag::conversions_data()
{
    QTest::addColumn<PropValue>("value");
    QTest::addColumn<bool>("intOk");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<QString>("asText");
    // " 1000 " converts to 1000 despite the spaces, yet comes back unchanged as text. Currency
    // rounds half to even, so 14.5 gives 14 and 15.5 gives 16. 3e9 is above 2147483647, so it
    // fails and gives 0.
    QTest::newRow("text number") << PropValue::string(" 1000 ") << true << 1000 << " 1000 ";
    QTest::newRow("text not number") << PropValue::string("abc") << false << 0 << "abc";
    QTest::newRow("currency half to even 14.5") << PropValue::currency(14.5) << true << 14 << "14.5";
    QTest::newRow("currency half to even 15.5") << PropValue::currency(15.5) << true << 16 << "15.5";
    QTest::newRow("currency 14.25") << PropValue::currency(14.25) << true << 14 << "14.25";
    QTest::newRow("bool true") << PropValue::bool16(true) << true << -1 << "True";
    QTest::newRow("font") << PropValue::font(QFont("Tahoma")) << false << 0 << "Tahoma";
    QTest::newRow("int out of 32-bit range") << PropValue::real(3e9) << false << 0 << "3000000000";
}

void TestPropertyBag::conversions()
{
    QFETCH(PropValue, value);
    QFETCH(bool, intOk);
    QFETCH(int, asInt);
    QFETCH(QString, asText);
    // ok starts opposite to the expected result, so the check proves toInt32 writes it in both
    // directions.
    bool ok = !intOk;
    QCOMPARE(value.toInt32(&ok), asInt);
    QCOMPARE(ok, intOk);
    QCOMPARE(value.toString(), asText);
}

static QImage testImage()
{
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // The rectangle covers x 1..3 and y 1..2, so pixel (2,2) checked after a round trip lies
    // inside it and should not be white.
    p.fillRect(1, 1, 3, 2, QColor(1, 42, 43));
    return img;
}

void TestPropertyBag::roundTripKeepsOrderAndValues()
{
    PropertyBag bag;
    QFont f(QStringLiteral("B Yekan"));
    f.setPointSizeF(14.25);
    f.setBold(true);
    // The values sit at edges: int32 near its minimum, text with quotes, backslash, CR, LF, tab
    // and Persian, a NUL character, currency with four decimals, int16 -32768, and a key
    // containing "=".
    bag.writeProperty("ForeColor", PropValue::int32(-2147483640), PropValue::int32(16777215));
    bag.writeProperty("Caption", PropValue::string(QString::fromUtf8("خروج \"x\" \\ \n\r\t end")), {});
    bag.writeProperty("Nul", PropValue::string(QString(QChar(0)) + "a"), {});
    bag.writeProperty("Font", PropValue::font(f), PropValue::int32(16777215));
    bag.writeProperty("FontSize", PropValue::currency(-12.3456), PropValue::string("14"));
    bag.writeProperty("Enabled", PropValue::bool16(false), PropValue::bool16(true));
    bag.writeProperty("Alignment", PropValue::int16(-32768), PropValue::int16(4));
    bag.writeProperty("Width", PropValue::single(1234.5f), {});
    bag.writeProperty("Ratio", PropValue::real(0.1), {});
    bag.writeProperty("Icon", PropValue::picture(testImage()), PropValue::int32(16777215));
    bag.writeProperty("NoPicture", PropValue::picture(QImage()), PropValue::int32(16777215));
    bag.writeProperty("key with = sign", PropValue::int32(1), {});

    const QString text = bag.toText();
    QString error;
    const auto back = PropertyBag::fromText(text, &error);
    QVERIFY2(back, qPrintable(error));
    // Beyond equality, serialising the parsed bag again must give the same text, so the output
    // does not drift over repeated round trips.
    QVERIFY(*back == bag);
    QCOMPARE(back->toText(), text);
    QCOMPARE(back->readProperty("font").toFont().family(), QStringLiteral("B Yekan"));
    QCOMPARE(back->readProperty("font").toFont().pointSizeF(), 14.25);
    QVERIFY(back->readProperty("font").toFont().bold());
    // -12.3456 reads back as the integer -123456, that is, currency held fixed-point scaled by
    // 10000.
    QCOMPARE(back->readProperty("fontsize").currencyScaled(), qint64(-123456));
    QCOMPARE(back->readProperty("Icon").toImage().pixelColor(2, 2), QColor(1, 42, 43));
    QVERIFY(back->readProperty("NoPicture").toImage().isNull());
    // A size of 2 shows the leading NUL was neither dropped nor ended the string.
    QCOMPARE(back->readProperty("Nul").toString().size(), 2);
}

void TestPropertyBag::roundTripPictureBytesExactly()
{
    QByteArray bmp;
    {
        QBuffer buf(&bmp);
        buf.open(QIODevice::WriteOnly);
        testImage().save(&buf, "BMP");
    }
    PropertyBag bag;
    bag.writeProperty("Pic", PropValue::picture(bmp), {});
    // Raw BMP bytes are written tagged as bmp and, by the comparison below, come back byte for
    // byte rather than re-encoded.
    QVERIFY(bag.toText().contains(QStringLiteral("picture bmp ")));
    const auto back = PropertyBag::fromText(bag.toText());
    QVERIFY(back);
    QCOMPARE(back->readProperty("Pic").pictureData(), bmp);
}

void TestPropertyBag::malformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Each expected error is only a prefix of the message, checked with startsWith.
    QTest::newRow("no equals") << "A = int32 1\nB int32 2" << "line 2:";
    QTest::newRow("unknown kind") << "A = blob 1" << "line 1: unknown value kind";
    // 2147483648 is one above the int32 maximum, and 40000 on the next row is above the int16
    // maximum of 32767.
    QTest::newRow("int32 overflow") << "A = int32 2147483648" << "line 1: int32";
    QTest::newRow("int16 overflow") << "A = int16 40000" << "line 1: int16";
    QTest::newRow("bool 1") << "A = bool16 1" << "line 1: bool16";
    QTest::newRow("unterminated string") << "\n\nA = string \"abc" << "line 3:";
    QTest::newRow("bad escape") << "A = string \"\\q\"" << "line 1: unknown escape";
    QTest::newRow("short unicode escape") << "A = string \"\\u12\"" << "line 1:";
    QTest::newRow("trailing text") << "A = string \"a\" b" << "line 1:";
    // Five decimals are refused, while four, as in -12.3456, are accepted.
    QTest::newRow("currency 5 decimals") << "A = currency 1.23456" << "line 1: currency";
    QTest::newRow("font missing parts") << "A = font \"Tahoma\" 14" << "line 1: font";
    QTest::newRow("font weight 0") << "A = font \"Tahoma\" 14 0 0 0 0" << "line 1: font";
    QTest::newRow("bad base64") << "A = picture png !!!" << "line 1: picture";
    // The two keys differ only in case, which counts as a duplicate.
    QTest::newRow("duplicate key") << "A = int32 1\na = int32 2" << "line 2: key";
    QTest::newRow("empty key") << " = int32 1" << "line 1: empty key";
    QTest::newRow("nan") << "A = double nan" << "line 1: double";
}

void TestPropertyBag::malformed()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    QString got;
    QVERIFY(!PropertyBag::fromText(text, &got));
    QVERIFY2(got.startsWith(error), qPrintable(got));
}

QTEST_MAIN(TestPropertyBag)
#include "tst_propertybag.moc"
