/*
 * Lists the spooler's printers once, at construction, and owns one CPrinter record for each
 * printer that could be opened. Records start unread, so listing costs no driver reads. Each
 * record's onLoaded callback fills its log block into a slot that remembers where in the log text
 * it belongs. logText() first loads every unread record in one prefetch batch, then splices the
 * blocks in. When m_writeLog is set, the destructor writes that log, with each record's error
 * lines, to a file.
 */
#include "printercollection.h"

#include "settingbroadcast.h"
#include "systemerror.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>

#include <array>

namespace plist {

namespace {

// Attribute words in the order the log has always listed them.
constexpr std::array<std::pair<quint32, const char *>, 8> kAttributeWords{{
    {PRINTER_ATTRIBUTE_DEFAULT, "default "},
    {PRINTER_ATTRIBUTE_DIRECT, "direct "},
    {PRINTER_ATTRIBUTE_ENABLE_BIDI, "bidirectional "},
    {PRINTER_ATTRIBUTE_LOCAL, "local "},
    {PRINTER_ATTRIBUTE_NETWORK, "net "},
    {PRINTER_ATTRIBUTE_QUEUED, "queued "},
    {PRINTER_ATTRIBUTE_SHARED, "shared "},
    {PRINTER_ATTRIBUTE_WORK_OFFLINE, "offline "},
}};

} // namespace

PrinterCollection::PrinterCollection(std::unique_ptr<PrintSpooler> spooler)
    : m_spooler(std::move(spooler))
{
    // Stays -1 unless a listed printer's name equals the user's default.
    m_defaultIndex = -1;
    m_writeLog = false;
    // Forms exist on every spooler this builds on, so the one enumeration
    // routine is the one that also loads them.
    EnumPrintersWinNT();
}

PrinterCollection::~PrinterCollection()
{
    // Building the log loads every unread record through loadAll(), so closing with logging on
    // reads each printer's driver.
    if (m_writeLog) {
        QString text = logText();
        for (const auto &printer : m_printers)
            text += QStringLiteral("\r\n") + printer->errorText();
        writeLogFile(text);
    }
    m_printers.clear();
}

CPrinter *PrinterCollection::printer(int i) const
{
    // Null for any index outside 0 to count()-1.
    if (i < 0 || i >= count())
        return nullptr;
    return m_printers[size_t(i)].get();
}

int PrinterCollection::indexOf(const CPrinter *printer) const
{
    // Compares addresses, so only a record owned by this collection is found.
    for (int i = 0; i < count(); ++i) {
        if (m_printers[size_t(i)].get() == printer)
            return i;
    }
    return -1;
}

void PrinterCollection::EnumPrintersWinNT()
{
    m_logText += QStringLiteral("EnumPrintersWinNT Start\r\n");
    QList<PrinterEntry> entries;
    // A failed enumeration is logged and leaves the collection empty.
    if (const int rc = m_spooler->enumPrinters(&entries)) {
        const QString text = systemMessage(rc);
        if (!text.isEmpty())
            m_logText += QStringLiteral("EnumPrintersWinNT Error: Error text ") + text
                         + QStringLiteral(" Error Code ") + QString::number(rc) + QStringLiteral(" \r\n");
        else
            m_logText += QStringLiteral("EnumPrintersWinNT Error: Error Code ") + QString::number(rc)
                         + QStringLiteral(" \r\n");
        m_logText += QStringLiteral("\r\n");
        return;
    }
    // The user's default cannot change while we enumerate; reading it once
    // spares a server round trip per printer.
    const QString defaultName = m_spooler->defaultPrinterName();
    for (const PrinterEntry &entry : entries) {
        // One line per printer: name, server, then a word for each set attribute bit in
        // kAttributeWords order, for example "default local ".
        m_logText += entry.name + QLatin1Char('\t') + entry.serverName + QLatin1Char('\t');
        for (const auto &[bit, word] : kAttributeWords) {
            if (entry.attributes & bit)
                m_logText += QLatin1String(word);
        }
        m_logText += QStringLiteral("\r\n");
        AddPrinter(entry.name, defaultName);
    }
    m_spooler->enumerationFinished();
    m_logText += QStringLiteral("EnumPrintersWinNT End\r\n");
}

void PrinterCollection::logError(const QString &step, const QString &name, const QString &textLabel, int code)
{
    // Example: step "OpenPrinter" with code 5 and no system text gives "OpenPrinter Error: Printer
    // Name - <name>, Error Code - 5 \r\n" plus a blank line; textLabel appears only with a text.
    const QString text = systemMessage(code);
    QString line = step + QStringLiteral(" Error: Printer Name - ") + name + QStringLiteral(", ");
    if (!text.isEmpty())
        line += textLabel + QStringLiteral(" - ") + text + QStringLiteral(", ");
    line += QStringLiteral("Error Code - ") + QString::number(code) + QStringLiteral(" \r\n");
    m_logText += line + QStringLiteral("\r\n");
}

void PrinterCollection::AddPrinter(const QString &name, const QString &defaultName)
{
    std::unique_ptr<SpoolerPrinter> handle;
    // The same full-access-then-no-rights fallback the records use. A printer that still cannot be
    // opened is logged and gets no record, so it never takes an index.
    int rc = m_spooler->openPrinter(name, PRINTER_ALL_ACCESS, &handle);
    if (rc != 0 || !handle)
        rc = m_spooler->openPrinter(name, 0, &handle);
    if (rc != 0 || !handle) {
        logError(QStringLiteral("OpenPrinter"), name, QStringLiteral("Error text"), rc);
        return;
    }
    // What listing gave: the driver's settings and capabilities are read
    // when first asked for.
    PrinterInfo info;
    // describe() fills the info from listing only, and the handle is closed before the record
    // exists.
    rc = handle->describe(&info);
    if (rc != 0) {
        logError(QStringLiteral("GetPrinter 2"), name, QStringLiteral("Error Text"), rc);
        return;
    }
    handle.reset();

    auto record = std::make_unique<CPrinter>(*m_spooler, formsSupported(), info, false);
    // The default index is the position the record is about to take: count() before the push.
    if (defaultName == record->printerName())
        m_defaultIndex = qint16(count());

    // The log shows the settings as first read, whenever that happens.
    const size_t slot = m_logSlots.size();
    // The offset is the log length just after this printer's listing line, so its block lands
    // right below it. The callback keeps the slot's index rather than a pointer, and the index
    // stays valid as m_logSlots grows.
    m_logSlots.push_back({m_logText.size(), record.get(), QString()});
    record->setOnLoaded([this, slot](const CPrinter &r) { m_logSlots[slot].block = recordLogBlock(r); });
    m_printers.push_back(std::move(record));
}

QString PrinterCollection::recordLogBlock(const CPrinter &record)
{
    // Uses the record's getters, which read -1 for an unread record, and prints the block's
    // address as a number, 0 when there is none.
    const DevMode *block = record.devMode();
    return QStringLiteral("Printer Name: ") + record.printerName() + QStringLiteral("\r\nDriver Name: ")
           + record.driverName() + QStringLiteral("\r\nPortName: ") + record.portName()
           + QStringLiteral("\r\nDevMode: ") + QString::number(qintptr(block))
           + QStringLiteral("\r\ndmPaperSize: ") + QString::number(record.dmPaperSize())
           + QStringLiteral("\r\ndmOrientation: ") + QString::number(record.dmOrientation())
           + QStringLiteral("\r\ndmDefaultSource: ") + QString::number(record.dmDefaultSource())
           + QStringLiteral("\r\n\r\n");
}

void PrinterCollection::loadAll()
{
    // A single prefetch covers every unread record, and each load is told so and opens no batch of
    // its own; records whose read fails stay unread.
    QStringList names;
    for (const auto &printer : m_printers) {
        if (!printer->isLoaded())
            names << printer->printerName();
    }
    if (names.isEmpty())
        return;
    m_spooler->prefetch(names);
    for (const auto &printer : m_printers) {
        if (!printer->isLoaded())
            printer->load(true);
    }
    m_spooler->enumerationFinished();
}

QString PrinterCollection::logText()
{
    loadAll();
    QString text;
    qsizetype from = 0;
    for (const LogSlot &slot : m_logSlots) {
        // Example: slots at 40 and 90 give text[0,40), block one, text[40,90), block two, then the
        // text from 90 on.
        text += QStringView(m_logText).mid(from, slot.at - from);
        // A record whose read failed shows what it has (nothing) for now.
        text += slot.block.isEmpty() ? recordLogBlock(*slot.record) : slot.block;
        from = slot.at;
    }
    text += QStringView(m_logText).mid(from);
    return text;
}

int PrinterCollection::MakeDefault(CPrinter *printer)
{
    // A pointer not owned here gives ERROR_INVALID_PRINTER_NAME. A spooler failure returns its
    // code and leaves m_defaultIndex as it was; on success others are told through a profile
    // change of the "windows" section.
    const int index = indexOf(printer);
    if (index < 0)
        return ERROR_INVALID_PRINTER_NAME;
    if (const int rc = m_spooler->setDefaultPrinter(printer->printerName()))
        return rc;
    SettingChangeBroadcast::instance()->broadcastProfileChange(QStringLiteral("windows"));
    m_defaultIndex = qint16(index);
    return 0;
}

QString PrinterCollection::logFilePath()
{
    // The directory comes from the override variable, else $XDG_STATE_HOME, else ~/.local/state;
    // the last two get a fixed subdirectory.
    QString dir = qEnvironmentVariable("SHOP_PLISTCTL_LOG_DIR");
    if (dir.isEmpty()) {
        QString state = qEnvironmentVariable("XDG_STATE_HOME");
        if (state.isEmpty())
            state = QDir::homePath() + QStringLiteral("/.local/state");
        dir = state + QStringLiteral("/drycleaning");
    }
    return QDir(dir).filePath(QStringLiteral("plistctl.txt"));
}

void PrinterCollection::writeLogFile(const QString &text)
{
    const QString path = logFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Replaced whole, never half-written: the file holds the log of the
    // last list that was closed.
    QSaveFile file(path);
    // A file that cannot be opened drops the log without notice.
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.toUtf8());
    file.commit();
}

} // namespace plist
