// station-bench: the counter station's hot paths on a large shop, each timed
// in turns with the naive path and the raw floor on the same database.
//
//   station-bench --server LINE [--database D --user U --password P]
//                 [--label NAME] [--runs N] [--results FILE] [--only GROUPS]
//   station-bench --server LINE ... --prepare      add the large orders
//
// Exit 0 when every figure was measured, 1 when a step failed (a run whose
// statements failed, or that showed other rows than the floor read, is no
// measurement), 2 for bad arguments.
#include "benchshop.h"
#include "childrun.h"
#include "figures.h"
#include "floorstation.h"
#include "naivestation.h"
#include "rawshop.h"
#include "samples.h"

#include "counterstation.h"
#include "frmclient.h"
#include "ordernumbermodel.h"
#include "stationtext.h"

#include "db/localfiles.h"
#include "db/shopconnection.h"
#include "db/shopsettings.h"
#include "shared/fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QSqlDriver>
#include <QStringListModel>
#include <QTemporaryDir>

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

using namespace bench;
using shopdb::ConnectionConfig;
using shopdb::ShopConnection;
using station::CounterStation;
using station::factorId;
using station::frmClient;
using station::StationListener;

namespace {

// Every failed step ends the process with status 1 without unwinding the stack, so a run with a
// failure never prints or appends figures.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "station-bench: %s\n", qPrintable(what));
    std::exit(1);
}

// Every window, in this process and in the children, gets this size, so each side's list view
// shows the same number of rows.
const QSize kScreen(1024, 768);

// Times the window's share of an action: the station tells the window what
// changed through its listener, so the time spent in those calls (and in
// the events they post) is the screen share and the rest is the database.
class SplitListener : public StationListener
{
public:
    // Forwards each notification to the real window and adds the time those calls take to
    // screenMs; windowTurn resets screenMs before each action.
    explicit SplitListener(StationListener *window)
        : m_window(window)
    {
    }
    double screenMs = 0;
    // Collected rather than failing at once; checkWindow ends the run once the figure's turns are
    // through.
    QStringList errors;

    void orderCleared() override { timed([this] { m_window->orderCleared(); }); }
    void orderLoaded() override { timed([this] { m_window->orderLoaded(); }); }
    void yearChanged(const QString &y) override { timed([&] { m_window->yearChanged(y); }); }
    void rowsChanged() override { timed([this] { m_window->rowsChanged(); }); }
    void countChanged() override { timed([this] { m_window->countChanged(); }); }
    // Errors are forwarded untimed: they are no part of the screen share, only a reason to discard
    // the figure.
    void stationError(const QString &m, const QString &detail) override
    {
        errors << m + QStringLiteral(": ") + detail;
        m_window->stationError(m, detail);
    }

private:
    void timed(const std::function<void()> &fn)
    {
        const Stopwatch w;
        fn();
        screenMs += w.ms();
    }
    StationListener *m_window;
};

// "On screen" means painted: counts the paints of a view's viewport.
class PaintProbe : public QObject
{
public:
    explicit PaintProbe(QWidget *viewport) { viewport->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every paint through; the probe only counts them.
        return false;
    }
};

ConnectionConfig configFor(const QString &server, const QString &database, const QString &user,
                           const QString &password)
{
    // The same four values that the written win.ini holds, with the current folder as the program
    // folder.
    return ConnectionConfig::fromWinIni(shopdb::WinIni{server, database, user, password}, QDir::currentPath());
}

std::unique_ptr<ShopConnection> openShop(const ConnectionConfig &config)
{
    auto db = std::make_unique<ShopConnection>(config);
    if (!db->open())
        fail(db->lastError());
    return db;
}

/// Waits, running the window's events, until `done` holds; fails after a minute.
void waitFor(const std::function<bool()> &done, const QString &what)
{
    // The loop runs the event loop instead of sleeping, so the window keeps filling and painting
    // while the caller's stopwatch runs; a condition that never holds ends the run after 120000
    // ms.
    const Stopwatch w;
    while (!done()) {
        if (w.ms() > 120000)
            fail(QStringLiteral("%1 did not happen within two minutes").arg(what));
        QCoreApplication::processEvents();
    }
}

// Child processes -----------------------------------------------------------

// The station program's start-up, in a process of its own: the window, the
// configuration files, the connection, the first list painted; with a list
// other than the first, that list pressed and painted too.
int stationChild(const QString &programDir, int list)
{
    // The fonts are installed before the window is built, as in the parent process.
    shop::installShopFonts();
    frmClient window(programDir);
    window.setScreenSizeOverride(kScreen);
    window.setGeometry(QRect(QPoint(0, 0), kScreen));
    QString error;
    // A failed start-up prints why and exits 1 without a ready line.
    if (!window.startUp(&error)) {
        std::fprintf(stderr, "station-bench: start-up: %s\n", qPrintable(error));
        return 1;
    }
    auto *view = window.findChild<QListView *>(QStringLiteral("lstFilter"));
    if (!view)
        fail(QStringLiteral("the window has no lstFilter"));
    PaintProbe probe(view->viewport());
    window.show();
    // The first list counts as shown only once the viewport has painted and the model has at least
    // one row.
    waitFor([&] { return probe.paints > 0 && window.filterModel()->rowCount() > 0; }, QStringLiteral("the first list"));
    // For another list the press must bring a paint after the ones counted so far.
    if (list != 1) {
        const int before = probe.paints;
        window.filterAction(list);
        waitFor([&] { return probe.paints > before; }, QStringLiteral("the list"));
    }
    // Start-up ends with the first page of its list on screen, the rest
    // comes while the clerk can work; another list (the memory figure's) is
    // measured whole.
    if (list != 1)
        waitFor([&] { return !window.listFilling(); }, QStringLiteral("the whole list"));
    // The same ready line as the floor tool prints: the numbers on screen and the peak memory in
    // kB.
    std::printf("ready %d %ld\n", window.filterModel()->numberCount(), peakKb());
    // Flushed by hand because _Exit, next, ends the process without flushing stdio buffers or
    // running destructors.
    std::fflush(stdout);
    std::_Exit(0);
}

// The naive path's start-up: the same window, its list read by the naive path.
int naiveChild(const QString &programDir, int list)
{
    shop::installShopFonts();
    shopdb::WinIni ini;
    QString error;
    // The naive side builds its own connection from the win.ini in the program folder, not through
    // the window's start-up.
    if (!shopdb::readWinIni(QDir(programDir).filePath(QStringLiteral("win.ini")), &ini, &error))
        fail(error);
    ShopConnection db(ConnectionConfig::fromWinIni(ini, programDir));
    if (!db.open())
        fail(db.lastError());
    frmClient window(programDir);
    window.setScreenSizeOverride(kScreen);
    window.setGeometry(QRect(QPoint(0, 0), kScreen));
    // An empty year is passed; the lists read here do not take one from this object.
    NaiveStation naive(db.database(), QString());
    naive.loadSettings();
    // The naive path's list is the plain string list model, read whole.
    QStringListModel naiveList(naive.filterList(list));
    if (!naive.error().isEmpty())
        fail(QStringLiteral("naive start-up: ") + naive.error());
    auto *view = window.findChild<QListView *>(QStringLiteral("lstFilter"));
    // The plain model replaces the window's own model on the same view, so both sides paint
    // through one widget type and size.
    view->setModel(&naiveList);
    PaintProbe probe(view->viewport());
    window.show();
    // One paint is enough here: the model already holds the whole list when the window shows.
    waitFor([&] { return probe.paints > 0; }, QStringLiteral("the naive list"));
    std::printf("ready %d %ld\n", naiveList.rowCount(), peakKb());
    std::fflush(stdout);
    std::_Exit(0);
}

// PostgreSQL traffic of one action: round trips (answers that end with the
// server ready for the next query) and protocol messages both ways.
struct Traffic {
    int roundTrips = 0;
    int messages = 0;
};

// Captures libpq's protocol trace of the action in a temporary file and counts its lines: a
// message line starts with F (sent) or B (received) and a tab, and every received ReadyForQuery
// closes one round trip. Timestamps are suppressed so each line starts with that letter.
Traffic traced(void *handle, const std::function<void()> &action)
{
    auto *conn = static_cast<PGconn *>(handle);
    FILE *log = std::tmpfile();
    if (!conn || !log)
        fail(QStringLiteral("cannot trace the connection"));
    PQtrace(conn, log);
    PQsetTraceFlags(conn, PQTRACE_SUPPRESS_TIMESTAMPS);
    action();
    // Tracing stops before the file is read back, so nothing after the action is counted.
    PQuntrace(conn);
    std::rewind(log);
    Traffic t;
    char line[8192];
    while (std::fgets(line, sizeof line, log)) {
        if ((line[0] == 'F' || line[0] == 'B') && line[1] == '\t') {
            ++t.messages;
            if (line[0] == 'B' && std::strstr(line, "\tReadyForQuery"))
                ++t.roundTrips;
        }
    }
    std::fclose(log);
    return t;
}

// Qt's driver handle is a QVariant holding a PGconn pointer; a type name without "conn" means
// another driver and ends the run.
void *pgHandle(const QSqlDatabase &db)
{
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || !QByteArray(v.typeName()).contains("conn"))
        fail(QStringLiteral("the connection is not a libpq one (%1)").arg(QLatin1String(v.typeName())));
    return *static_cast<PGconn *const *>(v.data());
}

/// One turn of each side per run, the side that goes first rotating; a side
/// given no function sits out.
using Turn = std::function<double(int)>;
// Run i starts with side i % 3 and goes on in rotation; with runs = 2, run 0 goes station, naive,
// floor and run 1 goes naive, floor, station. Each side with a function gets exactly runs samples,
// and i lets a side pick a target of its own.
void turns(int runs, Samples *station, const Turn &s, Samples *naive, const Turn &n, Samples *floor, const Turn &f)
{
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 3; ++k) {
            switch ((i + k) % 3) {
            case 0: if (s) station->add(s(i)); break;
            case 1: if (n) naive->add(n(i)); break;
            default: if (f) floor->add(f(i)); break;
            }
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The window is real but needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // The registry file goes to a temporary folder unless one is given, and is set before any
    // station code runs.
    if (qEnvironmentVariableIsEmpty("SHOP_REGISTRY_FILE"))
        qputenv("SHOP_REGISTRY_FILE", home.filePath(QStringLiteral("registry.txt")).toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("station-bench"));
    QApplication::setApplicationVersion(QStringLiteral(SHOP_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Times the counter station's hot paths on a shop, each in turns with the naive path (the same\n"
            "statements as the shop's old programs sent them) and the floor (the same statements straight\n"
            "through the database's C library), all on the same database."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Server line of the shop."),
                                       QStringLiteral("line"));
    // The database name used when none is given on the command line.
    const QCommandLineOption databaseOpt(QStringLiteral("database"), QStringLiteral("Database of the shop."),
                                         QStringLiteral("name"), QStringLiteral("TeyraDryCleaningSystem"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("user"));
    const QCommandLineOption passwordOpt(QStringLiteral("password"), QStringLiteral("Password."),
                                         QStringLiteral("password"));
    const QCommandLineOption labelOpt(QStringLiteral("label"), QStringLiteral("Name of this run in the tables."),
                                      QStringLiteral("text"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"),
                                     QStringLiteral("Turns of the fast figures (100; slow ones take fewer)."),
                                     QStringLiteral("N"), QStringLiteral("100"));
    const QCommandLineOption resultsOpt(QStringLiteral("results"),
                                        QStringLiteral("Append the figures to this tab-separated file."),
                                        QStringLiteral("file"));
    const QCommandLineOption onlyOpt(QStringLiteral("only"),
                                     QStringLiteral("Only these groups (startup, memory, lists, load, scan, allitems; "
                                                    "comma-separated)."),
                                     QStringLiteral("groups"));
    const QCommandLineOption screenshotOpt(QStringLiteral("screenshot"),
                                           QStringLiteral("Save the window with the 100-garment order as PNG."),
                                           QStringLiteral("file"));
    const QCommandLineOption prepareOpt(QStringLiteral("prepare"), QStringLiteral("Add the large orders and stop."));
    const QCommandLineOption childOpt(QStringLiteral("child"),
                                      QStringLiteral("Internal: run as the timed process (station or naive)."),
                                      QStringLiteral("side"));
    const QCommandLineOption programDirOpt(QStringLiteral("program-dir"),
                                           QStringLiteral("Internal: the child's program folder."),
                                           QStringLiteral("folder"));
    // The list index a child shows; 1 unless the parent passes another.
    const QCommandLineOption listOpt(QStringLiteral("list"), QStringLiteral("Internal: the child's list (0 to 2)."),
                                     QStringLiteral("k"), QStringLiteral("1"));
    parser.addOptions({serverOpt, databaseOpt, userOpt, passwordOpt, labelOpt, runsOpt, resultsOpt, onlyOpt,
                       screenshotOpt, prepareOpt, childOpt, programDirOpt, listOpt});
    parser.process(app);

    if (parser.isSet(childOpt)) {
        // The list is bounded to 0..2; any side other than "naive" runs the station's start-up.
        const int list = qBound(0, parser.value(listOpt).toInt(), 2);
        return parser.value(childOpt) == QLatin1String("naive") ? naiveChild(parser.value(programDirOpt), list)
                                                                 : stationChild(parser.value(programDirOpt), list);
    }
    if (!parser.isSet(serverOpt)) {
        std::fprintf(stderr, "station-bench: --server is required\n");
        return 2;
    }
    const ConnectionConfig config = configFor(parser.value(serverOpt), parser.value(databaseOpt),
                                              parser.value(userOpt), parser.value(passwordOpt));
    // The benchmark's floor and tracing need SQLite or PostgreSQL, so a SQL Server configuration
    // is refused as a bad argument.
    if (config.backend == shopdb::Backend::SqlServer) {
        std::fprintf(stderr, "station-bench: the benchmark runs on SQLite and PostgreSQL only\n");
        return 2;
    }
    const bool postgres = config.backend == shopdb::Backend::PostgreSql;
    auto setupDb = openShop(config);
    QString error;
    // The shop's year names every order's FactorID; an empty year with no message means the shop
    // has no orders.
    const QString year = shopYear(*setupDb, &error);
    if (year.isEmpty())
        fail(error.isEmpty() ? QStringLiteral("the shop has no orders") : error);
    if (parser.isSet(prepareOpt)) {
        if (!ensureLargeOrders(*setupDb, year, &error))
            fail(error);
        return 0;
    }

    const QStringList only = parser.value(onlyOpt).split(u',', Qt::SkipEmptyParts);
    // An empty --only wants every group.
    auto wanted = [&only](const char *group) { return only.isEmpty() || only.contains(QLatin1String(group)); };
    // At least three turns per figure, so each side goes first at least once.
    const int runs = qMax(3, parser.value(runsOpt).toInt());
    const QString label = parser.isSet(labelOpt) ? parser.value(labelOpt) : backendName(config.backend);

    // What the runs work on: each side marks garments of its own.
    LargeOrders large;
    if (!findLargeOrders(*setupDb, year, &large, &error))
        fail(error);
    const QStringList fiveGarmentOrders = ordersWithGarments(*setupDb, 5, 20, &error);
    if (fiveGarmentOrders.isEmpty())
        fail(QStringLiteral("no order of five garments: %1").arg(error));
    // One target per side per run: side s of run i takes targets[SideCount * i + s], so no side
    // scans a garment another side has already marked.
    const QVector<ScanTarget> targets = scanTargets(*setupDb, SideCount * runs, &error);
    if (targets.size() < SideCount * runs)
        fail(QStringLiteral("only %1 orders to scan: %2").arg(targets.size()).arg(error));
    QStringList openOrders;
    for (const QString &number : large.all())
        openOrders << factorId(year, number);
    // The large orders' FactorIDs and the scan targets go to resetState before any timing; its
    // failure ends the run.
    if (!resetState(*setupDb, openOrders, targets, &error))
        fail(error);
    // The latest DateIN is the date the date-list figure reads.
    const QString date = setupDb->select(QStringLiteral("select max(DateIN) from FTR.FactorSell")).text(0, 0);
    // The setup connection closes before anything is timed.
    setupDb.reset();

    shop::installShopFonts();
    QTemporaryDir programFolder;
    {
        // The program folder gets the files the window's start-up reads, so this window and the
        // child processes connect the same way.
        QFile reg(QDir(programFolder.path()).filePath(QStringLiteral("RegAddress.inf")));
        QFile ini(QDir(programFolder.path()).filePath(QStringLiteral("win.ini")));
        if (!reg.open(QIODevice::WriteOnly) || !ini.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write the program files in %1").arg(programFolder.path()));
        reg.write("STATIONBENCH\r\n");
        ini.write(shopdb::winIniText(shopdb::WinIni{parser.value(serverOpt), parser.value(databaseOpt),
                                                    parser.value(userOpt), parser.value(passwordOpt)}));
    }
    auto window = std::make_unique<frmClient>(programFolder.path());
    window->setScreenSizeOverride(kScreen);
    window->setGeometry(QRect(QPoint(0, 0), kScreen));
    if (!window->startUp(&error))
        fail(QStringLiteral("start-up: ") + error);
    auto *yearBox = window->findChild<QLineEdit *>(QStringLiteral("txtAccountingYear"));
    auto *numberBox = window->findChild<QLineEdit *>(QStringLiteral("txtFactorID"));
    auto *dateBox = window->findChild<QLineEdit *>(QStringLiteral("txtDates"));
    if (!yearBox || !numberBox || !dateBox)
        fail(QStringLiteral("the window has no txtAccountingYear, txtFactorID or txtDates"));
    // The year box must hold the shop's year before any order number is typed.
    yearBox->setText(year);
    auto *listView = window->findChild<QListView *>(QStringLiteral("lstFilter"));
    auto *barcode = window->findChild<QCheckBox *>(QStringLiteral("chkBarcode"));
    if (!listView || !barcode)
        fail(QStringLiteral("the window has no lstFilter or chkBarcode"));
    PaintProbe paints(listView->viewport());
    window->show();
    // The first list fills on from the event loop: no figure is taken while it does.
    waitFor([&] { return !window->listFilling(); }, QStringLiteral("the first list"));
    // frmClient hears the station through a private base; the benchmark
    // stands between them to time the screen's share.
    SplitListener split(static_cast<StationListener *>(window.get()));
    // From here every notification of the station passes through split until it is detached at the
    // end.
    window->station()->setListener(&split);
    auto checkWindow = [&](const QString &what) {
        if (!split.errors.isEmpty())
            fail(QStringLiteral("%1: %2").arg(what, split.errors.join(QStringLiteral("; "))));
    };

    // The naive path works on a connection of its own, so its statements never share a transaction
    // with the window's.
    auto naiveDb = openShop(config);
    NaiveStation naive(naiveDb->database(), year);
    naive.loadSettings();
    auto checkNaive = [&](const QString &what) {
        if (!naive.error().isEmpty())
            fail(QStringLiteral("naive %1: %2").arg(what, naive.error()));
    };

    auto rawDb = openRaw(config, &error);
    if (!rawDb)
        fail(QStringLiteral("floor: ") + error);
    // The floor writes as durably as the station: the same journal and sync
    // settings as the station's connection has on every file.
    QStringList sqliteModes;
    // Each schema's journal_mode and synchronous values are read from the station's connection and
    // set on the raw one; the pairs also go into the printed header.
    if (!postgres) {
        for (const QString &schema : shopdb::sqliteSchemaNames()) {
            for (const char *pragma : {"journal_mode", "synchronous"}) {
                const QString value = window->connection()
                                              ->select(QStringLiteral("PRAGMA %1.%2").arg(schema, QLatin1String(pragma)))
                                              .text(0, 0);
                if (!rawDb->plain(QStringLiteral("PRAGMA %1.%2 = %3").arg(schema, QLatin1String(pragma), value)
                                          .toStdString()))
                    fail(QString::fromStdString(rawDb->error()));
                sqliteModes << QStringLiteral("%1.%2=%3").arg(schema, QLatin1String(pragma), value);
            }
        }
    }
    // The floor works on the raw connection with the same year as the other sides.
    FloorStation floor(*rawDb, year);
    auto checkFloor = [&](const QString &what) {
        if (!floor.error().isEmpty())
            fail(QStringLiteral("floor %1: %2").arg(what, floor.error()));
    };

    QVector<Figure> figures;
    // Every figure is stamped with the load average when it is done and its station median is
    // printed at once.
    auto add = [&](Figure f) {
        f.loadAverage = loadAverage();
        std::printf("  %s: station median %.2f %s\n", qPrintable(f.name), f.station.p50(), qPrintable(f.unit));
        std::fflush(stdout);
        figures << f;
    };
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    // The floor tool is expected next to this program's executable.
    const std::string floorTool = (QCoreApplication::applicationDirPath() + QStringLiteral("/station-bench-floor"))
                                          .toStdString();
    const std::string floorBackend = postgres ? "postgresql" : "sqlite";
    const std::string floorTarget = postgres ? postgresConninfo(config) : config.sqliteFolder.toStdString();
    // Returns the child's peak memory in MB for a memory figure and its time to the ready line
    // otherwise; any failed child ends the run.
    auto child = [&](const std::vector<std::string> &args, bool memory) {
        const ChildRun r = runChild(args);
        if (!r.ok)
            fail(QString::fromStdString(r.error));
        return memory ? r.peakMb : r.readyMs;
    };
    auto childTurns = [&](Figure &f, int count, int list, bool memory) {
        const std::string k = std::to_string(list);
        const std::string tag = CounterStation::filterTag(list).toStdString();
        const std::string dir = programFolder.path().toStdString();
        // The station's start-up shows the first page of its list and reads
        // the rest after; the floor's start-up reads as many rows. Memory is
        // measured with whole lists on every side.
        const std::string floorRows = memory ? "0" : std::to_string(station::OrderListReader::kFirstPage);
        turns(count, &f.station,
              [&](int) { return child({self, "--child", "station", "--program-dir", dir, "--list", k}, memory); },
              &f.naive, [&](int) { return child({self, "--child", "naive", "--program-dir", dir, "--list", k}, memory); },
              &f.floor, [&](int) { return child({floorTool, floorBackend, floorTarget, tag, floorRows}, memory); });
    };

    // Start-up and memory, whole processes --------------------------------
    if (wanted("startup")) {
        Figure f{QStringLiteral("start-up to the first list on screen, from process start")};
        // A process start-up is slow, so this figure takes at most 10 turns and holds the
        // station's p99 to 250.
        f.goal.p99Ms = 250;
        childTurns(f, qMin(runs, 10), 1, false);
        add(f);
    }
    if (wanted("memory")) {
        Figure f{QStringLiteral("peak memory, the list of all orders on screen")};
        f.unit = QStringLiteral("MB");
        // The goal field named in ms holds megabytes here: the station's median peak must stay
        // within 60 MB.
        f.goal.p50Ms = 60;
        childTurns(f, 3, 2, true);
        add(f);
    }

    // The lists -------------------------------------------------------------
    // The station's list model; the naive path shows its list through the
    // plain string list model, read whole, as the station did before.
    station::OrderNumberModel *model = window->filterModel();
    QStringListModel naiveModel;
    // Computed once from the first list: viewport height over row height plus one; a 600-pixel
    // viewport with 20-pixel rows gives 31 rows. Row height is at least 1 so the division is safe.
    int screenful = 0;
    auto listTurns = [&](const QString &name, const std::function<void()> &stationAction,
                         const std::function<QStringList()> &naiveList,
                         const std::function<std::vector<std::string>(size_t)> &floorList, int count) {
        // The floor's whole read gives the count and the numbers each side's list is checked
        // against.
        const std::vector<std::string> all = floorList(0);
        checkFloor(name);
        const int expected = int(all.size());
        if (screenful == 0) {
            const int rowHeight = qMax(1, listView->sizeHintForRow(0));
            screenful = listView->viewport()->height() / rowHeight + 1;
        }
        Figure first{QStringLiteral("%1: first screenful on screen").arg(name)};
        Figure whole{QStringLiteral("%1: whole list (%2 numbers)").arg(name).arg(expected)};
        first.goal.p50Ms = 50;
        whole.goal.maxOverFloor = 2;
        // The numbers shown are compared with the floor's only on the first station turn.
        bool checked = false;
        turns(count, &whole.station, [&](int) {
                  if (listView->model() != model)
                      listView->setModel(model);
                  // Pending events are run before the stopwatch starts, so earlier work is not
                  // timed.
                  QCoreApplication::processEvents();
                  const int before = paints.paints;
                  const Stopwatch w;
                  stationAction();
                  double firstMs = -1;
                  waitFor([&] {
                      const int rows = model->rowCount();
                      // The first screenful counts once a new paint came and enough rows are in;
                      // qMin lets a list shorter than a screen count when complete.
                      if (firstMs < 0 && paints.paints > before && rows >= qMin(screenful, expected))
                          firstMs = w.ms();
                      // The whole list ends when every number is in and the window has stopped
                      // filling.
                      return firstMs >= 0 && model->numberCount() >= expected && !window->listFilling();
                  }, name);
                  const double wholeMs = w.ms();
                  first.station.add(firstMs);
                  checkWindow(name);
                  if (!checked) {
                      // A fast list that shows other numbers than the statement gives is no figure.
                      const QStringList shown = model->stringList();
                      for (int i = 0; i < expected; ++i) {
                          if (shown.value(i).toStdString() != all[size_t(i)])
                              fail(QStringLiteral("%1: row %2 shows %3, the statement gives %4")
                                           .arg(name).arg(i).arg(shown.value(i), QString::fromStdString(all[size_t(i)])));
                      }
                      // The row check cannot see extra rows, so the count is compared after it.
                      if (shown.size() != expected)
                          fail(QStringLiteral("%1: %2 rows shown, %3 read").arg(name).arg(shown.size()).arg(expected));
                      checked = true;
                  }
                  return wholeMs;
              },
              &whole.naive, [&](int) {
                  if (listView->model() != &naiveModel)
                      listView->setModel(&naiveModel);
                  // The old list is cleared and its repaint run before timing, so the next paint
                  // counted is the new list's.
                  naiveModel.setStringList({});
                  QCoreApplication::processEvents();
                  const int before = paints.paints;
                  const Stopwatch w;
                  naiveModel.setStringList(naiveList());
                  waitFor([&] { return paints.paints > before; }, name);
                  const double ms = w.ms();
                  // The naive model is filled whole before it paints, so its first-screenful and
                  // whole times are the same sample.
                  first.naive.add(ms);
                  checkNaive(name);
                  return ms;
              },
              &whole.floor, [&](int) {
                  // The floor reads one screenful and then the whole list, each timed on its own
                  // within one turn.
                  Stopwatch w;
                  floorList(size_t(screenful));
                  first.floor.add(w.ms());
                  w = Stopwatch();
                  floorList(0);
                  return w.ms();
              });
        checkFloor(name);
        add(first);
        add(whole);
    };
    if (wanted("lists")) {
        const char *names[] = {"\"ready\" list", "\"not ready\" list", "\"all\" list"};
        // The "all" list goes last, so the date list below runs under the all-orders filter; each
        // list takes runs / 10 turns, bounded to 3..5.
        for (int k : {1, 0, 2}) {
            const QString tag = CounterStation::filterTag(k);
            listTurns(QLatin1String(names[k]), [&] { window->filterAction(k); }, [&] { return naive.filterList(k); },
                      [&](size_t limit) { return floor.orderNumbers(tag, {}, limit); }, qBound(3, runs / 10, 5));
        }
        // The date list runs under the filter pressed last: all orders.
        dateBox->setText(date);
        listTurns(QStringLiteral("date list, all orders of %1").arg(date), [&] { window->dateListAction(); },
                  [&] { return naive.dateList(2, date); },
                  [&](size_t limit) { return floor.orderNumbers(QStringLiteral("-"), date, limit); }, qMin(runs, 30));
        // The station's model goes back on the view for the figures that follow.
        listView->setModel(model);
    }

    // Loading an order ------------------------------------------------------
    auto showOrder = [&](const QString &number) {
        // With the barcode box cleared the text is taken as an order number.
        barcode->setChecked(false);
        numberBox->setText(number);
        window->showAction();
        QCoreApplication::processEvents();
    };
    // The station's time through the window, split into its database and
    // screen shares; the naive path and the floor have no screen.
    struct Split {
        Figure whole, db, screen;
        // The database share is held against the naive path and the floor, so their samples are
        // copied in; the whole and screen figures keep theirs only for print.
        void share()
        {
            db.naive = whole.naive;
            db.floor = whole.floor;
        }
    };
    // Screen share is the listener's time plus the posted events run afterwards; the rest is
    // database. A 9 ms turn with 2 ms in the listener and 1 ms of events gives 3 ms screen and 6
    // ms database.
    auto windowTurn = [&](Split &s, const std::function<void()> &action) {
        split.screenMs = 0;
        const Stopwatch w;
        action();
        const Stopwatch events;
        QCoreApplication::processEvents();
        const double screen = split.screenMs + events.ms();
        const double total = w.ms();
        s.db.station.add(total - screen);
        s.screen.station.add(screen);
        return total;
    };
    auto splitFigures = [](const QString &name) {
        Split s{Figure{name + QStringLiteral(", whole (window)")}, Figure{name + QStringLiteral(", database share")},
                Figure{name + QStringLiteral(", screen share")}};
        // The naive path and the floor have no screen: they are held against
        // the database share; the whole is printed with them for reference.
        s.whole.goal.notBelowNaive = false;
        s.screen.goal.notBelowNaive = false;
        return s;
    };
    // A figure whose runs met a failed statement on any side is no figure.
    auto addSplit = [&](Split &s) {
        checkWindow(s.whole.name);
        checkNaive(s.whole.name);
        checkFloor(s.whole.name);
        s.share();
        add(s.whole);
        add(s.db);
        add(s.screen);
    };
    auto loadFigures = [&](const QString &what, const QStringList &numbers, int count, int garments) {
        Split s = splitFigures(what);
        s.db.goal.maxOverFloor = 2;
        turns(count, &s.whole.station, [&](int i) {
                  // The orders are taken in turn with i % size, so fewer orders than turns are
                  // reused.
                  const QString number = numbers.at(i % numbers.size());
                  const double ms = windowTurn(s, [&] { showOrder(number); });
                  if (window->station()->garmentCount() != garments)
                      fail(QStringLiteral("%1: order %2 shows %3 garments").arg(what, number).arg(window->station()->garmentCount()));
                  return ms;
              },
              &s.whole.naive, [&](int i) {
                  const Stopwatch w;
                  naive.loadFactor(numbers.at(i % numbers.size()));
                  if (naive.garmentCount() != garments)
                      fail(QStringLiteral("naive %1: %2 garments").arg(what).arg(naive.garmentCount()));
                  return w.ms();
              },
              &s.whole.floor, [&](int i) {
                  const Stopwatch w;
                  floor.loadFactor(numbers.at(i % numbers.size()));
                  if (floor.garmentCount() != garments)
                      fail(QStringLiteral("floor %1: %2 garments").arg(what).arg(floor.garmentCount()));
                  return w.ms();
              });
        addSplit(s);
    };
    if (wanted("load")) {
        QStringList fiveNumbers;
        for (const QString &id : fiveGarmentOrders)
            fiveNumbers << id.mid(id.indexOf(u'-') + 1);
        loadFigures(QStringLiteral("load, 5 garments"), fiveNumbers, runs, 5);
        loadFigures(QStringLiteral("load, 100 garments"), {large.load}, qMin(runs, 30), kLargeGarments);
        // Taken after the 100-garment loads, so the window shows that order.
        if (parser.isSet(screenshotOpt) && !window->grab().save(parser.value(screenshotOpt)))
            fail(QStringLiteral("cannot save %1").arg(parser.value(screenshotOpt)));
    }

    // Scans, through the window in barcode mode -------------------------------
    auto scanThroughWindow = [&](const QString &key) {
        // With the barcode box checked the text is taken as a garment key.
        barcode->setChecked(true);
        numberBox->setText(key);
        window->showAction();
    };
    // Reads the station's rows after the scan; a key not among them counts as not marked.
    auto markedOnScreen = [&](const QString &key) {
        for (const auto &row : window->station()->rows())
            if (row.rowPK == key)
                return row.done;
        return false;
    };
    // The naive path and the floor scan a garment; one they do not find is no figure.
    auto naiveScan = [&](const QString &key) {
        const Stopwatch w;
        if (!naive.scan(key))
            fail(QStringLiteral("naive scan of %1 found nothing").arg(key));
        return w.ms();
    };
    auto floorScan = [&](const QString &key) {
        const Stopwatch w;
        if (!floor.scan(key))
            fail(QStringLiteral("floor scan of %1 found nothing").arg(key));
        return w.ms();
    };
    if (wanted("scan")) {
        Split s = splitFigures(QStringLiteral("scan, garment of another order"));
        s.whole.goal.p99Ms = 10;
        s.db.goal.maxOverFloor = 2;
        turns(runs, &s.whole.station, [&](int i) {
                  const QString key = targets.at(SideCount * i + Station).rowPK;
                  const double ms = windowTurn(s, [&] { scanThroughWindow(key); });
                  if (!markedOnScreen(key))
                      fail(QStringLiteral("scan of %1 was not marked").arg(key));
                  return ms;
              },
              &s.whole.naive, [&](int i) { return naiveScan(targets.at(SideCount * i + Naive).rowPK); },
              &s.whole.floor, [&](int i) { return floorScan(targets.at(SideCount * i + Floor).rowPK); });
        addSplit(s);
    }
    if (wanted("scan")) {
        Split s = splitFigures(QStringLiteral("scan, garment of the order on screen"));
        s.whole.goal.p99Ms = 10;
        s.db.goal.maxOverFloor = 2;
        // Each side loads a large order of its own, so the sides' marks never meet.
        showOrder(large.scanOnScreen[Station]);
        naive.loadFactor(large.scanOnScreen[Naive]);
        floor.loadFactor(large.scanOnScreen[Floor]);
        QStringList stationKeys, floorKeys;
        for (int i = 0; i < kLargeGarments; ++i) {
            // Keys are collected before the turns, while every row of each order is still open.
            stationKeys << window->station()->rows().value(i).rowPK;
            floorKeys << floor.rowKey(i);
        }
        const QStringList naiveKeys = naive.rowKeys();
        // At most kLargeGarments turns, so each turn scans a garment not yet done.
        turns(qMin(runs, kLargeGarments), &s.whole.station, [&](int i) {
                  const double ms = windowTurn(s, [&] { scanThroughWindow(stationKeys.at(i)); });
                  if (!markedOnScreen(stationKeys.at(i)))
                      fail(QStringLiteral("scan of %1 on screen was not marked").arg(stationKeys.at(i)));
                  return ms;
              },
              &s.whole.naive, [&](int i) { return naiveScan(naiveKeys.at(i)); },
              &s.whole.floor, [&](int i) { return floorScan(floorKeys.at(i)); });
        addSplit(s);
    }

    // The all-items action -----------------------------------------------------
    if (wanted("allitems")) {
        Split s = splitFigures(QStringLiteral("all-items status action, 100 garments"));
        s.whole.goal.p50Ms = 10;
        s.whole.goal.p99Ms = 20;
        s.db.goal.maxOverFloor = 2;
        showOrder(large.allItems[Station]);
        naive.loadFactor(large.allItems[Naive]);
        floor.loadFactor(large.allItems[Floor]);
        turns(qMin(runs, 40), &s.whole.station, [&](int) {
                  // pressStatus(0) toggles all rows, as the floor's press does, so consecutive
                  // turns alternate between all done and none.
                  return windowTurn(s, [&] { window->station()->pressStatus(0); });
              },
              &s.whole.naive, [&](int) {
                  const Stopwatch w;
                  naive.pressAllStatus();
                  return w.ms();
              },
              &s.whole.floor, [&](int) {
                  const Stopwatch w;
                  floor.pressAllStatus();
                  return w.ms();
              });
        addSplit(s);
        if (postgres) {
            Figure trips{QStringLiteral("all-items status action, 100 garments: round trips")};
            Figure messages{QStringLiteral("all-items status action, 100 garments: protocol messages")};
            trips.unit = messages.unit = QStringLiteral("count");
            // Traced outside the timed turns; two presses cover one of each direction.
            for (int i = 0; i < 2; ++i) {  // one press each way: all done, then none
                Traffic t = traced(pgHandle(window->connection()->database()),
                                   [&] { window->station()->pressStatus(0); });
                trips.station.add(t.roundTrips);
                messages.station.add(t.messages);
                t = traced(pgHandle(naiveDb->database()), [&] { naive.pressAllStatus(); });
                trips.naive.add(t.roundTrips);
                messages.naive.add(t.messages);
                t = traced(rawDb->handle(), [&] { floor.pressAllStatus(); });
                trips.floor.add(t.roundTrips);
                messages.floor.add(t.messages);
            }
            add(trips);
            add(messages);

            // What the round trips cost, on the floor alone: the same press
            // with a savepoint around each statement (what keeps a failing
            // statement to itself inside a transaction), and in one pipeline.
            for (const auto &[variant, name] :
                 {std::pair{FloorStation::Batch::Savepoints,
                            QStringLiteral("raw all-items with a savepoint around each statement, against raw")},
                  std::pair{FloorStation::Batch::Pipeline,
                            QStringLiteral("raw all-items in one pipeline, against raw")}}) {
                Figure f{QStringLiteral("experiment: ") + name};
                f.goal.notBelowNaive = false;
                // The variant is copied into the capture because a structured binding cannot be
                // captured in C++17.
                turns(qMin(runs, 40), &f.station, [&, v = variant](int) {
                          const Stopwatch w;
                          floor.pressAllStatus(v);
                          return w.ms();
                      },
                      &f.naive, nullptr, &f.floor, [&](int) {
                          const Stopwatch w;
                          floor.pressAllStatus();
                          return w.ms();
                      });
                checkFloor(f.name);
                f.note = QStringLiteral("the station column is the variant");
                add(f);
            }
        }
    }

    // split is declared after the window and goes first at the end of main, so it is detached
    // before anything the station reports during teardown could reach it.
    window->station()->setListener(nullptr);
    QString header = label;
    // SQLite runs carry the copied journal and sync settings in the printed header.
    if (!sqliteModes.isEmpty())
        header += QStringLiteral(" (") + sqliteModes.join(u' ') + u')';
    printFigures(header, figures);
    // The figures are printed before appending, so a file that cannot be written still leaves them
    // on screen, then exits 1.
    if (parser.isSet(resultsOpt) && !appendResults(parser.value(resultsOpt), label, figures, &error))
        fail(error);
    return 0;
}
