// The class factory and self-registration of this build (see
// shopcontrolabi.h): the only symbols the library exports.
#include "capbutton.h"
#include "shared/shopcontrolabi.h"

#include "shared/controlfactory.h"

#include <QString>
#include <iterator>

#define CAPTION_STR2(x) #x
#define CAPTION_STR(x) CAPTION_STR2(x)
#define CAPTION_QT_CLASS CAPTION_STR(CAPTION_NAMESPACE) "::" CAPTION_STR(CAPTION_CLASS)

namespace cf = shop::controlfactory;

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
    if (cf::findClass(kClasses, int(std::size(kClasses)), progIdOrClassId) >= 0)
        return new CAPTION_NAMESPACE::CAPTION_CLASS(parent);
    return nullptr;
}

Q_DECL_EXPORT int shopRegisterServer(const char *libraryPath)
{
    return cf::registerClasses(kClasses, int(std::size(kClasses)),
                               libraryPath ? QString::fromUtf8(libraryPath) : cf::libraryPathOf(&kClasses));
}

Q_DECL_EXPORT int shopUnregisterServer(void)
{
    return cf::unregisterClasses(kClasses, int(std::size(kClasses)));
}

} // extern "C"
