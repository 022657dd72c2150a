/*
 * Reads and writes string values under registry-style paths in a RegistryStore, and sends
 * malformed-path refusals to a handler that can be replaced. Each read or write first passes
 * checkedPath. That check reports paths that do not start with HKEY_ or that end in a backslash,
 * and it rejects unknown root names without any report. The store used is the one given to
 * setStore, or RegistryStore::user() when none is set. GetRegSetting and SaveRegSetting only build
 * a path under Software\<name>\System\<key> and call the plain read or write.
 */
#include "registry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

namespace shop {

// The station's registry functions, over the per-user store.

namespace registry {

namespace {
// These are function-local statics, so the handler and the store override are created on first
// use.
FormatErrorHandler &formatHandler()
{
    static FormatErrorHandler h;
    return h;
}

std::optional<RegistryStore> &storeOverride()
{
    static std::optional<RegistryStore> s;
    return s;
}

RegistryStore currentStore() { return storeOverride() ? *storeOverride() : RegistryStore::user(); }

void reportFormatError(const QString &path)
{
    const QString msg = QStringLiteral("Incorrect Format:\n\n") + path;
    if (formatHandler()) {
        formatHandler()(msg);
        return;
    }
    // Without an installed handler, a message box appears only for a QApplication on a real
    // display platform; otherwise the message goes to stderr.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app && QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal")) {
        QMessageBox::information(nullptr, QString(), msg);
    } else {
        std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    }
}

// The path checks common to reading and writing; the root key must be known.
std::optional<std::pair<QString, QString>> checkedPath(const QString &fullPath)
{
    // Paths such as "Software\X" or "HKEY_CURRENT_USER\X\" are refused and reported.
    if (!fullPath.startsWith(QLatin1String("HKEY_")) || fullPath.endsWith(QLatin1Char('\\'))) {
        reportFormatError(fullPath);
        return std::nullopt;
    }
    auto parts = SplitRegPath(fullPath);
    const RootKey root = RootKeyFromName(parts.first);
    // An unknown root such as "HKEY_FOO" is refused without a report.
    if (root == RootKey::None)
        return std::nullopt;
    // "HKEY_CURRENT_USER\Software\A" gives ("HKEY_CURRENT_USER\Software\A", "Software\A"). A root
    // with no sub key gives the root name followed by a backslash.
    return std::make_pair(rootKeyName(root) + QLatin1Char('\\') + parts.second, parts.second);
}
} // namespace

void setFormatErrorHandler(FormatErrorHandler handler) { formatHandler() = std::move(handler); }
void setStore(const std::optional<RegistryStore> &store) { storeOverride() = store; }

RootKey RootKeyFromName(const QString &n)
{
    if (n == QLatin1String("HKEY_CLASSES_ROOT")) return RootKey::ClassesRoot;
    if (n == QLatin1String("HKEY_CURRENT_USER")) return RootKey::CurrentUser;
    if (n == QLatin1String("HKEY_LOCAL_MACHINE")) return RootKey::LocalMachine;
    if (n == QLatin1String("HKEY_USERS")) return RootKey::Users;
    if (n == QLatin1String("HKEY_PERFORMANCE_DATA")) return RootKey::PerformanceData;
    if (n == QLatin1String("HKEY_CURRENT_CONFIG")) return RootKey::CurrentConfig;
    if (n == QLatin1String("HKEY_DYN_DATA")) return RootKey::DynData;
    return RootKey::None;
}

QString rootKeyName(RootKey key)
{
    switch (key) {
    case RootKey::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case RootKey::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case RootKey::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case RootKey::Users: return QStringLiteral("HKEY_USERS");
    case RootKey::PerformanceData: return QStringLiteral("HKEY_PERFORMANCE_DATA");
    case RootKey::CurrentConfig: return QStringLiteral("HKEY_CURRENT_CONFIG");
    case RootKey::DynData: return QStringLiteral("HKEY_DYN_DATA");
    case RootKey::None: break;
    }
    return QString();
}

std::pair<QString, QString> SplitRegPath(const QString &fullPath)
{
    const qsizetype i = fullPath.indexOf(QLatin1Char('\\'));
    if (i < 0)
        return {fullPath, QString()};
    return {fullPath.left(i), fullPath.mid(i + 1)};
}

QString RegReadValue(const QString &fullPath, const QString &valueName)
{
    const auto path = checkedPath(fullPath);
    if (!path)
        return QStringLiteral("0");
    const auto raw = currentStore().value(path->first, valueName);
    // Every failure reads as the text "0", so a caller cannot tell it apart from a stored "0". The
    // limit is counted in characters, so a 256-character value also reads as "0".
    if (!raw || raw->isEmpty() || raw->size() > kReadBufferBytes)
        return QStringLiteral("0");
    QString v = *raw;
    // Text after a NUL is dropped, so "abc", a NUL and "def" read as "abc".
    const qsizetype nul = v.indexOf(QChar(0));
    if (nul >= 0)
        v.truncate(nul);
    v = v.trimmed();
    return v.isEmpty() ? QStringLiteral("0") : v;
}

bool RegWriteValue(const QString &fullPath, const QString &valueName, const QString &data)
{
    const auto path = checkedPath(fullPath);
    if (!path)
        return false;
    RegistryStore store = currentStore();
    // The key must already exist; this call never creates keys.
    if (!store.keyExists(path->first))
        return false;
    return store.setValue(path->first, valueName, data);
}

// For example, ("Shop", "Setting") gives "HKEY_CURRENT_USER\Software\Shop\System\Setting".
QString settingKeyPath(const QString &regKeyName, const QString &keyName)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\") + regKeyName + QStringLiteral("\\System\\") + keyName;
}

// The value name comes second and the key name last, unlike the order of the path it builds.
QString GetRegSetting(const QString &regKeyName, const QString &valueName, const QString &keyName)
{
    return RegReadValue(settingKeyPath(regKeyName, keyName), valueName);
}

bool SaveRegSetting(const QString &regKeyName, const QString &valueName, const QString &data, const QString &keyName)
{
    return RegWriteValue(settingKeyPath(regKeyName, keyName), valueName, data);
}

} // namespace registry
} // namespace shop
