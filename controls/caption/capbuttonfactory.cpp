// The class factory and self-registration of this build (see
// shopcontrolabi.h): the only symbols the library exports.
#include "capbutton.h"
#include "shared/shopcontrolabi.h"

#include "shared/registry.h"

#include <QString>
#include <dlfcn.h>

#define CAPTION_STR2(x) #x
#define CAPTION_STR(x) CAPTION_STR2(x)
#define CAPTION_QT_CLASS CAPTION_STR(CAPTION_NAMESPACE) "::" CAPTION_STR(CAPTION_CLASS)

namespace {

#if defined(CAPTION_CENTERED)
const ShopControlClass kClasses[] = {
    {"TyCapButtonResizeCenter.capButtonResize", "{F82DC56F-98B4-49D7-85BB-96FBB3EE4DF0}", CAPTION_QT_CLASS,
     "TyCapButtonResizeCenter", "Picture button with a centred caption, disabled and selected looks"},
};
#elif defined(CAPTION_FOLLOWS_RESIZE)
const ShopControlClass kClasses[] = {
    {"TyCapButtonResize.capButtonResize", "{C1056927-A5C2-487D-A6FE-E0C7C69D3B9A}", CAPTION_QT_CLASS,
     "TyCapButtonResize", "Picture button whose caption and pictures follow its width"},
};
#else
const ShopControlClass kClasses[] = {
    {"TyCapButton.capButton", "{9E4B748A-81FD-48B4-AEC1-F0D5B84EADBB}", CAPTION_QT_CLASS,
     "TyCapButton", "Picture button as wide as its caption"},
};
#endif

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

} // namespace

extern "C" {

Q_DECL_EXPORT int shopControlAbiVersion(void)
{
    return SHOP_CONTROL_ABI_VERSION;
}

Q_DECL_EXPORT const ShopControlClass *shopControlClasses(int *count)
{
    if (count)
        *count = int(std::size(kClasses));
    return kClasses;
}

Q_DECL_EXPORT QWidget *shopCreateControl(const char *progIdOrClassId, QWidget *parent)
{
    if (!progIdOrClassId)
        return nullptr;
    const QString name = QString::fromUtf8(progIdOrClassId);
    for (const ShopControlClass &c : kClasses) {
        if (matches(c, name))
            return new CAPTION_NAMESPACE::CAPTION_CLASS(parent);
    }
    return nullptr;
}

Q_DECL_EXPORT int shopRegisterServer(const char *libraryPath)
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

Q_DECL_EXPORT int shopUnregisterServer(void)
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
