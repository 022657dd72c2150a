// controlhost: a test container for the shop's control libraries.
#include "controlcatalog.h"
#include "hostform.h"
#include "hostwindow.h"
#include "scripthost.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace controlhost;

// Runs in a fixed order: platform choice, option parsing, catalog building, the register and list
// modes that exit early, then the form and script host, and finally either the offscreen run or
// the window.
int main(int argc, char **argv)
{
    // The platform is chosen before the application exists, so the option
    // is looked at by hand.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--offscreen") == 0 || qstrcmp(argv[i], "--list") == 0
            || qstrcmp(argv[i], "--register") == 0 || qstrcmp(argv[i], "--unregister") == 0
            || qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0
            || qstrcmp(argv[i], "--version") == 0 || qstrcmp(argv[i], "-v") == 0)
            qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a display Qt would abort before a mistyped option could be
    // reported; the window itself then says there is no display.
    const bool noDisplay = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Only reached when no platform was chosen yet; noDisplay also makes the window path below
    // exit with a message instead of opening.
    if (noDisplay)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("controlhost"));
    // SHOP_VERSION comes from the build as a string literal.
    QApplication::setApplicationVersion(QStringLiteral(SHOP_VERSION));

    // parse() rather than process() is used below, so errors, help and version leave through this
    // program's own messages and exit codes.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Loads the shop's control libraries, places controls on a form, shows their properties,\n"
        "events and methods, saves and loads forms, and runs JavaScript against the form."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption libDir(QStringLiteral("lib-dir"),
        QStringLiteral("Folder with control libraries (default: the program's own folder). Repeatable."),
        QStringLiteral("folder"));
    const QCommandLineOption library(QStringLiteral("library"),
        QStringLiteral("One control library file to load. Repeatable."), QStringLiteral("file"));
    const QCommandLineOption script(QStringLiteral("script"), QStringLiteral("JavaScript file to run against the form."),
                                    QStringLiteral("file"));
    const QCommandLineOption form(QStringLiteral("form"), QStringLiteral("Form file to load first."), QStringLiteral("file"));
    const QCommandLineOption offscreen(QStringLiteral("offscreen"),
        QStringLiteral("No window: run the script, print the event log to standard output and exit."));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("Print the classes of the loaded libraries and exit."));
    const QCommandLineOption registered(QStringLiteral("registered"),
        QStringLiteral("Load the libraries the per-user registry names for registered classes."));
    const QCommandLineOption doRegister(QStringLiteral("register"),
        QStringLiteral("Register the classes of the loaded libraries in the per-user registry and exit."));
    const QCommandLineOption doUnregister(QStringLiteral("unregister"),
        QStringLiteral("Remove the registration of the loaded libraries' classes and exit."));
    // lib-dir and library are repeatable and read with values(), which lists each occurrence in
    // order.
    parser.addOptions({libDir, library, script, form, offscreen, list, registered, doRegister, doUnregister});
    QTextStream out(stdout);
    QTextStream err(stderr);
    // A mistyped command line is a usage error (2), told apart from a run
    // that failed (1).
    if (!parser.parse(QCoreApplication::arguments())) {
        err << "controlhost: " << parser.errorText() << "\n" << "Try 'controlhost --help'." << Qt::endl;
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << Qt::endl;
        return 0;
    }
    // Every input comes through options; any bare argument is a usage error.
    if (!parser.positionalArguments().isEmpty()) {
        err << "controlhost: unexpected argument " << parser.positionalArguments().constFirst()
            << "\nTry 'controlhost --help'." << Qt::endl;
        return 2;
    }

    ControlCatalog catalog;
    const QStringList dirs = parser.values(libDir);
    const QStringList files = parser.values(library);
    // The default search only runs when no library source was given; the installed folder is tried
    // only when the build folder yields no library.
    if (dirs.isEmpty() && files.isEmpty() && !parser.isSet(registered)) {
        // The build puts the libraries next to the program; an installed
        // program finds them in the installed library folder.
        if (catalog.addFolder(ControlCatalog::defaultFolder()) == 0)
            catalog.addInstalled(ControlCatalog::installedFolder());
    }
    // Sources add up in this order: registered classes, then each folder, then each single file.
    if (parser.isSet(registered))
        catalog.addRegistered();
    for (const QString &d : dirs)
        catalog.addFolder(d);
    for (const QString &f : files)
        catalog.addLibrary(f);
    // Register and unregister print problems to stderr and the loaded libraries to stdout, then
    // exit.
    if (parser.isSet(doRegister) || parser.isSet(doUnregister)) {
        const int done = parser.isSet(doRegister) ? catalog.registerServers() : catalog.unregisterServers();
        for (const QString &p : catalog.problems())
            err << "controlhost: " << p << Qt::endl;
        for (const QString &lib : catalog.libraries())
            out << lib << '\n';
        // Success needs at least one library and every one handled: 3 loaded and 2 registered
        // exits 1, and none loaded also exits 1.
        return done == catalog.libraries().size() && done > 0 ? 0 : 1;
    }
    // In the other modes problems are reported but do not end the run; the classes that loaded are
    // still used.
    for (const QString &p : catalog.problems())
        err << "controlhost: " << p << Qt::endl;

    if (parser.isSet(list)) {
        // Only a run asking just for registered classes treats an empty catalog as a normal
        // answer.
        if (catalog.classes().isEmpty() && parser.isSet(registered) && dirs.isEmpty() && files.isEmpty()) {
            // Nothing registered is a state, not a failure.
            out << "No control classes are registered for this user (register them with --register)." << Qt::endl;
            return 0;
        }
        // One tab-separated line per class, ending with the library's file name only.
        for (const ControlClassInfo &c : catalog.classes())
            out << c.progId << '\t' << c.classId << '\t' << c.className << '\t' << QFileInfo(c.libraryPath).fileName() << '\n';
        // An empty list from explicit folders or files means nothing usable was found, so the exit
        // code is 1.
        return catalog.classes().isEmpty() ? 1 : 0;
    }

    // The script host is built on the form and declared after it, so it is destroyed first; the
    // window declared later goes before both.
    HostForm hostForm(catalog);
    ScriptHost scriptHost(hostForm);

    if (parser.isSet(form)) {
        QString why;
        // A form that cannot be loaded stops the run with the usage code before any script or
        // window starts.
        if (!hostForm.loadFromFile(parser.value(form), &why)) {
            err << "controlhost: " << why << Qt::endl;
            return 2;
        }
    }

    if (parser.isSet(offscreen)) {
        if (!parser.isSet(script)) {
            err << "controlhost: --offscreen needs --script FILE" << Qt::endl;
            return 2;
        }
        // The form gets a fixed size and is shown so the script works on visible controls with the
        // same room as on screen.
        hostForm.resize(1200, 900);
        hostForm.show();
        const bool ok = scriptHost.runFile(parser.value(script));
        // The log is printed whole even after a failure: it shows how far
        // the script got.
        for (const QString &line : scriptHost.eventLog())
            out << line << '\n';
        out.flush();
        if (!ok) {
            err << scriptHost.errorText() << Qt::endl;
            return 1;
        }
        return 0;
    }

    // The offscreen platform set earlier only let Qt start and report options; a window cannot be
    // shown on it, so the run ends here.
    if (noDisplay) {
        err << "controlhost: no display (DISPLAY is not set); use --offscreen with --script, or xvfb-run" << Qt::endl;
        return 1;
    }
    HostWindow window(hostForm, scriptHost);
    window.show();
    if (parser.isSet(script)) {
        // Run once the window is up, so a script sees the form as the user does.
        QTimer::singleShot(0, &window, [&] {
            if (!scriptHost.runFile(parser.value(script)))
                window.reportScriptError(scriptHost.errorText());
        });
    }
    return app.exec();
}
