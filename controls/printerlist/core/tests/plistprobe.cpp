// Runs one printer-list operation and prints what came back, so a test can
// run it as another user (runuser -u nobody -- plistprobe ...):
//   plistprobe list
//   plistprobe set <bin|orientation|paper|form|duplex|color|resolution|dpi|maxcopies|default> <printer> [value [value]]
// Prints "code=0x........" and the description, then the record's error text.

#include "core/printercommands.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace plist;

namespace {

// A host that fires no events and shows no messages, so the probe's only outputs are the returned
// result and the record's error text. It holds a reference to the collection, which main declares
// first so that it outlives the host.
class ProbeHost : public PrinterListHost
{
public:
    explicit ProbeHost(const PrinterCollection &p) : m_printers(p) {}
    // Every record counts as a visible row, so the commands' row check refuses only indexes past
    // the whole collection or below zero.
    int listRowCount() const override { return m_printers.count(); }
    void fillList() override {}
    void firePrinterPropertyChanged(qint16) override {}
    void fireDefaultChanged(qint16, qint16) override {}
    // Declining error display keeps message text out of the probe's output; each failure is still
    // printed from the result and from the record's error text.
    bool displayErrorMessages() const override { return false; }
    void showErrorMessage(const QString &) override {}

private:
    const PrinterCollection &m_printers;
};

} // namespace

// Builds a fresh collection, which reads the server named by CUPS_SERVER, runs the one command and
// prints its outcome. It returns 2 for bad usage; a refused change still exits 0, because the
// caller judges the printed code.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    PrinterCollection printers;
    // The collection is destroyed when main returns, and that is when the log file is written, so
    // every path that returns from main still leaves plistctl.txt in SHOP_PLISTCTL_LOG_DIR.
    printers.setWriteLog(true); // as the control does: the log file is part of what is checked
    if (args.size() >= 2 && args[1] == QLatin1String("list")) {
        for (int i = 0; i < printers.count(); ++i) {
            CPrinter *p = printers.printer(i);
            // One tab-separated line per record, in collection order, so the index printed first
            // is the one the set commands take.
            out << i << '\t' << p->printerName() << '\t' << p->paperName() << '\t' << p->binName() << '\t'
                << p->duplexText() << '\t' << p->colorText() << '\t' << p->resolutionText() << '\t'
                << p->orientationName() << '\t' << p->readCopies() << '\t' << p->formName() << '\n';
        }
        out << "count=" << printers.count() << '\n';
        // -1 when neither the user nor the server names a default; an empty server prints exactly
        // "count=0" then "default=-1".
        out << "default=" << printers.defaultIndex() << '\n';
        return 0;
    }
    if (args.size() < 4 || args[1] != QLatin1String("set")) {
        QTextStream(stderr) << "usage: plistprobe list | set <setting> <printer> [value [value]]\n";
        return 2;
    }
    // An unknown name leaves index at -1 and the command still runs, so the command layer reports
    // it. On an empty server "any" comes back as 0x800403F0 with "No Local Printers".
    int index = -1;
    for (int i = 0; i < printers.count(); ++i) {
        if (printers.printer(i)->printerName() == args[3])
            index = i;
    }
    ProbeHost host(printers);
    PrinterCommands commands(printers, host);
    const QString what = args[2];
    // Missing arguments become an empty string, and toInt turns that (or any non-number) into 0,
    // so "set default <printer>" needs no value.
    const QString v1 = args.value(4);
    const qint16 n1 = qint16(v1.toInt());
    const qint16 n2 = qint16(args.value(5).toInt());
    PlResult r;
    if (what == QLatin1String("bin")) r = commands.PlSetBin(index, n1);
    else if (what == QLatin1String("orientation")) r = commands.PlSetOrientation(index, n1);
    else if (what == QLatin1String("paper")) r = commands.PlSetPaper(index, n1);
    else if (what == QLatin1String("form")) r = commands.PlSetForm(index, v1);
    else if (what == QLatin1String("duplex")) r = commands.PlSetDuplex(index, n1);
    else if (what == QLatin1String("color")) r = commands.PlSetColor(index, n1);
    else if (what == QLatin1String("resolution")) r = commands.PlSetResolution(index, n1);
    else if (what == QLatin1String("dpi")) r = commands.PlSetResolutionDPI(index, n1, n2);
    else if (what == QLatin1String("maxcopies")) r = commands.PlSetMaxCopies(index, n1);
    else if (what == QLatin1String("default")) r = commands.PlSetDefaultPrinter(index);
    else {
        QTextStream(stderr) << "plistprobe: unknown setting " << what << "\n";
        return 2;
    }
    // The code is printed as eight uppercase hex digits. A success prints 0x00000000, and an
    // access refusal prints 0x80040005 (0x80040000 + 5).
    out << "code=0x" << QString::number(quint32(r.code), 16).toUpper().rightJustified(8, QLatin1Char('0')) << '\n';
    out << "description=" << r.description << '\n';
    // No record exists for index -1, so an unknown printer prints only the code and the
    // description. The error text carries its own trailing line ends, so none is added.
    if (CPrinter *p = printers.printer(index))
        out << "errorText=" << p->errorText();
    return 0;
}
