#include "queuewriter.h"

#include "drivercache.h"
#include "drivertables.h"
#include "queuereader.h"
#include "systemerror.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <unistd.h>

namespace plist {

namespace {

struct Change
{
    QHash<QByteArray, QByteArray> ppdDefaults; // driver option -> choice
    QList<QByteArray> userOptions;             // what a user's lpoptions may hold for the same setting
};

void addDefault(ipp_t *request, const char *name, const char *keyword)
{
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, name, nullptr, keyword);
}

// A *-default attribute left from an earlier store would be reported next
// to the one the server derives from the driver file, and jobs would take
// either; the driver file is the one place for a setting it has.
void dropStoredDefault(ipp_t *request, const char *name)
{
    ippAddOutOfBand(request, IPP_TAG_PRINTER, IPP_TAG_DELETEATTR, name);
}

// Builds the request's attributes and the driver file's new defaults.
// Returns 87 when a value has no choice in the driver.
int describeChange(const QueueModel &m, const DevMode &block, ipp_t *request, Change *change)
{
    const qint32 f = block.dmFields;
    auto &ppd = change->ppdDefaults;
    if (f & DM_ORIENTATION) {
        ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "orientation-requested-default",
                      block.dmOrientation == DMORIENT_LANDSCAPE ? IPP_ORIENT_LANDSCAPE : IPP_ORIENT_PORTRAIT);
        change->userOptions << "orientation-requested" << "landscape";
    }
    if (f & DM_COPIES) {
        ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "copies-default", block.dmCopies);
        change->userOptions << "copies";
    }
    if (f & (DM_PAPERSIZE | DM_FORMNAME)) {
        const QByteArray size = paperChoiceFor(m, block);
        if (size.isEmpty())
            return ERROR_INVALID_PARAMETER;
        // The page size's companions follow it, as lpadmin does.
        for (const char *key : {"PageSize", "PageRegion", "ImageableArea", "PaperDimension"})
            ppd.insert(key, size);
        dropStoredDefault(request, "media-default");
        change->userOptions << "PageSize" << "PageRegion" << "media";
    }
    if (f & DM_DEFAULTSOURCE) {
        const QByteArray slot = binChoiceFor(m, block.dmDefaultSource);
        if (slot.isEmpty())
            return ERROR_INVALID_PARAMETER;
        ppd.insert(m.inputSlot.keyword, slot);
        change->userOptions << m.inputSlot.keyword << "InputSlot" << "media-source";
    }
    if (f & DM_DUPLEX) {
        if (m.duplex.present()) {
            const QByteArray choice = duplexChoiceFor(m, block.dmDuplex);
            if (choice.isEmpty())
                return ERROR_INVALID_PARAMETER;
            ppd.insert(m.duplex.keyword, choice);
            dropStoredDefault(request, "sides-default");
        } else {
            addDefault(request, "sides-default", sidesFromDuplex(block.dmDuplex));
        }
        change->userOptions << m.duplex.keyword << "Duplex" << "sides";
    }
    if (f & DM_COLOR) {
        if (m.colorModel.present()) {
            const QByteArray choice = colorChoiceFor(m, block.dmColor);
            if (choice.isEmpty())
                return ERROR_INVALID_PARAMETER;
            ppd.insert(m.colorModel.keyword, choice);
        }
        // Stored beside the driver's choice on purpose: the server hands
        // every job this mode, and the filters let it override the driver's
        // colour choice. A driver file alone would be overruled.
        addDefault(request, "print-color-mode-default", block.dmColor == DMCOLOR_COLOR ? "color" : "monochrome");
        change->userOptions << m.colorModel.keyword << "ColorModel" << "print-color-mode";
    }
    if (f & DM_YRESOLUTION) {
        const QByteArray choice = resolutionChoiceFor(m, block.dmPrintQuality, block.dmYResolution);
        if (choice.isEmpty())
            return ERROR_INVALID_PARAMETER;
        ppd.insert(m.resolution.keyword, choice);
        dropStoredDefault(request, "printer-resolution-default");
        change->userOptions << m.resolution.keyword << "Resolution" << "printer-resolution";
    } else if (f & DM_PRINTQUALITY) {
        if (m.quality.present()) {
            const QByteArray choice = qualityChoiceFor(m, block.dmPrintQuality);
            if (choice.isEmpty())
                return ERROR_INVALID_PARAMETER;
            ppd.insert(m.quality.keyword, choice);
        } else {
            ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "print-quality-default",
                          qualityToIpp(block.dmPrintQuality));
        }
        change->userOptions << "cupsPrintQuality" << "print-quality";
    }
    change->userOptions.removeAll(QByteArray());
    return ERROR_SUCCESS;
}

// The queue's driver file with its *Default lines replaced, as lpadmin -o
// writes it.
int rewriteDriverFile(http_t *http, const QueueModel &m, const QHash<QByteArray, QByteArray> &defaults,
                      QTemporaryFile *out)
{
    QByteArray original;
    if (const int rc = fetchDriverFile(http, m.name, &original))
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_UNKNOWN_PRINTER_DRIVER : rc;
    QFile in(QString::fromLocal8Bit(original));
    const bool opened = in.open(QIODevice::ReadOnly);
    unlink(original.constData()); // the open file stays readable
    if (!opened)
        return ERROR_FILE_NOT_FOUND;
    if (!out->open())
        return ERROR_NOT_ENOUGH_MEMORY;
    QSet<QByteArray> written;
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        if (line.startsWith("*Default")) {
            const int colon = line.indexOf(':');
            const QByteArray key = colon > 8 ? line.mid(8, colon - 8) : QByteArray();
            if (defaults.contains(key)) {
                line = "*Default" + key + ": " + defaults.value(key) + '\n';
                written.insert(key);
            }
        }
        out->write(line);
    }
    // A driver file may leave an option's default out; without the line
    // the change would be dropped while the request still succeeds.
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (!written.contains(it.key()))
            out->write("*Default" + it.key() + ": " + it.value() + '\n');
    }
    return out->flush() ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
}

// A user's own lpoptions for this queue outrank the queue's defaults in
// every job that user prints, so a stored change would not reach them.
// Only the changed setting's entries go; the user's other choices stay.
void dropUserOverrides(http_t *http, const QString &queue, const QList<QByteArray> &names)
{
    if (!QFile::exists(QDir::homePath() + QStringLiteral("/.cups/lpoptions")))
        return;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    const QByteArray wanted = queue.toUtf8();
    bool changed = false;
    for (int i = 0; i < count; ++i) {
        if (wanted != dests[i].name)
            continue;
        for (const QByteArray &name : names) {
            if (cupsGetOption(name.constData(), dests[i].num_options, dests[i].options)) {
                dests[i].num_options = cupsRemoveOption(name.constData(), dests[i].num_options, &dests[i].options);
                changed = true;
            }
        }
    }
    if (changed)
        cupsSetDests2(http, count, dests);
    cupsFreeDests(count, dests);
}

} // namespace

namespace {

ipp_t *modifyRequest(const QString &queue)
{
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

QByteArray currentColorMode(http_t *http, const QString &queue)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(queue).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "print-color-mode-default");
    ipp_t *response = cupsDoRequest(http, request, "/");
    QByteArray mode;
    if (ipp_attribute_t *a = ippFindAttribute(response, "print-color-mode-default", IPP_TAG_KEYWORD))
        mode = ippGetString(a, 0, nullptr);
    ippDelete(response);
    return mode;
}

bool hasPrinterAttributes(ipp_t *request)
{
    for (ipp_attribute_t *a = ippFirstAttribute(request); a; a = ippNextAttribute(request)) {
        if (ippGetGroupTag(a) == IPP_TAG_PRINTER)
            return true;
    }
    return false;
}

int send(http_t *http, ipp_t *request, const char *file)
{
    ipp_t *response = file ? cupsDoFileRequest(http, request, "/admin/", file)
                           : cupsDoRequest(http, request, "/admin/");
    const int status = cupsLastError();
    ippDelete(response);
    return status > IPP_STATUS_OK_CONFLICTING ? systemErrorFromIpp(status) : ERROR_SUCCESS;
}

} // namespace

int writeQueueOn(http_t *http, const QueueModel &m, const DevMode &block)
{
    ipp_t *attributes = modifyRequest(m.name);
    Change change;
    if (const int rc = describeChange(m, block, attributes, &change)) {
        ippDelete(attributes);
        return rc;
    }
    int rc = ERROR_SUCCESS;
    if (!change.ppdDefaults.isEmpty() && !(block.dmFields & DM_COLOR)) {
        // Loading a driver file resets the server's colour mode to what it
        // derives from the file; the mode in force now is put back.
        const QByteArray mode = currentColorMode(http, m.name);
        if (!mode.isEmpty())
            addDefault(attributes, "print-color-mode-default", mode.constData());
    }
    if (!change.ppdDefaults.isEmpty()) {
        QTemporaryFile ppd;
        rc = rewriteDriverFile(http, m, change.ppdDefaults, &ppd);
        // The attributes go in a request of their own after the driver
        // file: loading a driver file resets the colour mode the server
        // derives from it, which would undo one sent with it.
        if (rc == ERROR_SUCCESS)
            rc = send(http, modifyRequest(m.name), ppd.fileName().toLocal8Bit().constData());
    }
    if (rc == ERROR_SUCCESS && hasPrinterAttributes(attributes))
        rc = send(http, attributes, nullptr);
    else
        ippDelete(attributes);
    forgetDriver(m.name);
    if (rc == ERROR_SUCCESS)
        dropUserOverrides(http, m.name, change.userOptions);
    return rc;
}

} // namespace plist
