#include "registry.h"

#include "propertybag.h" // escapeText / unescapeText

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <cstdio>

namespace shop {

// File format, readable and editable by an administrator:
//
//   [HKEY_CURRENT_USER\Software\VELTRA5\System\Setting]
//   "SqlServerName"="sqlite:demo"
//
// Text inside quotes uses the escapes of the property bag (\\ \" \n \r \t \0).
struct RegistryStore::Data
{
    struct Key {
        QString name;
        QList<std::pair<QString, QString>> values;
    };
    QList<Key> keys;

    qsizetype find(const QString &key) const
    {
        for (qsizetype i = 0; i < keys.size(); ++i)
            if (keys[i].name.compare(key, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

namespace {
QString normaliseKey(QString key)
{
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key;
}

qsizetype findValue(const QList<std::pair<QString, QString>> &values, const QString &name)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

RegistryStore::RegistryStore(QString filePath) : m_path(std::move(filePath)) {}

QString RegistryStore::userFilePath()
{
    const QByteArray env = qgetenv("SHOP_REGISTRY_FILE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/drycleaning/registry.txt");
}

RegistryStore RegistryStore::user() { return RegistryStore(userFilePath()); }

bool RegistryStore::load(Data &d) const
{
    d.keys.clear();
    QFile f(m_path);
    if (!f.exists())
        return true; // an empty registry
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1: %2").arg(m_path, f.errorString());
        return false;
    }
    const QString text = QString::fromUtf8(f.readAll());
    const QStringList lines = text.split(QLatin1Char('\n'));
    Data::Key *current = nullptr;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        auto bad = [&](const QString &why) {
            m_error = QStringLiteral("%1 line %2: %3").arg(m_path).arg(n + 1).arg(why);
            return false;
        };
        if (t.startsWith(QLatin1Char('['))) {
            if (!t.endsWith(QLatin1Char(']')) || t.size() < 3)
                return bad(QStringLiteral("a key line must read [path]"));
            const QString name = normaliseKey(t.mid(1, t.size() - 2));
            const qsizetype i = d.find(name);
            if (i >= 0) {
                current = &d.keys[i];
            } else {
                d.keys.append({name, {}});
                current = &d.keys.last();
            }
            continue;
        }
        if (!current)
            return bad(QStringLiteral("a value before any key"));
        // "name"="data"
        if (!t.startsWith(QLatin1Char('"')))
            return bad(QStringLiteral("a value line must read \"name\"=\"data\""));
        qsizetype i = 1;
        for (; i < t.size() && t[i] != QLatin1Char('"'); ++i)
            if (t[i] == QLatin1Char('\\')) ++i;
        if (i >= t.size() || i + 2 >= t.size() || t[i + 1] != QLatin1Char('=') || t[i + 2] != QLatin1Char('"')
            || !t.endsWith(QLatin1Char('"')) || t.size() < i + 4)
            return bad(QStringLiteral("a value line must read \"name\"=\"data\""));
        QString why;
        auto name = unescapeText(QStringView(t).mid(1, i - 1), &why);
        auto data = unescapeText(QStringView(t).mid(i + 3, t.size() - i - 4), &why);
        if (!name || !data)
            return bad(why);
        const qsizetype v = findValue(current->values, *name);
        if (v >= 0)
            current->values[v].second = *data;
        else
            current->values.append({*name, *data});
    }
    return true;
}

bool RegistryStore::save(const Data &d)
{
    QString text;
    for (const auto &k : d.keys) {
        text += QLatin1Char('[') + k.name + QStringLiteral("]\n");
        for (const auto &[name, data] : k.values)
            text += QLatin1Char('"') + escapeText(name) + QStringLiteral("\"=\"") + escapeText(data) + QStringLiteral("\"\n");
        text += QLatin1Char('\n');
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_path, f.errorString());
        return false;
    }
    f.write(text.toUtf8());
    if (!f.commit()) {
        m_error = QStringLiteral("cannot write %1: %2").arg(m_path, f.errorString());
        return false;
    }
    return true;
}

bool RegistryStore::keyExists(const QString &key) const
{
    Data d;
    return load(d) && d.find(normaliseKey(key)) >= 0;
}

bool RegistryStore::createKey(const QString &key)
{
    Data d;
    if (!load(d))
        return false;
    const QString name = normaliseKey(key);
    if (name.isEmpty())
        return false;
    bool changed = false;
    // Parents exist as keys too, as they would in the desktop registry.
    const QStringList parts = name.split(QLatin1Char('\\'));
    QString path;
    for (const QString &p : parts) {
        path = path.isEmpty() ? p : path + QLatin1Char('\\') + p;
        if (d.find(path) < 0) {
            d.keys.append({path, {}});
            changed = true;
        }
    }
    return !changed || save(d);
}

bool RegistryStore::deleteKey(const QString &key)
{
    Data d;
    if (!load(d))
        return false;
    const QString name = normaliseKey(key);
    const QString prefix = name + QLatin1Char('\\');
    const auto before = d.keys.size();
    d.keys.removeIf([&](const Data::Key &k) {
        return k.name.compare(name, Qt::CaseInsensitive) == 0 || k.name.startsWith(prefix, Qt::CaseInsensitive);
    });
    return d.keys.size() != before && save(d);
}

QStringList RegistryStore::keys() const
{
    Data d;
    load(d);
    QStringList out;
    for (const auto &k : d.keys)
        out << k.name;
    return out;
}

QStringList RegistryStore::valueNames(const QString &key) const
{
    Data d;
    QStringList out;
    if (!load(d))
        return out;
    const qsizetype i = d.find(normaliseKey(key));
    if (i >= 0)
        for (const auto &v : d.keys[i].values)
            out << v.first;
    return out;
}

std::optional<QString> RegistryStore::value(const QString &key, const QString &name) const
{
    Data d;
    if (!load(d))
        return std::nullopt;
    const qsizetype i = d.find(normaliseKey(key));
    if (i < 0)
        return std::nullopt;
    const qsizetype v = findValue(d.keys[i].values, name);
    if (v < 0)
        return std::nullopt;
    return d.keys[i].values[v].second;
}

bool RegistryStore::setValue(const QString &key, const QString &name, const QString &data)
{
    Data d;
    if (!load(d))
        return false;
    const qsizetype i = d.find(normaliseKey(key));
    if (i < 0) {
        m_error = QStringLiteral("key %1 does not exist").arg(key);
        return false;
    }
    auto &values = d.keys[i].values;
    const qsizetype v = findValue(values, name);
    if (v >= 0)
        values[v].second = data;
    else
        values.append({name, data});
    return save(d);
}

bool RegistryStore::deleteValue(const QString &key, const QString &name)
{
    Data d;
    if (!load(d))
        return false;
    const qsizetype i = d.find(normaliseKey(key));
    if (i < 0)
        return false;
    const qsizetype v = findValue(d.keys[i].values, name);
    if (v < 0)
        return false;
    d.keys[i].values.removeAt(v);
    return save(d);
}

// ---- the station's registry functions ----------------------------------

namespace registry {

namespace {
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
    if (!fullPath.startsWith(QLatin1String("HKEY_")) || fullPath.endsWith(QLatin1Char('\\'))) {
        reportFormatError(fullPath);
        return std::nullopt;
    }
    auto parts = SplitRegPath(fullPath);
    const RootKey root = RootKeyFromName(parts.first);
    if (root == RootKey::None)
        return std::nullopt;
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
    if (!raw || raw->isEmpty() || raw->size() > kReadBufferBytes)
        return QStringLiteral("0");
    QString v = *raw;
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
    if (!store.keyExists(path->first))
        return false;
    return store.setValue(path->first, valueName, data);
}

QString settingKeyPath(const QString &regKeyName, const QString &keyName)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\") + regKeyName + QStringLiteral("\\System\\") + keyName;
}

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
