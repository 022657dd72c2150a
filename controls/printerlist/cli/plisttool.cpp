// plisttool: the printer list's scripting interface on the command line, for
// shop administrators and scripts. It drives the same control a host program
// creates, so names, checks, results and error codes are the control's own.
#include "printerlistctrl.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>

namespace {

// One stream per channel, created on first use and kept for the program's lifetime. Callers flush
// before they return an exit status.
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Printed to stdout for --help and to stderr on any usage error.
const char kUsage[] =
    "usage: plisttool [--log] COMMAND ...\n"
    "  list                         every printer with its settings (tab-separated)\n"
    "  get PRINTER SETTING          one setting\n"
    "  set PRINTER SETTING VALUE    change a setting (VALUE by name or constant)\n"
    "  default PRINTER              make PRINTER the user's default printer\n"
    "  call MEMBER [ARG ...]        any member of the scripting interface by name\n"
    "PRINTER is a printer's index or its exact name. SETTING is one of\n"
    "  bin paper orientation form duplex color resolution copies driver port default\n"
    "--log keeps the control's log file (plistctl.txt) for this run.\n"
    "--help shows this text, --version the program's version.\n"
    "Exit status: 0 done, 1 the control refused (code and text on stderr), 2 usage.\n";

// Returns the exit status 2 that the usage text promises.
int usage()
{
    err() << kUsage;
    err().flush();
    return 2;
}

// Code zero means success. Otherwise description holds the control's own error text.
struct Call
{
    qint32 code = 0;
    QString description;
    QVariant result;
    bool ok() const { return code == 0; }
};

// The entries are unpacked from the map that invoke returns. A missing "code" reads as 0
// (success), and a missing "result" as an invalid QVariant.
Call call(PrinterListCtrl &ctrl, const QString &member, const QVariantList &args = {}, int flags = 0)
{
    const QVariantMap r = ctrl.invoke(member, args, flags);
    return { r.value(QStringLiteral("code")).toInt(), r.value(QStringLiteral("description")).toString(),
             r.value(QStringLiteral("result")) };
}

int fail(const Call &c)
{
    // Casting to quint32 first prints a negative code in two's complement, e.g. -1 as FFFFFFFF,
    // always padded to eight upper-case hex digits.
    err() << "plisttool: error 0x" << QString::number(quint32(c.code), 16).toUpper().rightJustified(8, QLatin1Char('0'))
          << ": " << c.description.trimmed() << "\n";
    err().flush();
    return 1;
}

// A list prints one element per line; any other value prints as its QVariant text.
QString show(const QVariant &v)
{
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &e : v.toList())
            parts << e.toString();
        return parts.join(QLatin1Char('\n'));
    }
    return v.toString();
}

// A printer argument: its index, or its exact name.
bool printerIndex(PrinterListCtrl &ctrl, const QString &arg, int *index, Call *failure)
{
    // Any text that parses as an integer is taken as an index without asking the control, so a
    // printer whose name is all digits can be reached only by its index.
    bool isNumber = false;
    const int n = arg.toInt(&isNumber);
    if (isNumber) {
        *index = n;
        return true;
    }
    // Names are compared exactly, case included, and the first match wins. If nothing matches, the
    // caller gets a failure to report.
    const Call count = call(ctrl, QStringLiteral("PlGetPrinterCount"));
    for (int i = 0; i < count.result.toInt(); ++i) {
        if (call(ctrl, QStringLiteral("PlGetPrinterName"), { i }).result.toString() == arg) {
            *index = i;
            return true;
        }
    }
    *failure = { qint32(0x800403EA), QStringLiteral("Invalid Printer Index (no printer named \"%1\")").arg(arg), {} };
    return false;
}

// Lookup, when set, turns a value given by name into the control's constant. A null setter makes
// the setting read-only, and set rejects it as a usage error.
struct Setting
{
    const char *name;
    const char *getter;
    const char *lookup; // name -> constant, null when the value is taken as is
    const char *setter;
};

// The copies row reads through PlGetCopies but writes through PlSetMaxCopies.
const Setting kSettings[] = {
    { "bin", "PlGetBin", "PlGetAvailableBinConstant", "PlSetBin" },
    { "paper", "PlGetPaper", "PlGetAvailablePaperConstant", "PlSetPaper" },
    { "orientation", "PlGetOrientation", "PlGetAvailableOrientationConstant", "PlSetOrientation" },
    { "form", "PlGetForm", nullptr, "PlSetForm" },
    { "duplex", "PlGetDuplex", "PlGetAvailableDuplexConstant", "PlSetDuplex" },
    { "color", "PlGetColor", "PlGetAvailableColorConstant", "PlSetColor" },
    { "resolution", "PlGetResolution", "PlGetAvailableResolutionConstant", "PlSetResolution" },
    { "copies", "PlGetCopies", nullptr, "PlSetMaxCopies" },
    { "driver", "PlGetDriverName", nullptr, nullptr },
    { "port", "PlGetPortName", nullptr, nullptr },
};

// The SETTING word matches case-insensitively. Unknown words give null, which every caller treats
// as a usage error.
const Setting *findSetting(const QString &name)
{
    for (const Setting &s : kSettings)
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

int listPrinters(PrinterListCtrl &ctrl)
{
    const Call count = call(ctrl, QStringLiteral("PlGetPrinterCount"));
    out() << "Index\tName\tDevice\tPort\tDefault\tOrientation\tPaper\tBin\tDuplex\tColor\tCopies\tResolution\tForm\n";
    // Read once, so every row is compared with the same default index.
    const int def = call(ctrl, QStringLiteral("PlGetDefaultPrinter")).result.toInt();
    for (int i = 0; i < count.result.toInt(); ++i) {
        QStringList row { QString::number(i) };
        for (const char *m : { "PlGetPrinterName", "PlGetDriverName", "PlGetPortName" })
            row << call(ctrl, QLatin1String(m), { i }).result.toString();
        row << (i == def ? QStringLiteral("Yes") : QStringLiteral("No"));
        for (const char *m : { "PlGetOrientation", "PlGetPaper", "PlGetBin", "PlGetDuplex", "PlGetColor",
                               "PlGetCopies", "PlGetResolution", "PlGetForm" }) {
            const Call c = call(ctrl, QLatin1String(m), { i });
            // A getter that fails for one printer leaves an empty column instead of stopping the
            // listing, and the command still exits 0.
            row << (c.ok() ? c.result.toString() : QString());
        }
        out() << row.join(QLatin1Char('\t')) << "\n";
    }
    return 0;
}

int getSetting(PrinterListCtrl &ctrl, const QStringList &args)
{
    if (args.size() != 2)
        return usage();
    int index = 0;
    Call failure;
    if (!printerIndex(ctrl, args[0], &index, &failure))
        return fail(failure);
    // "default" has no kSettings row; the answer comes from comparing the printer's index with the
    // default index.
    if (args[1].compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
        const Call c = call(ctrl, QStringLiteral("PlGetDefaultPrinter"));
        if (!c.ok())
            return fail(c);
        out() << (c.result.toInt() == index ? "Yes" : "No") << "\n";
        return 0;
    }
    const Setting *s = findSetting(args[1]);
    if (!s)
        return usage();
    const Call c = call(ctrl, QLatin1String(s->getter), { index });
    if (!c.ok())
        return fail(c);
    out() << show(c.result) << "\n";
    return 0;
}

int setSetting(PrinterListCtrl &ctrl, const QStringList &args)
{
    if (args.size() != 3)
        return usage();
    int index = 0;
    Call failure;
    if (!printerIndex(ctrl, args[0], &index, &failure))
        return fail(failure);
    const Setting *s = findSetting(args[1]);
    if (!s || !s->setter)
        return usage();
    const QString value = args[2];
    Call c;
    // Accepts forms such as "600", "600x300" and "600dpi". With one number, the vertical
    // resolution is the same as the horizontal.
    static const QRegularExpression dpi(QStringLiteral("^(\\d+)(?:x(\\d+))?(?:dpi)?$"));
    const QRegularExpressionMatch m = dpi.match(value);
    bool isNumber = false;
    const int number = value.toInt(&isNumber);
    // A bare integer also matches the expression, so !isNumber sends "600" to the next branch.
    // There it must be positive; zero or a negative number reaches PlSetResolution as a raw
    // constant.
    if (qstrcmp(s->name, "resolution") == 0 && m.hasMatch() && !isNumber) {
        const QString y = m.captured(2).isEmpty() ? m.captured(1) : m.captured(2);
        c = call(ctrl, QStringLiteral("PlSetResolutionDPI"), { index, m.captured(1).toInt(), y.toInt() });
    } else if (qstrcmp(s->name, "resolution") == 0 && isNumber && number > 0) {
        c = call(ctrl, QStringLiteral("PlSetResolutionDPI"), { index, number, number });
    } else if (!s->lookup) {
        // Settings without a lookup (form, copies) pass the text through unchanged.
        c = call(ctrl, QLatin1String(s->setter), { index, value });
    } else {
        // A numeric value is used as the constant directly. Only names go through the lookup
        // member, and a lookup failure is reported as it is.
        QVariant constant = number;
        if (!isNumber) {
            const Call lookup = call(ctrl, QLatin1String(s->lookup), { index, value });
            if (!lookup.ok())
                return fail(lookup);
            constant = lookup.result;
        }
        c = call(ctrl, QLatin1String(s->setter), { index, constant });
    }
    if (!c.ok())
        return fail(c);
    // The setting is read back and printed, so the output shows what the control actually kept.
    const Call now = call(ctrl, QLatin1String(s->getter), { index });
    out() << show(now.result) << "\n";
    return 0;
}

// The first argument names the member. Every further argument is passed as a string, leaving
// conversion to the control.
int callMember(PrinterListCtrl &ctrl, const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    QVariantList values;
    for (int i = 1; i < args.size(); ++i)
        values << args[i];
    const Call c = call(ctrl, args[0], values);
    if (!c.ok())
        return fail(c);
    // A member that returns nothing prints nothing.
    if (c.result.isValid())
        out() << show(c.result) << "\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // A command-line tool needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Answered before Qt starts: asking for help or the version must work
    // without a display or a spooler, and touches nothing.
    if (argc == 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        QTextStream(stdout) << kUsage;
        return 0;
    }
    if (argc == 2 && qstrcmp(argv[1], "--version") == 0) {
        QTextStream(stdout) << "plisttool " SHOP_VERSION "\n";
        return 0;
    }
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    bool keepLog = false;
    // --log is recognised only as the first argument.
    if (!args.isEmpty() && args.first() == QLatin1String("--log")) {
        keepLog = true;
        args.removeFirst();
    }
    if (args.isEmpty())
        return usage();

    PrinterListCtrl ctrl;
    ctrl.putLogToFile(keepLog ? -1 : 0);
    ctrl.createListWindow(); // fills the list: the printer indexes are the rows

    const QString command = args.takeFirst();
    // Starts at the usage status. "list" with extra arguments, "default" without exactly one
    // printer, and unknown commands all end as usage errors.
    int rc = 2;
    if (command == QLatin1String("list") && args.isEmpty())
        rc = listPrinters(ctrl);
    else if (command == QLatin1String("get"))
        rc = getSetting(ctrl, args);
    else if (command == QLatin1String("set"))
        rc = setSetting(ctrl, args);
    else if (command == QLatin1String("default") && args.size() == 1) {
        int index = 0;
        Call failure;
        if (!printerIndex(ctrl, args[0], &index, &failure))
            rc = fail(failure);
        else {
            const Call c = call(ctrl, QStringLiteral("PlSetDefaultPrinter"), { index });
            rc = c.ok() ? 0 : fail(c);
        }
    } else if (command == QLatin1String("call"))
        rc = callMember(ctrl, args);
    else
        rc = usage();
    // out() is buffered and shared by every command, so it is flushed once here before exiting.
    out().flush();
    return rc;
}
