#pragma once
#include "shopcontrolabi.h"

#include <QString>

// What every control library's class factory and self-registration share:
// matching a ProgID or class id, finding the library's own file, and the
// per-user registry keys of a class.
namespace shop::controlfactory {

/// "{...}" whether or not the caller wrote the braces.
QString bracedClassId(QString id);
/// Whether the name is the class's ProgID or class id, without regard to case.
bool nameMatches(const ShopControlClass &c, const QString &name);
/// Index of the class a ProgID or class id names, or -1.
int findClass(const ShopControlClass *classes, int count, const char *progIdOrClassId);

/// The file of the shared library that holds `address`. Pass the address of
/// something with internal linkage in the calling library (its class table):
/// every control library carries a copy of this code, so an address of this
/// code itself could name another library.
QString libraryPathOf(const void *address);

/// HKEY_CURRENT_USER\Software\Classes\<progId>
QString progIdKey(const char *progId);
/// HKEY_CURRENT_USER\Software\Classes\CLSID\<classId>
QString classIdKey(const char *classId);

/// Writes each class's ProgID key (CLSID) and class id key (ProgID,
/// ClassName, TypeLib, InprocServer32 = the library path) into the per-user
/// registry store. Returns SHOP_CONTROL_OK, _E_PATH or _E_REGISTRY.
int registerClasses(const ShopControlClass *classes, int count, const QString &libraryPath);
/// Removes what registerClasses wrote; keys already gone are fine.
int unregisterClasses(const ShopControlClass *classes, int count);

} // namespace shop::controlfactory
