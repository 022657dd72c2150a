#pragma once

#include "devmode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace plist {

// One printer as the spooler lists it (name, server, attribute bits).
struct PrinterEntry
{
    QString name;
    QString serverName;     // empty for a queue of this machine
    quint32 attributes = 0; // PRINTER_ATTRIBUTE_ bits
};

// A printer's information: its names and its stored settings.
struct PrinterInfo
{
    QString printerName;
    QString driverName;     // make and model of the driver
    QString portName;       // where the output goes (device URI without credentials)
    std::optional<DevMode> devMode;
};

// What a printer's driver offers, in driver order.
struct DeviceCapabilities
{
    QList<qint16> bins;
    QStringList binNames;
    QList<qint16> papers;
    QStringList paperNames;
    bool canRotate = false;               // landscape as well as portrait
    bool duplex = false;                  // really two-sided (not merely a listed option)
    QList<std::pair<qint32, qint32>> resolutions; // x, y dots per inch
};

// An open printer. Closing it is destroying it.
class SpoolerPrinter
{
public:
    virtual ~SpoolerPrinter() = default;

    // Information with the printer's stored settings block.
    virtual int getPrinter(PrinterInfo *info) = 0;
    // The printer's names and the settings the spooler knows without
    // asking the driver (members that come from the driver may be wrong).
    virtual int describe(PrinterInfo *info) { return getPrinter(info); }
    // The driver's current settings block.
    virtual int documentProperties(DevMode *out) = 0;
    // Checks the members named by block->dmFields against what the printer
    // supports and merges them into its current settings; returns the merged
    // block in *block. Nothing is stored. Unsupported values: 87.
    virtual int mergeDocumentProperties(DevMode *block) = 0;
    // Stores info->devMode's members named by its dmFields as the printer's
    // defaults, then reads the stored block back into info->devMode.
    virtual int setPrinter(PrinterInfo *info) = 0;
    // Names of the forms the printer's server knows for it.
    virtual int enumForms(QStringList *names) = 0;
};

// The print spooler as the printer list uses it. Every call returns 0 or a
// system error code (systemerror.h); nothing throws.
class PrintSpooler
{
public:
    virtual ~PrintSpooler() = default;

    // Local and connected printers, in the spooler's order.
    virtual int enumPrinters(QList<PrinterEntry> *entries) = 0;
    virtual int openPrinter(const QString &name, quint32 desiredAccess,
                            std::unique_ptr<SpoolerPrinter> *printer) = 0;
    virtual int deviceCapabilities(const QString &device, const QString &port,
                                   DeviceCapabilities *caps) = 0;
    // The user's default printer name, empty when there is none.
    virtual QString defaultPrinterName() = 0;
    virtual int setDefaultPrinter(const QString &name) = 0;
    // Whether the spooler has forms (paper by name) at all.
    virtual bool formsSupported() const = 0;
    // The named printers are about to be opened one after the other for
    // their settings and capabilities: the spooler may read them together.
    virtual void prefetch(const QStringList &names) { Q_UNUSED(names); }
    // The printers of the last enumeration or prefetch have all been
    // opened; what the spooler kept for them may go (opens from now on
    // read afresh; a prefetch seconds after listing may still use what
    // listing gave).
    virtual void enumerationFinished() {}
};

// The spooler of this machine (CUPS, reached as CUPS_SERVER says).
std::unique_ptr<PrintSpooler> createSystemSpooler();

} // namespace plist
