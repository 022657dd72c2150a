/*
 * Finds control classes by ProgID or class id and writes or removes their per-user registry keys.
 * findClass matches names through nameMatches and bracedClassId. registerClasses stores the
 * library path it is given, such as one from libraryPathOf, with each class. unregisterClasses
 * deletes the two keys per class that progIdKey and classIdKey build.
 */
#include "controlfactory.h"

#include "registry.h"

#include <dlfcn.h>

namespace shop::controlfactory {

namespace {
const QString kClassesRoot = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes");
}

QString bracedClassId(QString id)
{
    // The id is trimmed first, so " 1234-ab " becomes "{1234-ab}"; a value that already starts
    // with a brace is left as it is.
    id = id.trimmed();
    if (!id.startsWith(QLatin1Char('{')))
        id = QLatin1Char('{') + id + QLatin1Char('}');
    return id;
}

bool nameMatches(const ShopControlClass &c, const QString &name)
{
    // A ProgID matches after trimming and a class id after bracing, so "1234-AB" and "{1234-ab}"
    // name the same class.
    return name.trimmed().compare(QLatin1String(c.progId), Qt::CaseInsensitive) == 0
        || bracedClassId(name).compare(QLatin1String(c.classId), Qt::CaseInsensitive) == 0;
}

int findClass(const ShopControlClass *classes, int count, const char *progIdOrClassId)
{
    // A null name matches no class; otherwise the first matching entry in the table wins.
    if (!progIdOrClassId)
        return -1;
    const QString name = QString::fromUtf8(progIdOrClassId);
    for (int i = 0; i < count; ++i)
        if (nameMatches(classes[i], name))
            return i;
    return -1;
}

QString libraryPathOf(const void *address)
{
    Dl_info info {};
    // dladdr returns 0 when the address lies in no loaded object, and this then gives an empty
    // path, which registerClasses rejects with SHOP_CONTROL_E_PATH.
    if (dladdr(address, &info) == 0 || !info.dli_fname)
        return QString();
    return QString::fromLocal8Bit(info.dli_fname);
}

QString progIdKey(const char *progId) { return kClassesRoot + QLatin1Char('\\') + QLatin1String(progId); }

QString classIdKey(const char *classId) { return kClassesRoot + QStringLiteral("\\CLSID\\") + QLatin1String(classId); }

int registerClasses(const ShopControlClass *classes, int count, const QString &libraryPath)
{
    if (libraryPath.isEmpty())
        return SHOP_CONTROL_E_PATH;
    RegistryStore store = RegistryStore::user();
    for (int i = 0; i < count; ++i) {
        const ShopControlClass &c = classes[i];
        const QString progKey = progIdKey(c.progId);
        const QString clsKey = classIdKey(c.classId);
        // The chain stops at the first failing write, and classes written before it stay in the
        // store.
        const bool ok = store.createKey(progKey)
            && store.setValue(progKey, QStringLiteral("CLSID"), QLatin1String(c.classId))
            && store.createKey(clsKey)
            && store.setValue(clsKey, QStringLiteral("ProgID"), QLatin1String(c.progId))
            && store.setValue(clsKey, QStringLiteral("ClassName"), QLatin1String(c.className))
            && store.setValue(clsKey, QStringLiteral("TypeLib"), QLatin1String(c.typeLibrary))
            && store.setValue(clsKey, QStringLiteral("InprocServer32"), libraryPath);
        if (!ok)
            return SHOP_CONTROL_E_REGISTRY;
    }
    return SHOP_CONTROL_OK;
}

int unregisterClasses(const ShopControlClass *classes, int count)
{
    RegistryStore store = RegistryStore::user();
    for (int i = 0; i < count; ++i) {
        for (const QString &key : {progIdKey(classes[i].progId), classIdKey(classes[i].classId)}) {
            // A key that is absent counts as removed, and the loop stops at the first delete that
            // fails.
            if (store.keyExists(key) && !store.deleteKey(key))
                return SHOP_CONTROL_E_REGISTRY;
        }
    }
    return SHOP_CONTROL_OK;
}

} // namespace shop::controlfactory
