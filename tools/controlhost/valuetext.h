#pragma once
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

class QMetaProperty;

namespace controlhost {

/// The text a host shows for a control's value and reads back from its
/// user: numbers in decimal, fonts as "Family, 9.75pt[, bold][, italic]
/// [, underline][, strikeout]", pictures as their size ("32 x 32 px",
/// "(none)"). One spelling for the property grid, the event log and scripts.
QString displayText(const QVariant &value);

/// Converts user text to a value of the given type. Numbers take decimal or
/// 0x hex (colour values are usually written in hex); Booleans take
/// true/false and the 16-bit -1/0; a picture is read from the file the text
/// names (empty text: no picture); enumerations take a key name or a number
/// (`enumerator` may be null for a plain type). On failure returns nullopt
/// and sets *error.
std::optional<QVariant> valueFromText(const QString &text, QMetaType type, QString *error,
                                      const class QMetaEnum *enumerator = nullptr);

/// Converts a script or caller value (number, text, Boolean) to the type,
/// with the same rules as valueFromText for text and range checks for
/// numbers (a value that does not fit is refused rather than wrapped).
std::optional<QVariant> convertValue(const QVariant &value, QMetaType type, QString *error,
                                     const class QMetaEnum *enumerator = nullptr);

/// Font text as written by displayText, parsed back.
std::optional<QFont> fontFromText(const QString &text, QString *error);

} // namespace controlhost
