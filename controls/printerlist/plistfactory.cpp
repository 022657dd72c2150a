// The library's class factory and self-registration (see shared/shopcontrolabi.h).
#include "plcproppagedlg.h"
#include "plistctl_export.h"
#include "printerlistctrl.h"
#include "shared/controlfactory.h"
#include "shared/registry.h"
#include "shared/shopcontrolabi.h"

#include <QString>

namespace {

// The index order matters. shopCreateControl maps index 0 to PrinterListCtrl and index 1 to the
// property page, registration adds the control-only entries for index 0 alone, and
// kVersionIndependent must stay parallel to this array.
const ShopControlClass kClasses[] = {
    { PrinterListCtrl::kProgId, PrinterListCtrl::kClassId, "PrinterListCtrl", PrinterListCtrl::kTypeLibrary,
      PrinterListCtrl::kDescription },
    { PLCPropPageDlg::kProgId, PLCPropPageDlg::kClassId, "PLCPropPageDlg", PrinterListCtrl::kTypeLibrary,
      PLCPropPageDlg::kDescription },
};
// The count follows the array automatically, but the switch in shopCreateControl and
// kVersionIndependent must be extended by hand.
constexpr int kClassCount = int(sizeof(kClasses) / sizeof(kClasses[0]));

// The version-independent ProgIDs, in the order of kClasses.
const char *const kVersionIndependent[] = {
    PrinterListCtrl::kVersionIndependentProgId,
    PLCPropPageDlg::kVersionIndependentProgId,
};

// Accepts the versioned ProgID, the version-independent ProgID or the class id, all compared
// without regard to case. The class id is passed through bracedClassId before the comparison.
// Returns -1 when nothing matches.
int classIndex(const QString &name)
{
    for (int i = 0; i < kClassCount; ++i) {
        const ShopControlClass &c = kClasses[i];
        if (name.compare(QLatin1String(c.progId), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String(kVersionIndependent[i]), Qt::CaseInsensitive) == 0
            || shop::controlfactory::bracedClassId(name).compare(QLatin1String(c.classId), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// This library also writes the version-independent ProgIDs and the marks
// of an insertable control, so it builds its keys itself.
QString key(const char *a, const char *b = nullptr)
{
    // With b, the result is the class-id key and a is ignored; callers pass "CLSID" as a. Without
    // b, it is the ProgID key of a.
    return b ? shop::controlfactory::classIdKey(b) : shop::controlfactory::progIdKey(a);
}

} // namespace

extern "C" {

PLISTCTL_EXPORT int shopControlAbiVersion(void)
{
    return SHOP_CONTROL_ABI_VERSION;
}

PLISTCTL_EXPORT const ShopControlClass *shopControlClasses(int *count)
{
    // count may be null. The array is static, so the returned pointer stays valid.
    if (count)
        *count = kClassCount;
    return kClasses;
}

PLISTCTL_EXPORT QWidget *shopCreateControl(const char *progIdOrClassId, QWidget *parent)
{
    // A null name and an unknown name (index -1) both return nullptr.
    if (!progIdOrClassId)
        return nullptr;
    switch (classIndex(QString::fromUtf8(progIdOrClassId))) {
    case 0:
        return new PrinterListCtrl(parent);
    case 1:
        return new PLCPropPageDlg(parent);
    default:
        return nullptr;
    }
}

PLISTCTL_EXPORT int shopRegisterServer(const char *libraryPath)
{
    // With no path given, the library is located from the address of its own kClasses data. An
    // empty result fails before anything is written.
    const QString path = libraryPath ? QString::fromUtf8(libraryPath) : shop::controlfactory::libraryPathOf(&kClasses);
    if (path.isEmpty())
        return SHOP_CONTROL_E_PATH;
    shop::RegistryStore store = shop::RegistryStore::user();
    for (int i = 0; i < kClassCount; ++i) {
        const ShopControlClass &c = kClasses[i];
        const QString progKey = key(c.progId);
        const QString indepKey = key(kVersionIndependent[i]);
        const QString clsKey = key("CLSID", c.classId);
        const QString clsId = QLatin1String(c.classId);
        // The chain stops at the first failed write. Keys already written, including those of
        // earlier classes, are left in place.
        bool ok = store.createKey(progKey)
            && store.setValue(progKey, QString(), QLatin1String(c.description))
            && store.setValue(progKey, QStringLiteral("CLSID"), clsId)
            && store.createKey(indepKey)
            && store.setValue(indepKey, QString(), QLatin1String(c.description))
            && store.setValue(indepKey, QStringLiteral("CLSID"), clsId)
            && store.setValue(indepKey, QStringLiteral("CurVer"), QLatin1String(c.progId))
            && store.createKey(clsKey)
            && store.setValue(clsKey, QString(), QLatin1String(c.description))
            && store.setValue(clsKey, QStringLiteral("ProgID"), QLatin1String(c.progId))
            && store.setValue(clsKey, QStringLiteral("VersionIndependentProgID"), QLatin1String(kVersionIndependent[i]))
            && store.setValue(clsKey, QStringLiteral("ClassName"), QLatin1String(c.className))
            && store.setValue(clsKey, QStringLiteral("TypeLib"), QLatin1String(c.typeLibrary))
            && store.setValue(clsKey, QStringLiteral("InprocServer32"), path)
            && store.setValue(clsKey, QStringLiteral("ThreadingModel"), QStringLiteral("Apartment"))
            && store.setValue(clsKey, QStringLiteral("Programmable"), QString());
        // Only index 0, the list control itself, gets these entries; the property page does not.
        if (ok && i == 0) {
            // The control is also insertable, marked as a control, shows
            // bitmap 101 in toolboxes and carries its status bits.
            ok = store.setValue(clsKey, QStringLiteral("Control"), QString())
                && store.setValue(clsKey, QStringLiteral("Insertable"), QString())
                && store.setValue(clsKey, QStringLiteral("ToolboxBitmap32"), path + QStringLiteral(", 101"))
                && store.setValue(clsKey, QStringLiteral("MiscStatus"), QStringLiteral("131473"))
                && store.setValue(clsKey, QStringLiteral("TypeLibId"), QLatin1String(PrinterListCtrl::kTypeLibraryId))
                && store.setValue(clsKey, QStringLiteral("Version"), QStringLiteral("1.0"));
        }
        if (!ok)
            return SHOP_CONTROL_E_REGISTRY;
    }
    return SHOP_CONTROL_OK;
}

PLISTCTL_EXPORT int shopUnregisterServer(void)
{
    shop::RegistryStore store = shop::RegistryStore::user();
    for (int i = 0; i < kClassCount; ++i) {
        // The same three keys that registration creates for each class are removed here. A
        // deletion failure stops the loop, leaving the keys of later classes in place.
        const QString keys[] = { key(kClasses[i].progId), key(kVersionIndependent[i]), key("CLSID", kClasses[i].classId) };
        // A key that is already gone is what we wanted.
        for (const QString &k : keys)
            if (store.keyExists(k) && !store.deleteKey(k))
                return SHOP_CONTROL_E_REGISTRY;
    }
    return SHOP_CONTROL_OK;
}

} // extern "C"
