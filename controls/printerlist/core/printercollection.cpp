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
    m_defaultIndex = -1;
    m_writeLog = false;
    // Forms exist on every spooler this builds on, so the one enumeration
    // routine is the one that also loads them.
    EnumPrintersWinNT();
}

PrinterCollection::~PrinterCollection()
{
    if (m_writeLog) {
        for (const auto &printer : m_printers)
            m_logText += QStringLiteral("\r\n") + printer->errorText();
        writeLogFile();
    }
    m_printers.clear();
}

CPrinter *PrinterCollection::printer(int i) const
{
    if (i < 0 || i >= count())
        return nullptr;
    return m_printers[size_t(i)].get();
}

int PrinterCollection::indexOf(const CPrinter *printer) const
{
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
    int rc = m_spooler->openPrinter(name, PRINTER_ALL_ACCESS, &handle);
    if (rc != 0 || !handle)
        rc = m_spooler->openPrinter(name, 0, &handle);
    if (rc != 0 || !handle) {
        logError(QStringLiteral("OpenPrinter"), name, QStringLiteral("Error text"), rc);
        return;
    }
    PrinterInfo info;
    rc = handle->getPrinter(&info);
    if (rc != 0) {
        logError(QStringLiteral("GetPrinter 2"), name, QStringLiteral("Error Text"), rc);
        return;
    }
    if (!info.devMode) {
        DevMode current;
        if (handle->documentProperties(&current) != 0)
            return;
        info.devMode = current;
    }
    handle.reset();

    auto record = std::make_unique<CPrinter>(*m_spooler, formsSupported(), info);
    record->LoadCapabilities();
    if (defaultName == record->printerName())
        m_defaultIndex = qint16(count());

    const DevMode *block = record->devMode();
    m_logText += QStringLiteral("Printer Name: ") + record->printerName() + QStringLiteral("\r\nDriver Name: ")
                 + record->driverName() + QStringLiteral("\r\nPortName: ") + record->portName()
                 + QStringLiteral("\r\nDevMode: ") + QString::number(qintptr(block))
                 + QStringLiteral("\r\ndmPaperSize: ") + QString::number(record->dmPaperSize())
                 + QStringLiteral("\r\ndmOrientation: ") + QString::number(record->dmOrientation())
                 + QStringLiteral("\r\ndmDefaultSource: ") + QString::number(record->dmDefaultSource())
                 + QStringLiteral("\r\n\r\n");
    m_printers.push_back(std::move(record));
}

int PrinterCollection::MakeDefault(CPrinter *printer)
{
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
    QString dir = qEnvironmentVariable("SHOP_PLISTCTL_LOG_DIR");
    if (dir.isEmpty()) {
        QString state = qEnvironmentVariable("XDG_STATE_HOME");
        if (state.isEmpty())
            state = QDir::homePath() + QStringLiteral("/.local/state");
        dir = state + QStringLiteral("/drycleaning");
    }
    return QDir(dir).filePath(QStringLiteral("plistctl.txt"));
}

void PrinterCollection::writeLogFile()
{
    const QString path = logFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Replaced whole, never half-written: the file holds the log of the
    // last list that was closed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(m_logText.toUtf8());
    file.commit();
}

} // namespace plist
