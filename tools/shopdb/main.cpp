// shopdb: creates a shop database on SQLite, PostgreSQL or SQL Server from
// the schema scripts and fills it with the demo shop or a large generated one.
#include "db/testing/shopbuilder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <unistd.h>

using namespace shopdb;

namespace {

// Every error line carries the "shopdb: " prefix on stderr.
void printError(const QString &text)
{
    std::fprintf(stderr, "shopdb: %s\n", qPrintable(text));
}

// Bad arguments: what was wrong, then how to call the tool; exit 2.
int badArguments(const QCommandLineParser &parser, const QString &text)
{
    // The parser's help text is what contains the "Usage:" line the tests look for.
    printError(text);
    std::fprintf(stderr, "\n%s", qPrintable(parser.helpText()));
    return 2;
}

// Draws a 40-character bar that \r redraws in place. Example: 250 of 1000 orders gives 10 '#' and
// 25%. A total of 0 shows a full bar at 100%. The newline at the end keeps later output off the
// bar line, and the flush makes each redraw appear immediately.
void drawProgress(qint64 done, qint64 total)
{
    const int width = 40;
    const int filled = total > 0 ? int(done * width / total) : width;
    std::fprintf(stderr, "\r[%s%s] %3d%% %lld/%lld orders", QByteArray(filled, '#').constData(),
                 QByteArray(width - filled, ' ').constData(), total > 0 ? int(done * 100 / total) : 100,
                 static_cast<long long>(done), static_cast<long long>(total));
    if (done >= total)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("shopdb"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SHOP_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
            "Creates a shop database from the schema scripts and fills it.\n"
            "Target: --winini FILE, or --server LINE with --database/--user/--password.\n"
            "Server lines: sqlite:<folder>, postgresql://host[:port] (host may be a socket\n"
            "folder: postgresql:///path/to/sock:55432), anything else is SQL Server."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption winIniOpt(QStringLiteral("winini"),
                                       QStringLiteral("Read the target from this win.ini."), QStringLiteral("file"));
    const QCommandLineOption serverOpt(QStringLiteral("server"), QStringLiteral("Server line of the target."),
                                       QStringLiteral("line"));
    // Only read when --target is given and --server is not; its value is compared without regard
    // to case.
    const QCommandLineOption backendOpt(QStringLiteral("backend"),
                                        QStringLiteral("With --target instead of --server: sqlite, postgresql "
                                                       "or sqlserver."),
                                        QStringLiteral("kind"));
    const QCommandLineOption targetOpt(QStringLiteral("target"),
                                       QStringLiteral("With --backend: the folder (sqlite), host[:port] or "
                                                      "/socket/folder[:port] (postgresql), or server (sqlserver)."),
                                       QStringLiteral("where"));
    const QCommandLineOption databaseOpt(QStringLiteral("database"), QStringLiteral("Database name."),
                                         QStringLiteral("name"), QStringLiteral("TeyraDryCleaningSystem"));
    const QCommandLineOption userOpt(QStringLiteral("user"), QStringLiteral("Database user."),
                                     QStringLiteral("user"));
    const QCommandLineOption passwordOpt(QStringLiteral("password"), QStringLiteral("Database password."),
                                         QStringLiteral("password"));
    // --demo, --orders and --empty choose the contents; exactly one of them is required further
    // down.
    const QCommandLineOption demoOpt(QStringLiteral("demo"), QStringLiteral("Fill in the small demo shop."));
    const QCommandLineOption ordersOpt(QStringLiteral("orders"),
                                       QStringLiteral("Fill in N generated orders (benchmarks)."),
                                       QStringLiteral("N"));
    const QCommandLineOption emptyOpt(QStringLiteral("empty"), QStringLiteral("Create the tables only."));
    const QCommandLineOption replaceOpt(QStringLiteral("replace"),
                                        QStringLiteral("Delete a shop database already at the target."));
    // Only acts for SQLite, where the shop is detected by its FTR.db file; other backends go on
    // and fail on an existing database unless --replace is given.
    const QCommandLineOption ifMissingOpt(QStringLiteral("if-missing"),
                                          QStringLiteral("Do nothing when an embedded shop already exists."));
    const QCommandLineOption todayOpt(QStringLiteral("today"),
                                      QStringLiteral("Date the orders count back from (YYYY-MM-DD)."),
                                      QStringLiteral("date"));
    const QCommandLineOption writeIniOpt(QStringLiteral("write-winini"),
                                         QStringLiteral("Write a win.ini that reaches the new shop."),
                                         QStringLiteral("file"));
    const QCommandLineOption quietOpt(QStringLiteral("quiet"), QStringLiteral("Print errors only."));
    const QCommandLineOption foreignOpt(QStringLiteral("foreign-names"),
                                        QStringLiteral("Lay the shop out as another program might: other names "
                                                       "for the columns used by position (SQLite, PostgreSQL)."));
    parser.addOptions({winIniOpt, serverOpt, backendOpt, targetOpt, databaseOpt, userOpt, passwordOpt, demoOpt, ordersOpt, emptyOpt,
                       replaceOpt, ifMissingOpt, todayOpt, writeIniOpt, quietOpt, foreignOpt});
    // Not process(): it ends the program with 1 on an unknown option, and bad
    // arguments are 2 here.
    if (!parser.parse(app.arguments()))
        return badArguments(parser, parser.errorText());
    // Checked before any other validation, so --help or --version with an otherwise complete
    // command line exits 0 and creates nothing; showHelp and showVersion end the program.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    // Stray positional words are rejected rather than ignored.
    if (!parser.positionalArguments().isEmpty())
        return badArguments(parser, QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    // Sums the three flags as 0/1 values, so none (0) and two or more (2+) are both rejected.
    const int contents = int(parser.isSet(demoOpt)) + int(parser.isSet(ordersOpt)) + int(parser.isSet(emptyOpt));
    if (contents != 1) {
        return badArguments(parser, QStringLiteral("give exactly one of --demo, --orders N, --empty"));
    }
    int orders = 0;
    if (parser.isSet(ordersOpt)) {
        bool ok = false;
        orders = parser.value(ordersOpt).toInt(&ok);
        // toInt fails on text such as "many", which leaves ok false.
        if (!ok || orders < 0 || orders > 9999999) {
            return badArguments(parser, QStringLiteral("--orders needs a number from 0 to 9999999"));
        }
    }
    // Without --today the dates count back from the machine's current date, so the data depends on
    // the day it is built.
    QDate today = QDate::currentDate();
    if (parser.isSet(todayOpt)) {
        today = QDate::fromString(parser.value(todayOpt), Qt::ISODate);
        if (!today.isValid()) {
            return badArguments(parser, QStringLiteral("--today needs a date YYYY-MM-DD"));
        }
    }

    // The target comes from one source only: --winini takes precedence over --server, which takes
    // precedence over --backend/--target.
    WinIni ini;
    QString baseDir = QDir::currentPath();
    if (parser.isSet(winIniOpt)) {
        QString error;
        if (!readWinIni(parser.value(winIniOpt), &ini, &error)) {
            printError(error);
            return 2;
        }
        // The station resolves a relative folder against its own folder,
        // which is where its win.ini lives.
        baseDir = QFileInfo(parser.value(winIniOpt)).absolutePath();
    } else if (parser.isSet(serverOpt) || parser.isSet(targetOpt)) {
        if (parser.isSet(serverOpt)) {
            ini.server = parser.value(serverOpt);
        } else {
            // An unset --backend gives an empty kind and ends in the "--backend must be" error.
            const QString kind = parser.value(backendOpt).toLower();
            const QString target = parser.value(targetOpt);
            if (kind == QLatin1String("sqlite")) {
                ini.server = QStringLiteral("sqlite:") + target;
            } else if (kind == QLatin1String("postgresql")) {
                ini.server = QStringLiteral("postgresql://") + target;
            } else if (kind == QLatin1String("sqlserver")) {
                // For SQL Server the target is used unchanged as the server line.
                ini.server = target;
            } else {
                return badArguments(parser, QStringLiteral("--backend must be sqlite, postgresql or sqlserver"));
            }
        }
        // Database, user and password flags are only read here; with --winini they come from the
        // file and the flags are ignored.
        ini.database = parser.value(databaseOpt);
        ini.user = parser.value(userOpt);
        ini.password = parser.value(passwordOpt);
    } else {
        return badArguments(parser, QStringLiteral("give the target with --winini FILE, --server LINE or --backend KIND "
                                                   "--target WHERE"));
    }
    // Problems found while turning the server line into a config, such as an out-of-range
    // PostgreSQL port, count as bad arguments with exit 2.
    const ConnectionConfig config = ConnectionConfig::fromWinIni(ini, baseDir);
    if (!config.problem.isEmpty())
        return badArguments(parser, config.problem);
    const bool quiet = parser.isSet(quietOpt);

    if (parser.isSet(ifMissingOpt) && config.backend == Backend::Sqlite
        && QFileInfo::exists(QDir(config.sqliteFolder).filePath(QStringLiteral("FTR.db")))) {
        if (!quiet)
            std::printf("shopdb: a shop already exists in %s\n", qPrintable(config.sqliteFolder));
        return 0;
    }

    // Checked before anything is created: a failure after it would leave a
    // shop that the next try calls "already exists".
    if (parser.isSet(writeIniOpt)) {
        // The folder must exist and be writable, and an existing file must be writable and not a
        // folder; otherwise the tool stops with exit 1 before any shop exists.
        const QFileInfo iniFile(parser.value(writeIniOpt));
        const QFileInfo iniFolder(iniFile.absolutePath());
        if (!iniFolder.isDir() || !iniFolder.isWritable() || (iniFile.exists() && !iniFile.isWritable())
            || iniFile.isDir()) {
            printError(QStringLiteral("cannot write %1: %2").arg(iniFile.absoluteFilePath(),
                                                                !iniFolder.isDir() ? QStringLiteral("the folder does not exist")
                                                                                   : QStringLiteral("not writable")));
            return 1;
        }
    }

    // The reported time covers creating the target, the schema and the filling, not the argument
    // checks.
    QElapsedTimer timer;
    timer.start();
    QString error;
    // Without --replace an existing shop at the target makes this fail, which the tests see as an
    // "already exists" error.
    if (!builder::createEmptyTarget(config, parser.isSet(replaceOpt), &error)) {
        printError(error);
        return 1;
    }
    ShopConnection db(config);
    if (!db.open()) {
        printError(db.lastError());
        return 1;
    }
    // The chosen layout is passed to both the schema and the seeding, so data goes into tables
    // with matching column names.
    const builder::Names names = parser.isSet(foreignOpt) ? builder::Names::Foreign : builder::Names::Own;
    if (!builder::createSchema(db, &error, names)) {
        printError(QStringLiteral("creating the tables failed: ") + error);
        return 1;
    }
    bool ok = true;
    if (parser.isSet(demoOpt)) {
        ok = builder::seedDemo(db, today, &error, names);
    } else if (parser.isSet(ordersOpt)) {
        // The bar is drawn only when stderr is a terminal and --quiet is off, so redirected logs
        // get no \r-rewritten lines.
        const bool bar = !quiet && isatty(STDERR_FILENO);
        // An empty Progress is passed when no bar is wanted.
        ok = builder::seedOrders(db, orders, today, bar ? builder::Progress(drawProgress) : builder::Progress(),
                                 &error, names);
    }
    if (!ok) {
        printError(QStringLiteral("filling the shop failed: ") + error);
        return 1;
    }
    // Closed before the win.ini is written, so the connection no longer holds the shop if
    // dropTarget has to remove it below.
    db.close();

    if (parser.isSet(writeIniOpt)) {
        const QString path = parser.value(writeIniOpt);
        WinIni out = ini;
        // For SQLite the folder is written relative to the win.ini's folder when it lies inside
        // it: win.ini in bin and the shop in bin/demo give "sqlite:demo". A relative path starting
        // with ".." keeps the absolute folder. Other backends are written as given.
        if (config.backend == Backend::Sqlite) {
            const QString iniDir = QFileInfo(path).absolutePath();
            const QString rel = QDir(iniDir).relativeFilePath(config.sqliteFolder);
            out.server = QStringLiteral("sqlite:") + (rel.startsWith(QLatin1String("..")) ? config.sqliteFolder : rel);
        }
        // QSaveFile replaces the file only on commit, so a failed write leaves any earlier win.ini
        // as it was.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(winIniText(out)) < 0 || !file.commit()) {
            printError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
            // Nothing half done: the shop goes again, so a retry starts clean.
            QString dropError;
            // A failed removal is only reported; the exit code is 1 either way.
            if (!builder::dropTarget(config, &dropError))
                printError(QStringLiteral("the new shop could not be removed again: ") + dropError);
            return 1;
        }
    }
    if (!quiet) {
        std::printf("shopdb: %s shop created in %.2f s\n", qPrintable(backendName(config.backend)),
                    double(timer.elapsed()) / 1000.0);
    }
    return 0;
}
