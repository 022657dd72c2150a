// The library's class factory and self-registration, in the C interface all
// control libraries of the shop share (shared/shopcontrolabi.h).
#include "xpskinbtn_export.h"
#include "xpstylebutton.h"

#include "shared/shopcontrolabi.h"
#include "shared/controlfactory.h"

#include <QString>
#include <iterator>

namespace cf = shop::controlfactory;

namespace {

// A one-entry table, so std::size passes a length of 1 to every function below, and index 0 is the
// XPStyleButton entry.
const ShopControlClass kClasses[] = {
    { XPStyleButton::kProgId, XPStyleButton::kClassId, "XPStyleButton", XPStyleButton::kTypeLibrary,
      "Skinned XP-style push button in two colour schemes" },
};

} // namespace

extern "C" {

XPSKINBTN_EXPORT int shopControlAbiVersion(void)
{
    return SHOP_CONTROL_ABI_VERSION;
}

XPSKINBTN_EXPORT const ShopControlClass *shopControlClasses(int *count)
{
    // count may be null. The table pointer is returned either way, and it stays valid for as long
    // as the library is loaded because the array has static storage.
    if (count)
        *count = int(std::size(kClasses));
    return kClasses;
}

XPSKINBTN_EXPORT QWidget *shopCreateControl(const char *progIdOrClassId, QWidget *parent)
{
    // Only a findClass result of 0 builds a button, which Qt makes a child of parent when one is
    // given. Any other result returns nullptr.
    if (cf::findClass(kClasses, int(std::size(kClasses)), progIdOrClassId) == 0)
        return new XPStyleButton(parent);
    return nullptr;
}

XPSKINBTN_EXPORT int shopRegisterServer(const char *libraryPath)
{
    // With no path given, libraryPathOf receives the address of kClasses, which lies inside this
    // library's own image.
    return cf::registerClasses(kClasses, int(std::size(kClasses)),
                               libraryPath ? QString::fromUtf8(libraryPath) : cf::libraryPathOf(&kClasses));
}

XPSKINBTN_EXPORT int shopUnregisterServer(void)
{
    return cf::unregisterClasses(kClasses, int(std::size(kClasses)));
}

} // extern "C"
