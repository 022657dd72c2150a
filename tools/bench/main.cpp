// station-bench: the counter station's hot paths on a large shop, each timed
// next to the naive path on a copy of the shop without indexes.
//
//   station-bench --server LINE [--database D --user U] --naive-server LINE
//                 [--naive-database D] [--label NAME] [--results FILE]
//   station-bench --server LINE ... --prepare        add the large orders
//   station-bench --server LINE ... --drop-indexes   make the naive copy
//
// Exit 0 when every figure was measured, 1 when a step failed (a run whose
// statements failed is no measurement), 2 for bad arguments.
#include "benchshop.h"
#include "naivestation.h"
#include "samples.h"

#include "counterstation.h"
#include "frmclient.h"
#include "stationtext.h"

#include "db/localfiles.h"
#include "db/shopconnection.h"
#include "db/shopsettings.h"
#include "shared/fonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QCheckBox>

#include <cstdio>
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

[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "station-bench: %s\n", qPrintable(what));
    std::exit(1);
}

struct Figure {
    explicit Figure(QString n, double target = 0, bool onP99 = false, double ratio = 0)
        : name(std::move(n)), targetMs(target), targetOnP99(onP99), minRatio(ratio)
    {
    }
    QString name;
    Samples product;
    Samples naive;
    double targetMs = 0;    ///< p99 (p50 for the lists and loads) must not pass it; 0: none
    bool targetOnP99 = false;
    double minRatio = 0;    ///< naive p50 / product p50 must reach it; 0: none
    Samples productCpu;

    void addProduct(const Stopwatch &w)
    {
        const double cpu = w.cpuMs();
        product.add(w.ms());
        productCpu.add(cpu);
    }
};

// Times the window's share of a load: the station tells the window what
// changed through its listener, so the time spent in those calls (and in
// the events they post) is the screen part and the rest is the database.
class SplitListener : public StationListener
{
public:
    explicit SplitListener(StationListener *window)
        : m_window(window)
    {
    }
    double screenMs = 0;
    QStringList errors;

    void orderCleared() override { timed([this] { m_window->orderCleared(); }); }
    void orderLoaded() override { timed([this] { m_window->orderLoaded(); }); }
    void yearChanged(const QString &y) override { timed([&] { m_window->yearChanged(y); }); }
    void rowsChanged() override { timed([this] { m_window->rowsChanged(); }); }
    void countChanged() override { timed([this] { m_window->countChanged(); }); }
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

// Headless station errors end the run: a figure with failed statements would
// look fast and mean nothing.
class ErrorListener : public StationListener
{
public:
    void stationError(const QString &m, const QString &detail) override
    {
        fail(QStringLiteral("station: %1: %2").arg(m, detail));
    }
};

ConnectionConfig configFor(const QString &server, const QString &database, const QString &user,
                           const QString &password)
{
    return ConnectionConfig::fromWinIni(shopdb::WinIni{server, database, user, password}, QDir::currentPath());
}

std::unique_ptr<ShopConnection> openShop(const ConnectionConfig &config)
{
    auto db = std::make_unique<ShopConnection>(config);
    if (!db->open())
        fail(db->lastError());
    return db;
}

void printTable(const QString &label, const QVector<Figure> &figures)
{
    std::printf("\n%s\n", qPrintable(label));
    std::printf("%-52s %5s %9s %9s %9s | %5s %10s %10s | %7s %7s | %s\n", "figure", "runs", "p50 ms", "p99 ms",
                "cpu p50", "runs", "naive p50", "naive p99", "x p50", "x p99", "target");
    for (const Figure &f : figures) {
        QString naive = QStringLiteral("%1 %2 %3 | %4 %5")
                                .arg(f.naive.count(), 5)
                                .arg(f.naive.p50(), 10, 'f', 2)
                                .arg(f.naive.p99(), 10, 'f', 2)
                                .arg(f.naive.p50() / f.product.p50(), 7, 'f', 1)
                                .arg(f.naive.p99() / f.product.p99(), 7, 'f', 1);
        if (f.naive.isEmpty())
            naive = QStringLiteral("%1 | %2").arg(QString(), 27).arg(QString(), 15);
        const QString cpu = f.productCpu.isEmpty() ? QString() : QString::number(f.productCpu.p50(), 'f', 2);
        std::printf("%-52s %5d %9.2f %9.2f %9s | %s | %s\n", qPrintable(f.name), f.product.count(), f.product.p50(),
                    f.product.p99(), qPrintable(cpu), qPrintable(naive),
                    f.targetMs > 0 ? qPrintable(QStringLiteral("%1 %2 ms")
                                                        .arg(f.targetOnP99 ? QStringLiteral("p99 <=")
                                                                           : QStringLiteral("p50 <="))
                                                        .arg(f.targetMs))
                                   : "");
    }
    std::fflush(stdout);
}

void writeResults(const QString &path, const QString &label, const QVector<Figure> &figures)
{
    QFile out(path);
    if (!out.open(QIODevice::Append | QIODevice::Text))
        fail(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    for (const Figure &f : figures) {
        QStringList cells{label, f.name, QString::number(f.product.count()), QString::number(f.product.p50(), 'f', 2),
                          QString::number(f.product.p99(), 'f', 2),
                          f.productCpu.isEmpty() ? QString() : QString::number(f.productCpu.p50(), 'f', 2),
                          QString::number(f.naive.count())};
        if (f.naive.isEmpty())
            cells << QString() << QString();
        else
            cells << QString::number(f.naive.p50(), 'f', 2) << QString::number(f.naive.p99(), 'f', 2);
        cells << QString::number(f.targetMs) << (f.targetOnP99 ? QStringLiteral("p99") : QStringLiteral("p50"))
              << QString::number(f.minRatio);
        out.write(cells.join(u'\t').toUtf8() + '\n');
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The window is real but needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("SHOP_REGISTRY_FILE"))
        qputenv("SHOP_REGISTRY_FILE", home.filePath(QStringLiteral("registry.txt")).toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("station-bench"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the counter station's hot paths against a naive path."));
    parser.addHelpOption();
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Server line of the shop."),
                                       QStringLiteral("line"));
    const QCommandLineOption databaseOpt(QStringLiteral("database"), QStringLiteral("Database of the shop."),
                                         QStringLiteral("name"), QStringLiteral("TeyraDryCleaningSystem"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("user"));
    const QCommandLineOption passwordOpt(QStringLiteral("password"), QStringLiteral("Password."),
                                         QStringLiteral("password"));
    const QCommandLineOption naiveServerOpt(QStringLiteral("naive-server"),
                                            QStringLiteral("Server line of the copy without indexes."),
                                            QStringLiteral("line"));
    const QCommandLineOption naiveDatabaseOpt(QStringLiteral("naive-database"),
                                              QStringLiteral("Database of the copy without indexes."),
                                              QStringLiteral("name"));
    const QCommandLineOption labelOpt(QStringLiteral("label"), QStringLiteral("Name of this run in the tables."),
                                      QStringLiteral("text"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs of the fast figures (200)."),
                                     QStringLiteral("N"), QStringLiteral("200"));
    const QCommandLineOption naiveRunsOpt(QStringLiteral("naive-runs"),
                                          QStringLiteral("Runs of the naive figures (10; 3 for 100 garments)."),
                                          QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption resultsOpt(QStringLiteral("results"),
                                        QStringLiteral("Append the figures to this tab-separated file."),
                                        QStringLiteral("file"));
    const QCommandLineOption onlyOpt(QStringLiteral("only"),
                                     QStringLiteral("Only these groups (startup, lists, load, scan, allitems; "
                                                    "comma-separated)."),
                                     QStringLiteral("groups"));
    const QCommandLineOption screenshotOpt(QStringLiteral("screenshot"),
                                           QStringLiteral("Save the window with the 100-garment order as PNG."),
                                           QStringLiteral("file"));
    const QCommandLineOption prepareOpt(QStringLiteral("prepare"), QStringLiteral("Add the large orders and stop."));
    const QCommandLineOption dropOpt(QStringLiteral("drop-indexes"),
                                     QStringLiteral("Drop every index but the keys (the naive copy) and stop."));
    parser.addOptions({serverOpt, databaseOpt, userOpt, passwordOpt, naiveServerOpt, naiveDatabaseOpt, labelOpt,
                       runsOpt, naiveRunsOpt, resultsOpt, onlyOpt, screenshotOpt, prepareOpt, dropOpt});
    parser.process(app);

    if (!parser.isSet(serverOpt)) {
        std::fprintf(stderr, "station-bench: --server is required\n");
        return 2;
    }
    const ConnectionConfig config = configFor(parser.value(serverOpt), parser.value(databaseOpt),
                                              parser.value(userOpt), parser.value(passwordOpt));
    auto setupDb = openShop(config);
    QString error;
    const QString year = shopYear(*setupDb, &error);
    if (year.isEmpty())
        fail(error.isEmpty() ? QStringLiteral("the shop has no orders") : error);

    if (parser.isSet(prepareOpt)) {
        if (!ensureLargeOrders(*setupDb, year, &error))
            fail(error);
        return 0;
    }
    if (parser.isSet(dropOpt)) {
        QStringList dropped;
        if (!dropSecondaryIndexes(*setupDb, &dropped, &error))
            fail(error);
        std::printf("dropped %lld indexes: %s\n", static_cast<long long>(dropped.size()),
                    qPrintable(dropped.join(QStringLiteral(", "))));
        return 0;
    }
    if (!parser.isSet(naiveServerOpt)) {
        std::fprintf(stderr, "station-bench: --naive-server is required\n");
        return 2;
    }
    const ConnectionConfig naiveConfig =
            configFor(parser.value(naiveServerOpt),
                      parser.isSet(naiveDatabaseOpt) ? parser.value(naiveDatabaseOpt) : parser.value(databaseOpt),
                      parser.value(userOpt), parser.value(passwordOpt));
    auto naiveSetupDb = openShop(naiveConfig);
    const QStringList only = parser.value(onlyOpt).split(u',', Qt::SkipEmptyParts);
    auto wanted = [&only](const QString &group) { return only.isEmpty() || only.contains(group); };
    const int runs = qMax(3, parser.value(runsOpt).toInt());
    const int naiveRuns = qMax(1, parser.value(naiveRunsOpt).toInt());
    const int slowNaiveRuns = qMax(1, naiveRuns / 3);
    const QString label = parser.isSet(labelOpt) ? parser.value(labelOpt) : backendName(config.backend);

    // What the runs work on, chosen on the shop and found the same in the copy.
    const QStringList fiveGarmentOrders = ordersWithGarments(*setupDb, 5, 20, &error);
    if (fiveGarmentOrders.isEmpty())
        fail(QStringLiteral("no order of five garments: %1").arg(error));
    const QVector<ScanTarget> targets = scanTargets(*setupDb, 2 * runs, &error);
    if (targets.size() < 2 * runs)
        fail(QStringLiteral("only %1 orders to scan: %2").arg(targets.size()).arg(error));
    const QStringList largeOrders{factorId(year, kLargeLoadOrder), factorId(year, kLargeAllItemsOrder),
                                  factorId(year, kLargeScanOrder)};
    for (ShopConnection *db : {setupDb.get(), naiveSetupDb.get()}) {
        if (!resetState(*db, largeOrders, targets, &error))
            fail(error);
    }
    const QString date = setupDb->select(QStringLiteral("select max(DateIN) from FTR.FactorSell")).text(0, 0);
    setupDb.reset();
    naiveSetupDb.reset();

    shop::installShopFonts();
    QTemporaryDir programFolder;
    {
        QFile reg(QDir(programFolder.path()).filePath(QStringLiteral("RegAddress.inf")));
        QFile ini(QDir(programFolder.path()).filePath(QStringLiteral("win.ini")));
        if (!reg.open(QIODevice::WriteOnly) || !ini.open(QIODevice::WriteOnly))
            fail(QStringLiteral("cannot write the program files in %1").arg(programFolder.path()));
        reg.write("STATIONBENCH\r\n");
        ini.write(shopdb::winIniText(shopdb::WinIni{parser.value(serverOpt), parser.value(databaseOpt),
                                                    parser.value(userOpt), parser.value(passwordOpt)}));
    }
    const QSize screen(1024, 768);
    auto newWindow = [&] {
        auto w = std::make_unique<frmClient>(programFolder.path());
        w->setScreenSizeOverride(screen);
        w->setGeometry(QRect(QPoint(0, 0), screen));
        return w;
    };
    auto settle = [] { QCoreApplication::processEvents(); };

    QVector<Figure> figures;

    // Start-up -----------------------------------------------------------
    if (wanted(QStringLiteral("startup"))) {
        Figure whole(QStringLiteral("start-up to the first list, whole window"), 1000, true, 0);
        for (int i = 0; i < qMin(runs, 15); ++i) {
            const Stopwatch w;
            auto window = newWindow();
            if (!window->startUp(&error))
                fail(QStringLiteral("start-up: ") + error);
            window->show();
            settle();
            whole.addProduct(w);
        }
        Figure dbPart(QStringLiteral("start-up, connection + settings + first list"), 0, false, 0);
        for (int i = 0; i < qMin(runs, 15); ++i) {
            const Stopwatch w;
            ShopConnection db(config);
            if (!db.open())
                fail(db.lastError());
            CounterStation station(db);
            ErrorListener errors;
            station.setListener(&errors);
            station.setSettings(shopdb::LoadShopSettings(db));
            QStringListModel model;
            model.setStringList(station.filterList(1).value_or(QStringList()));
            dbPart.addProduct(w);
        }
        for (int i = 0; i < naiveRuns; ++i) {
            const Stopwatch w;
            ShopConnection db(naiveConfig);
            if (!db.open())
                fail(db.lastError());
            NaiveStation naive(db.database(), year);
            naive.loadSettings();
            QStringListModel model;
            model.setStringList(naive.filterList(1));
            if (!naive.error().isEmpty())
                fail(QStringLiteral("naive start-up: ") + naive.error());
            dbPart.naive.add(w.ms());
        }
        figures << whole << dbPart;
    }

    // The window the remaining screen figures use.
    auto window = newWindow();
    if (!window->startUp(&error))
        fail(QStringLiteral("start-up: ") + error);
    window->txtAccountingYear->setText(year);
    window->show();
    settle();
    // frmClient hears the station through a private base; the benchmark
    // stands between them to time the screen's share.
    SplitListener split((StationListener *)window.get());
    window->station()->setListener(&split);

    auto naiveDb = openShop(naiveConfig);
    NaiveStation naive(naiveDb->database(), year);
    naive.loadSettings();
    auto checkNaive = [&](const QString &what) {
        if (!naive.error().isEmpty())
            fail(QStringLiteral("naive %1: %2").arg(what, naive.error()));
    };
    auto checkWindow = [&](const QString &what) {
        if (!split.errors.isEmpty())
            fail(QStringLiteral("%1: %2").arg(what, split.errors.join(QStringLiteral("; "))));
    };

    // The lists -----------------------------------------------------------
    const char *filterNames[] = {"ready", "not ready", "all"};
    for (int k : {1, 0, 2}) {
        if (!wanted(QStringLiteral("lists")))
            break;
        Figure f(QStringLiteral("filter list \"%1\" (%2 numbers)").arg(QLatin1String(filterNames[k])), 300);
        for (int i = 0; i < qMin(runs, 10); ++i) {
            const Stopwatch w;
            window->filterAction(k);
            settle();
            f.addProduct(w);
        }
        checkWindow(f.name);
        f.name = f.name.arg(window->filterModel()->rowCount());
        for (int i = 0; i < qMin(naiveRuns, 5); ++i) {
            const Stopwatch w;
            QStringListModel model;
            model.setStringList(naive.filterList(k));
            naive.error().isEmpty() ? f.naive.add(w.ms()) : checkNaive(f.name);
        }
        figures << f;
    }
    if (wanted(QStringLiteral("lists"))) {
        window->filterAction(2);
        window->txtDates->setText(date);
        Figure f(QStringLiteral("date list, all orders of a day (%1 numbers)"), 0, false, 0);
        for (int i = 0; i < qMin(runs, 50); ++i) {
            const Stopwatch w;
            window->dateListAction();
            settle();
            f.addProduct(w);
        }
        checkWindow(f.name);
        f.name = f.name.arg(window->filterModel()->rowCount());
        if (window->filterModel()->rowCount() == 0)
            fail(QStringLiteral("the date list of %1 is empty").arg(date));
        for (int i = 0; i < qMin(naiveRuns, 5); ++i) {
            const Stopwatch w;
            QStringListModel model;
            model.setStringList(naive.dateList(2, date));
            f.naive.add(w.ms());
        }
        checkNaive(f.name);
        figures << f;
    }

    // Loading an order ------------------------------------------------------
    auto loadFigures = [&](const QString &what, const QStringList &numbers, int productRuns, int naiveCount,
                           int garments, double targetMs) {
        Figure whole(what + QStringLiteral(", whole"), targetMs, false, 0);
        Figure dbPart(what + QStringLiteral(", database part"), 0, false, 0);
        Figure screenPart(what + QStringLiteral(", screen part"), 0, false, 0);
        for (int i = 0; i < productRuns; ++i) {
            window->chkBarcode->setChecked(false);
            window->txtFactorID->setText(numbers.at(i % numbers.size()));
            split.screenMs = 0;
            const Stopwatch w;
            window->showAction();
            const Stopwatch events;
            settle();
            const double screen = split.screenMs + events.ms();
            const double total = w.ms();
            whole.product.add(total);
            whole.productCpu.add(w.cpuMs());
            screenPart.product.add(screen);
            dbPart.product.add(total - screen);
            if (window->station()->garmentCount() != garments)
                fail(QStringLiteral("%1: order %2 shows %3 garments")
                             .arg(what, numbers.at(i % numbers.size()))
                             .arg(window->station()->garmentCount()));
        }
        checkWindow(what);
        for (int i = 0; i < naiveCount; ++i) {
            const Stopwatch w;
            naive.loadFactor(numbers.at(i % numbers.size()));
            dbPart.naive.add(w.ms());
            if (naive.garmentCount() != garments)
                fail(QStringLiteral("naive %1: %2 garments").arg(what).arg(naive.garmentCount()));
        }
        checkNaive(what);
        figures << whole << dbPart << screenPart;
    };
    QStringList fiveNumbers;
    for (const QString &id : fiveGarmentOrders)
        fiveNumbers << id.mid(id.indexOf(u'-') + 1);
    if (wanted(QStringLiteral("load")))
        loadFigures(QStringLiteral("LoadFactor, 5 garments"), fiveNumbers, runs, naiveRuns, 5, 0);
    if (wanted(QStringLiteral("load")))
        loadFigures(QStringLiteral("LoadFactor, 100 garments"), {kLargeLoadOrder}, qMin(runs, 30), slowNaiveRuns,
                kLargeGarments, 30);
    // What the screen part paid for, to look at.
    if (wanted(QStringLiteral("load")) && parser.isSet(screenshotOpt)
        && !window->grab().save(parser.value(screenshotOpt)))
        fail(QStringLiteral("cannot save %1").arg(parser.value(screenshotOpt)));

    // Scans -------------------------------------------------------------
    auto stationDb = openShop(config);
    CounterStation station(*stationDb);
    ErrorListener errors;
    station.setListener(&errors);
    station.setYear(year);
    station.setSettings(shopdb::LoadShopSettings(*stationDb));
    if (wanted(QStringLiteral("scan"))) {
        Figure f(QStringLiteral("scan, garment of another order"), 10, true, 10);
        for (int i = 0; i < runs; ++i) {
            const Stopwatch w;
            const auto outcome = station.scan(targets.at(i).rowPK);
            f.addProduct(w);
            if (outcome.kind != station::ScanOutcome::Marked || !outcome.loadedOtherOrder)
                fail(QStringLiteral("scan of %1 was not marked in another order").arg(targets.at(i).rowPK));
        }
        for (int i = 0; i < naiveRuns; ++i) {
            const Stopwatch w;
            const bool marked = naive.scan(targets.at(i).rowPK);
            f.naive.add(w.ms());
            if (!marked)
                fail(QStringLiteral("naive scan of %1 found nothing").arg(targets.at(i).rowPK));
        }
        checkNaive(f.name);
        figures << f;
    }
    if (wanted(QStringLiteral("scan"))) {
        // The same scans through the window, which rebuilds its rows for each order.
        Figure f(QStringLiteral("scan, another order, with the window"), 0, false, 0);
        window->chkBarcode->setChecked(true);
        for (int i = runs; i < 2 * runs; ++i) {
            window->txtFactorID->setText(targets.at(i).rowPK);
            const Stopwatch w;
            window->showAction();
            settle();
            f.addProduct(w);
        }
        window->chkBarcode->setChecked(false);
        checkWindow(f.name);
        figures << f;
    }
    if (wanted(QStringLiteral("scan"))) {
        Figure f(QStringLiteral("scan, garment of the order on screen"), 10, true, 10);
        station.loadFactor(kLargeScanOrder);
        naive.loadFactor(kLargeScanOrder);
        const int n = qMin(runs, kLargeGarments - 1);
        QStringList keys;
        for (int i = 1; i <= n; ++i)
            keys << station.row(i).rowPK;
        for (const QString &key : keys) {
            const Stopwatch w;
            const auto outcome = station.scan(key);
            f.addProduct(w);
            if (outcome.kind != station::ScanOutcome::Marked || outcome.loadedOtherOrder)
                fail(QStringLiteral("scan of %1 on screen was not marked there").arg(key));
        }
        for (int i = 0; i < qMin(naiveRuns * 5, n); ++i) {
            const Stopwatch w;
            naive.scan(keys.at(i));
            f.naive.add(w.ms());
        }
        checkNaive(f.name);
        figures << f;
    }
    if (wanted(QStringLiteral("allitems"))) {
        Figure f(QStringLiteral("all-items status action, 100 garments"), 0, false, 0);
        station.loadFactor(kLargeAllItemsOrder);
        naive.loadFactor(kLargeAllItemsOrder);
        for (int i = 0; i < qMin(runs, 20); ++i) {
            const Stopwatch w;
            station.pressStatus(0);
            f.addProduct(w);
        }
        for (int i = 0; i < naiveRuns; ++i) {
            const Stopwatch w;
            naive.pressAllStatus();
            f.naive.add(w.ms());
        }
        checkNaive(f.name);
        figures << f;
    }

    window->station()->setListener(nullptr);
    printTable(label, figures);
    if (parser.isSet(resultsOpt))
        writeResults(parser.value(resultsOpt), label, figures);
    return 0;
}
