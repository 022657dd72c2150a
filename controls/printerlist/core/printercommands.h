#pragma once

#include "plerrors.h"
#include "printercollection.h"

#include <QString>

namespace plist {

// What a printer setting change announces (OnPrinterPropertyChanged).
enum PrinterProperty : qint16 {
    PropertyDefaultPrinter = 0,
    PropertyBin = 1,
    PropertyOrientation = 2,
    PropertyPaperSize = 3,
    PropertyForm = 4,
    PropertyDuplex = 5,
    PropertyColor = 6,
    PropertyResolution = 7,
    PropertyCopies = 8,
};

// What the setting changes need from the list window around them.
class PrinterListHost
{
public:
    virtual ~PrinterListHost() = default;
    // Rows in the list (0 until it has been filled): indexes are checked
    // against what the user sees.
    virtual int listRowCount() const = 0;
    virtual void fillList() = 0;
    virtual void firePrinterPropertyChanged(qint16 property) = 0;
    virtual void fireDefaultChanged(qint16 oldDefault, qint16 newDefault) = 0;
    virtual bool displayErrorMessages() const = 0;
    // A warning box titled "PrnRoster Error" over the control.
    virtual void showErrorMessage(const QString &text) = 0;
};

// The scripting set methods and the context menu's change handlers.
class PrinterCommands
{
public:
    PrinterCommands(PrinterCollection &printers, PrinterListHost &host);

    PlResult PlSetBin(int index, qint16 binConstant);
    PlResult PlSetOrientation(int index, qint16 orientationConstant);
    PlResult PlSetPaper(int index, qint16 paperConstant);
    PlResult PlSetForm(int index, const QString &formName);
    PlResult PlSetDuplex(int index, qint16 duplexConstant);
    PlResult PlSetColor(int index, qint16 colorConstant);
    PlResult PlSetResolution(int index, qint16 resolutionConstant);
    PlResult PlSetResolutionDPI(int index, qint16 xDpi, qint16 yDpi);
    PlResult PlSetMaxCopies(int index, qint16 copies);
    PlResult PlSetCopies(int index, qint16 numCopies);
    PlResult PlSetDefaultPrinter(int index);

    // Context-menu handlers: values come from the record's own lists.
    void SetSelectedBin(int row, qint16 binConstant);
    void SetSelectedForm(int row, const QString &formName);
    void SetSelectedOrientation(int row, qint16 orientationConstant);
    void SetSelectedPaperSize(int row, qint16 paperConstant);

private:
    PrinterCollection &m_printers;
    PrinterListHost &m_host;
};

} // namespace plist
