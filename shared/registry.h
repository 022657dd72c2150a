#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace shop {

/// The per-user registry: one text file holding keys (paths such as
/// "HKEY_CURRENT_USER\Software\VELTRA5\System\Setting") and their string
/// values. Key names match without regard to case, as on the desktop the
/// shop's programs came from. Every change rewrites the file atomically, and
/// every read goes to the file, so two programs of the shop see each other's
/// writes at once.
///
/// The file is $SHOP_REGISTRY_FILE when set, else
/// $XDG_CONFIG_HOME/drycleaning/registry.txt (~/.config when XDG is unset).
class RegistryStore
{
public:
    explicit RegistryStore(QString filePath);
    static RegistryStore user();
    static QString userFilePath();

    QString filePath() const { return m_path; }

    bool keyExists(const QString &key) const;
    /// Creates the key and the keys above it; true when it exists afterwards.
    bool createKey(const QString &key);
    bool deleteKey(const QString &key);
    QStringList keys() const;
    /// Value names of a key, in the order they were first written.
    QStringList valueNames(const QString &key) const;

    std::optional<QString> value(const QString &key, const QString &name) const;
    /// Writes into an existing key only; false when the key is missing or
    /// the file cannot be written.
    bool setValue(const QString &key, const QString &name, const QString &data);
    bool deleteValue(const QString &key, const QString &name);

    /// The last failure of a read or write, for tools that report it.
    QString lastError() const { return m_error; }

private:
    struct Data;
    bool load(Data &d) const;
    bool save(const Data &d);
    QString m_path;
    mutable QString m_error;
};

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
