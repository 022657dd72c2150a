#pragma once
#include <QString>

namespace station {

/// Decimal digits of every script (Persian U+06F0.., Arabic-Indic U+0660.., ...) as ASCII digits.
/// A clerk whose keyboard is set to Persian types those into the number box;
/// the shop's keys are stored with ASCII digits.
QString normalizeDigits(const QString &text);

/// What a scanner meant to send. Scanners "type" through the active keyboard
/// layout, so with the Persian layout on, the digit keys arrive as Persian
/// digits and letter keys as the Persian letters on the same keys; they may
/// also wrap the code in control characters (STX/ETX prefixes, a trailing Tab,
/// CR or LF). This maps the keys back and strips the wrapping and blanks.
QString normalizeScan(const QString &text);

/// A label of digits as the database writes keys: no leading zeros
/// ("000123" is the key 123). Anything else, a sign included, is returned
/// unchanged. Labels printed with padding find their garment in the
/// database, so the garment on screen must be recognised the same way.
QString canonicalKey(const QString &text);

/// True for the keys a scanner ends a code with (Enter, Return, Tab).
bool isScanTerminatorKey(int qtKey);

} // namespace station
