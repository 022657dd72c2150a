#pragma once
#include <QString>
#include <QTime>

namespace station {

/// An order total as the notice shows it: whole units grouped in thousands
/// with ","; a total of 0 (or no total) gives empty text, as the shop's
/// notices have always shown it.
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
