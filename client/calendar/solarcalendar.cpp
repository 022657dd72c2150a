/*
 * Converts Gregorian dates to the shop's Solar Hijri text and steps a date box by arrow and page
 * keys. ToSolarDate finds the Gregorian day of the year, places it in months 10, 11 or 12 of the
 * previous Solar year, and passes anything later to SolarMonthDay as a day of the new year. The
 * stepping path parses the box text with parseSolarDate, moves it one day per iteration with
 * addDays, and writes it back. IsSolarLeap feeds both paths through solarMonthLength and the
 * twelfth month's length.
 */
#include "solarcalendar.h"

#include <QLineEdit>
#include <cstdint>

namespace modCalendar {

int IsGregorianLeap(int year) { return year % 4 == 0 ? 1 : 0; }

int IsSolarLeap(int solarYear)
{
    // The original computes in 32-bit integers; wrap the same way.
    const auto product = static_cast<std::int32_t>(static_cast<std::uint32_t>(solarYear + 38) * 31u);
    // The remainder is negative when the wrapped product is negative; adding 128 keeps r in
    // 0..127.
    int r = product % 128;
    if (r < 0)
        r += 128;
    return r <= 30 ? 1 : 0;
}

int SolarYearOf(int gregorianYear) { return gregorianYear - 622; }

int GregorianDayOfYear(int month, int day, int leap)
{
    int n = day;
    if (month >= 3)
        n += leap;
    // The m <= 12 bound keeps a month above 12 from reading past the month table.
    for (int m = 1; m < month && m <= 12; ++m)
        n += kGregorianMonthDays[m - 1];
    return n;
}

std::pair<int, int> SolarMonthDay(int d)
{
    // Days 186 and later count from month 7, where months have 30 days; day 186 itself is the 31st
    // of month 6.
    if (d / 31 > 5) {
        if (d == 186)
            return {6, 31};
        const int e = d - 186;
        int month = e / 30 + 7;
        int day = e - 30 * (e / 30);
        // A remainder of 0 is the last day of the previous month: day 216 gives e = 30, so month 8
        // and day 0, corrected to 7/30.
        if (day == 0) {
            month = e / 30 + 6;
            day = 30;
        }
        return {month, day};
    }
    int month = d / 31 + 1;
    int day = d % 31;
    // For example, day 155 gives 155 % 31 = 0, so it becomes 5/31 and not 6/0.
    if (day == 0) {
        month = d / 31;
        day = 31;
    }
    return {month, day};
}

QString formatSolarDate(const SolarDate &d)
{
    return QStringLiteral("%1/%2/%3")
        .arg(d.year)
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.day, 2, 10, QLatin1Char('0'));
}

QString ToSolarDate(const QDate &date)
{
    if (!date.isValid() || date.year() < 1)
        return QString();
    const int gy = date.year(), gm = date.month(), gd = date.day();
    const int leapG = IsGregorianLeap(gy);
    int sy = SolarYearOf(gy);
    const int n = GregorianDayOfYear(gm, gd, leapG);
    // Whether the previous Gregorian year was leap shifts where 1 January falls in month 10. For 1
    // January 2021, p = 1 and n = 1, giving 10/12.
    const int p = IsGregorianLeap(gy - 1);
    int month = 0, day = 0;
    if (n <= 20 - p) {
        month = 10;
        day = n + 10 + p;
    } else {
        int d = n - 20 + p;
        if (d <= 30) {
            month = 11;
            day = d;
        } else {
            d -= 30;
            // Month 12 has 29 days, or 30 in a Solar leap year. Days left after it belong to the
            // next Solar year.
            const int e = 29 + IsSolarLeap(sy);
            if (d <= e) {
                month = 12;
                day = d;
            } else {
                d -= e;
                sy += 1;
                std::tie(month, day) = SolarMonthDay(d);
            }
        }
    }
    return formatSolarDate({sy, month, day});
}

int solarMonthLength(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return month == 12 ? 29 + IsSolarLeap(year) : kSolarMonthDays[month - 1];
}

std::optional<SolarDate> parseSolarDate(const QString &text)
{
    // The length check also turns away incomplete text such as "1403/05/".
    if (text.size() != 10 || text == QLatin1String("13  /  /  "))
        return std::nullopt;
    if (text[4] != QLatin1Char('/') || text[7] != QLatin1Char('/'))
        return std::nullopt;
    auto digits = [&](int from, int count, int &out) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = text[i];
            // Only ASCII digits count, so Persian digits make the parse fail.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        out = v;
        return true;
    };
    SolarDate d;
    if (!digits(0, 4, d.year) || !digits(5, 2, d.month) || !digits(8, 2, d.day))
        return std::nullopt;
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > solarMonthLength(d.year, d.month))
        return std::nullopt;
    return d;
}

SolarDate addDays(SolarDate d, int days)
{
    // The loop moves one day at a time, so month lengths and the year end are applied at each
    // step; a page key takes 30 iterations.
    for (; days > 0; --days) {
        if (++d.day > solarMonthLength(d.year, d.month)) {
            d.day = 1;
            if (++d.month > 12) {
                d.month = 1;
                ++d.year;
            }
        }
    }
    for (; days < 0; ++days) {
        if (--d.day < 1) {
            if (--d.month < 1) {
                d.month = 12;
                --d.year;
            }
            // The day is set only after the month and year have changed, so stepping back from
            // 1405/01/01 lands on 12/30 when 1404 is leap.
            d.day = solarMonthLength(d.year, d.month);
        }
    }
    return d;
}

int stepDaysForKey(int keyCode)
{
    switch (keyCode) {
    case KeyDown: return -1;
    case KeyUp: return 1;
    case KeyPageDown: return -30;
    case KeyPageUp: return 30;
    default: return 0;
    }
}

std::optional<QString> steppedText(const QString &text, int keyCode)
{
    const int days = stepDaysForKey(keyCode);
    if (days == 0)
        return std::nullopt;
    const auto date = parseSolarDate(text);
    if (!date)
        return std::nullopt;
    const SolarDate moved = addDays(*date, days);
    // Years outside 1..9999 do not fit the four-digit box; the text stays as it is.
    if (moved.year < 1 || moved.year > 9999)
        return std::nullopt;
    // The box is masked to four year digits: a typed "0144" stays four wide.
    return QStringLiteral("%1").arg(moved.year, 4, 10, QLatin1Char('0')) + formatSolarDate(moved).mid(QString::number(moved.year).size());
}

void StepDateBox(QLineEdit *box, int keyCode)
{
    if (!box)
        return;
    const auto next = steppedText(box->text(), keyCode);
    if (!next)
        return;
    // setText goes through any input mask the box has.
    box->setText(*next);
    box->setSelection(0, int(box->text().size()));
}

} // namespace modCalendar
