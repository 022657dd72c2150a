#pragma once

#include "printer.h"
#include "spooler.h"

#include <QString>

#include <memory>
#include <vector>

namespace plist {

// The printers of one control, enumerated once when it is created, with the
// default printer's position and the log written when it is destroyed.
class PrinterCollection
{
public:
    // Enumerates at once through the given spooler (the system's by default).
    explicit PrinterCollection(std::unique_ptr<PrintSpooler> spooler = createSystemSpooler());
    ~PrinterCollection();

    PrinterCollection(const PrinterCollection &) = delete;
    PrinterCollection &operator=(const PrinterCollection &) = delete;

    int count() const { return int(m_printers.size()); }
    // Record i, for 0 <= i < count(); null outside.
    CPrinter *printer(int i) const;
    int indexOf(const CPrinter *printer) const;

    qint16 defaultIndex() const { return m_defaultIndex; }
    // The enumeration's log with each printer's settings as first read
    // (reads those not read yet).
    QString logText();
    // Reads every record not read yet, together: what a list showing all
    // its rows wants first.
    void loadAll();
    bool writeLog() const { return m_writeLog; }
    void setWriteLog(bool on) { m_writeLog = on; }

    // This platform has forms; kept as a question because the list's Form
    // column and the form methods depend on it.
    bool formsSupported() const { return m_spooler->formsSupported(); }
    // 2 on a system with forms (the Form column shows), else 0.
    int platformCode() const { return formsSupported() ? 2 : 0; }

    // Makes the record the user's default printer and tells other lists.
    // Returns 0 or the system error code of the failed profile write.
    int MakeDefault(CPrinter *printer);

    PrintSpooler &spooler() const { return *m_spooler; }

    // Where the log goes: $SHOP_PLISTCTL_LOG_DIR, else the user's state
    // folder ($XDG_STATE_HOME or ~/.local/state)/drycleaning.
    static QString logFilePath();

private:
    void EnumPrintersWinNT();
    void AddPrinter(const QString &name, const QString &defaultName);
    void writeLogFile(const QString &text);
    static QString recordLogBlock(const CPrinter &record);
    void logError(const QString &step, const QString &name, const QString &textLabel, int code);

    std::unique_ptr<PrintSpooler> m_spooler;
    std::vector<std::unique_ptr<CPrinter>> m_printers;
    qint16 m_defaultIndex = -1;
    // The enumeration's own lines; each record's block goes in at its slot.
    QString m_logText;
    struct LogSlot
    {
        qsizetype at;
        const CPrinter *record;
        QString block; // empty until the record's first read succeeded
    };
    std::vector<LogSlot> m_logSlots;
    bool m_writeLog = false;
};

} // namespace plist
