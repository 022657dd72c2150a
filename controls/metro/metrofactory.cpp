// The library's class factory and self-registration (see shared/shopcontrolabi.h).
#include "btnmetrostyle.h"
#include "metrobtn_export.h"
#include "shared/shopcontrolabi.h"

#include "shared/controlfactory.h"

#include <QString>

namespace cf = shop::controlfactory;

namespace {

// One entry per class the library makes; shopCreateControl builds a btnMetroStyle only when
// findClass answers 0, so another entry here needs its own branch there.
const ShopControlClass kClasses[] = {
    { btnMetroStyle::kProgId, btnMetroStyle::kClassId, "btnMetroStyle", btnMetroStyle::kTypeLibrary,
      "Flat metro-style button with caption, icon, border and tag ticker" },
};
constexpr int kClassCount = int(sizeof(kClasses) / sizeof(kClasses[0]));

} // namespace

extern "C" {

METROBTN_EXPORT int shopControlAbiVersion(void)
{
    return SHOP_CONTROL_ABI_VERSION;
}

METROBTN_EXPORT const ShopControlClass *shopControlClasses(int *count)
{
    // A null count is accepted; the caller then gets the table without its length.
    if (count)
        *count = kClassCount;
    return kClasses;
}

METROBTN_EXPORT QWidget *shopCreateControl(const char *progIdOrClassId, QWidget *parent)
{
    // The id may be the ProgID or the ClassID; any other findClass answer, including no match,
    // yields nullptr.
    if (cf::findClass(kClasses, kClassCount, progIdOrClassId) == 0)
        return new btnMetroStyle(parent);
    return nullptr;
}

METROBTN_EXPORT int shopRegisterServer(const char *libraryPath)
{
    // Without a path, the library's location is looked up from the address of its own class table.
    return cf::registerClasses(kClasses, kClassCount,
                               libraryPath ? QString::fromUtf8(libraryPath) : cf::libraryPathOf(&kClasses));
}

METROBTN_EXPORT int shopUnregisterServer(void)
{
    return cf::unregisterClasses(kClasses, kClassCount);
}

} // extern "C"
