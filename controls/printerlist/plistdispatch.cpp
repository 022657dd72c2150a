/*
 * Maps the printer list's scripting interface onto PrinterListCtrl calls. A static table holds
 * each member's dispatch id, name, interface, property flag, and argument and result types.
 * Callers turn a name into an id with a case-insensitive scan, then invoke by id. invoke checks
 * the call flags and argument count against the table entry, converts each variant argument
 * through Args, and calls the matching control method. Arguments are all converted before the
 * call, so a failed conversion means the control is not called. Results come back as variants:
 * 16-bit numbers widened to int, lists as QVariantList, and the DPI pair as a two-element list.
 */
#include "plistdispatch.h"

#include "printerlistctrl.h"

#include <QFont>

#include <cmath>
#include <limits>

namespace plist {
namespace {

using T = PrinterListDispatch::Type;
// Member.interfaceName keeps a pointer to these literals, so every entry of one interface shares
// the same string.
constexpr const char *I1 = "IPrinterListCtrl";
constexpr const char *I2n = "IPrinterListCtrl2";

// Ids and names are each unique, so find and idOfName match at most one entry. invoke reads only
// the argument count, the property flag and whether the result is None from here. The actual
// conversion for each id is chosen by invoke's switches, so any change to a member's types must be
// made in both places.
const QList<PrinterListDispatch::Member> kMembers = {
    // Stock properties.
    { -501, "BackColor", I1, true, { T::Color }, T::Color },
    { -512, "Font", I1, true, { T::Font }, T::Font },
    { -513, "ForeColor", I1, true, { T::Color }, T::Color },
    { -514, "Enabled", I1, true, { T::Bool }, T::Bool },
    { -516, "TabStop", I1, true, { T::Bool }, T::Bool },
    { -519, "BorderVisible", I1, true, { T::Bool }, T::Bool },
    { -520, "Appearance", I1, true, { T::I2 }, T::I2 },
    // IPrinterListCtrl.
    { 1, "PlGetBinNames", I1, false, { T::I2 }, T::TextList },
    { 2, "PlGetBinConstants", I1, false, { T::I2 }, T::I2List },
    { 3, "PlGetFormNames", I1, false, { T::I2 }, T::TextList },
    { 4, "PlGetOrientationConstants", I1, false, { T::I2 }, T::I2List },
    { 5, "PlGetOrientationNames", I1, false, { T::I2 }, T::TextList },
    { 6, "PlGetPaperNames", I1, false, { T::I2 }, T::TextList },
    { 7, "PlGetPaperConstants", I1, false, { T::I2 }, T::I2List },
    { 8, "PlSetBin", I1, false, { T::I2, T::I2 }, T::None },
    { 9, "PlSetForm", I1, false, { T::I2, T::Text }, T::None },
    { 10, "PlSetOrientation", I1, false, { T::I2, T::I2 }, T::None },
    { 11, "PlSetPaper", I1, false, { T::I2, T::I2 }, T::None },
    { 12, "PlGetDefaultPrinter", I1, false, {}, T::I2 },
    { 13, "PlSetDefaultPrinter", I1, false, { T::I2 }, T::None },
    { 14, "PlGetPrinterName", I1, false, { T::I2 }, T::Text },
    { 15, "PlGetDriverName", I1, false, { T::I2 }, T::Text },
    { 16, "PlGetPortName", I1, false, { T::I2 }, T::Text },
    { 17, "PlGetSelectedIndex", I1, false, {}, T::I2 },
    { 18, "PlSetSelectedIndex", I1, false, { T::I2 }, T::None },
    { 19, "PlGetBin", I1, false, { T::I2 }, T::Text },
    { 20, "PlGetOrientation", I1, false, { T::I2 }, T::Text },
    { 21, "PlGetForm", I1, false, { T::I2 }, T::Text },
    { 22, "PlGetPaper", I1, false, { T::I2 }, T::Text },
    { 23, "Visible", I1, true, { T::I4 }, T::I4 },
    { 24, "PlGetAvailableBinName", I1, false, { T::I2, T::I2 }, T::Text },
    { 25, "PlGetAvailableBinConstant", I1, false, { T::I2, T::Text }, T::I2 },
    { 26, "PlGetAvailablePaperName", I1, false, { T::I2, T::I2 }, T::Text },
    { 27, "PlGetAvailablePaperConstant", I1, false, { T::I2, T::Text }, T::I2 },
    { 28, "PlGetAvailableOrientationName", I1, false, { T::I2, T::I2 }, T::Text },
    { 29, "PlGetAvailableOrientationConstant", I1, false, { T::I2, T::Text }, T::I2 },
    { 30, "PlGetPrinterCount", I1, false, {}, T::I2 },
    { -552, "AboutBox", I1, false, {}, T::None },
    // IPrinterListCtrl2.
    { 31, "PlSetDuplex", I2n, false, { T::I2, T::I2 }, T::None },
    { 32, "PlGetDuplex", I2n, false, { T::I2 }, T::Text },
    { 33, "PlGetAvailableDuplexConstant", I2n, false, { T::I2, T::Text }, T::I2 },
    { 34, "PlGetAvailableDuplexName", I2n, false, { T::I2, T::I2 }, T::Text },
    { 35, "PlGetDuplexConstants", I2n, false, { T::I2 }, T::I2List },
    { 36, "PlGetDuplexNames", I2n, false, { T::I2 }, T::TextList },
    { 37, "PlSetColor", I2n, false, { T::I2, T::I2 }, T::None },
    { 38, "PlGetColor", I2n, false, { T::I2 }, T::Text },
    { 39, "PlGetAvailableColorConstant", I2n, false, { T::I2, T::Text }, T::I2 },
    { 40, "PlGetAvailableColorName", I2n, false, { T::I2, T::I2 }, T::Text },
    { 41, "PlGetColorConstants", I2n, false, { T::I2 }, T::I2List },
    { 42, "PlGetColorNames", I2n, false, { T::I2 }, T::TextList },
    { 43, "PlSetResolution", I2n, false, { T::I2, T::I2 }, T::None },
    { 44, "PlGetResolution", I2n, false, { T::I2 }, T::Text },
    { 45, "PlGetAvailableResolutionConstant", I2n, false, { T::I2, T::Text }, T::I2 },
    { 46, "PlGetAvailableResolutionName", I2n, false, { T::I2, T::I2 }, T::Text },
    { 47, "PlGetResolutionConstants", I2n, false, { T::I2 }, T::I2List },
    { 48, "PlGetResolutionNames", I2n, false, { T::I2 }, T::TextList },
    { 49, "PlSetCopies", I2n, false, { T::I2, T::I2 }, T::None },
    { 50, "PlGetCopies", I2n, false, { T::I2 }, T::I2 },
    { 51, "PlShowColumn", I2n, false, { T::I2 }, T::None },
    { 52, "PlHideColumn", I2n, false, { T::I2 }, T::None },
    { 53, "PlSetResolutionDPI", I2n, false, { T::I2, T::I2, T::I2 }, T::None },
    { 54, "ShowMenu", I2n, true, { T::I4 }, T::I4 },
    { 55, "PlSetColumnWidth", I2n, false, { T::I2, T::I2 }, T::None },
    { 56, "PlGetColumnCount", I2n, false, {}, T::I2 },
    { 57, "PlSetMaxCopies", I2n, false, { T::I2, T::I2 }, T::None },
    { 58, "PlIsResolutionDPI", I2n, false, { T::I2 }, T::Bool },
    { 59, "PlGetResolutionDPI", I2n, false, { T::I2 }, T::DpiPair },
    { 60, "PlAutoLoad", I2n, true, { T::I4 }, T::I4 },
    { 61, "PlLoadList", I2n, false, {}, T::None },
    { 62, "LogToFile", I2n, true, { T::Bool }, T::Bool },
    { 63, "DisplayErrorMessages", I2n, true, { T::Bool }, T::Bool },
};

// Positions are zero-based but the message counts from one, so a bad second argument (position 1)
// reports "argument 2".
PlResult typeMismatch(int position)
{
    return PlResult::failure(DISP_E_TYPEMISMATCH, QStringLiteral("Type mismatch. (argument %1)").arg(position + 1));
}

// A variant as a whole number the way variant coercion reads one: numbers
// (fractions rounded half to even), Booleans as -1 / 0, text that reads as a
// number. Anything else is a type mismatch; a number out of range overflows.
PlResult toInteger(const QVariant &v, int position, qint64 min, qint64 max, qint64 *out)
{
    // A double holds every 16-bit and 32-bit value exactly, so one rounding and range check below
    // serves all the integer widths Args asks for.
    double value = 0;
    switch (v.typeId()) {
    case QMetaType::Bool:
        // true becomes -1, which fits even the 16-bit range, so a Boolean is never an overflow.
        value = v.toBool() ? -1 : 0;
        break;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
    case QMetaType::Double: case QMetaType::Float:
        // Every integer and floating type takes the same path through a double, so a float such as
        // 2.5 is rounded below rather than rejected.
        value = v.toDouble();
        break;
    case QMetaType::QString: {
        bool ok = false;
        // Surrounding spaces are dropped first, so " 12 " reads as 12, while "12abc" or an empty
        // string fails the parse and is a type mismatch.
        value = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return typeMismatch(position);
        break;
    }
    default:
        return typeMismatch(position);
    }
    // Infinities and NaN cannot be rounded or range-checked, so they are reported as overflow
    // rather than as a type mismatch.
    if (!std::isfinite(value))
        return PlResult::failure(DISP_E_OVERFLOW, QStringLiteral("Overflow."));
    // With the default rounding mode this rounds half to even: 2.5 gives 2 and 3.5 gives 4. For a
    // 16-bit target, 32767.4 gives 32767 and passes, but 32767.5 gives 32768 and overflows.
    value = std::nearbyint(value);
    // The range test comes after rounding, so it checks the value that will actually be stored.
    if (value < double(min) || value > double(max))
        return PlResult::failure(DISP_E_OVERFLOW, QStringLiteral("Overflow."));
    *out = qint64(value);
    return PlResult::success();
}

// The error is sticky: once one conversion fails, later calls skip their work and return 0 or an
// empty value. A member can therefore convert all its arguments and check once, and the error that
// is reported is the one for the first bad argument. list is a reference, so an Args must not
// outlive the caller's argument list.
struct Args
{
    const QVariantList &list;
    PlResult error;

    // Returns 0 when an earlier argument already failed. The returned value is meaningful only
    // while error is ok.
    qint16 i2(int pos)
    {
        qint64 v = 0;
        if (error.ok())
            error = toInteger(list.at(pos), pos, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), &v);
        return qint16(v);
    }
    qint32 i4(int pos)
    {
        qint64 v = 0;
        if (error.ok())
            error = toInteger(list.at(pos), pos, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), &v);
        return qint32(v);
    }
    // Colours arrive as signed or unsigned 32-bit numbers.
    quint32 color(int pos)
    {
        qint64 v = 0;
        if (error.ok())
            error = toInteger(list.at(pos), pos, std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max(), &v);
        return quint32(v);
    }
    QString text(int pos)
    {
        const QVariant &v = list.at(pos);
        // The sticky error is checked before any conversion, so a failed earlier argument leaves
        // this one unexamined.
        if (!error.ok())
            return {};
        if (v.typeId() == QMetaType::QString)
            return v.toString();
        // Other types that convert to text, such as numbers, are passed on as their text. A QFont
        // is refused explicitly, and an invalid (empty) variant is a type mismatch.
        if (v.canConvert<QString>() && v.typeId() != QMetaType::QFont && v.isValid())
            return v.toString();
        error = typeMismatch(pos);
        return {};
    }
    QFont font(int pos)
    {
        const QVariant &v = list.at(pos);
        if (!error.ok())
            return {};
        if (v.typeId() == QMetaType::QFont)
            return v.value<QFont>();
        // A string is first parsed in QFont's own string format. If that parse fails, the whole
        // string is used as the family name. An empty string, or any type other than QFont or a
        // string, is a type mismatch.
        if (v.typeId() == QMetaType::QString && !v.toString().isEmpty()) {
            QFont f;
            if (!f.fromString(v.toString()))
                f.setFamily(v.toString());
            return f;
        }
        error = typeMismatch(pos);
        return {};
    }
};

// Element order is kept, so index 0 of the result is the control's first entry.
QVariant listOf(const QStringList &l)
{
    QVariantList out;
    for (const QString &s : l)
        out.append(s);
    return out;
}

QVariant listOf(const QList<qint16> &l)
{
    QVariantList out;
    // Each qint16 is widened to a plain int before it is stored in the variant.
    for (qint16 v : l)
        out.append(int(v));
    return out;
}

} // namespace

// Returns a reference to the static table, which stays valid for the life of the program.
const QList<PrinterListDispatch::Member> &PrinterListDispatch::members()
{
    return kMembers;
}

// A linear scan of the table. Returns nullptr for an id that is not listed.
const PrinterListDispatch::Member *PrinterListDispatch::find(qint32 dispId)
{
    for (const Member &m : kMembers)
        if (m.dispId == dispId)
            return &m;
    return nullptr;
}

// Case-insensitive, so "plgetprintercount" gives 30. Returns nullopt when no name matches.
std::optional<qint32> PrinterListDispatch::idOfName(const QString &name)
{
    for (const Member &m : kMembers)
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return m.dispId;
    return std::nullopt;
}

PlResult PrinterListDispatch::invoke(PrinterListCtrl &ctrl, const QString &name, int flags,
                                     const QVariantList &args, QVariant *result)
{
    const std::optional<qint32> id = idOfName(name);
    // An unknown name reports DISP_E_UNKNOWNNAME, while an unknown id in the other overload
    // reports DISP_E_MEMBERNOTFOUND.
    if (!id)
        return PlResult::failure(DISP_E_UNKNOWNNAME, QStringLiteral("Unknown name."));
    return invoke(ctrl, *id, flags, args, result);
}

PlResult PrinterListDispatch::invoke(PrinterListCtrl &ctrl, qint32 dispId, int flags,
                                     const QVariantList &args, QVariant *result)
{
    const Member *m = find(dispId);
    if (!m)
        return PlResult::failure(DISP_E_MEMBERNOTFOUND, QStringLiteral("Member not found."));

    // For properties, flags pick between get and put. With flags 0, one argument means put. Put or
    // PutRef means put, even when Get is also set. Get or Method alone means get. Any other flags
    // are reported as member not found.
    bool put = false;
    if (m->isProperty) {
        if (flags == 0)
            put = args.size() == 1;
        else if (flags & (PropertyPut | PropertyPutRef))
            put = true;
        else if (!(flags & (PropertyGet | Method)))
            return PlResult::failure(DISP_E_MEMBERNOTFOUND, QStringLiteral("Member not found."));
        // A put takes exactly one argument and a get takes none. For example, PropertyGet with one
        // argument is a parameter-count error.
        if (args.size() != (put ? 1 : 0))
            return PlResult::failure(DISP_E_BADPARAMCOUNT, QStringLiteral("Invalid number of parameters."));
    } else {
        // A method accepts flags of 0 or any flags that include Method. PropertyGet or PropertyPut
        // alone is reported as member not found.
        if (flags != 0 && !(flags & Method))
            return PlResult::failure(DISP_E_MEMBERNOTFOUND, QStringLiteral("Member not found."));
        // The count must match the table exactly; no member has optional arguments.
        if (args.size() != m->arguments.size())
            return PlResult::failure(DISP_E_BADPARAMCOUNT, QStringLiteral("Invalid number of parameters."));
    }

    // The error starts out as success, so the first conversion always runs.
    Args a { args, {} };
    QVariant out;
    PlResult r;
    // Arguments are converted first; a conversion failure ends the call
    // before the member runs.
#define ARG_CHECK \
    if (!a.error.ok()) \
        return a.error;

    // Bool-typed properties are converted as 16-bit integers, so true arrives as -1 and a number
    // such as 5 is accepted as it is. Colours accept the full unsigned 32-bit range.
    if (m->isProperty && put) {
        switch (dispId) {
        case -501: { const quint32 v = a.color(0); ARG_CHECK; return ctrl.putBackColor(v); }
        case -513: { const quint32 v = a.color(0); ARG_CHECK; return ctrl.putForeColor(v); }
        case -512: { const QFont v = a.font(0); ARG_CHECK; return ctrl.putFont(v); }
        case -514: { const qint16 v = a.i2(0); ARG_CHECK; return ctrl.putEnabled(v); }
        case -516: { const qint16 v = a.i2(0); ARG_CHECK; return ctrl.putTabStop(v); }
        case -519: { const qint16 v = a.i2(0); ARG_CHECK; return ctrl.putBorderVisible(v); }
        case -520: { const qint16 v = a.i2(0); ARG_CHECK; return ctrl.putAppearance(v); }
        case 23: { const qint32 v = a.i4(0); ARG_CHECK; return ctrl.putVisible(v); }
        case 54: { const qint32 v = a.i4(0); ARG_CHECK; return ctrl.putShowMenu(v); }
        case 60: { const qint32 v = a.i4(0); ARG_CHECK; return ctrl.putPlAutoLoad(v); }
        case 62: { const qint16 v = a.i2(0); ARG_CHECK; return ctrl.putLogToFile(v); }
        case 63: { const qint16 v = a.i2(0); ARG_CHECK; return ctrl.putDisplayErrorMessages(v); }
        }
        // Reached only for a property listed in the table but missing from this switch.
        return PlResult::failure(DISP_E_MEMBERNOTFOUND, QStringLiteral("Member not found."));
    }
    // A get always succeeds, and it writes result only when the caller passed one.
    if (m->isProperty) {
        switch (dispId) {
        // Colours are widened to qint64 so that values above 0x7FFFFFFF stay positive in the
        // variant.
        case -501: out = qint64(ctrl.BackColor()); break;
        case -513: out = qint64(ctrl.ForeColor()); break;
        case -512: out = ctrl.Font(); break;
        case -514: out = int(ctrl.Enabled()); break;
        case -516: out = int(ctrl.TabStop()); break;
        case -519: out = int(ctrl.BorderVisible()); break;
        case -520: out = int(ctrl.Appearance()); break;
        case 23: out = ctrl.Visible(); break;
        case 54: out = ctrl.ShowMenu(); break;
        case 60: out = ctrl.PlAutoLoad(); break;
        case 62: out = int(ctrl.LogToFile()); break;
        case 63: out = int(ctrl.DisplayErrorMessages()); break;
        }
        if (result)
            *result = out;
        return PlResult::success();
    }

    // Out-parameters shared by all the method cases below; only the one the chosen member fills
    // ends up in out.
    QStringList texts;
    QList<qint16> numbers;
    QString text;
    qint16 n = 0;
    switch (dispId) {
    // Members with the same signature share a single conversion step; the inner switch then picks
    // the control method.
    case 1: case 3: case 5: case 6: case 36: case 42: case 48: {
        const qint16 i = a.i2(0); ARG_CHECK;
        switch (dispId) {
        case 1: r = ctrl.PlGetBinNames(i, &texts); break;
        case 3: r = ctrl.PlGetFormNames(i, &texts); break;
        case 5: r = ctrl.PlGetOrientationNames(i, &texts); break;
        case 6: r = ctrl.PlGetPaperNames(i, &texts); break;
        case 36: r = ctrl.PlGetDuplexNames(i, &texts); break;
        case 42: r = ctrl.PlGetColorNames(i, &texts); break;
        case 48: r = ctrl.PlGetResolutionNames(i, &texts); break;
        }
        // The list is built even when the control fails, but the check at the end copies it to the
        // caller only on success.
        out = listOf(texts);
        break;
    }
    case 2: case 4: case 7: case 35: case 41: case 47: {
        const qint16 i = a.i2(0); ARG_CHECK;
        switch (dispId) {
        case 2: r = ctrl.PlGetBinConstants(i, &numbers); break;
        case 4: r = ctrl.PlGetOrientationConstants(i, &numbers); break;
        case 7: r = ctrl.PlGetPaperConstants(i, &numbers); break;
        case 35: r = ctrl.PlGetDuplexConstants(i, &numbers); break;
        case 41: r = ctrl.PlGetColorConstants(i, &numbers); break;
        case 47: r = ctrl.PlGetResolutionConstants(i, &numbers); break;
        }
        out = listOf(numbers);
        break;
    }
    // Both arguments are converted before the single check. If argument 0 fails, argument 1 is
    // skipped and the error names argument 1.
    case 8: case 10: case 11: case 31: case 37: case 43: case 49: case 57: {
        const qint16 i = a.i2(0);
        const qint16 v = a.i2(1);
        ARG_CHECK;
        switch (dispId) {
        case 8: r = ctrl.PlSetBin(i, v); break;
        case 10: r = ctrl.PlSetOrientation(i, v); break;
        case 11: r = ctrl.PlSetPaper(i, v); break;
        case 31: r = ctrl.PlSetDuplex(i, v); break;
        case 37: r = ctrl.PlSetColor(i, v); break;
        case 43: r = ctrl.PlSetResolution(i, v); break;
        case 49: r = ctrl.PlSetCopies(i, v); break;
        case 57: r = ctrl.PlSetMaxCopies(i, v); break;
        }
        break;
    }
    case 9: {
        const qint16 i = a.i2(0);
        const QString form = a.text(1);
        ARG_CHECK;
        r = ctrl.PlSetForm(i, form);
        break;
    }
    // These take no arguments, so there is nothing to check before the call.
    case 12: r = ctrl.PlGetDefaultPrinter(&n); out = int(n); break;
    case 17: r = ctrl.PlGetSelectedIndex(&n); out = int(n); break;
    case 30: r = ctrl.PlGetPrinterCount(&n); out = int(n); break;
    case 56: r = ctrl.PlGetColumnCount(&n); out = int(n); break;
    case 13: case 18: case 51: case 52: {
        const qint16 i = a.i2(0); ARG_CHECK;
        switch (dispId) {
        case 13: r = ctrl.PlSetDefaultPrinter(i); break;
        case 18: r = ctrl.PlSetSelectedIndex(i); break;
        case 51: r = ctrl.PlShowColumn(i); break;
        case 52: r = ctrl.PlHideColumn(i); break;
        }
        break;
    }
    case 14: case 15: case 16: case 19: case 20: case 21: case 22: case 32: case 38: case 44: {
        const qint16 i = a.i2(0); ARG_CHECK;
        switch (dispId) {
        case 14: r = ctrl.PlGetPrinterName(i, &text); break;
        case 15: r = ctrl.PlGetDriverName(i, &text); break;
        case 16: r = ctrl.PlGetPortName(i, &text); break;
        case 19: r = ctrl.PlGetBin(i, &text); break;
        case 20: r = ctrl.PlGetOrientation(i, &text); break;
        case 21: r = ctrl.PlGetForm(i, &text); break;
        case 22: r = ctrl.PlGetPaper(i, &text); break;
        case 32: r = ctrl.PlGetDuplex(i, &text); break;
        case 38: r = ctrl.PlGetColor(i, &text); break;
        case 44: r = ctrl.PlGetResolution(i, &text); break;
        }
        out = text;
        break;
    }
    case 24: case 26: case 28: case 34: case 40: case 46: {
        const qint16 i = a.i2(0);
        const qint16 c = a.i2(1);
        ARG_CHECK;
        switch (dispId) {
        case 24: r = ctrl.PlGetAvailableBinName(i, c, &text); break;
        case 26: r = ctrl.PlGetAvailablePaperName(i, c, &text); break;
        case 28: r = ctrl.PlGetAvailableOrientationName(i, c, &text); break;
        case 34: r = ctrl.PlGetAvailableDuplexName(i, c, &text); break;
        case 40: r = ctrl.PlGetAvailableColorName(i, c, &text); break;
        case 46: r = ctrl.PlGetAvailableResolutionName(i, c, &text); break;
        }
        out = text;
        break;
    }
    case 25: case 27: case 29: case 33: case 39: case 45: {
        const qint16 i = a.i2(0);
        const QString name = a.text(1);
        ARG_CHECK;
        switch (dispId) {
        case 25: r = ctrl.PlGetAvailableBinConstant(i, name, &n); break;
        case 27: r = ctrl.PlGetAvailablePaperConstant(i, name, &n); break;
        case 29: r = ctrl.PlGetAvailableOrientationConstant(i, name, &n); break;
        case 33: r = ctrl.PlGetAvailableDuplexConstant(i, name, &n); break;
        case 39: r = ctrl.PlGetAvailableColorConstant(i, name, &n); break;
        case 45: r = ctrl.PlGetAvailableResolutionConstant(i, name, &n); break;
        }
        out = int(n);
        break;
    }
    case 50: { const qint16 i = a.i2(0); ARG_CHECK; r = ctrl.PlGetCopies(i, &n); out = int(n); break; }
    // The table lists a Bool result, but the value comes back as the control's qint16 widened to
    // int, not as a bool variant.
    case 58: { const qint16 i = a.i2(0); ARG_CHECK; r = ctrl.PlIsResolutionDPI(i, &n); out = int(n); break; }
    case 59: {
        const qint16 i = a.i2(0); ARG_CHECK;
        qint32 x = 0, y = 0;
        r = ctrl.PlGetResolutionDPI(i, &x, &y);
        // x comes first and y second, each kept as a 32-bit integer.
        out = QVariantList { x, y };
        break;
    }
    case 53: {
        const qint16 i = a.i2(0);
        const qint16 x = a.i2(1);
        const qint16 y = a.i2(2);
        ARG_CHECK;
        r = ctrl.PlSetResolutionDPI(i, x, y);
        break;
    }
    case 55: {
        const qint16 c = a.i2(0);
        const qint16 w = a.i2(1);
        ARG_CHECK;
        r = ctrl.PlSetColumnWidth(c, w);
        break;
    }
    case 61: r = ctrl.PlLoadList(); break;
    case -552: r = ctrl.AboutBox(); break;
    // Reached only if a method is added to the table without a case here.
    default:
        return PlResult::failure(DISP_E_MEMBERNOTFOUND, QStringLiteral("Member not found."));
    }
#undef ARG_CHECK
    // A failed getter leaves the caller's result alone.
    if (r.ok() && result && m->result != Type::None)
        *result = out;
    // The control's own code and description are passed through unchanged.
    return r;
}

} // namespace plist
