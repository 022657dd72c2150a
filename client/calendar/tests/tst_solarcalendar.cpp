/*
 * Data-driven QTest cases for the shop's Solar calendar arithmetic. Each _data slot adds columns
 * and named rows, and its paired slot QFETCHes them and compares with the library's result. Rows
 * cover month and year boundaries, leap rules in both calendars, and date box stepping, including
 * text the box must leave alone. One slot walks three decades day by day, cross-checking
 * ToSolarDate against parseSolarDate and addDays.
 */
#include "solarcalendar.h"

#include <QLineEdit>
#include <QTest>

using namespace modCalendar;

class TestSolarCalendar : public QObject
{
    Q_OBJECT
private slots:
    void toSolarDate_data();
    void toSolarDate();
    void leapRules_data();
    void leapRules();
    void solarMonthDay_data();
    void solarMonthDay();
    void gregorianDayOfYear_data();
    void gregorianDayOfYear();
    void everyDayAdvancesByOne();
    void stepDateBox_data();
    void stepDateBox();
    void stepDateBoxSelectsWholeText();
};

void TestSolarCalendar::toSolarDate_data()
{
    QTest::addColumn<QDate>("gregorian");
    QTest::addColumn<QString>("solar");
    // The shop's own worked results.
    QTest::newRow("after leap year 1 Jan") << QDate(2021, 1, 1) << "1399/10/12";
    QTest::newRow("first of 11th month") << QDate(2021, 1, 20) << "1399/11/01";
    QTest::newRow("31st of 6th month") << QDate(2023, 9, 22) << "1402/06/31";
    QTest::newRow("first of 7th month") << QDate(2023, 9, 23) << "1402/07/01";
    QTest::newRow("29 Feb") << QDate(2024, 2, 29) << "1402/12/10";
    QTest::newRow("last day of year") << QDate(2024, 3, 19) << "1402/12/29";
    QTest::newRow("new year 20 March") << QDate(2024, 3, 20) << "1403/01/01";
    QTest::newRow("autumn") << QDate(2024, 11, 9) << "1403/08/19";
    // From 2025 the arithmetic departs from the published calendar, on purpose.
    QTest::newRow("2025 new year by the arithmetic") << QDate(2025, 3, 20) << "1404/01/01";
    QTest::newRow("after common year 1 Jan") << QDate(2023, 1, 1) << "1401/10/11";
    // Trace: n = 61, p = 0, d = 41 - 30 = 11, and 1278 is not a Solar leap year, so the day is 11
    // of month 12.
    QTest::newRow("1900 counts as leap") << QDate(1900, 3, 1) << "1278/12/11";
    QTest::newRow("1901 1 Jan after 1900 leap") << QDate(1901, 1, 1) << "1279/10/12";
    QTest::newRow("end of 10th month") << QDate(2023, 1, 20) << "1401/10/30";
    // Trace: n = 265, p = 0, d = 245 - 30 = 215, minus 29 for month 12 gives 186 in the new year,
    // the 6/31 special case.
    QTest::newRow("day 186") << QDate(2024, 9, 21) << "1403/06/31";
    QTest::newRow("day 187") << QDate(2024, 9, 22) << "1403/07/01";
    // Trace: n = 366, d = 346 - 30 - 29 = 287, then SolarMonthDay gives e = 101, month 10, day 11.
    QTest::newRow("31 Dec") << QDate(2024, 12, 31) << "1403/10/11";
    // A default QDate is invalid, so the result is empty text.
    QTest::newRow("invalid date") << QDate() << "";
}

void TestSolarCalendar::toSolarDate()
{
    QFETCH(QDate, gregorian);
    QFETCH(QString, solar);
    QCOMPARE(ToSolarDate(gregorian), solar);
}

void TestSolarCalendar::leapRules_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("gregorianLeap");
    QTest::addColumn<int>("solarLeap");
    QTest::addColumn<int>("solarYearOf");
    // Solar leap: ((y + 38) * 31) mod 128 <= 30.
    QTest::newRow("1399") << 1399 << 0 << 1 << 777; // 44547 mod 128 = 3
    QTest::newRow("1403 not leap by the arithmetic") << 1403 << 0 << 0 << 781; // 44671 mod 128 = 127
    QTest::newRow("1404 leap, boundary 30") << 1404 << 1 << 1 << 782;       // 44702 mod 128 = 30
    QTest::newRow("1402") << 1402 << 0 << 0 << 780;
    // The same number goes to every function in a row, read as a Gregorian year for
    // IsGregorianLeap and as a Solar year for IsSolarLeap.
    QTest::newRow("1900") << 1900 << 1 << 0 << 1278;
    QTest::newRow("2100") << 2100 << 1 << 0 << 1478;
    QTest::newRow("2024") << 2024 << 1 << 0 << 1402;
    QTest::newRow("2023") << 2023 << 0 << 1 << 1401;
}

void TestSolarCalendar::leapRules()
{
    QFETCH(int, year);
    QFETCH(int, gregorianLeap);
    QFETCH(int, solarLeap);
    QFETCH(int, solarYearOf);
    QCOMPARE(IsGregorianLeap(year), gregorianLeap);
    // Plain int arithmetic does not overflow for these years, so this checks that the 32-bit wrap
    // changes nothing in range.
    const int expected = ((year + 38) * 31) % 128 <= 30 ? 1 : 0;
    QCOMPARE(IsSolarLeap(year), expected);
    QCOMPARE(IsSolarLeap(year), solarLeap);
    QCOMPARE(SolarYearOf(year), solarYearOf);
}

void TestSolarCalendar::solarMonthDay_data()
{
    QTest::addColumn<int>("dayOfYear");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::newRow("1") << 1 << 1 << 1;
    QTest::newRow("31") << 31 << 1 << 31;
    QTest::newRow("32") << 32 << 2 << 1;
    QTest::newRow("155") << 155 << 5 << 31;
    // Day 185 still takes the 31-day branch, since 185 / 31 = 5.
    QTest::newRow("185") << 185 << 6 << 30;
    QTest::newRow("186") << 186 << 6 << 31;
    QTest::newRow("187") << 187 << 7 << 1;
    // Day 216 takes the zero-remainder path in the 30-day branch.
    QTest::newRow("216") << 216 << 7 << 30;
    QTest::newRow("217") << 217 << 8 << 1;
    QTest::newRow("336") << 336 << 11 << 30;
    QTest::newRow("365") << 365 << 12 << 29;
    // Day 366 gives e = 180, month 13 and day 0, which is corrected to 12/30.
    QTest::newRow("366") << 366 << 12 << 30;
}

void TestSolarCalendar::solarMonthDay()
{
    QFETCH(int, dayOfYear);
    QFETCH(int, month);
    QFETCH(int, day);
    QCOMPARE(SolarMonthDay(dayOfYear), std::make_pair(month, day));
}

void TestSolarCalendar::gregorianDayOfYear_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("leap");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 Jan") << 1 << 1 << 1 << 1;
    QTest::newRow("29 Feb leap") << 2 << 29 << 1 << 60;
    QTest::newRow("1 Mar common") << 3 << 1 << 0 << 60;
    // In a leap year the extra day counts only from March on.
    QTest::newRow("1 Mar leap") << 3 << 1 << 1 << 61;
    QTest::newRow("31 Dec common") << 12 << 31 << 0 << 365;
    QTest::newRow("31 Dec leap") << 12 << 31 << 1 << 366;
}

void TestSolarCalendar::gregorianDayOfYear()
{
    QFETCH(int, month);
    QFETCH(int, day);
    QFETCH(int, leap);
    QFETCH(int, expected);
    QCOMPARE(GregorianDayOfYear(month, day, leap), expected);
}

// Over the years where the arithmetic agrees with the published calendar
// (1994 to 2024) each next Gregorian day is the next Solar day: a wrong
// constant or an off-by-one anywhere in the conversion breaks this.
void TestSolarCalendar::everyDayAdvancesByOne()
{
    QDate g(1994, 1, 1);
    QString prev = ToSolarDate(g);
    int failures = 0;
    // Each day is compared with the previous result moved on by addDays, so the check also covers
    // parseSolarDate and addDays. The loop ends once g reaches 31 December 2024.
    for (; g < QDate(2024, 12, 31); ) {
        g = g.addDays(1);
        const QString cur = ToSolarDate(g);
        const auto p = parseSolarDate(prev);
        QVERIFY2(p, qPrintable(prev));
        const QString expected = formatSolarDate(addDays(*p, 1));
        if (cur != expected) {
            qWarning("%s: %s after %s", qPrintable(g.toString(Qt::ISODate)), qPrintable(cur), qPrintable(prev));
            ++failures;
        }
        prev = cur;
    }
    QCOMPARE(failures, 0);
}

void TestSolarCalendar::stepDateBox_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("down") << "1403/05/07" << int(KeyDown) << "1403/05/06";
    QTest::newRow("up") << "1403/05/07" << int(KeyUp) << "1403/05/08";
    // Day 7 minus 30 is -23, so the date lands on day 31 - 23 = 8 of the 31-day fourth month.
    QTest::newRow("page down") << "1403/05/07" << int(KeyPageDown) << "1403/04/08";
    QTest::newRow("page up") << "1403/05/07" << int(KeyPageUp) << "1403/06/06";
    QTest::newRow("up over 6th month end (31 days)") << "1403/06/31" << int(KeyUp) << "1403/07/01";
    QTest::newRow("down into 6th month end") << "1403/07/01" << int(KeyDown) << "1403/06/31";
    QTest::newRow("down into 7th month end (30 days)") << "1403/08/01" << int(KeyDown) << "1403/07/30";
    QTest::newRow("up over year end, common") << "1402/12/29" << int(KeyUp) << "1403/01/01";
    QTest::newRow("up in leap 12th month") << "1404/12/29" << int(KeyUp) << "1404/12/30";
    QTest::newRow("up over leap year end") << "1404/12/30" << int(KeyUp) << "1405/01/01";
    QTest::newRow("down over year start to leap end") << "1405/01/01" << int(KeyDown) << "1404/12/30";
    QTest::newRow("down over year start to common end") << "1404/01/01" << int(KeyDown) << "1403/12/29";
    // 1403 is not leap here, so the 30th fails to parse and the box is unchanged.
    QTest::newRow("1403 has no 30th by the arithmetic") << "1403/12/30" << int(KeyUp) << "1403/12/30";
    QTest::newRow("page up from leap year's last day") << "1404/12/30" << int(KeyPageUp) << "1405/01/30";
    QTest::newRow("page up from common year's last day") << "1403/12/29" << int(KeyPageUp) << "1404/01/30";
    QTest::newRow("page down over year start") << "1404/01/10" << int(KeyPageDown) << "1403/12/09";
    QTest::newRow("leading zero year stays four digits") << "0144/12/10" << int(KeyUp) << "0144/12/11";
    // 9999 has a 29-day twelfth month, so stepping up would make year 10000, which is refused.
    QTest::newRow("year 9999 cannot pass its end") << "9999/12/29" << int(KeyUp) << "9999/12/29";
    QTest::newRow("other key") << "1403/05/07" << 65 << "1403/05/07";
    // This literal is the mask's empty text; parseSolarDate turns it away by name.
    QTest::newRow("empty mask") << "13  /  /  " << int(KeyUp) << "13  /  /  ";
    QTest::newRow("incomplete") << "1403/05/" << int(KeyUp) << "1403/05/";
    QTest::newRow("no 30th in common 12th") << "1402/12/30" << int(KeyUp) << "1402/12/30";
    QTest::newRow("month 13") << "1403/13/01" << int(KeyUp) << "1403/13/01";
    QTest::newRow("day 0") << "1403/01/00" << int(KeyDown) << "1403/01/00";
    // The parser accepts only ASCII digits, so these fail to parse and the box keeps its text.
    QTest::newRow("persian digits left alone") << QString::fromUtf8("۱۴۰۳/۰۵/۰۷") << int(KeyUp)
                                             << QString::fromUtf8("۱۴۰۳/۰۵/۰۷");
}

void TestSolarCalendar::stepDateBox()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, expected);
    QLineEdit box;
    box.setText(text);
    StepDateBox(&box, key);
    QCOMPARE(box.text(), expected);
}

void TestSolarCalendar::stepDateBoxSelectsWholeText()
{
    QLineEdit box;
    // With the mask set, this checks that the new text is still selected from the start whatever
    // the cursor position was.
    box.setInputMask(QStringLiteral("9999/99/99;_"));
    box.setText(QStringLiteral("1403/05/07"));
    box.setCursorPosition(3);
    StepDateBox(&box, KeyUp);
    QCOMPARE(box.text(), QStringLiteral("1403/05/08"));
    QCOMPARE(box.selectionStart(), 0);
    QCOMPARE(box.selectedText(), box.text());
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSolarCalendar)
#include "tst_solarcalendar.moc"
