// The printer list's records and setting changes against a real CUPS server
// (CUPS_SERVER, started by scripts/cups-server.sh). The suite adds its own
// queues and removes them again; the user's default lives in a private HOME.

#include "core/printercommands.h"
#include "core/settingbroadcast.h"
#include "core/systemerror.h"

#include "support/environment.h"
#include "support/process.h"
#include "support/privatecups.h"
#include "support/sharedservers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cups/cups.h>
// The test reads a queue's driver file to build a variant of it.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

#include <memory>

#include <unistd.h>

using namespace plist;

namespace {

// The four queues that resetQueue builds from the CUPS sample drivers: a laser with trays and
// duplex, a label printer, a colour inkjet and the generic driver.
const QString kLaser = QStringLiteral("plc_Laser");
const QString kZebra = QStringLiteral("plc_Zebra");
const QString kInkjet = QStringLiteral("plc_Inkjet");
const QString kFax = QStringLiteral("plc_Line_FAX");
// cups-filters' generic PDF driver: colour choices "color" / "grayscale".
const QString kPdfDriver = QStringLiteral("lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd");
// The ASCII queue on the PDF driver that queueNamesOfEveryForm compares each awkward name against;
// it is created there and removed only in cleanupTestCase.
const QString kPdfTwin = QStringLiteral("plc_pdf");

using Run = testsupport::RunResult;
using testsupport::run;

// Runs lpadmin and is true only on exit code 0; on failure it warns with the command line and
// lpadmin's stderr, so a QVERIFY on it shows why.
bool lpadmin(const QStringList &args)
{
    const Run r = run(QStringLiteral("lpadmin"), args);
    if (r.exitCode != 0)
        qWarning("lpadmin %s: %s", qPrintable(args.join(QLatin1Char(' '))), qPrintable(r.err));
    return r.exitCode == 0;
}

// A queue made anew with the driver, whatever an earlier run left.
bool addFreshQueue(const QString &queue, const QString &driver)
{
    // The removal's result is ignored because the queue may not exist.
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    return lpadmin({QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("file:///dev/null"), QStringLiteral("-m"), driver});
}

// One printer attribute as the server reports it over IPP, as text.
QString ippAttribute(const QString &queue, const char *name)
{
    // A separate connection to the configured server with a 30 s timeout, so the check does not
    // share the default connection the code under test uses.
    http_t *http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr);
    if (!http)
        return QStringLiteral("<no server>");
    char uri[HTTP_MAX_URI];
    // HTTP_URI_CODING_ALL percent-encodes the queue name, which names like "چاپگر_رنگی" or
    // "plc_pdf+2" need inside the printer URI.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.toUtf8().constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name);
    ipp_t *response = cupsDoRequest(http, request, "/");
    QString value = QStringLiteral("<absent>");
    // IPP_TAG_ZERO accepts any value type. A failed request or a missing attribute leaves
    // "<absent>", so a comparison shows which of the two happened.
    if (ipp_attribute_t *a = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
        char buffer[1024];
        // The attribute is formatted as text, as lpoptions would show it, for example
        // "iso_a4_210x297mm" or "300dpi"; longer values are cut to the buffer.
        ippAttributeString(a, buffer, sizeof buffer);
        value = QString::fromUtf8(buffer);
    }
    ippDelete(response);
    httpClose(http);
    return value;
}

// A job's attribute as the server recorded it, for a job created with no
// options at all: what every program printing there starts from.
QString newJobAttribute(const QString &queue, const char *name)
{
    // The job gets no options and no document, so its attributes are only the queue's defaults as
    // the server applies them to a new job.
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), "plc", 0, nullptr);
    if (id <= 0)
        return QStringLiteral("<not created: %1>").arg(QString::fromUtf8(cupsLastErrorString()));
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString value = QStringLiteral("<absent>");
    if (ipp_attribute_t *a = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
        char buffer[256];
        ippAttributeString(a, buffer, sizeof buffer);
        value = QString::fromUtf8(buffer);
    }
    ippDelete(response);
    // The job is cancelled with purge set, so repeated checks leave no jobs behind on the test
    // server.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), id, 1);
    return value;
}

// The list window's part, recorded so tests see what a change announced.
class RecordingHost : public PrinterListHost
{
public:
    // It appends each callback to calls in order, so a test can compare the exact sequence a
    // command produced, for example {"fill", "property 3"}.
    explicit RecordingHost(const PrinterCollection &printers) : m_printers(printers) {}
    // A test may set rows below the record count to make an existing record lie past the visible
    // rows.
    int listRowCount() const override { return rows < 0 ? m_printers.count() : rows; }
    void fillList() override { calls << QStringLiteral("fill"); }
    void firePrinterPropertyChanged(qint16 property) override
    {
        calls << QStringLiteral("property %1").arg(property);
    }
    void fireDefaultChanged(qint16 oldDefault, qint16 newDefault) override
    {
        calls << QStringLiteral("default %1 %2").arg(oldDefault).arg(newDefault);
    }
    bool displayErrorMessages() const override { return showErrors; }
    // A message is recorded whenever it is called; whether it is called depends on showErrors, as
    // vanishedPrinter checks.
    void showErrorMessage(const QString &text) override { calls << QStringLiteral("message ") + text; }

    int rows = -1; // -1: every record has its row
    bool showErrors = true;
    QStringList calls;

private:
    const PrinterCollection &m_printers;
};

// It returns the first record with the name, or -1 when the queue is not listed.
int indexOf(const PrinterCollection &printers, const QString &name)
{
    for (int i = 0; i < printers.count(); ++i) {
        if (printers.printer(i)->printerName() == name)
            return i;
    }
    return -1;
}

} // namespace

// Runs against the server in CUPS_SERVER with a private HOME and log directory. The slots cover
// the error table, what a fresh enumeration reads, which changes persist and how they are
// announced, refusals, and failures of driver files and the spooler.
class TestPrinterListCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void systemErrorTable_data();
    void systemErrorTable();

    void recordTexts_data();
    void recordTexts();
    void capabilities();
    void enumerationLog();
    void logFileWrittenAtDestruction();
    void defaultPrinterFromUserProfile();

    void changePersists_data();
    void changePersists();
    void unchangedSettingsStayPut();
    void rereadSeesOtherProgramsChange();
    void driverWithoutDuplexRefuses();
    void invalidValuesRefusedBeforeSpooler_data();
    void invalidValuesRefusedBeforeSpooler();
    void unsupportedValueRefusedBySpooler();
    void accessDeniedForOtherUser_data();
    void accessDeniedForOtherUser();
    void setDefaultPrinter();
    void defaultNotWritable();
    void formNameTooLong();
    void missingDefaultLine();
    void setCopiesKeepsPrinterAlone();
    void vanishedPrinter();
    void emptyServer();

    void queueNamesOfEveryForm_data();
    void queueNamesOfEveryForm();
    void colorReachesNewJobs_data();
    void colorReachesNewJobs();
    void userOverrideGivesWayToChange();
    void unreadableDriverFileIsAnError();
    void driverFileReadWhenFirstAsked();
    void rawQueueListedWithoutDriver();
    void defaultWithSpoolerDown();

private:
    bool resetQueue(const QString &name);
    QString probe() const;
    bool addVariantQueue(const QString &name, const QByteArray &from, const QByteArray &to);

    // Besides the private HOME, it supplies the lpoptions path and the clearing of user defaults
    // that init uses before each test.
    testsupport::IsolatedHome m_home; // before anything talks to CUPS
    // The log directory inside the private home, exported as SHOP_PLISTCTL_LOG_DIR;
    // logFileWrittenAtDestruction expects plistctl.txt directly under it.
    QString m_state;
};

// Deletes the queue and creates it again from its fixed driver, so each test that calls it starts
// from the driver's own defaults rather than an earlier test's changes. Only the four named queues
// are in the table.
bool TestPrinterListCore::resetQueue(const QString &name)
{
    static const QHash<QString, QStringList> drivers{
        {kLaser, {QStringLiteral("drv:///sample.drv/laserjet.ppd"), QStringLiteral("-o"), QStringLiteral("Option1=True")}},
        {kZebra, {QStringLiteral("drv:///sample.drv/zebra.ppd")}},
        {kInkjet, {QStringLiteral("drv:///sample.drv/deskjet.ppd")}},
        {kFax, {QStringLiteral("drv:///sample.drv/generic.ppd")}},
    };
    // The laser entry also carries "-o Option1=True"; every item after the driver is appended to
    // the lpadmin call unchanged.
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}); // may not exist yet
    const QStringList d = drivers.value(name);
    return lpadmin(QStringList{QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                               QStringLiteral("file:///dev/null"), QStringLiteral("-m"), d.first()}
                   + d.mid(1));
}

QString TestPrinterListCore::probe() const
{
    return QString::fromLocal8Bit(qgetenv("SHOP_BINARY_DIR")) + QStringLiteral("/bin/plistprobe");
}

// A queue whose driver file is the generic one with one piece replaced.
bool TestPrinterListCore::addVariantQueue(const QString &name, const QByteArray &from, const QByteArray &to)
{
    // Downloads the generic queue's driver file, replaces every occurrence of from with to, and
    // installs the result under a new queue name with lpadmin -P. It is false when from is absent,
    // so a variant test never silently runs on the unmodified driver.
    const char *ppd = cupsGetPPD2(CUPS_HTTP_DEFAULT, kFax.toUtf8().constData());
    if (!ppd)
        return false;
    QFile in(QString::fromLocal8Bit(ppd));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = in.readAll();
    in.close();
    // cupsGetPPD2 hands back a temporary copy that the caller must delete; the text is already in
    // memory.
    QFile::remove(in.fileName());
    if (!text.contains(from))
        return false;
    text.replace(from, to);
    // The temporary directory and its variant.ppd are removed only when the function returns,
    // after lpadmin has sent the file to the server.
    QTemporaryDir dir;
    QFile out(dir.filePath(QStringLiteral("variant.ppd")));
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        return false;
    out.close();
    return lpadmin({QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                    QStringLiteral("file:///dev/null"), QStringLiteral("-P"), out.fileName()});
}

// Runs only with a CUPS server. It points the control's log into the private home and builds the
// four queues once; tests that change a queue rebuild it with resetQueue.
void TestPrinterListCore::initTestCase()
{
    TESTSUPPORT_REQUIRE_CUPS();
    QVERIFY(m_home.isValid());
    // The log must not touch the real user's either.
    m_state = m_home.filePath(QStringLiteral("state"));
    // PrinterCollection::logFilePath resolves under this directory, both here and in any probe
    // that inherits the environment.
    qputenv("SHOP_PLISTCTL_LOG_DIR", m_state.toLocal8Bit());
    for (const QString &q : {kLaser, kZebra, kInkjet, kFax})
        QVERIFY2(resetQueue(q), qPrintable(q));
}

void TestPrinterListCore::cleanupTestCase()
{
    // Without a CUPS server nothing was created, so there is nothing to remove.
    if (qEnvironmentVariableIsEmpty("CUPS_SERVER"))
        return;
    for (const QString &q : {kLaser, kZebra, kInkjet, kFax})
        lpadmin({QStringLiteral("-x"), q});
    // The PDF twin exists only if queueNamesOfEveryForm ran, so its removal may fail and is not
    // checked.
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kPdfTwin});
}

void TestPrinterListCore::init()
{
    // Clears the user's default printer and lpoptions before each test, so tests such as
    // defaultPrinterFromUserProfile and setDefaultPrinter can expect no default (-1) at their
    // start.
    m_home.clearCupsUserDefaults();
}

// Each IPP status with the system code and message it must become; the three authentication
// statuses all map to 5.
void TestPrinterListCore::systemErrorTable_data()
{
    QTest::addColumn<int>("ippStatus");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("forbidden") << int(IPP_STATUS_ERROR_FORBIDDEN) << 5 << "Access is denied.\r\n";
    QTest::newRow("not authorised") << int(IPP_STATUS_ERROR_NOT_AUTHORIZED) << 5 << "Access is denied.\r\n";
    QTest::newRow("login cancelled") << int(IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED) << 5
                                     << "Access is denied.\r\n";
    QTest::newRow("no such printer") << int(IPP_STATUS_ERROR_NOT_FOUND) << 1801
                                     << "The printer name is invalid.\r\n";
    QTest::newRow("bad value") << int(IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES) << 87
                               << "The parameter is incorrect.\r\n";
    QTest::newRow("server down") << int(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) << 1722
                                 << "The RPC server is unavailable.\r\n";
    QTest::newRow("ok") << int(IPP_STATUS_OK) << 0 << "The operation completed successfully.\r\n";
}

void TestPrinterListCore::systemErrorTable()
{
    QFETCH(int, ippStatus);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(systemErrorFromIpp(ippStatus), code);
    QCOMPARE(systemMessage(code), text);
    // Checked on every row: a code without a text gives an empty string, not a generic message.
    QCOMPARE(systemMessage(4242), QString()); // no text: callers fall back to their plain form
}

void TestPrinterListCore::recordTexts_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("paper");
    QTest::addColumn<QString>("bin");
    QTest::addColumn<QString>("duplex");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("resolution");
    QTest::addColumn<QString>("form");
    QTest::addColumn<qint16>("paperConstant");
    QTest::addColumn<qint32>("fields");

    // The fields every record sets; each row adds the ones its driver supports, for example
    // DM_DUPLEX only for the laser.
    const qint32 common = DM_COPIES | DM_ORIENTATION | DM_PAPERSIZE | DM_FORMNAME;
    QTest::newRow("duplex laser") << kLaser << "US Letter" << "Printer Default" << "Not duplexing"
                                  << "Monochrome" << "DPI X: 300, DPI Y: 300" << "US Letter" << DMPAPER_LETTER
                                  << (common | DM_DEFAULTSOURCE | DM_DUPLEX | DM_PRINTQUALITY | DM_YRESOLUTION);
    // No trays, no duplex, no colour: their bits stay off.
    QTest::newRow("label printer") << kZebra << "4.00x5.00\"" << "Unable to determine" << "Duplex unavailable"
                                   << "Monochrome" << "DPI X: 203, DPI Y: 203" << "4.00x5.00\"" << qint16(-1)
                                   << (common | DM_PRINTQUALITY | DM_YRESOLUTION);
    QTest::newRow("colour inkjet") << kInkjet << "US Letter" << "Tray" << "Duplex unavailable" << "Color"
                                   << "DPI X: 300, DPI Y: 300" << "US Letter" << DMPAPER_LETTER
                                   << (common | DM_DEFAULTSOURCE | DM_COLOR | DM_PRINTQUALITY | DM_YRESOLUTION);
    // The generic driver lists a Duplex option but the queue has no duplex
    // unit; its quality is named, with a single value, so not changeable.
    QTest::newRow("generic fax") << kFax << "US Letter" << "Printer Default" << "Duplex unavailable" << "Color"
                                 << "Medium Resolution" << "US Letter" << DMPAPER_LETTER
                                 << (common | DM_DEFAULTSOURCE | DM_COLOR);
}

// Reads each queue from a fresh enumeration and compares the display texts, the devmode fields and
// the paper constant with the row, on queues that resetQueue left at driver defaults.
void TestPrinterListCore::recordTexts()
{
    QFETCH(QString, queue);
    PrinterCollection printers;
    const int i = indexOf(printers, queue);
    // On failure the enumeration log is printed, which shows why the queue was not listed.
    QVERIFY2(i >= 0, qPrintable(printers.logText()));
    CPrinter *p = printers.printer(i);
    QFETCH(QString, paper);
    QFETCH(QString, bin);
    QFETCH(QString, duplex);
    QFETCH(QString, color);
    QFETCH(QString, resolution);
    QFETCH(QString, form);
    QFETCH(qint16, paperConstant);
    QFETCH(qint32, fields);
    QCOMPARE(p->paperName(), paper);
    QCOMPARE(p->binName(), bin);
    QCOMPARE(p->duplexText(), duplex);
    QCOMPARE(p->colorText(), color);
    QCOMPARE(p->resolutionText(), resolution);
    QCOMPARE(p->formName(), form);
    QCOMPARE(p->orientationName(), QStringLiteral("Portrait"));
    QCOMPARE(p->readCopies(), 1);
    QVERIFY(p->devMode());
    QCOMPARE(p->devMode()->dmFields, fields);
    if (paperConstant > 0)
        QCOMPARE(p->dmPaperSize(), paperConstant);
    else
        QVERIFY(p->dmPaperSize() >= DMPAPER_USER); // label sizes have no published constant
    QCOMPARE(p->driverName().isEmpty(), false);
    QCOMPARE(p->portName(), QStringLiteral("file:///dev/null"));
}

// Checks the lists of choices a record offers against the sample drivers, and that label sizes
// keep the same numbering across readings.
void TestPrinterListCore::capabilities()
{
    PrinterCollection printers;
    CPrinter *laser = printers.printer(indexOf(printers, kLaser));
    CPrinter *zebra = printers.printer(indexOf(printers, kZebra));
    QVERIFY(laser && zebra);

    // Published constants for the standard sizes, in the driver's order.
    QCOMPARE(laser->paperConstants().mid(0, 7),
             (QList<qint16>{DMPAPER_LETTER, DMPAPER_LEGAL, DMPAPER_EXECUTIVE, DMPAPER_TABLOID, DMPAPER_A3,
                            DMPAPER_A4, DMPAPER_A5}));
    QCOMPARE(laser->paperNames().size(), laser->paperConstants().size());
    QCOMPARE(laser->paperNames().at(5), QStringLiteral("A4"));
    // Constants pair with names by position: 15 (DMBIN_FORMSOURCE) is "Printer Default" and 256 is
    // "Tray 1", so the laser's trays are numbered 256 to 259.
    QCOMPARE(laser->binConstants(),
             (QList<qint16>{DMBIN_FORMSOURCE, 256, 257, 258, 259, DMBIN_MANUAL, DMBIN_ENVELOPE}));
    QCOMPARE(laser->binNames().first(), QStringLiteral("Printer Default"));
    QCOMPARE(laser->binNames().at(1), QStringLiteral("Tray 1"));
    QVERIFY(laser->duplexSupported());
    QCOMPARE(laser->orientationConstants(), (QList<qint16>{1, 2}));
    QCOMPARE(laser->orientationNames(), (QStringList{QStringLiteral("Portrait"), QStringLiteral("Landscape")}));
    QCOMPARE(laser->resolutions(),
             (QList<std::pair<qint32, qint32>>{{150, 150}, {300, 300}, {600, 600}}));
    // For the laser the forms are exactly the paper names, in the same order.
    QCOMPARE(laser->formNames(), laser->paperNames());
    QVERIFY(laser->resolutionIsDpi());
    QCOMPARE(laser->dpiX(), 300);
    QCOMPARE(laser->dpiY(), 300);

    // Label sizes: driver-specific constants from 256 that a second reading
    // gives again (scripts store them).
    QVERIFY(zebra->paperConstants().size() > 60);
    QVERIFY(zebra->binConstants().isEmpty());
    QVERIFY(!zebra->duplexSupported());
    PrinterCollection again;
    CPrinter *zebra2 = again.printer(indexOf(again, kZebra));
    // A second collection, reading the driver again, must give the label sizes the same constants,
    // so a stored number picks the same size next time.
    QCOMPARE(zebra2->paperConstants(), zebra->paperConstants());
    QCOMPARE(zebra2->paperNames(), zebra->paperNames());
    QCOMPARE(printers.platformCode(), 2);
}

// Checks the log text built during enumeration: framed by start and end lines, with one attribute
// line per printer and then one record block per printer.
void TestPrinterListCore::enumerationLog()
{
    PrinterCollection printers;
    const QString log = printers.logText();
    QVERIFY(log.startsWith(QStringLiteral("EnumPrintersWinNT Start\r\n")));
    QVERIFY(log.endsWith(QStringLiteral("EnumPrintersWinNT End\r\n")));
    // The name, an empty server field between two tabs, then the attribute words, here only "local
    // ".
    QVERIFY2(log.contains(kLaser + QStringLiteral("\t\tlocal \r\n")), qPrintable(log));
    const QRegularExpression record(
        QStringLiteral("Printer Name: plc_Laser\r\nDriver Name: HP LaserJet Series PCL 4/5\r\n"
                       "PortName: file:///dev/null\r\nDevMode: (-?\\d+)\r\ndmPaperSize: 1\r\n"
                       "dmOrientation: 1\r\ndmDefaultSource: 15\r\n\r\n"));
    const QRegularExpressionMatch m = record.match(log);
    QVERIFY2(m.hasMatch(), qPrintable(log));
    // The DevMode value in the log is the record's devmode pointer written as a signed integer.
    QCOMPARE(m.captured(1).toLongLong(),
             qint64(qintptr(printers.printer(indexOf(printers, kLaser))->devMode())));
    // The attribute words follow the name and an empty server field.
    QVERIFY(log.indexOf(kLaser + QLatin1Char('\t')) < log.indexOf(QStringLiteral("Printer Name: plc_Laser")));
}

// The log file is written when the collection is destroyed, and only if writing is switched on at
// that moment. The file holds the enumeration log followed by each record's error text.
void TestPrinterListCore::logFileWrittenAtDestruction()
{
    const QString path = PrinterCollection::logFilePath();
    QCOMPARE(path, m_state + QStringLiteral("/plistctl.txt"));
    QFile::remove(path);
    QString expected;
    {
        PrinterCollection printers;
        RecordingHost host(printers);
        PrinterCommands commands(printers, host);
        // A failure leaves its line in the record's error text, which the
        // file carries after the enumeration log.
        QVERIFY(!commands.PlSetDuplex(indexOf(printers, kZebra), DMDUP_VERTICAL).ok());
        // The expected file: the enumeration log, then for each record "\r\n" and its error text,
        // which is empty for records that had no failure.
        expected = printers.logText();
        for (int i = 0; i < printers.count(); ++i)
            expected += QStringLiteral("\r\n") + printers.printer(i)->errorText();
        // Switched off just before the block ends, so the destructor writes nothing even though
        // the collection was built with a failure in it.
        printers.setWriteLog(false);
    }
    QVERIFY(!QFile::exists(path)); // not asked to: nothing written
    {
        PrinterCollection printers;
        RecordingHost host(printers);
        PrinterCommands commands(printers, host);
        // Switched on only after construction, which shows the flag is read at destruction and not
        // when the collection is built.
        printers.setWriteLog(true);
        QVERIFY(!commands.PlSetDuplex(indexOf(printers, kZebra), DMDUP_VERTICAL).ok());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString written = QString::fromUtf8(file.readAll());
    // The DevMode addresses differ between the two collections, so both texts have them masked
    // before comparing.
    QCOMPARE(written.replace(QRegularExpression(QStringLiteral("DevMode: -?\\d+")), QStringLiteral("DevMode: X")),
             expected.replace(QRegularExpression(QStringLiteral("DevMode: -?\\d+")), QStringLiteral("DevMode: X")));
    QVERIFY(written.contains(
        QStringLiteral("\r\nCPrinter::SetDuplex Error: Printer driver does not support changing this property, "
                       "Error Code -99 \r\n\r\n")));
}

// With no user default the index is -1. After lpoptions -d, which writes the user's lpoptions file
// in the private home, a new collection picks that queue and marks it "default" in the log.
void TestPrinterListCore::defaultPrinterFromUserProfile()
{
    {
        PrinterCollection printers;
        QCOMPARE(printers.defaultIndex(), qint16(-1)); // no user default, none on the server
    }
    const Run r = run(QStringLiteral("lpoptions"), {QStringLiteral("-d"), kInkjet});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(QFile::exists(m_home.lpoptionsPath()));
    PrinterCollection printers;
    QCOMPARE(printers.defaultIndex(), qint16(indexOf(printers, kInkjet)));
    QVERIFY(printers.logText().contains(kInkjet + QStringLiteral("\t\tdefault local \r\n")));
}

// value carries a constant, and value2 a form name or the second DPI value. property is the number
// expected in the host's event. An empty ippName means no IPP default is checked, as for the bin
// and the label form, which are judged only by a re-read.
void TestPrinterListCore::changePersists_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("value2");
    QTest::addColumn<qint16>("property");
    QTest::addColumn<QString>("ippName");
    QTest::addColumn<QString>("ippValue");
    QTest::addColumn<QString>("text");

    QTest::newRow("paper A4") << kLaser << "paper" << int(DMPAPER_A4) << QString() << qint16(PropertyPaperSize)
                              << "media-default" << "iso_a4_210x297mm" << "A4";
    QTest::newRow("form by name") << kLaser << "form" << 0 << "US Legal" << qint16(PropertyForm)
                                  << "media-default" << "na_legal_8.5x14in" << "US Legal";
    QTest::newRow("duplex long edge") << kLaser << "duplex" << int(DMDUP_VERTICAL) << QString()
                                      << qint16(PropertyDuplex) << "sides-default" << "two-sided-long-edge"
                                      << "Duplex Verticle";
    QTest::newRow("duplex short edge") << kLaser << "duplex" << int(DMDUP_HORIZONTAL) << QString()
                                       << qint16(PropertyDuplex) << "sides-default" << "two-sided-short-edge"
                                       << "Duplex Horizontal";
    QTest::newRow("landscape") << kLaser << "orientation" << int(DMORIENT_LANDSCAPE) << QString()
                               << qint16(PropertyOrientation) << "orientation-requested-default" << "landscape"
                               << "Landscape";
    QTest::newRow("600 dpi") << kLaser << "dpi" << 600 << "600" << qint16(PropertyResolution)
                             << "printer-resolution-default" << "600dpi" << "DPI X: 600, DPI Y: 600";
    QTest::newRow("copies") << kLaser << "maxcopies" << 4 << QString() << qint16(PropertyCopies)
                            << "copies-default" << "4" << "4";
    // 257 is the laser's third bin constant, after 15 and 256, so it names "Tray 2".
    QTest::newRow("tray 2") << kLaser << "bin" << 257 << QString() << qint16(PropertyBin) << QString()
                            << QString() << "Tray 2";
    QTest::newRow("inkjet grey") << kInkjet << "color" << int(DMCOLOR_MONOCHROME) << QString()
                                 << qint16(PropertyColor) << "print-color-mode-default" << "monochrome"
                                 << "Monochrome";
    // Without a colour option in its driver the queue keeps it as an attribute.
    QTest::newRow("generic grey") << kFax << "color" << int(DMCOLOR_MONOCHROME) << QString()
                                  << qint16(PropertyColor) << "print-color-mode-default" << "monochrome"
                                  << "Monochrome";
    QTest::newRow("label size") << kZebra << "form" << 0 << "2.00x1.00\"" << qint16(PropertyForm)
                                << QString() << QString() << "2.00x1.00\"";
}

// Each row makes one change on a freshly reset queue. It checks the single refill and event, the
// record's new text, one broadcast with the queue name, a new collection's reading, the server's
// IPP default and, for some settings, what lpoptions reports.
void TestPrinterListCore::changePersists()
{
    QFETCH(QString, queue);
    QFETCH(QString, method);
    QFETCH(int, value);
    QFETCH(QString, value2);
    QFETCH(qint16, property);
    QFETCH(QString, ippName);
    QFETCH(QString, ippValue);
    QFETCH(QString, text);
    // The reset makes the starting value differ from the target text, which the check before the
    // change confirms.
    QVERIFY(resetQueue(queue));

    // The record's display text for the setting under test; colour is the fallback for any other
    // method.
    auto current = [&](CPrinter *p) -> QString {
        if (method == QLatin1String("paper")) return p->paperName();
        if (method == QLatin1String("form")) return p->formName();
        if (method == QLatin1String("duplex")) return p->duplexText();
        if (method == QLatin1String("orientation")) return p->orientationName();
        if (method == QLatin1String("dpi")) return p->resolutionText();
        if (method == QLatin1String("maxcopies")) return QString::number(p->readCopies());
        if (method == QLatin1String("bin")) return p->binName();
        return p->colorText();
    };

    // The spy exists before the collection, and its count is checked after the block, so any
    // broadcast made when the collection is destroyed is counted too.
    QSignalSpy broadcast(SettingChangeBroadcast::instance(), &SettingChangeBroadcast::devModeChanged);
    {
        PrinterCollection printers;
        RecordingHost host(printers);
        PrinterCommands commands(printers, host);
        const int i = indexOf(printers, queue);
        QVERIFY(i >= 0);
        QVERIFY(current(printers.printer(i)) != text);
        PlResult r;
        if (method == QLatin1String("paper")) r = commands.PlSetPaper(i, qint16(value));
        else if (method == QLatin1String("form")) r = commands.PlSetForm(i, value2);
        else if (method == QLatin1String("duplex")) r = commands.PlSetDuplex(i, qint16(value));
        else if (method == QLatin1String("orientation")) r = commands.PlSetOrientation(i, qint16(value));
        else if (method == QLatin1String("dpi")) r = commands.PlSetResolutionDPI(i, qint16(value), qint16(value2.toInt()));
        else if (method == QLatin1String("maxcopies")) r = commands.PlSetMaxCopies(i, qint16(value));
        else if (method == QLatin1String("bin")) r = commands.PlSetBin(i, qint16(value));
        else r = commands.PlSetColor(i, qint16(value));
        QVERIFY2(r.ok(), qPrintable(QString::number(quint32(r.code), 16) + QLatin1Char(' ') + r.description));
        // Exactly one list refill, then one property event carrying the row's property number.
        QCOMPARE(host.calls, (QStringList{QStringLiteral("fill"), QStringLiteral("property %1").arg(property)}));
        QCOMPARE(current(printers.printer(i)), text);
        QCOMPARE(printers.printer(i)->errorText(), QString());
    }
    QCOMPARE(broadcast.size(), 1);
    QCOMPARE(broadcast.first().first().toString(), queue);

    // Stored in the queue: a fresh list and the server itself see it.
    PrinterCollection fresh;
    // A new collection reads the queue again, so this shows the change is stored on the server and
    // not only in the old record.
    QCOMPARE(current(fresh.printer(indexOf(fresh, queue))), text);
    if (!ippName.isEmpty())
        QCOMPARE(ippAttribute(queue, ippName.toLatin1().constData()), ippValue);
    // What other programs' print dialogs start from.
    static const QHash<QString, QString> shownByLpoptions{
        {QStringLiteral("copies-default"), QStringLiteral("copies=")},
        {QStringLiteral("orientation-requested-default"), QStringLiteral("orientation-requested=")},
        {QStringLiteral("print-color-mode-default"), QStringLiteral("print-color-mode=")},
    };
    // lpoptions -p lists the defaults that other programs start from; only these three are checked
    // through it.
    if (shownByLpoptions.contains(ippName)) {
        const Run options = run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), queue});
        const QString expected = shownByLpoptions.value(ippName)
                                 + (ippValue == QLatin1String("landscape") ? QStringLiteral("4") : ippValue);
        QVERIFY2(options.out.split(QLatin1Char(' ')).contains(expected), qPrintable(options.out));
    }
}

// Duplex is changed behind the record's back after enumeration. Storing the paper must keep the
// short-edge duplex, and leave orientation unset ("no-value") and out of lpoptions.
void TestPrinterListCore::unchangedSettingsStayPut()
{
    // Changing one setting must not store the others the record happened
    // to hold (another program may have changed them meanwhile).
    QVERIFY(resetQueue(kLaser));
    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    const int i = indexOf(printers, kLaser);
    QVERIFY(lpadmin({QStringLiteral("-p"), kLaser, QStringLiteral("-o"), QStringLiteral("Duplex=DuplexTumble")}));
    QVERIFY(commands.PlSetPaper(i, DMPAPER_A5).ok());
    QCOMPARE(ippAttribute(kLaser, "sides-default"), QStringLiteral("two-sided-short-edge"));
    QCOMPARE(ippAttribute(kLaser, "orientation-requested-default"), QStringLiteral("no-value"));
    QCOMPARE(ippAttribute(kLaser, "media-default"), QStringLiteral("iso_a5_148x210mm"));
    const Run options = run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), kLaser});
    QVERIFY2(!options.out.contains(QStringLiteral("orientation-requested=")), qPrintable(options.out));
}

// After the queue's paper and colour model change on the server, GetDevMode on the same record
// must show the new values without any error.
void TestPrinterListCore::rereadSeesOtherProgramsChange()
{
    // What the enumeration read is not reused afterwards: a re-read shows
    // what another program stored meanwhile.
    QVERIFY(resetQueue(kInkjet));
    PrinterCollection printers;
    CPrinter *p = printers.printer(indexOf(printers, kInkjet));
    QCOMPARE(p->paperName(), QStringLiteral("US Letter"));
    QVERIFY(lpadmin({QStringLiteral("-p"), kInkjet, QStringLiteral("-o"), QStringLiteral("PageSize=A5"),
                     QStringLiteral("-o"), QStringLiteral("ColorModel=Gray")}));
    p->GetDevMode();
    QCOMPARE(p->paperName(), QStringLiteral("A5"));
    QCOMPARE(p->colorText(), QStringLiteral("Monochrome"));
    QCOMPARE(p->errorText(), QString());
}

// On the label printer, duplex is refused with -99. The record's error text is written, but the
// host gets no refill or event and the server keeps "one-sided".
void TestPrinterListCore::driverWithoutDuplexRefuses()
{
    QVERIFY(resetQueue(kZebra));
    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    const int i = indexOf(printers, kZebra);
    const PlResult r = commands.PlSetDuplex(i, DMDUP_VERTICAL);
    QCOMPARE(r.code, PLE_DRIVER_UNSUPPORTED);
    QCOMPARE(r.description, QStringLiteral("Printer driver does not support changing duplex."));
    QCOMPARE(printers.printer(i)->errorText(),
             QStringLiteral("CPrinter::SetDuplex Error: Printer driver does not support changing this property, "
                            "Error Code -99 \r\n\r\n"));
    QCOMPARE(host.calls, QStringList()); // no refresh, no event
    QCOMPARE(ippAttribute(kZebra, "sides-default"), QStringLiteral("one-sided"));

    // Colour likewise; resolution by DPI is fine for it, a named one is not.
    QCOMPARE(commands.PlSetColor(i, DMCOLOR_COLOR).code, PLE_DRIVER_UNSUPPORTED);
    // A tray constant is refused as invalid rather than unsupported, because the printer lists no
    // bin constants at all.
    QCOMPARE(commands.PlSetBin(i, DMBIN_UPPER).code, PLE_INVALID_CONSTANT); // it has no trays at all
}

// In the index column, -2 is replaced by the laser's index, and -3 by the laser's index with the
// host's row count cut to it. Both checks happen before anything is sent.
void TestPrinterListCore::invalidValuesRefusedBeforeSpooler_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::addColumn<qint32>("code");
    QTest::addColumn<QString>("text");
    const int laser = -2; // replaced by the laser's index
    QTest::newRow("orientation 3") << "orientation" << laser << 3 << PLE_INVALID_ORIENTATION
                                   << "Invalid Orientation Constant";
    QTest::newRow("paper not listed") << "paper" << laser << int(DMPAPER_ENV_9) << PLE_INVALID_PAGE
                                      << "Invalid Page Constant";
    QTest::newRow("bin not listed") << "bin" << laser << int(DMBIN_LOWER) << PLE_INVALID_CONSTANT
                                    << "Invalid Bin Constant";
    QTest::newRow("duplex 4") << "duplex" << laser << 4 << PLE_INVALID_CONSTANT << "Invalid Duplex Constant";
    QTest::newRow("colour 0") << "color" << laser << 0 << PLE_INVALID_CONSTANT << "Invalid Color Constant";
    QTest::newRow("resolution -5") << "resolution" << laser << -5 << PLE_INVALID_CONSTANT
                                   << "Invalid Printer Resolution.";
    QTest::newRow("resolution 300") << "resolution" << laser << 300 << PLE_INVALID_CONSTANT
                                    << "Invalid Printer Resolution.";
    QTest::newRow("form unknown") << "form" << laser << 0 << PLE_INVALID_FORM << "Invalid Form";
    QTest::newRow("index -1") << "color" << -1 << 1 << PLE_INVALID_PRINTER_INDEX << "Invalid Printer Index";
    QTest::newRow("index past rows") << "color" << -3 << 1 << PLE_INVALID_PRINTER_INDEX
                                     << "Invalid Printer Index";
    QTest::newRow("copies past rows") << "copies" << -3 << 2 << PLE_INVALID_PRINTER_INDEX
                                      << "Invalid Printer Index";
    QTest::newRow("default past rows") << "default" << -3 << 0 << PLE_INVALID_PRINTER_INDEX
                                       << "Invalid Printer Index";
}

void TestPrinterListCore::invalidValuesRefusedBeforeSpooler()
{
    QFETCH(QString, method);
    QFETCH(int, index);
    QFETCH(int, value);
    QFETCH(qint32, code);
    QFETCH(QString, text);
    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    const int laser = indexOf(printers, kLaser);
    if (index == -2)
        index = laser;
    if (index == -3) {
        // With rows equal to the laser's index, rows 0 to laser-1 are visible, so the laser is the
        // first index past the list. When the laser is record 0, no rows are visible at all.
        host.rows = laser; // the list shows fewer rows than there are records
        index = laser;
    }
    // The config-change time and the lpstat default are taken before the call; unchanged values
    // afterwards show that nothing reached the spooler.
    const QString before = ippAttribute(kLaser, "printer-config-change-time");
    const QString defaultBefore = run(QStringLiteral("lpstat"), {QStringLiteral("-d")}).out;
    PlResult r;
    const qint16 v = qint16(value);
    if (method == QLatin1String("orientation")) r = commands.PlSetOrientation(index, v);
    else if (method == QLatin1String("paper")) r = commands.PlSetPaper(index, v);
    else if (method == QLatin1String("bin")) r = commands.PlSetBin(index, v);
    else if (method == QLatin1String("duplex")) r = commands.PlSetDuplex(index, v);
    else if (method == QLatin1String("resolution")) r = commands.PlSetResolution(index, v);
    else if (method == QLatin1String("form")) r = commands.PlSetForm(index, QStringLiteral("Not A Form"));
    else if (method == QLatin1String("copies")) r = commands.PlSetCopies(index, v);
    else if (method == QLatin1String("default")) r = commands.PlSetDefaultPrinter(index);
    else r = commands.PlSetColor(index, v);
    QCOMPARE(r.code, code);
    QCOMPARE(r.description, text);
    QCOMPARE(host.calls, QStringList());
    // An empty error text shows the refusal came from the command layer, before any record method
    // ran.
    QCOMPARE(printers.printer(laser)->errorText(), QString()); // no record operation ran
    QCOMPARE(ippAttribute(kLaser, "printer-config-change-time"), before);
    QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-d")}).out, defaultBefore);
}

// The spooler itself refuses 1200 dpi on the laser. The result, the description and the record's
// error text all carry code 87, and the stored resolution stays 300dpi.
void TestPrinterListCore::unsupportedValueRefusedBySpooler()
{
    // CUPS would store 1200 dpi without a word; the printer cannot do it.
    QVERIFY(resetQueue(kLaser));
    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    const int i = indexOf(printers, kLaser);
    const PlResult r = commands.PlSetResolutionDPI(i, 1200, 1200);
    // Refused changes come back as 0x80040000 plus the system code, so 87 gives 0x80040057.
    QCOMPARE(r.code, plErrorFromSystem(ERROR_INVALID_PARAMETER));
    QCOMPARE(r.code, qint32(0x80040057));
    QCOMPARE(r.description, QStringLiteral("PLSetResolution Error: 87, The parameter is incorrect.\r\n"));
    QCOMPARE(ippAttribute(kLaser, "printer-resolution-default"), QStringLiteral("300dpi"));
    QVERIFY(printers.printer(i)->errorText().startsWith(
        QStringLiteral("CPrinter::SetResolution Error: Error text The parameter is incorrect.\r\n Error Code 87 \r\n")));

    // A named quality on a printer whose quality is its resolution would be
    // stored where no job reads it.
    const PlResult named = commands.PlSetResolution(i, DMRES_HIGH);
    QCOMPARE(named.code, qint32(0x80040057));
    QCOMPARE(printers.printer(i)->resolutionText(), QStringLiteral("DPI X: 300, DPI Y: 300"));

    // A resolution pair on a driver with named quality only: -99.
    const int fax = indexOf(printers, kFax);
    const PlResult dpi = commands.PlSetResolutionDPI(fax, 300, 300);
    QCOMPARE(dpi.code, PLE_DRIVER_UNSUPPORTED);
    QCOMPARE(dpi.description,
             QStringLiteral("PLSetResolution Error: Printer driver does not support changing resolution."));
}

// The code column holds text exactly as the probe prints it. The last row asks for paper 1
// (DMPAPER_LETTER), which the reset laser already holds, so it succeeds with an empty description.
void TestPrinterListCore::accessDeniedForOtherUser_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("description");
    QTest::newRow("colour") << "color" << kInkjet << "1" << "0x80040005"
                            << "PlSetColor Error: 5, Access is denied.\r\n";
    QTest::newRow("copies") << "maxcopies" << kLaser << "7" << "0x80040005"
                            << "PlSetColor Error: 5, Access is denied.\r\n";
    QTest::newRow("duplex") << "duplex" << kLaser << "3" << "0x80040005"
                            << "PLSetBin Error: 5, Access is denied.\r\n";
    // Already so: the printer holds the asked value, which is what counts.
    QTest::newRow("paper already set") << "paper" << kLaser << "1" << "0x00000000" << "";
}

// Runs the probe as nobody against queues it may not change. Each refusal must come back as code 5
// with the given description, leave the queue's config-change time alone and appear in nobody's
// log file.
void TestPrinterListCore::accessDeniedForOtherUser()
{
    QFETCH(QString, setting);
    QFETCH(QString, queue);
    QFETCH(QString, value);
    QFETCH(QString, code);
    QFETCH(QString, description);
    // runuser needs root.
    if (qEnvironmentVariable("USER") != QLatin1String("root") && getuid() != 0)
        QSKIP("needs root to run the probe as another user");
    QVERIFY(resetQueue(queue));
    QTemporaryDir home(QStringLiteral("/tmp/plc-nobody-XXXXXX"));
    QVERIFY(home.isValid());
    // Mode 0707 lets nobody write its lpoptions and the control's log file into the directory that
    // root created.
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther
                                           | QFileDevice::ExeOther);
    const QString before = ippAttribute(queue, "printer-config-change-time");
    // env passes nobody the server, a private HOME and a log directory, because runuser does not
    // keep this process's environment.
    const Run r = run(QStringLiteral("runuser"),
                      {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), QStringLiteral("env"),
                       QStringLiteral("CUPS_SERVER=") + qEnvironmentVariable("CUPS_SERVER"),
                       QStringLiteral("HOME=") + home.path(),
                       QStringLiteral("SHOP_PLISTCTL_LOG_DIR=") + home.path(), probe(), QStringLiteral("set"),
                       setting, queue, value});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("code=") + code + QLatin1Char('\n')), qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("description=") + description + QLatin1Char('\n')), qPrintable(r.out));
    QCOMPARE(ippAttribute(queue, "printer-config-change-time"), before);
    // A success writes no error line, so the log is checked only for refusals.
    if (code != QLatin1String("0x00000000")) {
        // The refusal also reached the log the control leaves behind.
        QFile log(home.filePath(QStringLiteral("plistctl.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Error: Error text Access is denied.\r\n Error Code 5 \r\n")));
    }
}

// Setting a default refills the list, fires the default event with the old and new index and then
// property 0, and broadcasts profileChanged with "windows". lpstat and a new collection then both
// report the queue.
void TestPrinterListCore::setDefaultPrinter()
{
    QSignalSpy profile(SettingChangeBroadcast::instance(), &SettingChangeBroadcast::profileChanged);
    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    const int fax = indexOf(printers, kFax);
    // init cleared the user's default, so the list starts with none (-1).
    QCOMPARE(printers.defaultIndex(), qint16(-1));
    QVERIFY(commands.PlSetDefaultPrinter(fax).ok());
    QCOMPARE(host.calls, (QStringList{QStringLiteral("fill"), QStringLiteral("default -1 %1").arg(fax),
                                      QStringLiteral("property 0")}));
    QCOMPARE(printers.defaultIndex(), qint16(fax));
    QCOMPARE(profile.size(), 1);
    QCOMPARE(profile.first().first().toString(), QStringLiteral("windows"));
    QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-d")}).out,
             QStringLiteral("system default destination: %1\n").arg(kFax));

    // Again on the default: still written, still announced, equal indexes.
    host.calls.clear();
    // A second call on the current default is not skipped: the same three calls come back, with
    // old and new index equal.
    QVERIFY(commands.PlSetDefaultPrinter(fax).ok());
    QCOMPARE(host.calls, (QStringList{QStringLiteral("fill"), QStringLiteral("default %1 %1").arg(fax),
                                      QStringLiteral("property 0")}));

    PrinterCollection fresh;
    QCOMPARE(fresh.defaultIndex(), qint16(indexOf(fresh, kFax)));
}

// With HOME=/ the profile cannot be written, so the default change fails with code 5 and that
// description.
void TestPrinterListCore::defaultNotWritable()
{
    if (getuid() != 0)
        QSKIP("needs root to run the probe as another user");
    // nobody cannot create ~/.cups under "/": the default stays as it was
    // and the caller hears why.
    const Run r = run(QStringLiteral("runuser"),
                      {QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), QStringLiteral("env"),
                       QStringLiteral("CUPS_SERVER=") + qEnvironmentVariable("CUPS_SERVER"), QStringLiteral("HOME=/"),
                       QStringLiteral("SHOP_PLISTCTL_LOG_DIR=/nonexistent"), probe(), QStringLiteral("set"),
                       QStringLiteral("default"), kFax});
    // The description's own "\r\n" is followed by the probe's newline; only the start of the
    // output is checked.
    QVERIFY2(r.out.startsWith(QStringLiteral("code=0x80040005\ndescription=PlSetDefaultPrinter Error: 5, Access is denied.\r\n\n")),
             qPrintable(r.out + r.err));
}

// The variant's A4 form is named "A4 Portrait, Single Sheet, Plain Paper", 38 bytes against the 31
// the block holds, so PlSetForm refuses it with 87 and media-default stays letter.
void TestPrinterListCore::formNameTooLong()
{
    // The settings block holds 31 bytes of form name; a cut name would pick
    // another form or none, so such a form is refused and nothing stored.
    const QString queue = QStringLiteral("plc_LongForm");
    const QByteArray longName = "A4 Portrait, Single Sheet, Plain Paper";
    // Only the translation after the slash changes; the keyword stays A4, so PlSetPaper with
    // DMPAPER_A4 still finds the size.
    QVERIFY(addVariantQueue(queue, "*PageSize A4/A4:", "*PageSize A4/" + longName + ':'));
    // The guard removes the queue even when a QVERIFY returns early.
    auto cleanup = qScopeGuard([&] { lpadmin({QStringLiteral("-x"), queue}); });

    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    const int i = indexOf(printers, queue);
    QVERIFY(printers.printer(i)->formNames().contains(QString::fromUtf8(longName)));
    const PlResult r = commands.PlSetForm(i, QString::fromUtf8(longName));
    QCOMPARE(r.code, qint32(0x80040057));
    QCOMPARE(r.description, QStringLiteral("PLSetForm Error: 87, The parameter is incorrect.\r\n"));
    QCOMPARE(ippAttribute(queue, "media-default"), QStringLiteral("na_letter_8.5x11in"));
    // The same paper by its constant is fine.
    QVERIFY(commands.PlSetPaper(i, DMPAPER_A4).ok());
    QCOMPARE(ippAttribute(queue, "media-default"), QStringLiteral("iso_a4_210x297mm"));
}

void TestPrinterListCore::missingDefaultLine()
{
    // A driver file without a default line for the tray: the change must
    // still land, not vanish behind a successful request.
    const QString queue = QStringLiteral("plc_NoDefault");
    // Deletes the driver's DefaultInputSlot line entirely; the bin change must still be readable
    // by a new collection as "Manual Feed".
    QVERIFY(addVariantQueue(queue, "*DefaultInputSlot: Default\n", ""));
    auto cleanup = qScopeGuard([&] { lpadmin({QStringLiteral("-x"), queue}); });
    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    const int i = indexOf(printers, queue);
    QVERIFY(i >= 0);
    QVERIFY(printers.printer(i)->binConstants().contains(DMBIN_MANUAL));
    QVERIFY(commands.PlSetBin(i, DMBIN_MANUAL).ok());
    PrinterCollection fresh;
    QCOMPARE(fresh.printer(indexOf(fresh, queue))->binName(), QStringLiteral("Manual Feed"));
}

// PlSetCopies changes only the record's own count: property 8 is announced and copies() is 5,
// while the server's copies-default stays 1. readCopies therefore still reads 1.
void TestPrinterListCore::setCopiesKeepsPrinterAlone()
{
    QVERIFY(resetQueue(kInkjet));
    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    const int i = indexOf(printers, kInkjet);
    QVERIFY(commands.PlSetCopies(i, 5).ok());
    QCOMPARE(host.calls, (QStringList{QStringLiteral("fill"), QStringLiteral("property 8")}));
    QCOMPARE(printers.printer(i)->copies(), 5);
    QCOMPARE(ippAttribute(kInkjet, "copies-default"), QStringLiteral("1"));
    QCOMPARE(printers.printer(i)->readCopies(), 1); // the next reading takes the printer's count
}

// The queue is listed and then deleted on the server. The orientation change fails with 1801
// (0x80040000 + 0x709), and the record gets two error lines, one for the change and one for the
// re-read after it.
void TestPrinterListCore::vanishedPrinter()
{
    // A printer removed while the list is open: every change fails with the
    // spooler's code, the menu tells the user only when asked to.
    const QString gone = QStringLiteral("plc_Gone");
    QVERIFY(lpadmin({QStringLiteral("-p"), gone, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("file:///dev/null"), QStringLiteral("-m"),
                     QStringLiteral("drv:///sample.drv/laserjet.ppd")}));
    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    const int i = indexOf(printers, gone);
    QVERIFY(i >= 0);
    QVERIFY(lpadmin({QStringLiteral("-x"), gone}));

    const PlResult r = commands.PlSetOrientation(i, DMORIENT_LANDSCAPE);
    QCOMPARE(r.code, qint32(0x80040709));
    QCOMPARE(r.description, QStringLiteral("PLSetOrientation Error: 1801, The printer name is invalid.\r\n"));
    QCOMPARE(printers.printer(i)->errorText(),
             QStringLiteral("CPrinter::SetOrientation Error: Error text The printer name is invalid.\r\n Error Code 1801 \r\n\r\n"
                            "CPrinter::GetDevMode Error: Error text The printer name is invalid.\r\n Error Code 1801 \r\n\r\n"));
    // The failed re-read leaves the devmode block read at enumeration, still portrait.
    QCOMPARE(printers.printer(i)->dmOrientation(), DMORIENT_PORTRAIT); // the last known block stays

    // SetSelectedPaperSize reports only through the host: nothing when display is off, and one
    // message with the 1801 text when it is on.
    host.showErrors = false;
    commands.SetSelectedPaperSize(i, DMPAPER_A4);
    QCOMPARE(host.calls, QStringList());
    host.showErrors = true;
    commands.SetSelectedPaperSize(i, DMPAPER_A4);
    QCOMPARE(host.calls, (QStringList{QStringLiteral(
                             "message SetSelectedPaperSize Error: 1801, The printer name is invalid.\r\n")}));
}

// A private server with no queues. The probe lists nothing, a set fails with 0x800403F0 "No Local
// Printers", and the log holds only the start and end lines.
void TestPrinterListCore::emptyServer()
{
    testsupport::PrivateCups server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QString logDir = server.runFolder();

    QProcessEnvironment env = server.processEnvironment();
    env.insert(QStringLiteral("SHOP_PLISTCTL_LOG_DIR"), logDir);
    const Run list = run(probe(), {QStringLiteral("list")}, env);
    QCOMPARE(list.out, QStringLiteral("count=0\ndefault=-1\n"));
    const Run set = run(probe(), {QStringLiteral("set"), QStringLiteral("color"), QStringLiteral("any"),
                                  QStringLiteral("1")}, env);
    QCOMPARE(set.out, QStringLiteral("code=0x800403F0\ndescription=No Local Printers\n"));
    QFile log(logDir + QStringLiteral("/plistctl.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(log.readAll(), QByteArray("EnumPrintersWinNT Start\r\nEnumPrintersWinNT End\r\n"));

    // No server at all: the failure is logged and the list stays empty.
    env.insert(QStringLiteral("CUPS_SERVER"), logDir + QStringLiteral("/no-such.sock"));
    QCOMPARE(run(probe(), {QStringLiteral("list")}, env).out, QStringLiteral("count=0\ndefault=-1\n"));
    log.close();
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()),
             QStringLiteral("EnumPrintersWinNT Start\r\nEnumPrintersWinNT Error: Error text The RPC server is "
                            "unavailable.\r\n Error Code 1722 \r\n\r\n"));
}

void TestPrinterListCore::queueNamesOfEveryForm_data()
{
    QTest::addColumn<QString>("queue");
    // Byte for byte a Persian shop's printer names; the others need
    // percent-encoding in a URL too.
    QTest::newRow("persian") << QStringLiteral("چاپگر_رنگی");
    QTest::newRow("plus") << QStringLiteral("plc_pdf+2");
    QTest::newRow("parentheses") << QStringLiteral("plc_pdf(3)");
    QTest::newRow("dash dot digits") << QStringLiteral("plc-pdf.4_5");
}

void TestPrinterListCore::queueNamesOfEveryForm()
{
    // Every name reports what its ASCII twin on the same driver reports,
    // and every change on it holds on the server and in a new job.
    QFETCH(QString, queue);
    // The twin and the row's queue are both rebuilt on the same PDF driver, so the two must read
    // the same.
    for (const QString &q : {kPdfTwin, queue}) {
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q});
        QVERIFY(lpadmin({QStringLiteral("-p"), q, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("file:///dev/null"), QStringLiteral("-m"), kPdfDriver}));
    }
    // Only the row's queue is removed here; the twin is rebuilt by the next row and removed in
    // cleanupTestCase.
    auto cleanup = qScopeGuard([&] { lpadmin({QStringLiteral("-x"), queue}); });
    {
        PrinterCollection printers;
        const int t = indexOf(printers, kPdfTwin);
        const int i = indexOf(printers, queue);
        QVERIFY2(t >= 0 && i >= 0, qPrintable(printers.logText()));
        CPrinter *twin = printers.printer(t);
        CPrinter *p = printers.printer(i);
        QVERIFY(twin->paperNames().size() > 10);
        QCOMPARE(p->paperNames(), twin->paperNames());
        QCOMPARE(p->paperConstants(), twin->paperConstants());
        QCOMPARE(p->binNames(), twin->binNames());
        QCOMPARE(p->formNames(), twin->formNames());
        QCOMPARE(p->resolutions(), twin->resolutions());
        QCOMPARE(p->duplexSupported(), twin->duplexSupported());
        QCOMPARE(p->paperName(), twin->paperName());
        QCOMPARE(p->colorText(), twin->colorText());
        QCOMPARE(p->resolutionText(), twin->resolutionText());
        QCOMPARE(p->duplexText(), twin->duplexText());
        QCOMPARE(p->devMode()->dmFields, twin->devMode()->dmFields);
        QVERIFY(printers.logText().contains(QStringLiteral("Printer Name: ") + queue + QStringLiteral("\r\n")));

        RecordingHost host(printers);
        PrinterCommands commands(printers, host);
        // Empty on success, otherwise the hex code and the description, so a failed QCOMPARE shows
        // the cause.
        auto ok = [](const PlResult &r) { return r.ok() ? QString() : QString::number(quint32(r.code), 16) + QLatin1Char(' ') + r.description; };
        QCOMPARE(ok(commands.PlSetPaper(i, DMPAPER_A4)), QString());
        QCOMPARE(ok(commands.PlSetDuplex(i, DMDUP_VERTICAL)), QString());
        QCOMPARE(ok(commands.PlSetColor(i, DMCOLOR_COLOR)), QString());
        QCOMPARE(ok(commands.PlSetResolutionDPI(i, 300, 300)), QString());
        QCOMPARE(ok(commands.PlSetOrientation(i, DMORIENT_LANDSCAPE)), QString());
        QCOMPARE(ok(commands.PlSetDefaultPrinter(i)), QString());
        QCOMPARE(printers.printer(i)->errorText(), QString());
    }
    // The first collection is gone; a new one reads every change back, along with the server's
    // defaults, a new job's colour and lpstat's default.
    PrinterCollection fresh;
    const int i = indexOf(fresh, queue);
    QCOMPARE(fresh.defaultIndex(), qint16(i));
    CPrinter *p = fresh.printer(i);
    QCOMPARE(p->dmPaperSize(), DMPAPER_A4);
    QCOMPARE(p->duplexText(), QStringLiteral("Duplex Verticle"));
    QCOMPARE(p->colorText(), QStringLiteral("Color"));
    QCOMPARE(p->resolutionText(), QStringLiteral("DPI X: 300, DPI Y: 300"));
    QCOMPARE(p->orientationName(), QStringLiteral("Landscape"));
    QCOMPARE(ippAttribute(queue, "media-default"), QStringLiteral("iso_a4_210x297mm"));
    QCOMPARE(ippAttribute(queue, "sides-default"), QStringLiteral("two-sided-long-edge"));
    QCOMPARE(ippAttribute(queue, "print-color-mode-default"), QStringLiteral("color"));
    QCOMPARE(ippAttribute(queue, "printer-resolution-default"), QStringLiteral("300dpi"));
    QCOMPARE(newJobAttribute(queue, "print-color-mode"), QStringLiteral("color"));
    QCOMPARE(run(QStringLiteral("lpstat"), {QStringLiteral("-d")}).out,
             QStringLiteral("system default destination: %1\n").arg(queue));
}

// Two drivers whose colour choices use different keywords: the PDF driver's color/grayscale, and a
// variant of the generic driver with Gray/RGB.
void TestPrinterListCore::colorReachesNewJobs_data()
{
    QTest::addColumn<QString>("driver"); // empty: the Gray/RGB variant
    QTest::newRow("generic PDF color/grayscale") << kPdfDriver;
    QTest::newRow("plotter Gray/RGB") << QString();
}

void TestPrinterListCore::colorReachesNewJobs()
{
    // Both directions, each seen by the driver file, the server's default
    // and the next job; the server derives its own colour mode from these
    // drivers wrongly, so the driver file alone would not do.
    QFETCH(QString, driver);
    const QString queue = QStringLiteral("plc_colour");
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    if (driver.isEmpty()) {
        // The variant turns ColorDevice off and adds a ColorModel choice with Gray and RGB, Gray
        // as default.
        QVERIFY(addVariantQueue(queue, "*ColorDevice: True\n",
                                "*ColorDevice: False\n*OpenUI *ColorModel/Color Mode: PickOne\n"
                                "*OrderDependency: 10 AnySetup *ColorModel\n*DefaultColorModel: Gray\n"
                                "*ColorModel Gray/Grayscale: \"\"\n*ColorModel RGB/Color: \"\"\n"
                                "*CloseUI: *ColorModel\n"));
    } else {
        QVERIFY(lpadmin({QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("file:///dev/null"), QStringLiteral("-m"), driver}));
    }
    auto cleanup = qScopeGuard([&] { lpadmin({QStringLiteral("-x"), queue}); });
    // Colour, grey, then colour again, so each direction is set at least once from the opposite
    // state, each time through a new collection.
    for (const qint16 color : {DMCOLOR_COLOR, DMCOLOR_MONOCHROME, DMCOLOR_COLOR}) {
        PrinterCollection printers;
        RecordingHost host(printers);
        PrinterCommands commands(printers, host);
        const int i = indexOf(printers, queue);
        QVERIFY(i >= 0);
        const PlResult r = commands.PlSetColor(i, color);
        QVERIFY2(r.ok(), qPrintable(r.description));
        const bool wantColor = color == DMCOLOR_COLOR;
        QCOMPARE(printers.printer(i)->colorText(), wantColor ? QStringLiteral("Color") : QStringLiteral("Monochrome"));
        const QString mode = wantColor ? QStringLiteral("color") : QStringLiteral("monochrome");
        QCOMPARE(ippAttribute(queue, "print-color-mode-default"), mode);
        QCOMPARE(newJobAttribute(queue, "print-color-mode"), mode);
        // A fresh copy of the driver file on each pass shows which ColorModel default the server
        // stored; the copy is deleted after reading.
        const char *ppd = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData());
        QVERIFY(ppd);
        QFile file(QString::fromLocal8Bit(ppd));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QFile::remove(file.fileName());
        const QByteArray expected = driver.isEmpty() ? (wantColor ? "RGB" : "Gray") : (wantColor ? "color" : "grayscale");
        QVERIFY2(text.contains("*DefaultColorModel: " + expected + "\n"), expected.constData());
    }
}

// The user's lpoptions holds ColorModel=RGB and number-up=2. After PlSetColor the ColorModel entry
// must be gone while number-up stays, and a new job must print monochrome.
void TestPrinterListCore::userOverrideGivesWayToChange()
{
    // The user's own lpoptions would outrank the stored change in every
    // job of theirs; the changed setting's entry goes, the others stay.
    QVERIFY(resetQueue(kInkjet));
    QVERIFY(run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), kInkjet, QStringLiteral("-o"),
                                             QStringLiteral("ColorModel=RGB"), QStringLiteral("-o"),
                                             QStringLiteral("number-up=2")}).exitCode == 0);
    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    QVERIFY(commands.PlSetColor(indexOf(printers, kInkjet), DMCOLOR_MONOCHROME).ok());
    QFile file(m_home.lpoptionsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray options = file.readAll();
    QVERIFY2(!options.contains("ColorModel"), options.constData());
    QVERIFY2(options.contains("number-up=2"), options.constData());
    QCOMPARE(newJobAttribute(kInkjet, "print-color-mode"), QStringLiteral("monochrome"));
}

void TestPrinterListCore::unreadableDriverFileIsAnError()
{
    // The server answers 404 for a queue whose driver file went missing:
    // the queue is not shown as a driverless one with made-up values.
    const QString queue = QStringLiteral("plc_no_driver_file");
    run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    QVERIFY(lpadmin({QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("file:///dev/null"), QStringLiteral("-m"), QStringLiteral("drv:///sample.drv/laserjet.ppd")}));
    auto cleanup = qScopeGuard([&] { lpadmin({QStringLiteral("-x"), queue}); });
    // The server's configuration directory, found from the socket path's folder plus "/../etc";
    // queue drivers lie in its ppd subfolder.
    const QString serverRoot = QFileInfo(qEnvironmentVariable("CUPS_SERVER")).absolutePath() + QStringLiteral("/../etc");
    QVERIFY(QFile::remove(serverRoot + QStringLiteral("/ppd/") + queue + QStringLiteral(".ppd")));
    PrinterCollection printers;
    // Without its driver file the queue is left out of the list, and the log records the driver as
    // unknown (1797).
    QCOMPARE(indexOf(printers, queue), -1);
    QVERIFY2(printers.logText().contains(QStringLiteral("OpenPrinter Error: Printer Name - ") + queue
                                         + QStringLiteral(", Error text - The printer driver is unknown.\r\n, Error Code - 1797 \r\n")),
             qPrintable(printers.logText()));
}

// The queue is listed first and its driver file deleted afterwards. Driver name and port still
// come from the listing, but every setting reads "Unable to determine" and changes fail with 1797,
// until lpadmin restores the driver.
void TestPrinterListCore::driverFileReadWhenFirstAsked()
{
    // Listing does not read driver files; one that goes missing before its
    // printer's settings are asked for is then a clear error, never a
    // printer without a driver, and a later question reads it again.
    const QString queue = QStringLiteral("plc_lost_driver_file");
    QVERIFY(addFreshQueue(queue, QStringLiteral("drv:///sample.drv/laserjet.ppd")));
    auto cleanup = qScopeGuard([&] { lpadmin({QStringLiteral("-x"), queue}); });
    const QString serverRoot = QFileInfo(qEnvironmentVariable("CUPS_SERVER")).absolutePath() + QStringLiteral("/../etc");
    PrinterCollection printers;
    const int i = indexOf(printers, queue);
    QVERIFY(i >= 0); // (the log would read every printer)
    QVERIFY(QFile::remove(serverRoot + QStringLiteral("/ppd/") + queue + QStringLiteral(".ppd")));
    CPrinter *p = printers.printer(i);
    QCOMPARE(p->driverName(), QStringLiteral("HP LaserJet Series PCL 4/5"));
    QCOMPARE(p->portName(), QStringLiteral("file:///dev/null"));

    QVERIFY(p->paperNames().isEmpty());
    QCOMPARE(p->dmPaperSize(), qint16(-1));
    for (const QString &text :
         {p->paperName(), p->binName(), p->duplexText(), p->colorText(), p->resolutionText(), p->formName()})
        QCOMPARE(text, QStringLiteral("Unable to determine"));
    const QString unknownDriver = QStringLiteral("Error text The printer driver is unknown.\r\n Error Code 1797 \r\n\r\n");
    // A record method returns the plain system code (1797), not the 0x8004 form that commands
    // return.
    QCOMPARE(p->SetPageSize(DMPAPER_A4), int(ERROR_UNKNOWN_PRINTER_DRIVER));
    QCOMPARE(p->errorText(), QStringLiteral("CPrinter::SetPageSize ") + QStringLiteral("Error: ") + unknownDriver);
    p->GetDevMode();
    QVERIFY2(p->errorText().endsWith(QStringLiteral("CPrinter::GetDevMode Error: ") + unknownDriver),
             qPrintable(p->errorText()));

    // The same queue gets its driver file again.
    QVERIFY(lpadmin({QStringLiteral("-p"), queue, QStringLiteral("-m"), QStringLiteral("drv:///sample.drv/laserjet.ppd")}));
    QVERIFY(!p->paperNames().isEmpty());
    QVERIFY2(p->paperNames().contains(p->paperName()), qPrintable(p->paperName()));
    QCOMPARE(p->resolutionText(), QStringLiteral("DPI X: 300, DPI Y: 300"));
}

void TestPrinterListCore::rawQueueListedWithoutDriver()
{
    // The one queue that may lack a driver file: the server says it is raw.
    const QString queue = QStringLiteral("plc_raw");
    // The "raw" model gives the queue no driver file, yet it is listed with a portrait devmode and
    // no error.
    QVERIFY(addFreshQueue(queue, QStringLiteral("raw")));
    auto cleanup = qScopeGuard([&] { lpadmin({QStringLiteral("-x"), queue}); });
    PrinterCollection printers;
    const int i = indexOf(printers, queue);
    QVERIFY2(i >= 0, qPrintable(printers.logText()));
    CPrinter *p = printers.printer(i);
    QVERIFY(p->paperNames().isEmpty());
    QVERIFY(p->devMode());
    QCOMPARE(p->dmOrientation(), qint16(DMORIENT_PORTRAIT));
    QCOMPARE(p->errorText(), QString());
}

void TestPrinterListCore::defaultWithSpoolerDown()
{
    // The list was built while the spooler ran; it stops before the user
    // picks the default: the cause is the spooler (1722), not the name.
    testsupport::PrivateCups server;
    QString error;
    QVERIFY2(server.start(&error), qPrintable(error));
    const QByteArray ours = qgetenv("CUPS_SERVER");
    // cupsSetServer(nullptr) makes libcups read CUPS_SERVER again, both when switching to the
    // private server and when the guard switches back.
    auto back = qScopeGuard([&] { qputenv("CUPS_SERVER", ours); cupsSetServer(nullptr); });
    qputenv("CUPS_SERVER", server.socketPath().toLocal8Bit());
    cupsSetServer(nullptr);
    QVERIFY(lpadmin({QStringLiteral("-p"), QStringLiteral("plc_down"), QStringLiteral("-E"), QStringLiteral("-v"),
                     QStringLiteral("file:///dev/null"), QStringLiteral("-m"), QStringLiteral("drv:///sample.drv/zebra.ppd")}));
    PrinterCollection printers;
    RecordingHost host(printers);
    PrinterCommands commands(printers, host);
    QCOMPARE(printers.count(), 1);
    // The server is stopped after the list is built, so the default change meets no spooler.
    QVERIFY2(server.stop(&error), qPrintable(error));
    const PlResult r = commands.PlSetDefaultPrinter(0);
    // 0x800406ba is 0x80040000 + 0x6ba, which is 1722, the unavailable-server code rather than
    // 1801.
    QCOMPARE(QString::number(quint32(r.code), 16), QStringLiteral("800406ba"));
    QVERIFY2(r.description.contains(QStringLiteral("The RPC server is unavailable.")), qPrintable(r.description));
}

// Runs without a GUI application object, so the suite needs no display.
QTEST_GUILESS_MAIN(TestPrinterListCore)
#include "tst_plistcore.moc"
