// The library's class factory and self-registration (see shopcontrolabi.h).
#include "btnmetrostyle.h"
#include "metrobtn_export.h"
#include "shared/shopcontrolabi.h"

#include "shared/registry.h"

#include <QString>
#include <dlfcn.h>

namespace {

const ShopControlClass kClasses[] = {
    { btnMetroStyle::kProgId, btnMetroStyle::kClassId, "btnMetroStyle", btnMetroStyle::kTypeLibrary,
      "Flat metro-style button with caption, icon, border and tag ticker" },
};
constexpr int kClassCount = int(sizeof(kClasses) / sizeof(kClasses[0]));

const QString kClassesRoot = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes");

QString normalisedClassId(QString id)
{
    id = id.trimmed();
    if (!id.startsWith(QLatin1Char('{')))
        id = QLatin1Char('{') + id + QLatin1Char('}');
    return id;
}

bool matches(const ShopControlClass &c, const QString &name)
{
    return name.compare(QLatin1String(c.progId), Qt::CaseInsensitive) == 0
        || normalisedClassId(name).compare(QLatin1String(c.classId), Qt::CaseInsensitive) == 0;
}

QString ownLibraryPath()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<const void *>(&ownLibraryPath), &info) == 0 || !info.dli_fname)
        return QString();
    return QString::fromLocal8Bit(info.dli_fname);
}

} // namespace

extern "C" {

METROBTN_EXPORT int shopControlAbiVersion(void)
{
    return SHOP_CONTROL_ABI_VERSION;
}

METROBTN_EXPORT const ShopControlClass *shopControlClasses(int *count)
{
    if (count)
        *count = kClassCount;
    return kClasses;
}

METROBTN_EXPORT QWidget *shopCreateControl(const char *progIdOrClassId, QWidget *parent)
{
    if (!progIdOrClassId)
        return nullptr;
    const QString name = QString::fromUtf8(progIdOrClassId);
    if (matches(kClasses[0], name))
        return new btnMetroStyle(parent);
    return nullptr;
}

METROBTN_EXPORT int shopRegisterServer(const char *libraryPath)
{
    const QString path = libraryPath ? QString::fromUtf8(libraryPath) : ownLibraryPath();
    if (path.isEmpty())
        return SHOP_CONTROL_E_PATH;
    shop::RegistryStore store = shop::RegistryStore::user();
    for (const ShopControlClass &c : kClasses) {
        const QString progKey = kClassesRoot + QLatin1Char('\\') + QLatin1String(c.progId);
        const QString clsKey = kClassesRoot + QStringLiteral("\\CLSID\\") + QLatin1String(c.classId);
        const bool ok = store.createKey(progKey)
            && store.setValue(progKey, QStringLiteral("CLSID"), QLatin1String(c.classId))
            && store.createKey(clsKey)
            && store.setValue(clsKey, QStringLiteral("ProgID"), QLatin1String(c.progId))
            && store.setValue(clsKey, QStringLiteral("ClassName"), QLatin1String(c.className))
            && store.setValue(clsKey, QStringLiteral("TypeLib"), QLatin1String(c.typeLibrary))
            && store.setValue(clsKey, QStringLiteral("InprocServer32"), path);
        if (!ok)
            return SHOP_CONTROL_E_REGISTRY;
    }
    return SHOP_CONTROL_OK;
}

METROBTN_EXPORT int shopUnregisterServer(void)
{
    shop::RegistryStore store = shop::RegistryStore::user();
    for (const ShopControlClass &c : kClasses) {
        const QString progKey = kClassesRoot + QLatin1Char('\\') + QLatin1String(c.progId);
        const QString clsKey = kClassesRoot + QStringLiteral("\\CLSID\\") + QLatin1String(c.classId);
        // A key that is already gone is what we wanted.
        if (store.keyExists(progKey) && !store.deleteKey(progKey))
            return SHOP_CONTROL_E_REGISTRY;
        if (store.keyExists(clsKey) && !store.deleteKey(clsKey))
            return SHOP_CONTROL_E_REGISTRY;
    }
    return SHOP_CONTROL_OK;
}

} // extern "C"
