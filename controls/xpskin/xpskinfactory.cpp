// The library's class factory and self-registration, in the C interface all
// control libraries of the shop share (shared/shopcontrolabi.h).
#include "xpskinbtn_export.h"
#include "xpstylebutton.h"

#include "shared/shopcontrolabi.h"
#include "shared/registry.h"

#include <QString>
#include <dlfcn.h>

namespace {

const ShopControlClass kClasses[] = {
    { XPStyleButton::kProgId, XPStyleButton::kClassId, "XPStyleButton", XPStyleButton::kTypeLibrary,
      "Skinned XP-style push button in two colour schemes" },
};

const QString kClassesRoot = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes");

QString bracedClassId(QString id)
{
    id = id.trimmed();
    if (!id.startsWith(QLatin1Char('{')))
        id = QLatin1Char('{') + id + QLatin1Char('}');
    return id;
}

bool matches(const ShopControlClass &c, const QString &name)
{
    return name.trimmed().compare(QLatin1String(c.progId), Qt::CaseInsensitive) == 0
        || bracedClassId(name).compare(QLatin1String(c.classId), Qt::CaseInsensitive) == 0;
}

QString ownLibraryPath()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<const void *>(&ownLibraryPath), &info) == 0 || !info.dli_fname)
        return QString();
    return QString::fromLocal8Bit(info.dli_fname);
}

QString progIdKey(const ShopControlClass &c)
{
    return kClassesRoot + QLatin1Char('\\') + QLatin1String(c.progId);
}

QString classIdKey(const ShopControlClass &c)
{
    return kClassesRoot + QStringLiteral("\\CLSID\\") + QLatin1String(c.classId);
}

} // namespace

extern "C" {

XPSKINBTN_EXPORT int shopControlAbiVersion(void)
{
    return SHOP_CONTROL_ABI_VERSION;
}

XPSKINBTN_EXPORT const ShopControlClass *shopControlClasses(int *count)
{
    if (count)
        *count = int(std::size(kClasses));
    return kClasses;
}

XPSKINBTN_EXPORT QWidget *shopCreateControl(const char *progIdOrClassId, QWidget *parent)
{
    if (!progIdOrClassId)
        return nullptr;
    if (matches(kClasses[0], QString::fromUtf8(progIdOrClassId)))
        return new XPStyleButton(parent);
    return nullptr;
}

XPSKINBTN_EXPORT int shopRegisterServer(const char *libraryPath)
{
    const QString path = libraryPath ? QString::fromUtf8(libraryPath) : ownLibraryPath();
    if (path.isEmpty())
        return SHOP_CONTROL_E_PATH;
    shop::RegistryStore store = shop::RegistryStore::user();
    for (const ShopControlClass &c : kClasses) {
        const bool ok = store.createKey(progIdKey(c))
            && store.setValue(progIdKey(c), QStringLiteral("CLSID"), QLatin1String(c.classId))
            && store.createKey(classIdKey(c))
            && store.setValue(classIdKey(c), QStringLiteral("ProgID"), QLatin1String(c.progId))
            && store.setValue(classIdKey(c), QStringLiteral("ClassName"), QLatin1String(c.className))
            && store.setValue(classIdKey(c), QStringLiteral("TypeLib"), QLatin1String(c.typeLibrary))
            && store.setValue(classIdKey(c), QStringLiteral("InprocServer32"), path);
        if (!ok)
            return SHOP_CONTROL_E_REGISTRY;
    }
    return SHOP_CONTROL_OK;
}

XPSKINBTN_EXPORT int shopUnregisterServer(void)
{
    shop::RegistryStore store = shop::RegistryStore::user();
    for (const ShopControlClass &c : kClasses) {
        // A key that is already gone is what was asked for.
        if (store.keyExists(progIdKey(c)) && !store.deleteKey(progIdKey(c)))
            return SHOP_CONTROL_E_REGISTRY;
        if (store.keyExists(classIdKey(c)) && !store.deleteKey(classIdKey(c)))
            return SHOP_CONTROL_E_REGISTRY;
    }
    return SHOP_CONTROL_OK;
}

} // extern "C"
