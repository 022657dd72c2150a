#pragma once

#include <QString>
#include <QtGlobal>

namespace plist {

// Result codes of the printer list's scripting methods.
constexpr qint32 PLE_INVALID_PROPERTY_VALUE = qint32(0x800403E9);
constexpr qint32 PLE_INVALID_PRINTER_INDEX = qint32(0x800403EA);
constexpr qint32 PLE_FORMS_ONLY_NT = qint32(0x800403EB);
constexpr qint32 PLE_INVALID_CONSTANT = qint32(0x800403EC);
constexpr qint32 PLE_INVALID_FORM = qint32(0x800403ED);
constexpr qint32 PLE_INVALID_ORIENTATION = qint32(0x800403EE);
constexpr qint32 PLE_INVALID_PAGE = qint32(0x800403EF);
constexpr qint32 PLE_NO_LOCAL_PRINTERS = qint32(0x800403F0);
constexpr qint32 PLE_DPI_NOT_AVAILABLE = qint32(0x800403F1);
constexpr qint32 PLE_INVALID_NAME = qint32(0x800403F2);
constexpr qint32 PLE_INVALID_PAGE_NAME = qint32(0x800403F3);
constexpr qint32 PLE_INVALID_ORIENTATION_NAME = qint32(0x800403F4);
constexpr qint32 PLE_DRIVER_UNSUPPORTED = qint32(0x800403F5);

// A failed spooler step's system code as a method result.
constexpr qint32 plErrorFromSystem(int systemCode)
{
    return qint32(0x80040000u | (quint32(systemCode) & 0xFFFFu));
}

// The result of a scripting method: 0 or one of the codes above, with the
// description the host's error report carries.
struct PlResult
{
    qint32 code = 0;
    QString description;

    bool ok() const { return code == 0; }
    static PlResult success() { return {}; }
    static PlResult failure(qint32 c, const QString &text) { return {c, text}; }
};

} // namespace plist
