// Text rules of the station that other programs read back: the scan key, the
// mobile number of the notices, the notice text, the count line, the layout.
#include <QtTest>

#include "mobilenumber.h"
#include "scaninput.h"
#include "stationlayout.h"
#include "stationtext.h"
#include "stationtexts.h"

using namespace station;

// QTest runs each private slot. A slot that has a matching _data slot runs once for each row added
// there, and reads that row's columns by name with QFETCH.
class TestStationText : public QObject
{
    Q_OBJECT
private slots:
    void scanNormalised_data();
    void scanNormalised();
    void digitsOnlyForNumbers();
    void canonicalKeys_data();
    void canonicalKeys();
    void mobileSearch_data();
    void mobileSearch();
    void thousands_data();
    void thousands();
    void noticeText();
    void countAndHeader();
    void flags_data();
    void flags();
    void layoutAt1024();
    void layoutSmallestScreen();
};

void TestStationText::scanNormalised_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << "12345" << "12345";
    QTest::newRow("trailing CR LF") << "12345\r\n" << "12345";
    QTest::newRow("trailing Tab") << "12345\t" << "12345";
    // The literal is split in two because "\x0212345" would be read as one long hex escape, since
    // 1 to 5 are hex digits.
    QTest::newRow("STX ETX wrap") << "\x02" "12345\x03" << "12345";
    QTest::newRow("blanks around") << "  12345 " << "12345";
    QTest::newRow("Persian digits") << QString::fromUtf8("۱۲۳۴۵") << "12345";
    QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١٢٣٤٥\r") << "12345";
    // Letters typed under the Persian layout become Latin letters, so "شبز۱۲" gives "afc12".
    QTest::newRow("Persian layout letters") << QString::fromUtf8("شبز۱۲") << "afc12";
    // Both forms of yeh give the same key, "dd".
    QTest::newRow("legacy and standard yeh") << QString::fromUtf8("يی") << "dd";
    // Latin letters keep their case and the dash stays, so no case folding or punctuation removal
    // happens.
    QTest::newRow("Latin letters kept") << "AB-12" << "AB-12";
    // Input made only of wrapping characters gives an empty key.
    QTest::newRow("only wrapping") << "\r\n\t" << "";
}

void TestStationText::scanNormalised()
{
    QFETCH(QString, typed);
    QFETCH(QString, key);
    QCOMPARE(normalizeScan(typed), key);
}

void TestStationText::digitsOnlyForNumbers()
{
    // Typed order numbers keep letters and blanks: such a number finds no order.
    QCOMPARE(normalizeDigits(QString::fromUtf8("۱۲ 3ب")), QString::fromUtf8("12 3ب"));
    // Decimal digits of every script are digits; superscripts are not.
    QCOMPARE(normalizeDigits(QString::fromUtf8("٠٩۰۹०९")), QStringLiteral("090909"));
    // Superscript two is not a decimal digit, so it is returned unchanged.
    QCOMPARE(normalizeDigits(QString::fromUtf8("²")), QString::fromUtf8("²"));
    // Tab and Enter count as the end of a scan, while Space does not.
    QVERIFY(isScanTerminatorKey(Qt::Key_Tab));
    QVERIFY(isScanTerminatorKey(Qt::Key_Enter));
    QVERIFY(!isScanTerminatorKey(Qt::Key_Space));
}

void TestStationText::canonicalKeys_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << "501" << "501";
    // Leading zeros are stripped, so "000501" and "501" map to one key.
    QTest::newRow("leading zeros") << "000501" << "501";
    // A label of only zeros keeps a single "0" rather than becoming empty.
    QTest::newRow("zero") << "0000" << "0";
    // No printed label carries a sign: such a text marks nothing.
    QTest::newRow("plus sign kept") << "+0501" << "+0501";
    QTest::newRow("minus sign kept") << "-0042" << "-0042";
    // The key is built on the text, not on a 64-bit integer, so all 30 digits after the dropped
    // zero survive.
    QTest::newRow("beyond 64 bits") << "0123456789012345678901234567890" << "123456789012345678901234567890";
    QTest::newRow("sign alone") << "-" << "-";
    // Any non-digit leaves the label whole, leading zeros included.
    QTest::newRow("letters kept") << "00AB" << "00AB";
    QTest::newRow("empty") << "" << "";
}

void TestStationText::canonicalKeys()
{
    QFETCH(QString, label);
    QFETCH(QString, key);
    QCOMPARE(canonicalKey(label), key);
}

void TestStationText::mobileSearch_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("mobile");
    QTest::newRow("mobile alone") << "09121234567" << "09121234567";
    // The expected mobiles start with "09" and run for 11 unbroken digits.
    QTest::newRow("landline, dash, mobile") << "02188776655-09351112233" << "09351112233";
    // The "09" inside "02109876543" starts "09876543", which is only 8 digits before the blank, so
    // the later "09123334444" is returned.
    QTest::newRow("landline with 09 inside, then mobile") << "02109876543 09123334444" << "09123334444";
    QTest::newRow("too few digits") << "0912123456" << "";
    QTest::newRow("short then text") << "0912123 x" << "";
    // A blank or dash inside the number breaks the digit run, so nothing is found.
    QTest::newRow("blanks inside") << "0912 123 4567" << "";
    QTest::newRow("dash inside") << "0912-1234567" << "";
    QTest::newRow("first candidate fails, second passes") << "0912 / 09121112222" << "09121112222";
    // A longer digit run is not rejected; its first 11 digits are returned.
    QTest::newRow("twelve digits: first 11 taken") << "091212345678" << "09121234567";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("Persian text around") << QString::fromUtf8("همراه 09121234567 منزل") << "09121234567";
}

void TestStationText::mobileSearch()
{
    QFETCH(QString, phone);
    QFETCH(QString, mobile);
    QCOMPARE(findMobileNumber(phone), mobile);
}

// Totals come as plain decimals (numeric(19,4) text, SQLite integers) or as
// the money type's text; each is shown exactly in whole units, or not at all.
void TestStationText::thousands_data()
{
    // Each row gives the amount text, whether formatTotal gives a value, and the text expected
    // from both formatTotal and groupThousands.
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("shown");
    // Zero and empty amounts count as exact but are shown as empty text.
    QTest::newRow("zero is empty") << "0" << true << "";
    QTest::newRow("settings reader's 0") << "0.0000" << true << "";
    QTest::newRow("no total (NULL)") << "" << true << "";
    QTest::newRow("hundreds") << "950" << true << "950";
    QTest::newRow("thousands") << "1250000" << true << "1,250,000";
    // The fraction rounds half up, so 1250000.5 becomes 1,250,001.
    QTest::newRow("money text rounds half up") << "1250000.5000" << true << "1,250,001";
    QTest::newRow("below a half") << "999.4999" << true << "999";
    QTest::newRow("exact group") << "1000" << true << "1,000";
    // Negatives round half away from zero, so -1234.5 becomes -1,235.
    QTest::newRow("negative half away from zero") << "-1234.5" << true << "-1,235";
    // Rounding 999999999999999.9999 adds a digit, giving ten to the fifteenth.
    QTest::newRow("largest numeric(19,4)") << "999999999999999.9999" << true << "1,000,000,000,000,000";
    // Both the signed 64-bit minimum and the unsigned 64-bit maximum are exact, so the accepted
    // range is wider than either type alone.
    QTest::newRow("lowest 64-bit integer") << "-9223372036854775808" << true << "-9,223,372,036,854,775,808";
    QTest::newRow("largest unsigned 64-bit") << "18446744073709551615" << true << "18,446,744,073,709,551,615";
    // A currency sign and correctly placed group commas are accepted, and the .00 fraction is
    // dropped.
    QTest::newRow("money type text") << "$1,250,000.00" << true << "1,250,000";
    QTest::newRow("negative money type text") << "-$92,233,720,368,547,758.08" << true << "-92,233,720,368,547,758";
    QTest::newRow("Persian digits") << "۱۲۵۰۰۰۰" << true << "1,250,000";
    QTest::newRow("beyond 64 bits") << "99999999999999999999" << false << "";
    // Rounding .5 up would pass 18446744073709551615, so the value is refused.
    QTest::newRow("rounds beyond 64 bits") << "18446744073709551615.5" << false << "";
    QTest::newRow("float exponent") << "1e+20" << false << "";
    QTest::newRow("not a number") << "abc" << false << "";
    QTest::newRow("two signs") << "--5" << false << "";
    // Group commas must fall every three digits from the right.
    QTest::newRow("misplaced group separator") << "12,34" << false << "";
    QTest::newRow("second decimal point") << "1.2.3" << false << "";
}

void TestStationText::thousands()
{
    QFETCH(QString, amount);
    QFETCH(bool, exact);
    QFETCH(QString, shown);
    // formatTotal gives nullopt when the amount cannot be shown exactly.
    const auto formatted = formatTotal(amount);
    QCOMPARE(formatted.has_value(), exact);
    if (exact)
        QCOMPARE(*formatted, shown);
    // groupThousands gives the same text as formatTotal, or empty text where formatTotal has no
    // value.
    QCOMPARE(groupThousands(amount), shown);
}

void TestStationText::noticeText()
{
    const QString base = QString::fromUtf8("لباس شما آماده است");
    // When the flag is false, the base text comes back unchanged and the number and total are
    // ignored.
    QCOMPARE(readyNoticeText(base, false, "1234", "5000"), base);
    // When the flag is true, the number line and the total line are appended, each after CR LF.
    QCOMPARE(readyNoticeText(base, true, "1234", "1250000"),
             base + "\r\n" + texts::kNoticeNumber + "1234\r\n" + texts::kNoticeTotal + "1,250,000" + texts::kNoticeRial);
    // No totals row: the reader's "0" leaves the amount out, the unit stays.
    QVERIFY(readyNoticeText(base, true, "1234", "0").endsWith(texts::kNoticeTotal + texts::kNoticeRial));
    // Each field is padded to two digits, so 7:5:9 becomes "07:05:09".
    QCOMPARE(requestTimeText(QTime(7, 5, 9)), QStringLiteral("07:05:09"));
    QCOMPARE(requestTimeText(QTime(23, 59, 0)), QStringLiteral("23:59:00"));
}

void TestStationText::countAndHeader()
{
    // The count text keeps its trailing blank.
    QCOMPARE(readyCountText(0, 0), QString::fromUtf8("0 از 0 آماده مي باشد. "));
    QCOMPARE(readyCountText(3, 12), QString::fromUtf8("3 از 12 آماده مي باشد. "));
    QCOMPARE(orderHeaderText("17", QString::fromUtf8("رضا"), "1234", "1403/05/01"),
             QString::fromUtf8("17-رضا     شماره فاکتور : 1234       تاريخ صدور : 1403/05/01"));
    // The year keeps its leading zero and is joined to the number with a dash.
    QCOMPARE(factorId("03", "1234"), QStringLiteral("03-1234"));
}

void TestStationText::flags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("flag");
    // Both "1" and "-1" read as true, as do "True" and "true". Every other text, including "yes",
    // reads as false.
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("-1") << "-1" << true;
    QTest::newRow("True") << "True" << true;
    QTest::newRow("true") << "true" << true;
    QTest::newRow("False") << "False" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("junk") << "yes" << false;
}

void TestStationText::flags()
{
    QFETCH(QString, text);
    QFETCH(bool, flag);
    QCOMPARE(readFlag(text), flag);
}

void TestStationText::layoutAt1024()
{
    // In the expected rects, picMenu's left is 15360 - 4095 - 100 = 11165, and its height is 11520
    // with 100 taken off at the top and 100 at the bottom.
    const auto l = StationLayout::compute(QSizeF(15360, 11520), 11520);
    QCOMPARE(l.picMenu, QRectF(11165, 100, 4095, 11320));
    // The list width 10965 is picMenu's left, 11165, minus 200 for the left margin and the gap.
    QCOMPARE(l.lstFactor.width(), 10965.0);
    QCOMPARE(l.frame2, QRectF(100, 2800, 10965, 7620));
    QCOMPARE(l.btnStatus0, QRectF(4560, 0, 5110, 615));
    QCOMPARE(l.btnStatusBack0.left(), 4560.0 + 5110 + 50);
    QCOMPARE(l.txtDescription0, QRectF(1320, 0, 3195, 600));
    // btnDown sits 3315 above the bottom of frame2, whose height is 7620.
    QCOMPARE(l.btnDown.top(), 7620.0 - 3315);
    // lstFilter's height is 11320 - 6200 = 5120.
    QCOMPARE(l.lstFilter, QRectF(180, 6120, 3795, 11320 - 6200));
    // frame1's top is 11520 - 915 - 200 = 10405.
    QCOMPARE(l.frame1, QRectF(100, 11520 - 915 - 200, 10965, 915));
    QCOMPARE(l.lblCount.left(), 10965.0 - 6675);
    QCOMPARE(l.lblCustomer, QRectF(4000, 100, 10965 - 3900, 495));
    QCOMPARE(l.descriptionColumnWidth, 10965.0 - 7000);
    QCOMPARE(l.line2.x2(), 10965.0 - 100);
    // The right panel's inner parts do not move with the screen.
    QCOMPARE(l.btnFilter[2], QRectF(180, 3840, 3795, 855));
}

void TestStationText::layoutSmallestScreen()
{
    // On the smaller size, the test only checks that these parts keep a positive size.
    const auto l = StationLayout::compute(QSizeF(12000, 9000), 9000);
    QVERIFY(l.btnStatus0.width() > 0);
    QVERIFY(l.descriptionColumnWidth > 0);
    QVERIFY(l.frame2.height() > 0);
}

// QTEST_GUILESS_MAIN builds main with a QCoreApplication, so these tests create no widgets.
QTEST_GUILESS_MAIN(TestStationText)
#include "tst_stationtext.moc"
