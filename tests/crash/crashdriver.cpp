// crashdriver: one clerk's action through the station's own order logic, as
// a process of its own, so the crash suite can kill it part-way.
//
//   crashdriver WININI YEAR mark|unmark ORDER INDEX
//   crashdriver WININI YEAR all ORDER
//   crashdriver WININI YEAR scan KEY
//
// Exits 0 when the action ran with no error reported, 1 when the station
// reported one, 2 on bad arguments or when the shop cannot be opened.
#include "counterstation.h"
#include "db/localfiles.h"
#include "db/shopconnection.h"
#include "db/shopsettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

class ErrorCounter : public station::StationListener
{
public:
    void stationError(const QString &message, const QString &detail) override
    {
        std::fprintf(stderr, "crashdriver: %s (%s)\n", qPrintable(message), qPrintable(detail));
        ++errors;
    }
    int errors = 0;
};

int usage()
{
    std::fprintf(stderr, "usage: crashdriver WININI YEAR mark|unmark ORDER INDEX | all ORDER | scan KEY\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 4)
        return usage();
    const QString action = args.at(2);
    const int needed = action == QLatin1String("mark") || action == QLatin1String("unmark") ? 5 : 4;
    if (args.size() != needed)
        return usage();

    shopdb::WinIni ini;
    QString error;
    if (!shopdb::readWinIni(args.at(0), &ini, &error)) {
        std::fprintf(stderr, "crashdriver: %s\n", qPrintable(error));
        return 2;
    }
    shopdb::ShopConnection db(
            shopdb::ConnectionConfig::fromWinIni(ini, QFileInfo(args.at(0)).absolutePath()));
    if (!db.open()) {
        std::fprintf(stderr, "crashdriver: %s\n", qPrintable(db.lastError()));
        return 2;
    }
    station::CounterStation counter(db);
    ErrorCounter listener;
    counter.setListener(&listener);
    counter.setSettings(shopdb::LoadShopSettings(db));
    counter.setYear(args.at(1));

    if (action == QLatin1String("scan")) {
        const station::ScanOutcome outcome = counter.scan(args.at(3));
        if (outcome.kind != station::ScanOutcome::Marked) {
            std::fprintf(stderr, "crashdriver: the scan marked nothing (%d)\n", int(outcome.kind));
            return 1;
        }
        return listener.errors ? 1 : 0;
    }
    if (!counter.loadFactor(args.at(3)) || !counter.orderShown()) {
        std::fprintf(stderr, "crashdriver: order %s not loaded\n", qPrintable(args.at(3)));
        return 1;
    }
    if (action == QLatin1String("all")) {
        counter.pressStatus(0);
    } else if (action == QLatin1String("mark") || action == QLatin1String("unmark")) {
        bool ok = false;
        const int index = args.at(4).toInt(&ok);
        if (!ok || index < 1 || index > counter.garmentCount())
            return usage();
        if (counter.row(index).done != (action == QLatin1String("unmark"))) {
            std::fprintf(stderr, "crashdriver: garment %d is already %s\n", index,
                         action == QLatin1String("mark") ? "done" : "undone");
            return 1;
        }
        counter.pressStatus(index);
    } else {
        return usage();
    }
    return listener.errors ? 1 : 0;
}
