#pragma once
#include <QString>
#include <QTime>
#include <optional>

namespace station {

/// An order total as the notice shows it: whole units (halves away from
/// zero) grouped in thousands with ","; a total of 0 (or no total: empty
/// text) gives empty text, as the shop's notices have always shown it.
/// Takes what the backends hand back for money: plain decimals of any
/// scale, and the money type's text with its currency sign and groups.
/// nullopt when the text is no amount or its whole units do not fit 64
/// bits: a total that cannot be shown exactly must not be shown at all.
std::optional<QString> formatTotal(const QString &amountText);

/// formatTotal, with empty text for what it cannot format.
QString groupThousands(const QString &amountText);

/// The ready notice. With details, the order number and total follow the
/// shop's text on their own lines (CR LF).
QString readyNoticeText(const QString &smsText, bool withDetails,
                        const QString &factorNumber, const QString &totalText);

/// "r از n آماده مي باشد. " for the bottom bar.
QString readyCountText(int ready, int total);

/// The header line above the garment list.
QString orderHeaderText(const QString &customerId, const QString &customerName,
                        const QString &factorNumber, const QString &dateIn);

/// Time of a notice request: 24-hour "HH:MM:SS".
QString requestTimeText(const QTime &time);

/// The order key the shop uses everywhere: year + "-" + number.
inline QString factorId(const QString &year, const QString &number) { return year + u'-' + number; }

/// Flags are stored as numbers or as "True"/"False" depending on the program
/// that wrote them; anything unreadable is false.
bool readFlag(const QString &text);

} // namespace station
