#include "cupsprinter.h"

#include "cupsspooler.h"
#include "systemerror.h"

namespace plist {

namespace {

// Whether every member the change named reads back as the check expected
// (`expected` is the change merged into the queue's settings).
bool heldAfterStore(const DevMode &wanted, const DevMode &expected, const DevMode &stored)
{
    const qint32 f = wanted.dmFields;
    return (!(f & DM_ORIENTATION) || stored.dmOrientation == expected.dmOrientation)
           && (!(f & (DM_PAPERSIZE | DM_FORMNAME)) || stored.dmPaperSize == expected.dmPaperSize)
           && (!(f & DM_DEFAULTSOURCE) || stored.dmDefaultSource == expected.dmDefaultSource)
           && (!(f & DM_DUPLEX) || stored.dmDuplex == expected.dmDuplex)
           && (!(f & DM_COLOR) || stored.dmColor == expected.dmColor)
           && (!(f & DM_PRINTQUALITY) || stored.dmPrintQuality == expected.dmPrintQuality)
           && (!(f & DM_YRESOLUTION) || stored.dmYResolution == expected.dmYResolution)
           && (!(f & DM_COPIES) || stored.dmCopies == expected.dmCopies);
}

} // namespace

CupsPrinter::CupsPrinter(CupsSpooler &spooler, QueueModel model)
    : m_spooler(spooler), m_model(std::move(model))
{
}

int CupsPrinter::ensureDriver()
{
    return m_model.driverLoaded ? ERROR_SUCCESS : m_spooler.loadDriver(m_model);
}

int CupsPrinter::describe(PrinterInfo *info)
{
    info->printerName = m_model.name;
    info->driverName = m_model.makeAndModel;
    info->portName = m_model.deviceUri;
    info->devMode = blockFromModel(m_model);
    return ERROR_SUCCESS;
}

int CupsPrinter::getPrinter(PrinterInfo *info)
{
    if (const int rc = ensureDriver())
        return rc;
    describe(info);
    info->devMode = blockFromModel(m_model);
    return ERROR_SUCCESS;
}

int CupsPrinter::documentProperties(DevMode *out)
{
    if (const int rc = ensureDriver())
        return rc;
    *out = blockFromModel(m_model);
    return ERROR_SUCCESS;
}

int CupsPrinter::mergeDocumentProperties(DevMode *block)
{
    if (const int rc = ensureDriver())
        return rc;
    return mergeIntoModel(m_model, block);
}

int CupsPrinter::setPrinter(PrinterInfo *info)
{
    if (!info->devMode)
        return ERROR_INVALID_PARAMETER;
    // Re-check: a store must never hold what the queue cannot do (CUPS
    // would take it silently).
    DevMode check = *info->devMode;
    if (const int rc = mergeDocumentProperties(&check))
        return rc;
    if (const int rc = m_spooler.writeQueue(m_model, *info->devMode))
        return rc;
    QueueModel fresh;
    if (const int rc = m_spooler.readQueue(m_model.name, &fresh))
        return rc;
    m_model = std::move(fresh);
    const DevMode wanted = *info->devMode;
    info->devMode = blockFromModel(m_model);
    // The server stores what it is sent without a word; a value that did
    // not hold is a failure, never a success.
    return heldAfterStore(wanted, check, *info->devMode) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

int CupsPrinter::enumForms(QStringList *names)
{
    names->clear();
    if (const int rc = ensureDriver())
        return rc;
    for (const PpdChoice &c : m_model.pageSize.choices)
        names->append(c.text);
    return ERROR_SUCCESS;
}

} // namespace plist
