#pragma once

#include "spooler.h"

#include <QElapsedTimer>
#include <QHash>

#include <optional>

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
    void prefetch(const QStringList &names) override;
    void enumerationFinished() override;

    // Reads a queue's attributes and driver options.
    int readQueue(const QString &name, QueueModel *model);
    // Reads the driver options of a queue opened without them.
    int loadDriver(QueueModel &model);
    // Stores the members of `block` named by its dmFields as the queue's defaults.
    int writeQueue(const QueueModel &model, const DevMode &block);

private:
    http_t *connection(int *error);
    void checkDriverFiles(http_t *http);

    http_t *m_http = nullptr;
    // The queues of the enumeration under way as its answer described
    // them, and those whose driver file the server would not hand out.
    QHash<QString, QueueModel> m_listed;
    QHash<QString, int> m_unreadable;
    std::optional<QString> m_enumeratedDefault;
    // The last enumeration's queues (without driver options unless the
    // cache had them), for a prefetch that follows within seconds.
    QHash<QString, QueueModel> m_described;
    QElapsedTimer m_describedAge;
    // Queues read whole by the last prefetch, until it is used.
    QHash<QString, QueueModel> m_snapshot;
    QElapsedTimer m_snapshotAge;
};

} // namespace plist
