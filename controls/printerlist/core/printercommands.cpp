/*
 * Carries out printer setting changes on the records of a PrinterCollection, either for scripting
 * calls that return a PlResult or for context-menu handlers that may show a message box. Each
 * scripting set goes through runSet, which works in order. It checks that there are printers, that
 * forms are supported where needed, and that the index lies inside both the list's rows and the
 * collection. It then validates the value, applies it to the record, re-reads the record's
 * settings, and on success refreshes the list and fires a property-changed event. Failure texts
 * come from a per-setting table and the system's message for the error code. Menu handlers go
 * through runMenuChange, which reports through the host only when the re-read shows the value did
 * not take.
 */
#include "printercommands.h"

#include "systemerror.h"

namespace plist {

namespace {

// printf-style "%d" and "%s" filled in one pass, so a '%' inside the
// inserted text is never taken for a placeholder.
QString format(const char *pattern, int number, const QString &text = QString())
{
    // Scans the pattern once and appends the inserted values without rescanning them: format("E:
    // %d, %s", 5, "50%d off") gives "E: 5, 50%d off". A '%' followed by any other character, or
    // ending the pattern, is copied as it is.
    QString out;
    const QString p = QString::fromLatin1(pattern);
    for (int i = 0; i < p.size(); ++i) {
        if (p[i] == QLatin1Char('%') && i + 1 < p.size() && p[i + 1] == QLatin1Char('d')) {
            out += QString::number(number);
            ++i;
        } else if (p[i] == QLatin1Char('%') && i + 1 < p.size() && p[i + 1] == QLatin1Char('s')) {
            out += text;
            ++i;
        } else {
            out += p[i];
        }
    }
    return out;
}

// Three message forms per setting: the fixed text for a driver that refuses the change, a pattern
// with the code and the system's message, and a pattern with the code alone for when the system
// has no message.
struct SetTexts
{
    const char *driverText;
    const char *textForm;
    const char *plainForm;
};

constexpr SetTexts kBinTexts{"Printer driver does not support changing bin.", "PLSetBin Error: %d, %s",
                             "PLSetBin Error: %d, printer driver does not support changing bin."};
constexpr SetTexts kOrientationTexts{
    "PLSetOrientation Error: Printer driver does not support changing orientation.",
    "PLSetOrientation Error: %d, %s",
    "PLSetOrientation Error: %d, printer driver does not support changing orientation."};
constexpr SetTexts kPaperTexts{"Printer driver does not support changing paper size.", "PlSetPaper Error: %d, %s",
                               "PlSetPaper Error: %d, printer driver does not support changing paper size."};
constexpr SetTexts kFormTexts{"PLSetForm Error: Printer driver does not support changing form.",
                              "PLSetForm Error: %d, %s",
                              "PLSetForm Error: %d, printer driver does not support changing form."};
// Duplex and copies failures carry the bin and colour prefixes; scripts
// in the shops match these texts as they are.
constexpr SetTexts kDuplexTexts{"Printer driver does not support changing duplex.", "PLSetBin Error: %d, %s",
                                "PLSetBin Error: %d, printer driver does not support changing duplex."};
constexpr SetTexts kColorTexts{"Printer driver does not support changing color.", "PlSetColor Error: %d, %s",
                               "PlSetColor Error: %d, printer driver does not support changing color."};
constexpr SetTexts kResolutionTexts{
    "PLSetResolution Error: Printer driver does not support changing resolution.",
    "PLSetResolution Error: %d, %s",
    "PLSetResolution Error: %d, printer driver does not support changing resolution."};
constexpr SetTexts kCopiesTexts{"Printer driver does not support changing copies.", "PlSetColor Error: %d, %s",
                                "PlSetColor Error: %d, printer driver does not support changing copies."};

// CPrinter::DriverUnsupported gets PLE_DRIVER_UNSUPPORTED and the fixed driver text. Any other
// code is mapped by plErrorFromSystem, and its text uses textForm when systemMessage returns
// something, plainForm when it returns an empty string.
PlResult setFailure(int result, const SetTexts &texts)
{
    if (result == CPrinter::DriverUnsupported)
        return PlResult::failure(PLE_DRIVER_UNSUPPORTED, QString::fromLatin1(texts.driverText));
    const QString system = systemMessage(result);
    const QString description = system.isEmpty() ? format(texts.plainForm, result)
                                                 : format(texts.textForm, result, system);
    return PlResult::failure(plErrorFromSystem(result), description);
}

} // namespace

PrinterCommands::PrinterCommands(PrinterCollection &printers, PrinterListHost &host)
    : m_printers(printers), m_host(host)
{
}

// Steps shared by every set method: checks, the record operation, the
// re-read, and success judged by what the printer now holds.
template<typename Valid, typename Apply, typename Current>
static PlResult runSet(PrinterCollection &printers, PrinterListHost &host, int index, bool formsOnly,
                       Valid valid, const PlResult &invalid, Apply apply, Current matches, bool reread,
                       const SetTexts &texts, qint16 property)
{
    // The checks run in this order, so with no printers the caller gets PLE_NO_LOCAL_PRINTERS
    // whatever the index. A forms-only call on a system without forms fails before the index is
    // looked at.
    if (printers.count() == 0)
        return PlResult::failure(PLE_NO_LOCAL_PRINTERS, QStringLiteral("No Local Printers"));
    if (formsOnly && !printers.formsSupported())
        return PlResult::failure(PLE_FORMS_ONLY_NT, QStringLiteral("Forms Only Valid In WinNT"));
    // The index must fit both the filled list and the collection; before the list is filled
    // listRowCount() is 0, so every index is rejected.
    if (index < 0 || index >= host.listRowCount() || index >= printers.count())
        return PlResult::failure(PLE_INVALID_PRINTER_INDEX, QStringLiteral("Invalid Printer Index"));
    CPrinter *printer = printers.printer(index);
    // The value check sees the record, for lists such as its bins or forms. A failing value
    // returns the caller's own invalid result and leaves the record untouched.
    if (!valid(*printer))
        return invalid;
    const int result = apply(*printer);
    // Re-reading loads the settings the printer holds now, which the match check then compares
    // against.
    if (reread)
        printer->GetDevMode();
    // A nonzero result still counts as success when the re-read shows the printer already holds
    // the value; with reread false only a zero result succeeds.
    const bool changed = result == 0 || (reread && matches(*printer));
    if (!changed)
        return setFailure(result, texts);
    // Only a success refreshes the list and fires the event, with the property code the caller
    // passed in.
    host.fillList();
    host.firePrinterPropertyChanged(property);
    return PlResult::success();
}

PlResult PrinterCommands::PlSetBin(int index, qint16 binConstant)
{
    return runSet(
        m_printers, m_host, index, false,
        [&](CPrinter &p) { return p.binConstants().contains(binConstant); },
        PlResult::failure(PLE_INVALID_CONSTANT, QStringLiteral("Invalid Bin Constant")),
        [&](CPrinter &p) { return p.SetBin(binConstant); },
        [&](CPrinter &p) { return p.dmDefaultSource() == binConstant; }, true, kBinTexts, PropertyBin);
}

PlResult PrinterCommands::PlSetOrientation(int index, qint16 orientationConstant)
{
    return runSet(
        m_printers, m_host, index, false,
        [&](CPrinter &) {
            // Only the two orientation constants are accepted; the record itself is not consulted.
            return orientationConstant == DMORIENT_PORTRAIT || orientationConstant == DMORIENT_LANDSCAPE;
        },
        PlResult::failure(PLE_INVALID_ORIENTATION, QStringLiteral("Invalid Orientation Constant")),
        [&](CPrinter &p) { return p.SetOrientation(orientationConstant); },
        [&](CPrinter &p) { return p.dmOrientation() == orientationConstant; }, true, kOrientationTexts,
        PropertyOrientation);
}

PlResult PrinterCommands::PlSetPaper(int index, qint16 paperConstant)
{
    return runSet(
        m_printers, m_host, index, false,
        [&](CPrinter &p) { return p.paperConstants().contains(paperConstant); },
        PlResult::failure(PLE_INVALID_PAGE, QStringLiteral("Invalid Page Constant")),
        [&](CPrinter &p) { return p.SetPageSize(paperConstant); },
        [&](CPrinter &p) { return p.dmPaperSize() == paperConstant; }, true, kPaperTexts, PropertyPaperSize);
}

// Passes formsOnly as true, so it fails with PLE_FORMS_ONLY_NT where the spooler has no forms.
// After the re-read it matches on the form name the record reports.
PlResult PrinterCommands::PlSetForm(int index, const QString &formName)
{
    return runSet(
        m_printers, m_host, index, true, [&](CPrinter &p) { return p.formNames().contains(formName); },
        PlResult::failure(PLE_INVALID_FORM, QStringLiteral("Invalid Form")),
        [&](CPrinter &p) { return p.SetPrinterForm(formName); },
        [&](CPrinter &p) { return p.formName() == formName; }, true, kFormTexts, PropertyForm);
}

PlResult PrinterCommands::PlSetDuplex(int index, qint16 duplexConstant)
{
    return runSet(
        m_printers, m_host, index, false,
        [&](CPrinter &) { return duplexConstant >= DMDUP_SIMPLEX && duplexConstant <= DMDUP_HORIZONTAL; },
        PlResult::failure(PLE_INVALID_CONSTANT, QStringLiteral("Invalid Duplex Constant")),
        [&](CPrinter &p) { return p.SetDuplex(duplexConstant); },
        [&](CPrinter &p) { return p.dmDuplex() == duplexConstant; }, true, kDuplexTexts, PropertyDuplex);
}

PlResult PrinterCommands::PlSetColor(int index, qint16 colorConstant)
{
    return runSet(
        m_printers, m_host, index, false,
        [&](CPrinter &) { return colorConstant == DMCOLOR_MONOCHROME || colorConstant == DMCOLOR_COLOR; },
        PlResult::failure(PLE_INVALID_CONSTANT, QStringLiteral("Invalid Color Constant")),
        [&](CPrinter &p) { return p.SetColor(colorConstant); },
        [&](CPrinter &p) { return p.dmColor() == colorConstant; }, true, kColorTexts, PropertyColor);
}

PlResult PrinterCommands::PlSetResolution(int index, qint16 resolutionConstant)
{
    return runSet(
        m_printers, m_host, index, false,
        [&](CPrinter &) { return resolutionConstant >= DMRES_HIGH && resolutionConstant <= DMRES_DRAFT; },
        PlResult::failure(PLE_INVALID_CONSTANT, QStringLiteral("Invalid Printer Resolution.")),
        [&](CPrinter &p) { return p.SetResolution(resolutionConstant); },
        [&](CPrinter &p) { return p.dmPrintQuality() == resolutionConstant; }, true, kResolutionTexts,
        PropertyResolution);
}

// Every value passes the check, and with reread false and a match that is always false, success
// comes only from SetResolution returning 0; no re-read is done.
PlResult PrinterCommands::PlSetResolutionDPI(int index, qint16 xDpi, qint16 yDpi)
{
    return runSet(
        m_printers, m_host, index, false, [](CPrinter &) { return true; }, PlResult::success(),
        [&](CPrinter &p) { return p.SetResolution(xDpi, yDpi); }, [](CPrinter &) { return false; }, false,
        kResolutionTexts, PropertyResolution);
}

// Every copy count passes the check here. The match compares dmCopies in the re-read settings, and
// a record with no settings block never matches.
PlResult PrinterCommands::PlSetMaxCopies(int index, qint16 copies)
{
    return runSet(
        m_printers, m_host, index, false, [](CPrinter &) { return true; }, PlResult::success(),
        [&](CPrinter &p) { return p.SetMaxCopies(copies); },
        [&](CPrinter &p) { return p.devMode() && p.devMode()->dmCopies == copies; }, true, kCopiesTexts,
        PropertyCopies);
}

// Bypasses runSet: the result of setCopies is not examined, so once the count and index checks
// pass, this always refreshes the list and reports PropertyCopies.
PlResult PrinterCommands::PlSetCopies(int index, qint16 numCopies)
{
    if (m_printers.count() == 0)
        return PlResult::failure(PLE_NO_LOCAL_PRINTERS, QStringLiteral("No Local Printers"));
    if (index < 0 || index >= m_host.listRowCount() || index >= m_printers.count())
        return PlResult::failure(PLE_INVALID_PRINTER_INDEX, QStringLiteral("Invalid Printer Index"));
    m_printers.printer(index)->setCopies(numCopies);
    m_host.fillList();
    m_host.firePrinterPropertyChanged(PropertyCopies);
    return PlResult::success();
}

PlResult PrinterCommands::PlSetDefaultPrinter(int index)
{
    if (m_printers.count() == 0)
        return PlResult::failure(PLE_NO_LOCAL_PRINTERS, QStringLiteral("No Local Printers"));
    if (index < 0 || index >= m_host.listRowCount() || index >= m_printers.count())
        return PlResult::failure(PLE_INVALID_PRINTER_INDEX, QStringLiteral("Invalid Printer Index"));
    // Read before MakeDefault so that fireDefaultChanged can report the position held until now
    // alongside the new one.
    const qint16 oldDefault = m_printers.defaultIndex();
    if (const int rc = m_printers.MakeDefault(m_printers.printer(index))) {
        // The user's default was not written: saying so beats a success
        // that every other program would contradict.
        const QString system = systemMessage(rc);
        return PlResult::failure(plErrorFromSystem(rc),
                                 system.isEmpty() ? format("PlSetDefaultPrinter Error: %d", rc)
                                                  : format("PlSetDefaultPrinter Error: %d, %s", rc, system));
    }
    // On success two events fire in this order: the default change with both positions, then the
    // property change for the default printer.
    m_host.fillList();
    m_host.fireDefaultChanged(oldDefault, qint16(index));
    m_host.firePrinterPropertyChanged(PropertyDefaultPrinter);
    return PlResult::success();
}

namespace {

// The same three forms as SetTexts, used for the menu handlers' message boxes.
struct MenuTexts
{
    const char *driverText;
    const char *textForm;
    const char *plainForm;
};

constexpr MenuTexts kMenuBin{"SetSelectedBin Error: -99, printer driver does not support changing bin.",
                             "SetSelectedBin Error: %d, %s",
                             "SetSelectedBin Error: %d, printer driver does not support changing bin."};
constexpr MenuTexts kMenuForm{"SetSelectedForm Error: -99, printer driver does not support changing form.",
                              "SetSelectedForm Error: %d, %s",
                              "SetSelectedForm Error: %d, printer driver does not support changing form."};
constexpr MenuTexts kMenuOrientation{
    "SetSelectedOrientation Error: -99, printer driver does not support changing orientation.",
    "SetSelectedOrientation Error: %d, %s",
    "SetSelectedOrientation Error: %d, printer driver does not support changing orientation."};
constexpr MenuTexts kMenuPaper{
    "SetSelectedPaperSize Error: -99, printer driver does not support changing paper size.",
    "SetSelectedPaperSize Error: %d, %s",
    "SetSelectedPaperSize Error: %d, printer driver does not support changing paper size."};

// Shared by the menu handlers, which return nothing. A row with no record is ignored. A zero
// result ends at once, with no re-read and no list refresh. Any other result builds the message
// first, then re-reads the record, and shows the message only if the printer does not now hold the
// value and the host displays errors.
template<typename Apply, typename Current>
void runMenuChange(PrinterCollection &printers, PrinterListHost &host, int row, Apply apply, Current matches,
                   const MenuTexts &texts)
{
    CPrinter *printer = printers.printer(row);
    if (!printer)
        return;
    const int result = apply(*printer);
    if (result == 0)
        return;
    QString message;
    if (result == CPrinter::DriverUnsupported) {
        message = QString::fromLatin1(texts.driverText);
    } else {
        const QString system = systemMessage(result);
        message = system.isEmpty() ? format(texts.plainForm, result) : format(texts.textForm, result, system);
    }
    // Re-read after the message is built so the match sees the printer's current settings; a
    // failed call that still left the value in place shows nothing.
    printer->GetDevMode();
    if (!matches(*printer) && host.displayErrorMessages())
        host.showErrorMessage(message);
}

} // namespace

void PrinterCommands::SetSelectedBin(int row, qint16 binConstant)
{
    runMenuChange(
        m_printers, m_host, row, [&](CPrinter &p) { return p.SetBin(binConstant); },
        [&](CPrinter &p) { return p.dmDefaultSource() == binConstant; }, kMenuBin);
}

void PrinterCommands::SetSelectedForm(int row, const QString &formName)
{
    // Without forms support the menu choice is dropped, with no message.
    if (!m_printers.formsSupported())
        return;
    runMenuChange(
        m_printers, m_host, row, [&](CPrinter &p) { return p.SetPrinterForm(formName); },
        [&](CPrinter &p) { return p.formName() == formName; }, kMenuForm);
}

void PrinterCommands::SetSelectedOrientation(int row, qint16 orientationConstant)
{
    runMenuChange(
        m_printers, m_host, row, [&](CPrinter &p) { return p.SetOrientation(orientationConstant); },
        [&](CPrinter &p) { return p.dmOrientation() == orientationConstant; }, kMenuOrientation);
}

void PrinterCommands::SetSelectedPaperSize(int row, qint16 paperConstant)
{
    runMenuChange(
        m_printers, m_host, row, [&](CPrinter &p) { return p.SetPageSize(paperConstant); },
        [&](CPrinter &p) { return p.dmPaperSize() == paperConstant; }, kMenuPaper);
}

} // namespace plist
