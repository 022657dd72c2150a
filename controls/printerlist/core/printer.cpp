/*
 * Keeps one printer's record, which holds a copy of its settings block and the lists its driver
 * offers, reads both lazily through the spooler, and writes single-setting changes back. A record
 * made from listing stays unread until a getter's ensureLoaded() or a change calls load(). load()
 * opens the printer, takes its settings block, closes the handle, then runs LoadCapabilities(),
 * where one capabilities query feeds each list loader. A failed read leaves m_loaded false, so
 * each later question tries again. Every Set method goes through changeSetting(), which reads the
 * printer's stored block afresh, lets the driver merge the one changed member and stores it;
 * failures become lines in errorText().
 */
#include "printer.h"

#include "settingbroadcast.h"
#include "systemerror.h"

namespace plist {

namespace {

// Returned wherever a value is missing or not found in its list, instead of a guessed name.
const QString kUnableToDetermine = QStringLiteral("Unable to determine");

template<typename T>
QString nameAt(const QList<T> &constants, const QStringList &names, T value)
{
    const int i = constants.indexOf(value);
    if (i < 0 || i >= names.size())
        return kUnableToDetermine;
    return names.at(i);
}

// Tries full access first, then an open that asks for no access rights, so queries still work
// where full access is refused. A call that reports success yet gives no handle becomes
// ERROR_INVALID_HANDLE, so callers may use the handle whenever rc is ERROR_SUCCESS.
int openWithFallback(PrintSpooler &spooler, const QString &name, std::unique_ptr<SpoolerPrinter> *printer)
{
    int rc = spooler.openPrinter(name, PRINTER_ALL_ACCESS, printer);
    if (rc != ERROR_SUCCESS || !*printer)
        rc = spooler.openPrinter(name, 0, printer);
    if (rc == ERROR_SUCCESS && !*printer)
        rc = ERROR_INVALID_HANDLE;
    return rc;
}

} // namespace

// A listing block, when given, is copied into the record. With loaded false, devMode() still
// answers from it, but driverBlock() stays null until load() succeeds.
CPrinter::CPrinter(PrintSpooler &spooler, bool formsSupported, const PrinterInfo &info, bool loaded)
    : m_spooler(spooler)
    , m_formsSupported(formsSupported)
    , m_printerName(info.printerName)
    , m_driverName(info.driverName)
    , m_portName(info.portName)
    , m_loaded(loaded)
{
    if (info.devMode)
        m_devMode = std::make_unique<DevMode>(*info.devMode);
}

CPrinter::~CPrinter() = default;

int CPrinter::load(bool prefetched)
{
    // A loaded record returns at once. m_loading makes a nested call during the read return
    // success instead of starting a second read.
    if (m_loaded || m_loading)
        return ERROR_SUCCESS;
    m_loading = true;
    // The open, the capabilities and the forms each ask the spooler for
    // the queue: read it once for all three.
    if (!prefetched)
        m_spooler.prefetch({m_printerName});
    std::unique_ptr<SpoolerPrinter> printer;
    int rc = openWithFallback(m_spooler, m_printerName, &printer);
    PrinterInfo info;
    if (rc == ERROR_SUCCESS)
        rc = printer->getPrinter(&info);
    // A printer whose stored info carries no settings block gets the driver's current one from
    // documentProperties instead.
    if (rc == ERROR_SUCCESS && !info.devMode) {
        DevMode current;
        rc = printer->documentProperties(&current);
        if (rc == ERROR_SUCCESS)
            info.devMode = current;
    }
    // The handle is closed before the capability loaders run; loadForms() opens its own.
    printer.reset();
    // Only a successful read touches the lists and m_loaded, so after a failure they stay as they
    // were and the next ensureLoaded() retries.
    if (rc == ERROR_SUCCESS) {
        m_devMode = std::make_unique<DevMode>(*info.devMode);
        // Lists a getter filled on its own while the read failed would
        // otherwise be doubled.
        m_binConstants.clear();
        m_binNames.clear();
        m_paperConstants.clear();
        m_paperNames.clear();
        m_formNames.clear();
        m_orientationConstants.clear();
        m_orientationNames.clear();
        m_resolutions.clear();
        m_loaded = true; // the loaders below ask the getters
        LoadCapabilities();
    }
    // Ends the batch begun by the prefetch above; with prefetched true the caller owns both ends,
    // as PrinterCollection::loadAll() does.
    if (!prefetched)
        m_spooler.enumerationFinished();
    m_loading = false;
    // Runs only on success, and m_loaded is never reset afterwards, so the callback fires at most
    // once per record.
    if (rc == ERROR_SUCCESS && m_onLoaded)
        m_onLoaded(*this);
    return rc;
}

bool CPrinter::queryCapabilities(DeviceCapabilities *caps) const
{
    return m_spooler.deviceCapabilities(m_printerName, m_portName, caps) == ERROR_SUCCESS;
}

bool CPrinter::hasDriverIdentity() const
{
    // Bins and papers are asked of the driver only with a settings block and non-empty printer and
    // port names, since the capabilities query takes both names.
    return m_devMode && !m_printerName.isEmpty() && !m_portName.isEmpty();
}

namespace {
// Constants and their names come in two lists; a pair is kept only when both
// lists have it.
void appendPairs(QList<qint16> &constants, QStringList &names, const QList<qint16> &fromConstants,
                 const QStringList &fromNames)
{
    // Stops at the shorter list. Example: 3 constants with 2 names give 2 pairs, and the third
    // constant is dropped.
    for (int i = 0; i < fromNames.size() && i < fromConstants.size(); ++i) {
        constants.append(fromConstants.at(i));
        names.append(fromNames.at(i));
    }
}
} // namespace

void CPrinter::loadBins(const DeviceCapabilities *known)
{
    if (!hasDriverIdentity())
        return;
    DeviceCapabilities caps;
    // Without a handed answer the driver is queried here; a failed query leaves the lists as they
    // were.
    if (!known && !queryCapabilities(&caps))
        return;
    const DeviceCapabilities &c = known ? *known : caps;
    appendPairs(m_binConstants, m_binNames, c.bins, c.binNames);
}

void CPrinter::loadPapers(const DeviceCapabilities *known)
{
    if (!hasDriverIdentity())
        return;
    DeviceCapabilities caps;
    if (!known && !queryCapabilities(&caps))
        return;
    const DeviceCapabilities &c = known ? *known : caps;
    appendPairs(m_paperConstants, m_paperNames, c.papers, c.paperNames);
}

void CPrinter::loadOrientations(const DeviceCapabilities *known)
{
    if (!hasDriverIdentity())
        return;
    // Portrait is offered whenever the identity check passes, even if the query fails; Landscape
    // only when the driver reports it can rotate.
    m_orientationConstants.append(DMORIENT_PORTRAIT);
    m_orientationNames.append(QStringLiteral("Portrait"));
    DeviceCapabilities caps;
    const bool rotates = known ? known->canRotate : (queryCapabilities(&caps) && caps.canRotate);
    if (rotates) {
        m_orientationConstants.append(DMORIENT_LANDSCAPE);
        m_orientationNames.append(QStringLiteral("Landscape"));
    }
}

void CPrinter::loadForms()
{
    // Forms come from enumerating them on an open handle, not from the capabilities query. A
    // failed open or enumeration leaves the list empty, so formNames() tries again.
    if (!m_formsSupported || !m_devMode)
        return;
    std::unique_ptr<SpoolerPrinter> printer;
    if (openWithFallback(m_spooler, m_printerName, &printer) != ERROR_SUCCESS)
        return;
    QStringList forms;
    if (printer->enumForms(&forms) == ERROR_SUCCESS)
        m_formNames.append(forms);
}

void CPrinter::loadResolutions(const DeviceCapabilities *known)
{
    // Called for its side effect of setting m_resolutionIsDpi from the current quality. Only a DPI
    // quality gets a list of resolution pairs; a named level such as DMRES_HIGH leaves the list
    // empty.
    resolutionText();
    if (!m_resolutionIsDpi)
        return;
    DeviceCapabilities caps;
    if (!known && !queryCapabilities(&caps))
        return;
    m_resolutions.append(known ? known->resolutions : caps.resolutions);
}

void CPrinter::LoadCapabilities()
{
    // One driver query serves every list: asking per list costs a round
    // trip to the server each.
    DeviceCapabilities caps;
    const bool known = queryCapabilities(&caps);
    // After a failed query, bins, papers and orientations stay empty here, so their getters query
    // again on first use.
    if (known) {
        loadBins(&caps);
        loadPapers(&caps);
        loadOrientations(&caps);
    }
    // Duplex counts as supported only when there is a block and the driver answered and reported
    // duplex; duplexText() relies on this flag.
    m_duplexSupported = m_devMode && known && caps.duplex;
    loadForms();
    // Even without an answer, resolutionText() still runs so the DPI fields match the current
    // block.
    if (known)
        loadResolutions(&caps);
    else
        resolutionText();
}

const QList<qint16> &CPrinter::binConstants()
{
    ensureLoaded();
    // A getter reloads while either of its paired lists is empty, so a driver that reports no bins
    // is queried again on every call.
    if (m_binNames.isEmpty() || m_binConstants.isEmpty())
        loadBins();
    return m_binConstants;
}

const QStringList &CPrinter::binNames()
{
    ensureLoaded();
    if (m_binNames.isEmpty() || m_binConstants.isEmpty())
        loadBins();
    return m_binNames;
}

const QList<qint16> &CPrinter::paperConstants()
{
    ensureLoaded();
    if (m_paperNames.isEmpty() || m_paperConstants.isEmpty())
        loadPapers();
    return m_paperConstants;
}

const QStringList &CPrinter::paperNames()
{
    ensureLoaded();
    if (m_paperNames.isEmpty() || m_paperConstants.isEmpty())
        loadPapers();
    return m_paperNames;
}

const QStringList &CPrinter::formNames()
{
    ensureLoaded();
    // Without forms support the list stays empty and no enumeration is tried.
    if (m_formsSupported && m_formNames.isEmpty())
        loadForms();
    return m_formNames;
}

const QList<qint16> &CPrinter::orientationConstants()
{
    ensureLoaded();
    if (m_orientationConstants.isEmpty() || m_orientationNames.isEmpty())
        loadOrientations();
    return m_orientationConstants;
}

const QStringList &CPrinter::orientationNames()
{
    ensureLoaded();
    if (m_orientationConstants.isEmpty() || m_orientationNames.isEmpty())
        loadOrientations();
    return m_orientationNames;
}

const QList<std::pair<qint32, qint32>> &CPrinter::resolutions()
{
    ensureLoaded();
    if (m_resolutions.isEmpty())
        loadResolutions();
    return m_resolutions;
}

const DevMode *CPrinter::driverBlock() const
{
    ensureLoaded();
    // Null until a read succeeds, even when listing gave a block, so most raw values below read -1
    // rather than listing's partial data.
    return m_loaded ? m_devMode.get() : nullptr;
}

// Unlike the getters after it, this reads devMode(), so before a successful read it gives the
// orientation from listing's block when there is one.
qint16 CPrinter::dmOrientation() const { return devMode() ? devMode()->dmOrientation : qint16(-1); }
qint16 CPrinter::dmPaperSize() const { return driverBlock() ? driverBlock()->dmPaperSize : qint16(-1); }
qint16 CPrinter::dmDefaultSource() const { return driverBlock() ? driverBlock()->dmDefaultSource : qint16(-1); }
qint16 CPrinter::dmPrintQuality() const { return driverBlock() ? driverBlock()->dmPrintQuality : qint16(-1); }
qint16 CPrinter::dmColor() const { return driverBlock() ? driverBlock()->dmColor : qint16(-1); }
qint16 CPrinter::dmDuplex() const { return driverBlock() ? driverBlock()->dmDuplex : qint16(-1); }

qint32 CPrinter::readCopies()
{
    ensureLoaded();
    // Zero without a block; the value is kept for copies(), which setCopies() may later replace.
    m_copies = m_devMode ? m_devMode->dmCopies : 0;
    return m_copies;
}

QString CPrinter::orientationName() const
{
    ensureLoaded();
    // Looks up in the lists as they stand, without reloading an empty one, so an empty list gives
    // the undetermined text.
    return nameAt(m_orientationConstants, m_orientationNames, dmOrientation());
}

QString CPrinter::paperName() const
{
    ensureLoaded();
    return nameAt(m_paperConstants, m_paperNames, dmPaperSize());
}

QString CPrinter::binName() const
{
    ensureLoaded();
    return nameAt(m_binConstants, m_binNames, dmDefaultSource());
}

QString CPrinter::formName() const
{
    if (!m_formsSupported)
        return QString();
    if (!driverBlock())
        return kUnableToDetermine;
    // The name is the block's form member, decoded as UTF-8.
    return QString::fromUtf8(m_devMode->formName());
}

QString CPrinter::duplexText() const
{
    if (!driverBlock())
        return kUnableToDetermine;
    // A driver that did not report duplex reads as unavailable, whatever dmDuplex holds.
    if (!m_duplexSupported)
        return QStringLiteral("Duplex unavailable");
    switch (m_devMode->dmDuplex) {
    case DMDUP_SIMPLEX: return QStringLiteral("Not duplexing");
    // The misspelling is what hosts have always compared against.
    case DMDUP_VERTICAL: return QStringLiteral("Duplex Verticle");
    case DMDUP_HORIZONTAL: return QStringLiteral("Duplex Horizontal");
    default: return kUnableToDetermine;
    }
}

QString CPrinter::colorText() const
{
    // dmColor() is -1 before a successful read, which falls to the default case.
    switch (dmColor()) {
    case DMCOLOR_MONOCHROME: return QStringLiteral("Monochrome");
    case DMCOLOR_COLOR: return QStringLiteral("Color");
    default: return kUnableToDetermine;
    }
}

QString CPrinter::resolutionText()
{
    // Returns before touching the DPI fields, so without a block they keep their previous values.
    if (!driverBlock())
        return kUnableToDetermine;
    const qint16 quality = m_devMode->dmPrintQuality;
    // Negative qualities are the named DMRES_ levels and carry no DPI, so both DPI fields are
    // zeroed.
    if (quality < 0) {
        m_resolutionIsDpi = false;
        m_dpiX = m_dpiY = 0;
        switch (quality) {
        case DMRES_HIGH: return QStringLiteral("High Resolution");
        case DMRES_MEDIUM: return QStringLiteral("Medium Resolution");
        case DMRES_LOW: return QStringLiteral("Low Resolution");
        case DMRES_DRAFT: return QStringLiteral("Draft Resolution");
        default: return kUnableToDetermine;
        }
    }
    // A non-negative quality is the horizontal DPI. Example: quality 600 with dmYResolution 1200
    // gives "DPI X: 600, DPI Y: 1200"; with dmYResolution 0 it gives "DPI: 600" and dpiY 600.
    m_resolutionIsDpi = true;
    m_dpiX = quality;
    if (m_devMode->dmYResolution > 0) {
        m_dpiY = m_devMode->dmYResolution;
        return QStringLiteral("DPI X: %1, DPI Y: %2").arg(m_dpiX).arg(m_dpiY);
    }
    m_dpiY = m_dpiX;
    return QStringLiteral("DPI: %1").arg(m_dpiX);
}

int CPrinter::readPrinterInfo(SpoolerPrinter &printer, PrinterInfo *info)
{
    // Returns the failing step's code as is. When the stored info has no block, the driver's
    // current block fills it and also replaces the record's copy.
    if (int rc = printer.getPrinter(info))
        return rc;
    if (!info->devMode) {
        DevMode current;
        if (int rc = printer.documentProperties(&current))
            return rc;
        info->devMode = current;
        m_devMode = std::make_unique<DevMode>(current);
    }
    return ERROR_SUCCESS;
}

int CPrinter::loadFor(const char *operation)
{
    // A loaded record passes at once. Otherwise a failed read is reported under the change's name
    // and returned, so the change stops before writing anything.
    if (m_loaded)
        return ERROR_SUCCESS;
    // A change is checked against the record's lists: lists that could not
    // be read must fail it, not let it pass as a value not offered.
    const int rc = load();
    if (rc != ERROR_SUCCESS)
        ReportPrinterError(rc, QString::fromLatin1(operation));
    return rc;
}

int CPrinter::changeSetting(const char *operation, qint32 required, qint32 mask,
                            const std::function<void(DevMode &)> &write)
{
    if (const int rc = loadFor(operation))
        return rc;
    // The record's own block is not the base here: the printer's stored info is read afresh, so a
    // setting changed elsewhere since the last read is kept.
    int result = ERROR_SUCCESS;
    std::unique_ptr<SpoolerPrinter> printer;
    result = openWithFallback(m_spooler, m_printerName, &printer);
    if (result == ERROR_SUCCESS) {
        PrinterInfo info;
        result = readPrinterInfo(*printer, &info);
        // The driver's block must list the required member in dmFields; otherwise the change fails
        // with DriverUnsupported (-99) and nothing is written.
        if (result == ERROR_SUCCESS && !(info.devMode->dmFields & required))
            result = DriverUnsupported;
        if (result == ERROR_SUCCESS) {
            DevMode block = *info.devMode;
            // dmFields is narrowed to the mask so the merge sees only the members this change
            // writes.
            block.dmFields = mask;
            write(block);
            // The driver checks and merges the change; only the changed
            // members are then stored, so nothing else of the printer moves.
            DevMode merged = block;
            result = printer->mergeDocumentProperties(&merged);
            if (result == ERROR_SUCCESS) {
                // The merge may flag other members; the mask is set again so setPrinter stores
                // only the changed ones.
                merged.dmFields = mask;
                info.devMode = merged;
                result = printer->setPrinter(&info);
            }
            if (result == ERROR_SUCCESS) {
                // Others are told of the new settings only after setPrinter succeeds, and the
                // record's copy then becomes the stored block.
                SettingChangeBroadcast::instance()->broadcastDevModeChange(m_printerName);
                m_devMode = std::make_unique<DevMode>(*info.devMode);
            }
        }
    }
    printer.reset();
    // A loadFor failure already returned above, reported once, so each failure yields one error
    // line.
    if (result != ERROR_SUCCESS)
        ReportPrinterError(result, QString::fromLatin1(operation));
    return result;
}

int CPrinter::SetOrientation(qint16 orientation)
{
    // Values other than portrait and landscape return 0 without a change.
    if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE)
        return ERROR_SUCCESS;
    return changeSetting("CPrinter::SetOrientation", DM_ORIENTATION, DM_ORIENTATION,
                         [&](DevMode &d) { d.dmOrientation = orientation; });
}

int CPrinter::SetPageSize(qint16 paper)
{
    // Read first so the list check below tests the driver's papers, not an empty unread list;
    // changeSetting's own loadFor then passes at once.
    if (const int rc = loadFor("CPrinter::SetPageSize"))
        return rc;
    // A size the driver does not offer is ignored and reported as done.
    if (!paperConstants().contains(paper))
        return ERROR_SUCCESS;
    return changeSetting("CPrinter::SetPageSize", DM_PAPERSIZE, DM_PAPERSIZE, [&](DevMode &d) { d.dmPaperSize = paper; });
}

int CPrinter::SetBin(qint16 bin)
{
    if (const int rc = loadFor("CPrinter::SetBin"))
        return rc;
    if (!binConstants().contains(bin))
        return ERROR_SUCCESS;
    return changeSetting("CPrinter::SetBin", DM_DEFAULTSOURCE, DM_DEFAULTSOURCE, [&](DevMode &d) { d.dmDefaultSource = bin; });
}

int CPrinter::SetPrinterForm(const QString &formName)
{
    if (const int rc = loadFor("CPrinter::SetPrinterForm"))
        return rc;
    if (!formNames().contains(formName))
        return ERROR_SUCCESS;
    const QByteArray name = formName.toUtf8();
    // Length is measured in UTF-8 bytes against the block's form-name capacity.
    if (name.size() > DevMode::FormNameCapacity) {
        // A cut name would select another form or none: refuse it.
        ReportPrinterError(ERROR_INVALID_PARAMETER, QStringLiteral("CPrinter::SetPrinterForm"));
        return ERROR_INVALID_PARAMETER;
    }
    return changeSetting("CPrinter::SetPrinterForm", DM_FORMNAME, DM_FORMNAME, [&](DevMode &d) { d.setFormName(name); });
}

int CPrinter::SetDuplex(qint16 duplex)
{
    // Only the DMDUP_ modes from DMDUP_SIMPLEX to DMDUP_HORIZONTAL are written; other values
    // return 0.
    if (duplex < DMDUP_SIMPLEX || duplex > DMDUP_HORIZONTAL)
        return ERROR_SUCCESS;
    return changeSetting("CPrinter::SetDuplex", DM_DUPLEX, DM_DUPLEX, [&](DevMode &d) { d.dmDuplex = duplex; });
}

int CPrinter::SetColor(qint16 color)
{
    if (color != DMCOLOR_MONOCHROME && color != DMCOLOR_COLOR)
        return ERROR_SUCCESS;
    return changeSetting("CPrinter::SetColor", DM_COLOR, DM_COLOR, [&](DevMode &d) { d.dmColor = color; });
}

int CPrinter::SetResolution(qint16 quality)
{
    // Only the named levels from DMRES_HIGH to DMRES_DRAFT pass; a positive DPI needs the
    // two-argument overload.
    if (quality < DMRES_HIGH || quality > DMRES_DRAFT)
        return ERROR_SUCCESS;
    return changeSetting("CPrinter::SetResolution", DM_PRINTQUALITY, DM_PRINTQUALITY, [&](DevMode &d) { d.dmPrintQuality = quality; });
}

int CPrinter::SetResolution(qint16 xDpi, qint16 yDpi)
{
    // A DPI pair needs the vertical resolution in the settings; both
    // members are then written together.
    return changeSetting("CPrinter::SetResolution", DM_YRESOLUTION, DM_PRINTQUALITY | DM_YRESOLUTION,
                         [&](DevMode &d) {
                             d.dmPrintQuality = xDpi;
                             d.dmYResolution = yDpi;
                         });
}

int CPrinter::SetMaxCopies(qint16 copies)
{
    // The count is passed on without a range check.
    return changeSetting("CPrinter::SetMaxCopies", DM_COPIES, DM_COPIES, [&](DevMode &d) { d.dmCopies = copies; });
}

void CPrinter::GetDevMode()
{
    // A record never read loads fully, lists included; a loaded one only refreshes its settings
    // block and keeps its capability lists.
    if (!m_loaded) {
        // The first read is the current settings, as asked.
        if (const int rc = load())
            ReportPrinterError(rc, QStringLiteral("CPrinter::GetDevMode"));
        return;
    }
    std::unique_ptr<SpoolerPrinter> printer;
    int rc = openWithFallback(m_spooler, m_printerName, &printer);
    if (rc == ERROR_SUCCESS) {
        PrinterInfo info;
        rc = printer->getPrinter(&info);
        if (rc == ERROR_SUCCESS) {
            // A failed documentProperties leaves the previous block in place.
            if (info.devMode) {
                m_devMode = std::make_unique<DevMode>(*info.devMode);
            } else {
                DevMode current;
                rc = printer->documentProperties(&current);
                if (rc == ERROR_SUCCESS)
                    m_devMode = std::make_unique<DevMode>(current);
            }
        }
    }
    if (rc != ERROR_SUCCESS)
        ReportPrinterError(rc, QStringLiteral("CPrinter::GetDevMode"));
}

void CPrinter::ReportPrinterError(int code, const QString &operation)
{
    // Example: code 5 with a system text gives "CPrinter::SetBin Error: Error text <text> Error
    // Code 5 \r\n" plus a blank line. DriverUnsupported has its own wording and skips the system
    // lookup.
    QString line;
    if (code == DriverUnsupported) {
        line = QStringLiteral("%1 Error: Printer driver does not support changing this property, Error Code %2 \r\n")
                   .arg(operation).arg(code);
    } else if (const QString text = systemMessage(code); !text.isEmpty()) {
        line = QStringLiteral("%1 Error: Error text %2 Error Code %3 \r\n").arg(operation, text).arg(code);
    } else {
        line = QStringLiteral("%1 Error: Error Code %2 \r\n").arg(operation).arg(code);
    }
    m_errorText += line + QStringLiteral("\r\n");
}

} // namespace plist
