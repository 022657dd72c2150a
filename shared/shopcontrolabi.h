#pragma once
// The small C interface every control library of the shop exports, so that a
// host (the station, controlhost, the Designer plugin collection) can load
// any of them with QLibrary and create a control knowing only its ProgID or
// class id, the way the shop's programs always found their controls.
//
// A library exports these five functions with C linkage:
//
//   int                      shopControlAbiVersion(void);
//   const ShopControlClass  *shopControlClasses(int *count);
//   QWidget                 *shopCreateControl(const char *progIdOrClassId, QWidget *parent);
//   int                      shopRegisterServer(const char *libraryPath);
//   int                      shopUnregisterServer(void);
//
// Hosts resolve them per library handle (QLibrary::resolve), so several
// control libraries can live in one process although they use the same names.
// Strings are UTF-8 and owned by the library; they live as long as it is loaded.

#ifdef __cplusplus
class QWidget;
extern "C" {
#else
typedef struct QWidget QWidget;
#endif

/// Bumped when a function or a field below changes meaning.
#define SHOP_CONTROL_ABI_VERSION 1

/// One creatable class of a library.
typedef struct ShopControlClass {
    const char *progId;      /* "TyMetroButtons.btnMetroStyle" */
    const char *classId;     /* "{87D710CD-E17B-49BA-8335-9CD255B4DDCE}", braces included */
    const char *className;   /* the Qt class name (QMetaObject::className) */
    const char *typeLibrary; /* "TyMetroButtons" */
    const char *description; /* one line for pickers and registration */
} ShopControlClass;

/// Success of shopRegisterServer / shopUnregisterServer.
#define SHOP_CONTROL_OK 0
/// The registry store could not be written (see the store's file).
#define SHOP_CONTROL_E_REGISTRY 1
/// The library could not tell where it was loaded from and none was given.
#define SHOP_CONTROL_E_PATH 2

typedef int (*ShopControlAbiVersionFn)(void);
typedef const ShopControlClass *(*ShopControlClassesFn)(int *count);
/// Matches a ProgID or a class id (with or without braces) without regard to
/// case; returns nullptr for a name the library does not serve. The widget
/// belongs to `parent` (or to the caller when parent is null).
typedef QWidget *(*ShopCreateControlFn)(const char *progIdOrClassId, QWidget *parent);
/// Records every class of the library in the per-user registry store:
///   HKEY_CURRENT_USER\Software\Classes\<ProgID>            CLSID = <class id>
///   HKEY_CURRENT_USER\Software\Classes\CLSID\<class id>    ProgID, ClassName, TypeLib, InprocServer32 = library path
/// A null libraryPath means "where this library was loaded from".
typedef int (*ShopRegisterServerFn)(const char *libraryPath);
/// Removes the keys written by shopRegisterServer.
typedef int (*ShopUnregisterServerFn)(void);

#ifdef __cplusplus
}
#endif
