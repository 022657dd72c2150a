#pragma once
#include "registrystore.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace shop {

namespace registry {

enum class RootKey { None, ClassesRoot, CurrentUser, LocalMachine, Users, PerformanceData, CurrentConfig, DynData };

/// The longest value, in bytes of the shop's 8-bit code page (one per
/// character), that a read can return.
inline constexpr int kReadBufferBytes = 255;

RootKey RootKeyFromName(const QString &rootName);
QString rootKeyName(RootKey key);

/// Cuts a full path at its first backslash: (root name, sub key).
std::pair<QString, QString> SplitRegPath(const QString &fullPath);

/// Value of a full path, trimmed and cut at the first NUL; "0" when the
/// value is missing, empty, longer than the read buffer or the path is bad.
QString RegReadValue(const QString &fullPath, const QString &valueName);
/// Writes into an existing key only; a missing key writes nothing. Returns
/// whether the value was stored (the station ignores the answer).
bool RegWriteValue(const QString &fullPath, const QString &valueName, const QString &data);

/// "HKEY_CURRENT_USER\Software\" + regKeyName + "\System\" + keyName.
QString settingKeyPath(const QString &regKeyName, const QString &keyName);
QString GetRegSetting(const QString &regKeyName, const QString &valueName, const QString &keyName);
bool SaveRegSetting(const QString &regKeyName, const QString &valueName, const QString &data, const QString &keyName);

/// Where "Incorrect Format:" refusals go. The default shows a message box
/// when a GUI application is running on a display and writes to stderr
/// otherwise; tests install their own.
using FormatErrorHandler = std::function<void(const QString &message)>;
void setFormatErrorHandler(FormatErrorHandler handler);

/// Which store the functions above use; tests point it elsewhere.
void setStore(const std::optional<RegistryStore> &store);

} // namespace registry
} // namespace shop
