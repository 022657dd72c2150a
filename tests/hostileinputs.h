#pragma once
#include <QList>
#include <QString>

// Text a clerk, a pasted message or a misbehaving scanner can put into the
// station's boxes.
namespace reliability {

struct HostileInput {
    QByteArray name;
    QString text;
};

/// Every hostile text the suites try (quotes, statement fragments, pattern
/// characters, NUL, very long text, line and tab characters, direction and
/// zero-width marks, Persian and Arabic-Indic digits, emoji, bytes a scanner
/// sent that are not UTF-8).
QList<HostileInput> hostileInputs();

/// The number the text stands for when digits are read whatever their script
/// and blanks, control characters, direction and zero-width marks are
/// dropped; empty when anything else is in it.
QString foldedNumber(const QString &text);

/// True when the text holds only ASCII digits.
bool isAsciiNumber(const QString &text);

} // namespace reliability
