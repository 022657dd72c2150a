#pragma once

#include "plistctl_export.h"

#include "core/plerrors.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class PrinterListCtrl;

namespace plist {

// Dispatch failures, with the codes and texts hosts of dispatch interfaces know.
constexpr qint32 DISP_E_MEMBERNOTFOUND = qint32(0x80020003);
constexpr qint32 DISP_E_TYPEMISMATCH = qint32(0x80020005);
constexpr qint32 DISP_E_UNKNOWNNAME = qint32(0x80020006);
constexpr qint32 DISP_E_OVERFLOW = qint32(0x8002000A);
constexpr qint32 DISP_E_BADPARAMCOUNT = qint32(0x8002000E);

// The scripting interface of the printer list as a table: every member of
// IPrinterListCtrl and IPrinterListCtrl2 with its dispatch id, reachable by
// id or by name (names match without regard to case, as dispatch names do),
// with variant arguments converted to the member's types and lists returned
// as variant lists (index 0 first).
class PLISTCTL_EXPORT PrinterListDispatch
{
public:
    // PropertyPutRef is taken as a put: only Font is an object, and it is copied.
    enum Flag { Method = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8 };

    enum class Type { None, I2, I4, Bool, Text, Color, Font, TextList, I2List, DpiPair };

    struct Member
    {
        qint32 dispId;
        const char *name;
        const char *interfaceName; // "IPrinterListCtrl" or "IPrinterListCtrl2"
        bool isProperty;
        QList<Type> arguments;     // of the method (or of the put, one value)
        Type result;               // of the method or the get
    };

    static const QList<Member> &members();
    static const Member *find(qint32 dispId);
    static std::optional<qint32> idOfName(const QString &name);

    // flags: Method, PropertyGet, PropertyPut, or 0 to let the member decide
    // (a property is read without arguments and written with one).
    static PlResult invoke(PrinterListCtrl &ctrl, qint32 dispId, int flags, const QVariantList &args, QVariant *result);
    static PlResult invoke(PrinterListCtrl &ctrl, const QString &name, int flags, const QVariantList &args, QVariant *result);
};

} // namespace plist
