#include "queuereader.h"

#include "drivercache.h"
#include "drivertables.h"
#include "systemerror.h"

// The PPD calls are the only way to read a queue's driver defaults the way
// lpadmin stores them; CUPS marks them deprecated in favour of an API that
// cannot store defaults.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/cups.h>
#include <cups/ppd.h>

#include <fcntl.h>
#include <unistd.h>

#include <ctime>

namespace plist {

namespace {

QList<QByteArray> keywords(ipp_attribute_t *attr)
{
    QList<QByteArray> values;
    for (int i = 0; attr && i < ippGetCount(attr); ++i)
        values.append(QByteArray(ippGetString(attr, i, nullptr)));
    return values;
}

QList<int> integers(ipp_attribute_t *attr)
{
    QList<int> values;
    for (int i = 0; attr && i < ippGetCount(attr); ++i)
        values.append(ippGetInteger(attr, i));
    return values;
}

QString uriWithoutCredentials(const char *uri)
{
    if (!uri)
        return {};
    char scheme[64], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user,
                        host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK
        || !user[0]) {
        return QString::fromUtf8(uri);
    }
    // A device URI may carry a password; the port name is shown to anyone.
    char clean[2048];
    httpAssembleURI(HTTP_URI_CODING_ALL, clean, sizeof clean, scheme, nullptr, host, port, resource);
    return QString::fromUtf8(clean);
}

int fileError(http_status_t status)
{
    if (status == HTTP_STATUS_NOT_FOUND)
        return ERROR_FILE_NOT_FOUND;
    if (status == HTTP_STATUS_FORBIDDEN || status == HTTP_STATUS_UNAUTHORIZED)
        return ERROR_ACCESS_DENIED;
    return RPC_S_SERVER_UNAVAILABLE;
}

// Only a queue the server itself calls raw may lack a driver file.
bool isRawQueue(const QueueModel &m)
{
    return m.makeAndModel == QLatin1String("Local Raw Printer");
}

int driverFileResult(http_status_t status, const QueueModel &m)
{
    if (status == HTTP_STATUS_OK || status == HTTP_STATUS_NOT_MODIFIED)
        return ERROR_SUCCESS;
    const int rc = fileError(status);
    if (rc == ERROR_FILE_NOT_FOUND)
        return isRawQueue(m) ? ERROR_SUCCESS : ERROR_UNKNOWN_PRINTER_DRIVER;
    return rc;
}

// The first of the setting's option keywords that the driver has.
PpdOption readOption(ppd_file_t *ppd, const QList<QByteArray> &names)
{
    PpdOption option;
    for (const QByteArray &name : names) {
        ppd_option_t *o = ppdFindOption(ppd, name.constData());
        if (!o)
            continue;
        option.keyword = QByteArray(o->keyword); // as the driver spells it ("colormode")
        option.defaultChoice = QByteArray(o->defchoice);
        for (int i = 0; i < o->num_choices; ++i) {
            const ppd_choice_t &c = o->choices[i];
            // "Custom" stands for a size typed in at print time, not a stored one.
            if (qstrcmp(c.choice, "Custom") == 0)
                continue;
            option.choices.append({QByteArray(c.choice), QString::fromUtf8(c.text[0] ? c.text : c.choice)});
        }
        if (!option.choices.isEmpty())
            return option;
        option = PpdOption();
    }
    return option;
}

int readDriverOptions(http_t *http, QueueModel &m)
{
    QByteArray path;
    const int rc = fetchDriverFile(http, m.name, &path);
    if (rc == ERROR_FILE_NOT_FOUND && isRawQueue(m)) {
        m.hasPpd = false; // a raw queue: the server passes jobs through untouched
        return ERROR_SUCCESS;
    }
    if (rc != ERROR_SUCCESS)
        return rc == ERROR_FILE_NOT_FOUND ? ERROR_UNKNOWN_PRINTER_DRIVER : rc;
    ppd_file_t *ppd = ppdOpenFile(path.constData());
    unlink(path.constData());
    if (!ppd)
        return ERROR_UNKNOWN_PRINTER_DRIVER;
    m.hasPpd = true;
    m.pageSize = readOption(ppd, paperSizeOptions());
    m.inputSlot = readOption(ppd, paperSourceOptions());
    m.duplex = readOption(ppd, duplexOptions());
    m.colorModel = readOption(ppd, colorOptions());
    m.resolution = readOption(ppd, resolutionOptions());
    m.quality = readOption(ppd, qualityOptions());
    ppdClose(ppd);
    return ERROR_SUCCESS;
}

} // namespace

QByteArray printerUri(const QString &name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", name.toUtf8().constData());
    return QByteArray(uri);
}

int fetchDriverFile(http_t *http, const QString &name, QByteArray *path)
{
    char file[1024];
    const int fd = cupsTempFd(file, sizeof file);
    if (fd < 0)
        return ERROR_NOT_ENOUGH_MEMORY;
    // Straight from the queue's resource on our connection: cupsGetPPD2
    // first asks where the printer lives, which costs another round trip.
    // The name goes as it is: libcups encodes the request line itself, and
    // encoding it here as well made "%" of our encoding reach the server as
    // "%25" (a 404 for every name with a "+", "(" or a Persian letter).
    const QByteArray resource = "/printers/" + name.toUtf8() + ".ppd";
    const http_status_t status = cupsGetFd(http, resource.constData(), fd);
    close(fd);
    if (status != HTTP_STATUS_OK) {
        unlink(file);
        return fileError(status);
    }
    *path = QByteArray(file);
    return ERROR_SUCCESS;
}

const char *const *queueAttributeNames(int *count)
{
    static const char *const wanted[] = {
        "printer-name", "printer-make-and-model", "device-uri", "sides-supported", "sides-default",
        "print-color-mode-supported", "print-color-mode-default", "print-quality-supported",
        "print-quality-default", "orientation-requested-supported",
        "orientation-requested-default", "copies-default", "copies-supported", "printer-config-change-time",
        "printer-current-time"};
    *count = int(std::size(wanted));
    return wanted;
}

void applyQueueAttribute(ipp_attribute_t *a, QueueModel &m)
{
    const char *name = ippGetName(a);
    if (!name)
        return;
    const QByteArray attr(name);
    if (attr == "printer-name")
        m.name = QString::fromUtf8(ippGetString(a, 0, nullptr));
    else if (attr == "printer-make-and-model")
        m.makeAndModel = QString::fromUtf8(ippGetString(a, 0, nullptr));
    else if (attr == "device-uri")
        m.deviceUri = uriWithoutCredentials(ippGetString(a, 0, nullptr));
    else if (attr == "sides-supported")
        m.sidesSupported = keywords(a);
    else if (attr == "sides-default")
        m.sidesDefault = ippGetString(a, 0, nullptr);
    else if (attr == "print-color-mode-supported")
        m.colorModesSupported = keywords(a);
    else if (attr == "print-color-mode-default")
        m.colorModeDefault = ippGetString(a, 0, nullptr);
    else if (attr == "print-quality-supported")
        m.qualitySupported = integers(a);
    else if (attr == "print-quality-default" && ippGetValueTag(a) == IPP_TAG_ENUM)
        m.qualityDefault = ippGetInteger(a, 0);
    else if (attr == "orientation-requested-supported")
        m.orientationsSupported = integers(a);
    else if (attr == "orientation-requested-default" && ippGetValueTag(a) == IPP_TAG_ENUM)
        m.orientationDefault = ippGetInteger(a, 0);
    else if (attr == "printer-config-change-time" && ippGetValueTag(a) == IPP_TAG_INTEGER)
        m.configChangeTime = ippGetInteger(a, 0);
    else if (attr == "printer-current-time" && ippGetValueTag(a) == IPP_TAG_DATE)
        m.serverTime = qint64(ippDateToTime(ippGetDate(a, 0)));
    else if (attr == "copies-default" && ippGetValueTag(a) == IPP_TAG_INTEGER)
        m.copiesDefault = ippGetInteger(a, 0);
    else if (attr == "copies-supported" && ippGetValueTag(a) == IPP_TAG_RANGE) {
        int upper = 0;
        m.copiesMin = ippGetRange(a, 0, &upper);
        m.copiesMax = upper;
    }
}

int loadDriverOptions(http_t *http, QueueModel &m)
{
    if (m.driverLoaded)
        return ERROR_SUCCESS;
    if (!driverFromCache(m)) {
        if (const int rc = readDriverOptions(http, m))
            return rc;
        rememberDriver(m);
    }
    m.driverLoaded = true;
    return ERROR_SUCCESS;
}

int checkDriverFile(http_t *http, const QueueModel &m)
{
    // Asked "modified since now?", the server answers 404 (or a refusal)
    // as it would for the file itself, but sends no file when it has one:
    // the file is read when its options are wanted, not while listing.
    const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return ERROR_NOT_ENOUGH_MEMORY;
    const QByteArray resource = "/printers/" + m.name.toUtf8() + ".ppd";
    httpClearFields(http);
    httpSetField(http, HTTP_FIELD_IF_MODIFIED_SINCE, httpGetDateString(time(nullptr)));
    const http_status_t status = cupsGetFd(http, resource.constData(), fd);
    close(fd);
    // The field stays on the connection: a later full read must not carry it.
    httpClearFields(http);
    return driverFileResult(status, m);
}

int readQueueOn(http_t *http, const QString &name, QueueModel *model)
{
    int count = 0;
    const char *const *wanted = queueAttributeNames(&count);
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(name).constData());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", count, nullptr, wanted);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = cupsDoRequest(http, request, "/");
    const int status = cupsLastError();
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        return systemErrorFromIpp(status ? status : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    }
    QueueModel m;
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        if (ippGetGroupTag(a) == IPP_TAG_PRINTER)
            applyQueueAttribute(a, m);
    }
    ippDelete(response);
    if (m.name.isEmpty())
        m.name = name;
    if (const int rc = loadDriverOptions(http, m))
        return rc;
    *model = std::move(m);
    return ERROR_SUCCESS;
}

} // namespace plist
