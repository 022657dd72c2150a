/*
 * Expands into a one-row class table and the C functions that serve it, all answering from that
 * row. The row joins the class's own ProgID, class id and type library with the Qt class name and
 * description given to the macro. Creation looks the requested name up in the row and builds the
 * button under the given parent. Registration and unregistration hand the same row to the shared
 * control factory.
 */
#pragma once
// The class factory and self-registration of one caption button library
// (see shared/shopcontrolabi.h). Each library names its one class with
// SHOP_CAPTION_FACTORY in its own factory source; these five functions are
// then the library's C entry points.
#include "shared/controlfactory.h"
#include "shared/shopcontrolabi.h"

#include <QString>

// The table sits in an unnamed namespace, so each library keeps its own copy. The five extern "C"
// names have no such scope, so the macro can appear only once per library. The count is written
// only through a non-null pointer and is always 1. A name that findClass does not find in the row
// yields nullptr and creates no widget. With no library path given, registration asks for the path
// of the library that holds kClasses, which is the library the macro expanded into.
#define SHOP_CAPTION_FACTORY(ButtonClass, qtClassName, description)                                   \
    namespace {                                                                                       \
    const ShopControlClass kClasses[] = {                                                             \
        {ButtonClass::kProgId, ButtonClass::kClassId, qtClassName, ButtonClass::kTypeLibrary, description}, \
    };                                                                                                \
    }                                                                                                 \
    extern "C" {                                                                                      \
    Q_DECL_EXPORT int shopControlAbiVersion(void) { return SHOP_CONTROL_ABI_VERSION; }               \
    Q_DECL_EXPORT const ShopControlClass *shopControlClasses(int *count)                             \
    {                                                                                                 \
        if (count)                                                                                    \
            *count = 1;                                                                               \
        return kClasses;                                                                              \
    }                                                                                                 \
    Q_DECL_EXPORT QWidget *shopCreateControl(const char *progIdOrClassId, QWidget *parent)           \
    {                                                                                                 \
        if (shop::controlfactory::findClass(kClasses, 1, progIdOrClassId) >= 0)                       \
            return new ButtonClass(parent);                                                           \
        return nullptr;                                                                               \
    }                                                                                                 \
    Q_DECL_EXPORT int shopRegisterServer(const char *libraryPath)                                    \
    {                                                                                                 \
        return shop::controlfactory::registerClasses(                                                 \
            kClasses, 1, libraryPath ? QString::fromUtf8(libraryPath) : shop::controlfactory::libraryPathOf(&kClasses)); \
    }                                                                                                 \
    Q_DECL_EXPORT int shopUnregisterServer(void) { return shop::controlfactory::unregisterClasses(kClasses, 1); } \
    }
