#pragma once
#include <QDate>
#include <QString>
#include <optional>
#include <utility>

class QLineEdit;

// The shop's Solar Hijri arithmetic. Every date the shop has stored was made
// by exactly this arithmetic, including where it falls a day away from the
// published calendar (from 2025 on), so it must never be "corrected": a
// corrected calendar would stop finding the orders taken in by date.
namespace modCalendar {

inline constexpr int kGregorianMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
inline constexpr int kSolarMonthDays[12] = {31, 31, 31, 31, 31, 31, 30, 30, 30, 30, 30, 29};

/// Key codes the date box reacts to.
enum StepKey { KeyPageUp = 33, KeyPageDown = 34, KeyUp = 38, KeyDown = 40 };

/// 1 when the year is divisible by 4 (no century rule: 1900 counts).
int IsGregorianLeap(int year);
/// 1 when ((year + 38) * 31) mod 128 is at most 30, in 32-bit arithmetic.
int IsSolarLeap(int solarYear);
int SolarYearOf(int gregorianYear);
/// Day of the Gregorian year, 1 January being 1.
int GregorianDayOfYear(int month, int day, int leap);
/// (month, day) of a day of the Solar year, 1 to 366.
std::pair<int, int> SolarMonthDay(int dayOfYear);

/// "YYYY/MM/DD"; empty text for an invalid date.
QString ToSolarDate(const QDate &date);

/// Days in a Solar month; the twelfth has 29 + IsSolarLeap(year).
int solarMonthLength(int year, int month);

struct SolarDate { int year = 0; int month = 0; int day = 0; };
/// Reads a complete date box text: 10 characters, "YYYY/MM/DD", a real date.
std::optional<SolarDate> parseSolarDate(const QString &text);
QString formatSolarDate(const SolarDate &d);
SolarDate addDays(SolarDate d, int days);

/// Days a key moves the date (0 for keys that do nothing).
int stepDaysForKey(int keyCode);
/// The box text after the key, or nullopt when the box stays as it is
/// (another key, or no complete date in the box).
std::optional<QString> steppedText(const QString &text, int keyCode);

/// Moves the date in the box by the key and selects the whole text.
void StepDateBox(QLineEdit *box, int keyCode);

} // namespace modCalendar
