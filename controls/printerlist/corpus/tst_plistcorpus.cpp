// The printer list on the drivers Debian ships: one queue per driver file,
// every field the list reports compared with what CUPS itself says
// (`lpoptions -l` and the queue's IPP attributes), then paper, tray,
// orientation, duplex, colour and resolution each changed to another offered
// value, and CUPS must show exactly that change and nothing else.
//
// The list of driver files is sample.txt, or drivers.txt with
// SHOP_PLIST_CORPUS=all. Driver files in exceptions.txt are expected to
// fail (with the reason written there); one that passes is reported too.
// SHOP_PLIST_CORPUS_REPORT=FILE appends one line per driver file.

#include "core/printercommands.h"

#include "support/environment.h"
#include "support/privatecups.h"
#include "support/process.h"
#include "support/sharedservers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

using namespace plist;

namespace {

// One entry of a driver list: name is the first tab-separated field, passed to lpadmin -m, and
// model is the second, used as the data row's tag; in exceptions.txt the second field holds the
// expected failure reason instead.
struct Driver
{
    QString name;
    QString model;
};

// Reads a tab-separated list, skipping blank lines and lines starting with '#'. A file that can't
// be opened yields an empty list, which driverFile_data rejects with QVERIFY. A line without a tab
// gets an empty second field from value(1).
QList<Driver> readDrivers(const QString &file)
{
    QList<Driver> drivers;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return drivers;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        drivers.append({parts.value(0), parts.value(1)});
    }
    return drivers;
}

// Reuses readDrivers' format and maps the first field to the second, the reason QEXPECT_FAIL
// prints; a driver listed twice keeps the later reason because insert overwrites.
QHash<QString, QString> readExceptions(const QString &file)
{
    QHash<QString, QString> reasons;
    for (const Driver &d : readDrivers(file))
        reasons.insert(d.name, d.model);
    return reasons;
}

// Every form of name CUPS accepts, in turn: Persian letters, "+", "(",
// ")", "-", ".", "_" and digits.
QString queueName(int row)
{
    // Padded to three digits, so row 7 gives "007"; rows past 999 just grow longer. Each name
    // embeds the row number, so names stay unique. row % 6 cycles the forms: row 7 takes case 1
    // and row 9 gives "corpus(009)".
    const QString n = QStringLiteral("%1").arg(row, 3, 10, QLatin1Char('0'));
    switch (row % 6) {
    case 0: return QStringLiteral("corpus_") + n;
    case 1: return QStringLiteral("چاپگر_") + n;
    case 2: return QStringLiteral("corpus+") + n;
    case 3: return QStringLiteral("corpus(") + n + QLatin1Char(')');
    case 4: return QStringLiteral("corpus-") + n + QStringLiteral(".a");
    default: return QStringLiteral("لیبل-") + n + QStringLiteral("(ب)");
    }
}

// One option of `lpoptions -l`: its choices in driver order and the default.
struct LpOption
{
    // Holds every choice, the default included, with its leading '*' stripped.
    QStringList choices;
    QString defaultChoice;
    // Order counts, so the same choices in another order make changedOptions report the option.
    bool operator==(const LpOption &o) const { return choices == o.choices && defaultChoice == o.defaultChoice; }
};
using LpOptions = QMap<QString, LpOption>;

// The IPP defaults a change may touch, as text.
using IppDefaults = QMap<QString, QString>;

// One list serves three uses: ippDefaults keeps these attributes besides every "-supported" one,
// changes compares them, and check scans them for doubled values. It is static, so it is built
// once.
const QStringList &watchedAttributes()
{
    static const QStringList names{
        QStringLiteral("media-default"), QStringLiteral("media-col-default"), QStringLiteral("sides-default"),
        QStringLiteral("print-color-mode-default"), QStringLiteral("printer-resolution-default"),
        QStringLiteral("orientation-requested-default"), QStringLiteral("copies-default"),
        QStringLiteral("print-quality-default"), QStringLiteral("output-bin-default"),
        QStringLiteral("media-source-default"), QStringLiteral("media-type-default")};
    return names;
}

// Returns the watched attributes whose text differs, comma-joined in watchedAttributes order, or
// an empty string when none do. An attribute missing on one side counts as empty text. Example:
// sides-default going from one-sided to two-sided-long-edge gives "sides-default".
QString changes(const IppDefaults &before, const IppDefaults &after)
{
    QStringList out;
    for (const QString &k : watchedAttributes()) {
        if (before.value(k) != after.value(k))
            out << k;
    }
    return out.join(QLatin1Char(','));
}

// Takes the union of both key sets. An option present on one side only is compared with a
// default-constructed LpOption, so it is reported as changed.
QStringList changedOptions(const LpOptions &before, const LpOptions &after)
{
    QStringList out;
    QStringList keys = before.keys() + after.keys();
    keys.removeDuplicates();
    for (const QString &k : keys) {
        if (!(before.value(k) == after.value(k)))
            out << k;
    }
    return out;
}

// Linear search by printer name. Callers turn -1 into a "not listed" problem.
int recordIndex(const PrinterCollection &printers, const QString &name)
{
    for (int i = 0; i < printers.count(); ++i) {
        if (printers.printer(i)->printerName() == name)
            return i;
    }
    return -1;
}

QString dpiText(const QString &ippResolution)
{
    // "600dpi" or "300x600dpi" as the list writes it.
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:x(\\d+))?dpi$"));
    // Text that doesn't match, such as a resolution in another unit, is returned unchanged, so it
    // can never equal the list's "DPI X: …" text.
    const auto m = re.match(ippResolution);
    if (!m.hasMatch())
        return ippResolution;
    // The single-number form leaves capture 2 empty, so Y repeats X: "600dpi" becomes "DPI X: 600,
    // DPI Y: 600", and "300x600dpi" becomes "DPI X: 300, DPI Y: 600".
    const QString y = m.captured(2).isEmpty() ? m.captured(1) : m.captured(2);
    return QStringLiteral("DPI X: %1, DPI Y: %2").arg(m.captured(1), y);
}

// The paper choices `lpoptions -l` lists that are sizes the user can store
// (not "Custom.WIDTHxHEIGHT").
QStringList storedSizes(const LpOption &o)
{
    // Driver order is kept. check and change use positions in the list's paper constants to index
    // this list.
    QStringList sizes;
    for (const QString &c : o.choices) {
        // "Custom" and "Custom.WxH" stand for a size typed in at print time.
        if (c != QLatin1String("Custom") && !c.startsWith(QLatin1String("Custom.")))
            sizes << c;
    }
    return sizes;
}

// A port nobody listens on now, for the server's own listener.
quint16 freeLoopbackPort()
{
    // Binding loopback port 0 makes the kernel pick a free port, which getsockname reads back
    // before the socket is closed. A failure of socket, bind or getsockname returns 0, which
    // initTestCase rejects.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    quint16 port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

// A Qt Test case with one data row per driver file. Each row adds a queue to a private cupsd,
// compares the list with lpoptions and IPP, then changes one setting at a time.
class TestPrinterListCorpus : public QObject
{
    Q_OBJECT
    testsupport::IsolatedHome m_home; // before anything talks to CUPS

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test calls init before every data row, so the clearing happens once per driver file.
    void init() { m_home.clearCupsUserDefaults(); }
    void driverFile_data();
    void driverFile();

private:
    LpOptions lpoptions(const QString &queue, QString *error);
    IppDefaults ippDefaults(const QString &queue);
    QString newJobColorMode(const QString &queue);
    QStringList check(const QString &queue);
    QStringList change(const QString &queue, const QString &setting, QStringList *exercised);
    void report(const QString &driver, const QString &queue, const QString &result, const QStringList &problems);

    testsupport::PrivateCups m_cups;
    testsupport::EnvOverride m_env;
    // The pid from startDetached, or 0 until then. cleanupTestCase signals only a positive pid.
    qint64 m_cupsd = 0;
    QString m_tcp; // host:port, for the tools that need the network (lpoptions -l)
    // Maps a driver name to the reason it is expected to fail.
    QHash<QString, QString> m_exceptions;
    // When empty, report writes nothing.
    QString m_reportPath;
};

// Starts the private server once only to learn its directory layout, then stops it. It appends a
// TCP Listen line to its cupsd.conf and relaunches cupsd directly, so one server answers on both
// the socket and the loopback port.
void TestPrinterListCorpus::initTestCase()
{
    QVERIFY(m_home.isValid());
    // A server of our own: the corpus adds hundreds of queues, and
    // `lpoptions -l` reads driver files only over the network.
    QString error;
    if (!m_cups.start(&error)) {
        // With SHOP_REQUIRE_CUPS=1 a server that can't start fails the run instead of skipping it.
        if (qgetenv("SHOP_REQUIRE_CUPS") == "1")
            QFAIL(qPrintable(error));
        QSKIP("no CUPS server could be started");
    }
    QVERIFY2(!m_cups.socketPath().isEmpty(), qPrintable(error));
    // The server's tree is taken to be the parent of the socket's directory; etc/cupsd.conf and
    // etc/cups-files.conf are read from it.
    const QString root = QFileInfo(m_cups.socketPath()).absolutePath() + QStringLiteral("/..");
    // Stopped so the edited cupsd.conf is read when cupsd starts again below.
    QVERIFY2(m_cups.stop(&error), qPrintable(error));
    const quint16 port = freeLoopbackPort();
    QVERIFY(port > 0);
    m_tcp = QStringLiteral("127.0.0.1:%1").arg(port);
    QFile conf(root + QStringLiteral("/etc/cupsd.conf"));
    QVERIFY(conf.open(QIODevice::Append));
    conf.write(QStringLiteral("Listen %1\n").arg(m_tcp).toUtf8());
    conf.close();
    // -f keeps cupsd in the foreground, so the pid startDetached returns is the server itself,
    // which cleanupTestCase later signals.
    QVERIFY(QProcess::startDetached(QStringLiteral("cupsd"),
                                    {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/etc/cupsd.conf"),
                                     QStringLiteral("-s"), root + QStringLiteral("/etc/cups-files.conf")},
                                    QString(), &m_cupsd));
    // Polls 200 times at 50 ms, about ten seconds, for the socket file to appear.
    for (int i = 0; i < 200 && !QFile::exists(m_cups.socketPath()); ++i)
        QThread::msleep(50);
    QVERIFY2(QFile::exists(m_cups.socketPath()), "cupsd did not start");
    m_cups.exportTo(m_env);
    // Passing null resets libcups' chosen server, so later requests in this process take it afresh
    // from the environment just exported.
    cupsSetServer(nullptr);
    m_exceptions = readExceptions(QStringLiteral(PLIST_CORPUS_DIR "/exceptions.txt"));
    m_reportPath = qEnvironmentVariable("SHOP_PLIST_CORPUS_REPORT");
}

void TestPrinterListCorpus::cleanupTestCase()
{
    // Sends SIGTERM and doesn't wait for the server to exit.
    if (m_cupsd > 0)
        ::kill(pid_t(m_cupsd), SIGTERM);
}

// Each row is tagged with its model and carries the driver name and a queue name derived from the
// row's position. sample.txt is used unless SHOP_PLIST_CORPUS is "all".
void TestPrinterListCorpus::driverFile_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("queue");
    const bool all = qgetenv("SHOP_PLIST_CORPUS") == "all";
    const QList<Driver> drivers
        = readDrivers(QStringLiteral(PLIST_CORPUS_DIR) + (all ? QStringLiteral("/drivers.txt") : QStringLiteral("/sample.txt")));
    QVERIFY(!drivers.isEmpty());
    for (int i = 0; i < drivers.size(); ++i)
        QTest::newRow(qPrintable(drivers[i].model)) << drivers[i].name << queueName(i);
}

// Runs "lpoptions -p queue -l" against the TCP listener with a 60 s limit; CUPS_SERVER is set only
// for the child. It parses lines such as "PageSize/Media Size: Letter *A4 Custom.WIDTHxHEIGHT"
// into key PageSize, three choices and default A4. On a non-zero exit it fills *error and returns
// an empty map, and callers test the error, not the map.
LpOptions TestPrinterListCorpus::lpoptions(const QString &queue, QString *error)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), m_tcp);
    const auto r = testsupport::run(QStringLiteral("lpoptions"), {QStringLiteral("-p"), queue, QStringLiteral("-l")}, env, 60000);
    LpOptions options;
    if (r.exitCode != 0) {
        *error = QStringLiteral("lpoptions -l: ") + r.err.trimmed();
        return options;
    }
    for (const QString &line : r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Lines without ": " are skipped.
        const int colon = line.indexOf(QStringLiteral(": "));
        if (colon < 0)
            continue;
        // The key is the text before the first '/', so the label is dropped.
        const QString key = line.left(colon).section(QLatin1Char('/'), 0, 0);
        LpOption o;
        for (QString c : line.mid(colon + 2).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (c.startsWith(QLatin1Char('*'))) {
                c.remove(0, 1);
                o.defaultChoice = c;
            }
            o.choices << c;
        }
        // A repeated key replaces the earlier entry.
        options.insert(key, o);
    }
    return options;
}

// Sends Get-Printer-Attributes for the queue over the default connection. It keeps the watched
// defaults and every "-supported" attribute, each as the text ippAttributeString gives.
IppDefaults TestPrinterListCorpus::ippDefaults(const QString &queue)
{
    IppDefaults values;
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.toUtf8().constData());
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char *name = ippGetName(a);
        if (!name)
            continue;
        const QString key = QString::fromLatin1(name);
        if (!watchedAttributes().contains(key) && !key.endsWith(QLatin1String("-supported")))
            continue;
        char buffer[8192];
        // Text longer than the buffer is cut to fit it.
        ippAttributeString(a, buffer, sizeof buffer);
        // Two values for one default is a fault of its own: keep both.
        values[key] = values.contains(key) ? values[key] + QStringLiteral(" | ") + QString::fromUtf8(buffer)
                                           : QString::fromUtf8(buffer);
    }
    ippDelete(response);
    return values;
}

// Creates a job without options, reads its print-color-mode with Get-Job-Attributes, then cancels
// it. "<not created: …>" and "<absent>" never equal "color" or "monochrome", so change reports
// either.
QString TestPrinterListCorpus::newJobColorMode(const QString &queue)
{
    // A job created without any option takes what the queue hands every
    // job; no document is needed for that (a fax driver takes no text).
    const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), "corpus", 0, nullptr);
    if (id <= 0)
        return QStringLiteral("<not created: %1>").arg(QString::fromUtf8(cupsLastErrorString()));
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", id);
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QString mode = QStringLiteral("<absent>");
    if (ipp_attribute_t *a = ippFindAttribute(response, "print-color-mode", IPP_TAG_KEYWORD))
        mode = QString::fromUtf8(ippGetString(a, 0, nullptr));
    ippDelete(response);
    // The job is cancelled with purge only after its attributes are read, so no job stays queued
    // for later rows.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(), id, 1);
    return mode;
}

// Builds a fresh PrinterCollection, so it reads the queue's current state. Each field the list
// reports is compared with lpoptions and IPP, and every mismatch becomes a "what: list X, CUPS Y"
// line. It returns a single problem early if the queue is missing or lpoptions fails.
QStringList TestPrinterListCorpus::check(const QString &queue)
{
    QStringList problems;
    PrinterCollection printers;
    const int i = recordIndex(printers, queue);
    if (i < 0)
        return {QStringLiteral("not listed: ") + printers.logText().right(300)};
    CPrinter *p = printers.printer(i);
    QString error;
    const LpOptions options = lpoptions(queue, &error);
    if (!error.isEmpty())
        return {error};
    const IppDefaults ipp = ippDefaults(queue);
    auto expect = [&](const QString &what, const QString &ours, const QString &cups) {
        if (ours != cups)
            problems << QStringLiteral("%1: list %2, CUPS %3").arg(what, ours, cups);
    };

    const QStringList sizes = storedSizes(options.value(QStringLiteral("PageSize")));
    // Both counts are compared with the storable sizes only, since Custom choices have no fixed
    // size.
    expect(QStringLiteral("paper count"), QString::number(p->paperConstants().size()), QString::number(sizes.size()));
    expect(QStringLiteral("form count"), QString::number(p->formNames().size()), QString::number(sizes.size()));
    // The position of the current paper constant picks the lpoptions choice it should match. If
    // the constant isn't found, -1 makes sizes.value return empty text, which differs from any
    // default and shows up as a problem.
    const int paper = p->paperConstants().indexOf(p->dmPaperSize());
    expect(QStringLiteral("paper"), sizes.value(paper), options.value(QStringLiteral("PageSize")).defaultChoice);
    // Trays are checked only when the driver offers InputSlot, and here every choice is counted,
    // with no filtering.
    if (options.contains(QStringLiteral("InputSlot"))) {
        const LpOption slot = options.value(QStringLiteral("InputSlot"));
        expect(QStringLiteral("tray count"), QString::number(p->binConstants().size()), QString::number(slot.choices.size()));
        expect(QStringLiteral("tray"), slot.choices.value(p->binConstants().indexOf(p->dmDefaultSource())),
               slot.defaultChoice);
    }
    // Any supported value containing "two-sided" counts as a duplex unit. Both sides are compared
    // as numbers, "0" or "1".
    const bool twoSided = ipp.value(QStringLiteral("sides-supported")).contains(QLatin1String("two-sided"));
    expect(QStringLiteral("duplex unit"), QString::number(p->duplexSupported()), QString::number(twoSided));
    if (twoSided) {
        // Maps the IPP sides-default keyword to the list's duplex text. An unknown keyword falls
        // back to itself, so it can match only if the list shows the raw keyword.
        static const QHash<QString, QString> sides{
            {QStringLiteral("one-sided"), QStringLiteral("Not duplexing")},
            {QStringLiteral("two-sided-long-edge"), QStringLiteral("Duplex Verticle")},
            {QStringLiteral("two-sided-short-edge"), QStringLiteral("Duplex Horizontal")}};
        expect(QStringLiteral("duplex"), p->duplexText(), sides.value(ipp.value(QStringLiteral("sides-default")),
                                                                      ipp.value(QStringLiteral("sides-default"))));
    }
    // Any value other than "color", an absent attribute included, expects Monochrome.
    expect(QStringLiteral("colour"), p->colorText(),
           ipp.value(QStringLiteral("print-color-mode-default")) == QLatin1String("color") ? QStringLiteral("Color")
                                                                                          : QStringLiteral("Monochrome"));
    // Compared only when the list's text is in DPI form and CUPS reports a default resolution.
    if (p->resolutionText().startsWith(QLatin1String("DPI")) && ipp.contains(QStringLiteral("printer-resolution-default")))
        expect(QStringLiteral("resolution"), p->resolutionText(), dpiText(ipp.value(QStringLiteral("printer-resolution-default"))));
    expect(QStringLiteral("orientation"), p->orientationName(),
           ipp.value(QStringLiteral("orientation-requested-default")) == QLatin1String("landscape")
               ? QStringLiteral("Landscape")
               : QStringLiteral("Portrait"));
    // A missing copies-default is expected to read 1.
    expect(QStringLiteral("copies"), QString::number(p->readCopies()), ipp.value(QStringLiteral("copies-default"), QStringLiteral("1")));
    // A doubled watched attribute is reported whether or not the list agrees with it.
    for (const QString &k : watchedAttributes()) {
        if (ipp.value(k).contains(QLatin1String(" | ")))
            problems << k + QStringLiteral(" has two values: ") + ipp.value(k);
    }
    return problems;
}

// Changes one setting to another value the queue offers; CUPS must show
// exactly that change. Empty when fine or when nothing else is offered.
QStringList TestPrinterListCorpus::change(const QString &queue, const QString &setting, QStringList *exercised)
{
    // A fresh collection, so the row index and device mode reflect changes made by earlier
    // settings.
    PrinterCollection printers;
    const int i = recordIndex(printers, queue);
    if (i < 0)
        return {setting + QStringLiteral(": not listed")};
    CPrinter *p = printers.printer(i);
    // A minimal host for PrinterCommands. It reports this collection's row count, refreshes
    // nothing, fires no events and reports that error messages are not shown, so a refusal comes
    // back only through PlResult.
    struct Host : PrinterListHost
    {
        explicit Host(const PrinterCollection &c) : printers(c) {}
        int listRowCount() const override { return printers.count(); }
        void fillList() override {}
        void firePrinterPropertyChanged(qint16) override {}
        void fireDefaultChanged(qint16, qint16) override {}
        bool displayErrorMessages() const override { return false; }
        void showErrorMessage(const QString &) override {}
        const PrinterCollection &printers;
    } host(printers);
    PrinterCommands commands(printers, host);

    QString error;
    const LpOptions before = lpoptions(queue, &error);
    if (!error.isEmpty())
        return {error};
    const IppDefaults ippBefore = ippDefaults(queue);
    // A bitmask of the fields the driver's device mode carries. Without a device mode it is 0, and
    // every branch below returns empty without trying a change.
    const qint32 fields = p->devMode() ? p->devMode()->dmFields : 0;

    PlResult r;
    QStringList allowedOptions; // what lpoptions -l may show changed
    QStringList allowedIpp;
    // expectedOption and expectedChoice are checked against lpoptions, expectedIpp and
    // expectedIppValue against IPP; an empty name skips that check.
    QString expectedOption, expectedChoice, expectedIpp, expectedIppValue;
    if (setting == QLatin1String("paper")) {
        const QStringList sizes = storedSizes(before.value(QStringLiteral("PageSize")));
        const int now = p->paperConstants().indexOf(p->dmPaperSize());
        // Needs DM_PAPERSIZE and two storable sizes. The index next goes into both paperConstants
        // and sizes, which holds only if check found the two counts equal.
        if (!(fields & DM_PAPERSIZE) || sizes.size() < 2)
            return {};
        // Takes the first entry unless the current one is first: now 0 gives 1, now 3 gives 0, and
        // now -1 (not found) gives 0.
        const int next = now == 0 ? 1 : 0;
        r = commands.PlSetPaper(i, p->paperConstants().at(next));
        // PageRegion may change together with PageSize.
        allowedOptions = {QStringLiteral("PageSize"), QStringLiteral("PageRegion")};
        allowedIpp = {QStringLiteral("media-default"), QStringLiteral("media-col-default")};
        expectedOption = QStringLiteral("PageSize");
        expectedChoice = sizes.value(next);
    } else if (setting == QLatin1String("bin")) {
        const LpOption slot = before.value(QStringLiteral("InputSlot"));
        // Needs two bin constants and two InputSlot choices; next indexes both lists.
        if (!(fields & DM_DEFAULTSOURCE) || p->binConstants().size() < 2 || slot.choices.size() < 2)
            return {};
        const int now = p->binConstants().indexOf(p->dmDefaultSource());
        const int next = now == 0 ? 1 : 0;
        r = commands.PlSetBin(i, p->binConstants().at(next));
        allowedOptions = {QStringLiteral("InputSlot")};
        allowedIpp = {QStringLiteral("media-source-default"), QStringLiteral("media-col-default")};
        expectedOption = QStringLiteral("InputSlot");
        expectedChoice = slot.choices.value(next);
    } else if (setting == QLatin1String("orientation")) {
        if (!(fields & DM_ORIENTATION))
            return {};
        // Any orientation other than landscape becomes landscape.
        const qint16 next = p->dmOrientation() == DMORIENT_LANDSCAPE ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
        r = commands.PlSetOrientation(i, next);
        allowedIpp = {QStringLiteral("orientation-requested-default")};
        expectedIpp = QStringLiteral("orientation-requested-default");
        expectedIppValue = next == DMORIENT_LANDSCAPE ? QStringLiteral("landscape") : QStringLiteral("portrait");
    } else if (setting == QLatin1String("duplex")) {
        if (!(fields & DM_DUPLEX))
            return {};
        // Only vertical and simplex are set. A current horizontal duplex becomes vertical,
        // expected in IPP as two-sided-long-edge.
        const qint16 next = p->dmDuplex() == DMDUP_VERTICAL ? DMDUP_SIMPLEX : DMDUP_VERTICAL;
        r = commands.PlSetDuplex(i, next);
        // The duplex option names different drivers use; any of them may change.
        allowedOptions = {QStringLiteral("Duplex"), QStringLiteral("EFDuplex"), QStringLiteral("KMDuplex"),
                          QStringLiteral("JCLDuplex"), QStringLiteral("BRDuplex"), QStringLiteral("ARDuplex"),
                          QStringLiteral("XRDuplex"), QStringLiteral("OptionDuplex")};
        allowedIpp = {QStringLiteral("sides-default")};
        expectedIpp = QStringLiteral("sides-default");
        expectedIppValue = next == DMDUP_VERTICAL ? QStringLiteral("two-sided-long-edge") : QStringLiteral("one-sided");
    } else if (setting == QLatin1String("colour")) {
        if (!(fields & DM_COLOR))
            return {};
        const qint16 next = p->dmColor() == DMCOLOR_COLOR ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
        r = commands.PlSetColor(i, next);
        // The colour option names different drivers use; any of them may change.
        allowedOptions = {QStringLiteral("ColorModel"), QStringLiteral("ColorMode"), QStringLiteral("BRMonoColor"),
                          QStringLiteral("CNColorMode"), QStringLiteral("SelectColor"), QStringLiteral("ARCMode"),
                          QStringLiteral("EFColorMode"), QStringLiteral("XRXColor"), QStringLiteral("HPColorMode"),
                          QStringLiteral("Color")};
        allowedIpp = {QStringLiteral("print-color-mode-default")};
        expectedIpp = QStringLiteral("print-color-mode-default");
        expectedIppValue = next == DMCOLOR_COLOR ? QStringLiteral("color") : QStringLiteral("monochrome");
    } else {
        // The final else, so any setting not named above is treated as resolution.
        if (!(fields & DM_YRESOLUTION) || p->resolutions().size() < 2)
            return {};
        // p->devMode() is dereferenced here without a check; fields was non-zero, so a device mode
        // exists.
        const auto now = std::pair<qint32, qint32>(p->dmPrintQuality(), p->devMode()->dmYResolution);
        // Takes the first resolution unless it is the current one, then the second: with
        // {(300,300),(600,600)} and current (300,300), next is (600,600).
        const auto next = p->resolutions().at(p->resolutions().at(0) == now ? 1 : 0);
        r = commands.PlSetResolutionDPI(i, qint16(next.first), qint16(next.second));
        allowedOptions = {QStringLiteral("Resolution"), QStringLiteral("PrinterResolution"),
                          QStringLiteral("JCLResolution"), QStringLiteral("SetResolution")};
        allowedIpp = {QStringLiteral("printer-resolution-default")};
        expectedIpp = QStringLiteral("printer-resolution-default");
        // Expected IPP text: 600 by 600 gives "600dpi" and 300 by 600 gives "300x600dpi", the two
        // forms dpiText reads.
        expectedIppValue = next.first == next.second ? QStringLiteral("%1dpi").arg(next.first)
                                                     : QStringLiteral("%1x%2dpi").arg(next.first).arg(next.second);
    }
    // Counted as exercised once a change is attempted, even if it is then refused.
    exercised->append(setting);
    // A refused change returns without comparing anything.
    if (!r.ok())
        return {setting + QStringLiteral(": refused: ") + r.description.trimmed()};

    QStringList problems;
    const LpOptions after = lpoptions(queue, &error);
    if (!error.isEmpty())
        return {error};
    const IppDefaults ippAfter = ippDefaults(queue);
    for (const QString &k : changedOptions(before, after)) {
        if (!allowedOptions.contains(k, Qt::CaseInsensitive)) // drivers spell "colormode" too
            problems << setting + QStringLiteral(": lpoptions also changed ") + k;
    }
    // The option the change targets must now default to the chosen value.
    if (!expectedOption.isEmpty() && after.value(expectedOption).defaultChoice != expectedChoice)
        problems << setting + QStringLiteral(": lpoptions %1 is %2, not %3")
                                  .arg(expectedOption, after.value(expectedOption).defaultChoice, expectedChoice);
    // Only watched attributes are compared; the "-supported" ones ippDefaults also keeps are not.
    for (const QString &k : changes(ippBefore, ippAfter).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!allowedIpp.contains(k))
            problems << setting + QStringLiteral(": IPP also changed ") + k + QStringLiteral(" ") + ippBefore.value(k)
                            + QStringLiteral(" -> ") + ippAfter.value(k);
    }
    if (!expectedIpp.isEmpty() && ippAfter.value(expectedIpp) != expectedIppValue)
        problems << setting + QStringLiteral(": IPP %1 is %2, not %3").arg(expectedIpp, ippAfter.value(expectedIpp), expectedIppValue);
    // Colour is also checked on a new job, since a job created without options must carry the
    // changed default.
    if (setting == QLatin1String("colour")) {
        const QString job = newJobColorMode(queue);
        if (job != expectedIppValue)
            problems << setting + QStringLiteral(": a new job carries ") + job + QStringLiteral(", not ") + expectedIppValue;
    }
    return problems;
}

// Appends "driver, queue, result, problems" separated by tabs. result itself holds "pass" or
// "fail", a tab and "changed …", so each line has five fields. If the file can't be opened, the
// line is dropped.
void TestPrinterListCorpus::report(const QString &driver, const QString &queue, const QString &result,
                                   const QStringList &problems)
{
    if (m_reportPath.isEmpty())
        return;
    QFile file(m_reportPath);
    if (file.open(QIODevice::Append))
        file.write((driver + QLatin1Char('\t') + queue + QLatin1Char('\t') + result + QLatin1Char('\t')
                    + problems.join(QStringLiteral("; ")) + QLatin1Char('\n')).toUtf8());
}

void TestPrinterListCorpus::driverFile()
{
    QFETCH(QString, driver);
    QFETCH(QString, queue);
    const auto added = testsupport::run(QStringLiteral("lpadmin"),
                                        {QStringLiteral("-p"), queue, QStringLiteral("-E"), QStringLiteral("-v"),
                                         QStringLiteral("file:///dev/null"), QStringLiteral("-m"), driver},
                                        QProcessEnvironment::systemEnvironment(), 120000);
    // The guard deletes the queue on every way out of this function, including an early return
    // from a failing QVERIFY2.
    auto remove = qScopeGuard([&] { testsupport::run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue}); });
    QStringList problems;
    QStringList exercised;
    if (added.exitCode != 0) {
        problems << QStringLiteral("lpadmin: ") + added.err.trimmed();
    } else {
        problems << check(queue);
        for (const QString &setting : {QStringLiteral("paper"), QStringLiteral("bin"), QStringLiteral("orientation"),
                                       QStringLiteral("duplex"), QStringLiteral("colour"), QStringLiteral("resolution")})
            problems << change(queue, setting, &exercised);
        // After every change the list still reads what CUPS says.
        if (problems.isEmpty())
            problems << check(queue);
    }
    // Written before the verdict, so expected failures are recorded too.
    report(driver, queue,
           (problems.isEmpty() ? QStringLiteral("pass") : QStringLiteral("fail")) + QStringLiteral("\tchanged ")
               + exercised.join(QLatin1Char(',')),
           problems);
    // Continue lets the row run on past the expected failure. A listed driver that passes shows as
    // an unexpected pass in Qt Test's output.
    if (m_exceptions.contains(driver))
        QEXPECT_FAIL("", qPrintable(m_exceptions.value(driver)), Continue);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestPrinterListCorpus)
#include "tst_plistcorpus.moc"
