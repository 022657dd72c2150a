#pragma once

#include "devmode.h"
#include "spooler.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

namespace plist {

// One printer of the list: its names, a copy of its current settings and
// what its driver offers. Owned by the PrinterCollection; index-stable for
// the life of the control.
//
// Made from what listing gives (`loaded` false: names, and a block with
// what the spooler knows without the driver), a record reads its settings
// and capabilities the first time any of them is asked for: listing
// printers then costs no driver file. Until that read succeeds, what
// needs the driver is undetermined (never made up), and each question
// tries again; GetDevMode() and the changes report its failure.
class CPrinter
{
public:
    CPrinter(PrintSpooler &spooler, bool formsSupported, const PrinterInfo &info, bool loaded = true);
    virtual ~CPrinter();

    CPrinter(const CPrinter &) = delete;
    CPrinter &operator=(const CPrinter &) = delete;

    const QString &printerName() const { return m_printerName; }
    const QString &driverName() const { return m_driverName; }
    const QString &portName() const { return m_portName; }
    // The record's settings block; null when a read failed to get one.
    // Before the first read, only what listing gave is in it.
    const DevMode *devMode() const
    {
        ensureLoaded();
        return m_devMode.get();
    }

    // Capability lists, loaded again when found empty.
    const QList<qint16> &binConstants();
    const QStringList &binNames();
    const QList<qint16> &paperConstants();
    const QStringList &paperNames();
    const QStringList &formNames();
    const QList<qint16> &orientationConstants();
    const QStringList &orientationNames();
    const QList<std::pair<qint32, qint32>> &resolutions();
    bool duplexSupported() const
    {
        ensureLoaded();
        return m_duplexSupported;
    }

    // Raw current values, -1 without a settings block.
    qint16 dmOrientation() const;
    qint16 dmPaperSize() const;
    qint16 dmDefaultSource() const;
    qint16 dmPrintQuality() const;
    qint16 dmColor() const;
    qint16 dmDuplex() const;
    // dmCopies (0 without a block); also remembered as copies().
    qint32 readCopies();
    qint32 copies() const { return m_copies; }
    void setCopies(qint32 count) { m_copies = count; }

    // Current-value texts, built from the settings block when asked for.
    QString orientationName() const;
    QString paperName() const;
    QString binName() const;
    QString formName() const;
    QString duplexText() const;
    QString colorText() const;
    QString resolutionText(); // also sets resolutionIsDpi / dpiX / dpiY
    bool resolutionIsDpi() const { return m_resolutionIsDpi; }
    qint32 dpiX() const { return m_dpiX; }
    qint32 dpiY() const { return m_dpiY; }

    // Record operations: change one stored setting of the printer.
    // 0 = done (or a value not accepted here, ignored), -99 = the driver
    // cannot change it, else the system error code of the failed step.
    int SetOrientation(qint16 orientation);
    int SetPageSize(qint16 paper);
    int SetBin(qint16 bin);
    int SetPrinterForm(const QString &formName);
    int SetDuplex(qint16 duplex);
    int SetColor(qint16 color);
    int SetResolution(qint16 quality);
    int SetResolution(qint16 xDpi, qint16 yDpi);
    int SetMaxCopies(qint16 copies);

    // Re-reads the printer's current settings into the record.
    void GetDevMode();
    // Appends a failure line to errorText().
    void ReportPrinterError(int code, const QString &operation);
    const QString &errorText() const { return m_errorText; }

    // Fills the capability lists from the driver.
    void LoadCapabilities();

    // Reads the settings and capabilities of a record made from what
    // listing gave; `prefetched`: the spooler was already asked to read it.
    // 0 or the system error code of the failed step.
    int load(bool prefetched = false);
    bool isLoaded() const { return m_loaded; }
    // Called once, when the first read succeeds.
    void setOnLoaded(std::function<void(const CPrinter &)> callback) { m_onLoaded = std::move(callback); }

    static constexpr int DriverUnsupported = -99;

private:
    // The record is created once, never as a const object: reading on
    // demand from const getters changes what they would have read anyway.
    void ensureLoaded() const
    {
        if (!m_loaded)
            const_cast<CPrinter *>(this)->load();
    }
    // Reads a record not read yet before a change; a failure is the change's.
    int loadFor(const char *operation);
    // The settings block once the driver was read, else null.
    const DevMode *driverBlock() const;
    int changeSetting(const char *operation, qint32 required, qint32 mask,
                      const std::function<void(DevMode &)> &write);
    int readPrinterInfo(SpoolerPrinter &printer, PrinterInfo *info);
    bool queryCapabilities(DeviceCapabilities *caps) const;
    bool hasDriverIdentity() const;
    // Each loader asks the driver itself unless handed its answer.
    void loadBins(const DeviceCapabilities *known = nullptr);
    void loadPapers(const DeviceCapabilities *known = nullptr);
    void loadOrientations(const DeviceCapabilities *known = nullptr);
    void loadForms();
    void loadResolutions(const DeviceCapabilities *known = nullptr);

    PrintSpooler &m_spooler;
    bool m_formsSupported;
    QString m_printerName;
    QString m_driverName;
    QString m_portName;
    std::unique_ptr<DevMode> m_devMode;
    QList<qint16> m_binConstants;
    QStringList m_binNames;
    QList<qint16> m_paperConstants;
    QStringList m_paperNames;
    QStringList m_formNames;
    QList<qint16> m_orientationConstants;
    QStringList m_orientationNames;
    QList<std::pair<qint32, qint32>> m_resolutions;
    bool m_duplexSupported = false;
    bool m_resolutionIsDpi = false;
    qint32 m_dpiX = 0;
    qint32 m_dpiY = 0;
    qint32 m_copies = 0;
    QString m_errorText;
    bool m_loaded = true;
    bool m_loading = false;
    std::function<void(const CPrinter &)> m_onLoaded;
};

} // namespace plist
