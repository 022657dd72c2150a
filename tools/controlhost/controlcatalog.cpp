/*
 * Loads shared libraries that export a fixed C factory interface and catalogs the control classes
 * they serve, so that the host can create those widgets by ProgID or class id. Libraries are found
 * by a compiled-in list of names, by scanning a folder, or through paths registered under the
 * current user's CLSID keys, and every route ends in addLibrary. addLibrary skips files already
 * loaded, checks the interface version and records the classes. Problems accumulate in m_problems
 * instead of stopping a scan. Each class records its library's path, and create() finds the
 * library again through that path.
 */
#include "controlcatalog.h"

#include "shared/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

namespace controlhost {

// One loaded library, owned through m_libraries for the catalog's lifetime. The registration entry
// points may be null.
struct ControlCatalog::Library
{
    QString path;            ///< as found
    QString canonicalPath;   ///< the file it leads to
    QLibrary library;
    ShopCreateControlFn create = nullptr;
    ShopRegisterServerFn registerServer = nullptr;
    ShopUnregisterServerFn unregisterServer = nullptr;
};

ControlCatalog::ControlCatalog() = default;
ControlCatalog::~ControlCatalog() = default;

// Trims and adds braces when the first character is not '{': "ABC-1" becomes "{ABC-1}", and
// "{ABC-1}" stays as it is.
QString normalisedClassId(const QString &id)
{
    QString s = id.trimmed();
    if (!s.startsWith(QLatin1Char('{')))
        s = QLatin1Char('{') + s + QLatin1Char('}');
    return s;
}

QString ControlCatalog::defaultFolder()
{
    return QCoreApplication::applicationDirPath();
}

// SHOP_CONTROL_SONAMES is a comma-separated list in which empty entries are ignored. Names with no
// file in the folder are skipped without recording a problem; failures to load are recorded by
// addLibrary.
int ControlCatalog::addInstalled(const QString &libraryFolder)
{
    int added = 0;
    const QStringList names = QStringLiteral(SHOP_CONTROL_SONAMES).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &name : names) {
        const QString path = libraryFolder + QLatin1Char('/') + name;
        if (QFileInfo::exists(path) && addLibrary(path))
            ++added;
    }
    return added;
}

// SHOP_BIN_TO_LIBDIR is appended to the executable's folder, and cleanPath resolves any ".." in
// the result.
QString ControlCatalog::installedFolder()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" SHOP_BIN_TO_LIBDIR));
}

// Scans lib*.so files in name order. Libraries without the version export are skipped without
// recording a problem.
int ControlCatalog::addFolder(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.exists()) {
        m_problems << QStringLiteral("%1: no such folder").arg(folder);
        return 0;
    }
    int added = 0;
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("lib*.so")}, QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files) {
        // Probe without keeping libraries that are not ours: only a library
        // exporting the factory's version function is a control library.
        QLibrary probe(fi.absoluteFilePath());
        if (!probe.load())
            continue;
        const bool isControlLibrary = probe.resolve("shopControlAbiVersion") != nullptr;
        if (!isControlLibrary)
            continue; // left loaded: unloading code that may have registered types is not safe
        if (addLibrary(fi.absoluteFilePath()))
            ++added;
    }
    return added;
}

// Returns true without loading again when the same file is already in the catalog.
// canonicalFilePath is empty for a path that does not exist, in which case the path as given is
// used both as the key and for loading.
bool ControlCatalog::addLibrary(const QString &path)
{
    // Known by the name it was found under (libmetrobtn.so in the build,
    // libmetrobtn.so.1 installed), told apart by the file it leads to.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const auto &lib : m_libraries)
        if (lib->canonicalPath == (canonical.isEmpty() ? path : canonical))
            return true;

    auto lib = std::make_unique<Library>();
    lib->canonicalPath = canonical.isEmpty() ? path : canonical;
    lib->path = canonical.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    lib->library.setFileName(lib->path);
    if (!lib->library.load()) {
        m_problems << QStringLiteral("%1: %2").arg(path, lib->library.errorString());
        return false;
    }
    auto version = reinterpret_cast<ShopControlAbiVersionFn>(lib->library.resolve("shopControlAbiVersion"));
    auto classes = reinterpret_cast<ShopControlClassesFn>(lib->library.resolve("shopControlClasses"));
    lib->create = reinterpret_cast<ShopCreateControlFn>(lib->library.resolve("shopCreateControl"));
    lib->registerServer = reinterpret_cast<ShopRegisterServerFn>(lib->library.resolve("shopRegisterServer"));
    lib->unregisterServer = reinterpret_cast<ShopUnregisterServerFn>(lib->library.resolve("shopUnregisterServer"));
    // The version, class list and factory are required; registration and unregistration are
    // checked only when they are used.
    if (!version || !classes || !lib->create) {
        m_problems << QStringLiteral("%1: not a control library (class factory missing)").arg(path);
        return false;
    }
    if (version() != SHOP_CONTROL_ABI_VERSION) {
        m_problems << QStringLiteral("%1: control interface version %2, this host speaks %3")
                          .arg(path).arg(version()).arg(SHOP_CONTROL_ABI_VERSION);
        return false;
    }
    int count = 0;
    const ShopControlClass *list = classes(&count);
    // A null list registers no classes, but the library is still kept and counted.
    for (int i = 0; list && i < count; ++i) {
        ControlClassInfo info;
        info.progId = QString::fromUtf8(list[i].progId);
        info.classId = QString::fromUtf8(list[i].classId);
        info.className = QString::fromUtf8(list[i].className);
        info.typeLibrary = QString::fromUtf8(list[i].typeLibrary);
        info.description = QString::fromUtf8(list[i].description);
        info.libraryPath = lib->path;
        // The first library to serve a ProgID or class id keeps it, and a later duplicate is
        // reported and skipped. The class id is matched after find normalises it.
        if (find(info.progId) || find(info.classId)) {
            m_problems << QStringLiteral("%1: %2 is already served by %3")
                              .arg(path, info.progId, find(info.progId) ? find(info.progId)->libraryPath
                                                                         : find(info.classId)->libraryPath);
            continue;
        }
        m_classes << info;
    }
    m_libraries.push_back(std::move(lib));
    return true;
}

// Takes only keys directly under the CLSID root (no further backslash), reads each one's
// InprocServer32 path, and loads every distinct path once. Registered paths whose file is gone are
// reported.
int ControlCatalog::addRegistered()
{
    const QString root = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\CLSID\\");
    const shop::RegistryStore store = shop::RegistryStore::user();
    QStringList paths;
    for (const QString &key : store.keys()) {
        if (!key.startsWith(root, Qt::CaseInsensitive) || key.mid(root.size()).contains(QLatin1Char('\\')))
            continue;
        const auto path = store.value(key, QStringLiteral("InprocServer32"));
        if (path && !path->isEmpty() && !paths.contains(*path))
            paths << *path;
    }
    int added = 0;
    for (const QString &path : std::as_const(paths)) {
        if (!QFileInfo::exists(path)) {
            m_problems << QStringLiteral("%1: registered but missing").arg(path);
            continue;
        }
        if (addLibrary(path))
            ++added;
    }
    return added;
}

// Passes each library its own path; a library without the function counts as failed with -1.
// Returns the number of libraries that succeeded.
int ControlCatalog::registerServers()
{
    int ok = 0;
    for (const auto &lib : m_libraries) {
        const int r = lib->registerServer ? lib->registerServer(lib->path.toUtf8().constData()) : -1;
        if (r == SHOP_CONTROL_OK)
            ++ok;
        else
            m_problems << QStringLiteral("%1: registration failed (%2)").arg(lib->path).arg(r);
    }
    return ok;
}

int ControlCatalog::unregisterServers()
{
    int ok = 0;
    for (const auto &lib : m_libraries) {
        const int r = lib->unregisterServer ? lib->unregisterServer() : -1;
        if (r == SHOP_CONTROL_OK)
            ++ok;
        else
            m_problems << QStringLiteral("%1: removing the registration failed (%2)").arg(lib->path).arg(r);
    }
    return ok;
}

// The ProgID is compared trimmed and case-insensitively; the class id is compared after
// normalising, so "abc" matches "{ABC}". Classes are searched in the order they were added, and
// the first match is returned.
const ControlClassInfo *ControlCatalog::find(const QString &name) const
{
    const QString id = normalisedClassId(name);
    for (const ControlClassInfo &c : m_classes) {
        if (c.progId.compare(name.trimmed(), Qt::CaseInsensitive) == 0
            || c.classId.compare(id, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// Names not in the catalog go to each library's factory in load order, and the first widget
// returned wins. A known name goes to its own library, created by the catalogued ProgID, so a
// class id works as the name too.
QWidget *ControlCatalog::create(const QString &name, QWidget *parent, QString *error) const
{
    const ControlClassInfo *info = find(name);
    if (!info) {
        // A library may serve names it does not list (a version-independent
        // ProgID beside the versioned one): its own factory decides.
        const QByteArray utf8 = name.trimmed().toUtf8();
        for (const auto &lib : m_libraries)
            if (QWidget *w = lib->create(utf8.constData(), parent))
                return w;
        if (error)
            *error = QStringLiteral("no loaded control library serves \"%1\"").arg(name);
        return nullptr;
    }
    for (const auto &lib : m_libraries) {
        if (lib->path != info->libraryPath)
            continue;
        QWidget *w = lib->create(info->progId.toUtf8().constData(), parent);
        if (!w && error)
            *error = QStringLiteral("%1 refused to create \"%2\"").arg(QFileInfo(lib->path).fileName(), name);
        return w;
    }
    if (error)
        *error = QStringLiteral("the library of \"%1\" is not loaded").arg(name);
    return nullptr;
}

// Matches the widget's Qt class name exactly against the catalogued class names; the first match
// is returned.
const ControlClassInfo *ControlCatalog::classOf(const QWidget *control) const
{
    const QString className = QString::fromLatin1(control->metaObject()->className());
    for (const ControlClassInfo &c : m_classes)
        if (c.className == className)
            return &c;
    return nullptr;
}

QStringList ControlCatalog::libraries() const
{
    QStringList out;
    for (const auto &lib : m_libraries)
        out << lib->path;
    return out;
}

} // namespace controlhost
