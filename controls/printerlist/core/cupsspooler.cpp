// The spooler on CUPS: connection, enumeration with its parallel prefetch,
// opening queues and the user's default printer. Reading a queue, storing a
// change and the driver tables live in their own files.

#include "cupsspooler.h"

#include "cupsprinter.h"
#include "drivercache.h"
#include "queuemodel.h"
#include "queuereader.h"
#include "queuewriter.h"
#include "systemerror.h"

#include <cups/cups.h>

#include <thread>
#include <vector>

namespace plist {

namespace {

const char *nullPassword(const char *, http_t *, const char *, const char *, void *)
{
    return nullptr; // never prompt: a refusal is reported as access denied
}

} // namespace

CupsSpooler::CupsSpooler()
{
    cupsSetPasswordCB2(nullPassword, nullptr);
}

CupsSpooler::~CupsSpooler()
{
    if (m_http)
        httpClose(m_http);
}

http_t *CupsSpooler::connection(int *error)
{
    if (!m_http) {
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              30000, nullptr);
    }
    if (!m_http)
        *error = RPC_S_SERVER_UNAVAILABLE;
    return m_http;
}

int CupsSpooler::enumPrinters(QList<PrinterEntry> *entries)
{
    entries->clear();
    enumerationFinished();
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return error;
    // The one answer carries everything of a queue but its driver file, so
    // opening the listed queues costs no further request.
    int queueCount = 0;
    const char *const *queueAttributes = queueAttributeNames(&queueCount);
    QList<const char *> wanted{"printer-type", "printer-is-shared", "printer-state", "printer-uri-supported"};
    for (int i = 0; i < queueCount; ++i)
        wanted.append(queueAttributes[i]);
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(wanted.size()),
                  nullptr, wanted.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = cupsDoRequest(http, request, "/");
    const int status = cupsLastError();
    // An empty server answers "not found": no printers is not a failure.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        ippDelete(response);
        return ERROR_SUCCESS;
    }
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        return systemErrorFromIpp(status ? status : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    }
    const QString defaultName = defaultPrinterName();
    // The list asks again right after listing: a round trip saved.
    m_enumeratedDefault = defaultName;
    PrinterEntry entry;
    QueueModel model;
    bool inPrinter = false;
    auto finish = [&] {
        if (inPrinter && !model.name.isEmpty()) {
            entry.name = model.name;
            if (entry.name == defaultName)
                entry.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
            entries->append(entry);
            m_listed.insert(model.name, model);
        }
        entry = PrinterEntry();
        model = QueueModel();
        inPrinter = false;
    };
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char *name = ippGetName(a);
        if (!name) {
            finish();
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER)
            continue;
        inPrinter = true;
        applyQueueAttribute(a, model);
        if (!qstrcmp(name, "printer-type")) {
            const int type = ippGetInteger(a, 0);
            entry.attributes |= (type & CUPS_PRINTER_REMOTE) ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL;
        } else if (!qstrcmp(name, "printer-is-shared")) {
            if (ippGetBoolean(a, 0))
                entry.attributes |= PRINTER_ATTRIBUTE_SHARED;
        } else if (!qstrcmp(name, "printer-state")) {
            if (ippGetInteger(a, 0) == IPP_PSTATE_STOPPED)
                entry.attributes |= PRINTER_ATTRIBUTE_WORK_OFFLINE;
        } else if (!qstrcmp(name, "printer-uri-supported")) {
            char scheme[32], user[256], host[256], resource[1024];
            int port = 0;
            if (httpSeparateURI(HTTP_URI_CODING_ALL, ippGetString(a, 0, nullptr), scheme, sizeof scheme,
                                user, sizeof user, host, sizeof host, &port, resource,
                                sizeof resource) >= HTTP_URI_STATUS_OK
                && qstrcmp(host, "localhost") != 0) {
                entry.serverName = QString::fromUtf8(host);
            }
        }
    }
    finish();
    ippDelete(response);
    for (PrinterEntry &e : *entries) {
        if (!(e.attributes & PRINTER_ATTRIBUTE_NETWORK))
            e.serverName.clear();
    }
    checkDriverFiles(http);
    m_described = m_listed;
    for (auto it = m_unreadable.constBegin(); it != m_unreadable.constEnd(); ++it)
        m_described.remove(it.key());
    m_describedAge.start();
    return ERROR_SUCCESS;
}

void CupsSpooler::checkDriverFiles(http_t *http)
{
    // A queue whose driver file the server will not hand out is left out
    // of the list, as its open fails. Options still current in the cache
    // need no look; the others are asked for the file's presence only.
    for (auto it = m_listed.begin(); it != m_listed.end(); ++it) {
        if (driverFromCache(*it)) {
            it->driverLoaded = true;
            continue;
        }
        if (const int rc = checkDriverFile(http, *it))
            m_unreadable.insert(it.key(), rc);
    }
}

void CupsSpooler::prefetch(const QStringList &names)
{
    // A list that shows its rows wants every queue's driver options at
    // once. The server sends driver files slowly but serves several
    // connections at once, so a few parallel readers take one snapshot of
    // the queues, which the opens that follow use instead of asking again.
    // A queue listed moments ago needs only its driver options, and none
    // when the cache has them.
    m_snapshot.clear();
    if (m_describedAge.isValid() && m_describedAge.hasExpired(5000))
        m_described.clear();
    std::vector<QueueModel> models(size_t(names.size()));
    std::vector<int> results(size_t(names.size()), ERROR_GEN_FAILURE);
    QList<int> pending;
    for (int i = 0; i < names.size(); ++i) {
        const auto it = m_described.constFind(names.at(i));
        if (it == m_described.constEnd()) {
            pending << i;
            continue;
        }
        models[size_t(i)] = *it;
        if (models[size_t(i)].driverLoaded || driverFromCache(models[size_t(i)])) {
            models[size_t(i)].driverLoaded = true;
            results[size_t(i)] = ERROR_SUCCESS;
        } else {
            pending << i;
        }
    }
    // Listed: the driver options; else the whole queue.
    auto read = [&](http_t *http, int i) {
        QueueModel &m = models[size_t(i)];
        results[size_t(i)] = m.name.isEmpty() ? readQueueOn(http, names.at(i), &m) : loadDriverOptions(http, m);
    };
    const int workers = std::min<int>(4, int(pending.size()) / 2);
    if (workers < 2) {
        int error = ERROR_SUCCESS;
        http_t *http = connection(&error);
        for (int i : std::as_const(pending)) {
            if (http)
                read(http, i);
        }
    } else {
        const QByteArray server = cupsServer();
        const QByteArray user = cupsUser();
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w) {
            threads.emplace_back([&, w] {
                // libcups keeps its settings per thread: give each the same server.
                cupsSetServer(server.constData());
                cupsSetUser(user.constData());
                cupsSetPasswordCB2(nullPassword, nullptr);
                http_t *http = httpConnect2(server.constData(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                            1, 30000, nullptr);
                if (!http)
                    return;
                for (qsizetype k = w; k < pending.size(); k += workers)
                    read(http, pending.at(k));
                httpClose(http);
            });
        }
        for (std::thread &t : threads)
            t.join();
    }
    // Failures are not kept: the open asks again and reports its own error.
    for (int i = 0; i < names.size(); ++i) {
        if (results[size_t(i)] == ERROR_SUCCESS)
            m_snapshot.insert(names.at(i), std::move(models[size_t(i)]));
    }
    m_snapshotAge.start();
}

void CupsSpooler::enumerationFinished()
{
    m_snapshot.clear();
    m_listed.clear();
    m_unreadable.clear();
    m_enumeratedDefault.reset();
}

int CupsSpooler::readQueue(const QString &name, QueueModel *model)
{
    // A safety net: a snapshot is for the reads that asked for it only.
    if (!m_snapshot.isEmpty() && m_snapshotAge.hasExpired(5000))
        m_snapshot.clear();
    if (const auto it = m_snapshot.constFind(name); it != m_snapshot.constEnd()) {
        *model = *it;
        return ERROR_SUCCESS;
    }
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return error;
    return readQueueOn(http, name, model);
}

int CupsSpooler::loadDriver(QueueModel &model)
{
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return error;
    return loadDriverOptions(http, model);
}

int CupsSpooler::writeQueue(const QueueModel &m, const DevMode &block)
{
    m_snapshot.clear();
    m_described.clear();
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return error;
    return writeQueueOn(http, m, block);
}

int CupsSpooler::openPrinter(const QString &name, quint32, std::unique_ptr<SpoolerPrinter> *printer)
{
    printer->reset();
    if (name.isEmpty())
        return ERROR_INVALID_PRINTER_NAME;
    if (const auto failed = m_unreadable.constFind(name); failed != m_unreadable.constEnd())
        return *failed;
    QueueModel model;
    if (const auto listed = m_listed.constFind(name); listed != m_listed.constEnd())
        model = *listed; // its driver options are read when first wanted
    else if (int rc = readQueue(name, &model))
        return rc;
    *printer = std::make_unique<CupsPrinter>(*this, std::move(model));
    return ERROR_SUCCESS;
}

int CupsSpooler::deviceCapabilities(const QString &device, const QString &, DeviceCapabilities *caps)
{
    QueueModel m;
    if (int rc = readQueue(device, &m))
        return rc;
    *caps = capabilitiesFromModel(m);
    return ERROR_SUCCESS;
}

QString CupsSpooler::defaultPrinterName()
{
    if (m_enumeratedDefault)
        return *m_enumeratedDefault;
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return {};
    cups_dest_t *dest = cupsGetNamedDest(http, nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

int CupsSpooler::setDefaultPrinter(const QString &name)
{
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return error;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    const QByteArray wanted = name.toUtf8();
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const bool match = !dests[i].instance && wanted == dests[i].name;
        dests[i].is_default = match;
        found = found || match;
    }
    int rc = ERROR_SUCCESS;
    const int status = cupsLastError();
    if (!found && count == 0 && status > IPP_STATUS_OK_CONFLICTING && status != IPP_STATUS_ERROR_NOT_FOUND)
        rc = systemErrorFromIpp(status); // the spooler is down or refused us, not a wrong name
    else if (!found)
        rc = ERROR_INVALID_PRINTER_NAME;
    else if (cupsSetDests2(http, count, dests) != 0)
        rc = ERROR_ACCESS_DENIED; // the profile file could not be written
    cupsFreeDests(count, dests);
    return rc;
}

std::unique_ptr<PrintSpooler> createSystemSpooler()
{
    return std::make_unique<CupsSpooler>();
}

} // namespace plist
