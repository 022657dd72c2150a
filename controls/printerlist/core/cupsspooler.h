#pragma once

#include "spooler.h"

#include <QElapsedTimer>
#include <QHash>

typedef struct _http_s http_t;

namespace plist {

struct QueueModel;

// The spooler on CUPS: printers are CUPS queues, a printer's stored settings
// are its PPD defaults and *-default attributes (what `lpadmin -o` changes),
// and the user's default printer is the one in ~/.cups/lpoptions.
class CupsSpooler final : public PrintSpooler
{
public:
    CupsSpooler();
    ~CupsSpooler() override;

    int enumPrinters(QList<PrinterEntry> *entries) override;
    int openPrinter(const QString &name, quint32 desiredAccess,
                    std::unique_ptr<SpoolerPrinter> *printer) override;
    int deviceCapabilities(const QString &device, const QString &port,
                           DeviceCapabilities *caps) override;
    QString defaultPrinterName() override;
    int setDefaultPrinter(const QString &name) override;
    bool formsSupported() const override { return true; }
    void enumerationFinished() override;

    // Reads a queue's attributes and driver options.
    int readQueue(const QString &name, QueueModel *model);
    // Stores the members of `block` named by its dmFields as the queue's defaults.
    int writeQueue(const QueueModel &model, const DevMode &block);

private:
    http_t *connection(int *error);
    void prefetchDrivers(const QStringList &names);

    http_t *m_http = nullptr;
    // Queues as read right after the last enumeration, until it is over.
    QHash<QString, QueueModel> m_snapshot;
    QElapsedTimer m_snapshotAge;
};

} // namespace plist
