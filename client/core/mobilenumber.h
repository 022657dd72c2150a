#pragma once
#include <QString>

namespace station {

/// The customer's mobile number for ready notices, picked out of the free
/// phone text of an order (which may hold landlines, dashes and several
/// numbers): the first 11 characters starting "09" that read as a number of
/// exactly 10 digits (the leading zero not counted). Empty when there is none.
QString findMobileNumber(const QString &phoneText);

/// The number at the start of a text the way the shop's programs read one:
/// digits from the left, blanks skipped, stopping at any other character.
/// Returns the digits read without leading zeros ("" for none).
QString leadingNumberDigits(const QString &text);

} // namespace station
