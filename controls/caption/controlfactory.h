#pragma once
// What a host needs to use a control library without linking it: open the
// library, look the two C functions up by name, create controls by ProgID or
// class id and drive them through their meta-object (properties, signals,
// invokable methods). This header is all a host includes.
#include <QtGlobal>

class QWidget;

extern "C" {

/// One class the library offers, as it registers itself with hosts.
struct ShopControlClass
{
    const char *progId;    ///< e.g. "TyCapButton.capButton"
    const char *classId;   ///< "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    const char *className; ///< the class name hosts know the control by
};

/// The class factory: a new control for a ProgID or class id (case does not
/// matter, braces around the class id are optional), or null when this
/// library does not offer it. The caller owns the widget (or its parent does).
typedef QWidget *(*ShopCreateControlFn)(const char *progIdOrClsid, QWidget *parent);

/// The registration list: the classes of this library, *count set to their number.
typedef const ShopControlClass *(*ShopControlClassesFn)(int *count);

} // extern "C"
