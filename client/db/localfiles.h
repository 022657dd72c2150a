#pragma once
#include <QString>
#include <QStringList>

// The two plain-text files next to the station program. They are read as
// lines, not as sectioned ini files: "win.ini" is a leftover name.
namespace shopdb {

/// The four lines of "win.ini".
struct WinIni {
    QString server;    ///< line 1: backend and server (see ConnectionConfig)
    QString database;  ///< line 2
    QString user;      ///< line 3
    QString password;  ///< line 4
};

/// Splits text into lines ending at CR LF (or LF alone); the last line may
/// lack its line break. A trailing line break does not make an extra line.
QStringList splitPlainLines(const QByteArray &bytes);

/// Reads the first four lines of a "win.ini". Returns false and sets *error
/// to a message naming the file and what is missing when the file cannot be
/// read or has fewer than four lines.
bool readWinIni(const QString &path, WinIni *out, QString *error);

/// The lines a "win.ini" file holds for these settings (for writing one).
QByteArray winIniText(const WinIni &ini);

/// Reads the first line of "RegAddress.inf" (the station's registry key
/// name). Returns false with *error set when the file is missing or empty.
bool readRegAddress(const QString &path, QString *keyName, QString *error);

} // namespace shopdb
