#include "frmclient.h"

#include "shared/fonts.h"
#include "shared/twips.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "Usage: Client [--help] [--version] [Qt options such as -platform NAME]\n"
    "\n"
    "The counter station. It reads RegAddress.inf and win.ini from its program\n"
    "folder: $SHOP_PROGRAM_DIR when set, else the folder of the program, or\n"
    SHOP_SYSTEM_CONFIG_DIR " when the program's folder has no RegAddress.inf.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "  -v, --version  show the version and exit\n";

// Options QApplication takes for itself; each of these is followed by a value.
bool isQtOptionWithValue(const char *arg)
{
    static const char *const names[] = {"-platform", "-platformpluginpath", "-platformtheme", "-plugin",
                                        "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-display",
                                        "-geometry", "-style", "-stylesheet", "-session", "-name", "-title"};
    for (const char *name : names) {
        if (std::strcmp(arg, name) == 0)
            return true;
    }
    return false;
}

bool isQtFlag(const char *arg)
{
    static const char *const flags[] = {"-reverse", "-nograb", "-dograb", "-sync", "-widgetcount"};
    for (const char *flag : flags) {
        if (std::strcmp(arg, flag) == 0)
            return true;
    }
    return std::strncmp(arg, "-style=", 7) == 0 || std::strncmp(arg, "-stylesheet=", 12) == 0;
}

// -1: go on and start; otherwise the exit status. Decided before QApplication
// exists, so --help works without a display and a typo never opens the
// window or reads the registry.
int handleArguments(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-v") == 0) {
            std::printf("Client %s\n", SHOP_VERSION);
            return 0;
        }
        if (isQtOptionWithValue(arg) && i + 1 < argc) {
            ++i;
            continue;
        }
        if (isQtFlag(arg))
            continue;
        std::fprintf(stderr, "Client: unknown argument \"%s\"\n\n%s", arg, kUsage);
        return 2;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (const int status = handleArguments(argc, argv); status >= 0)
        return status;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Client"));
    QApplication::setApplicationVersion(QStringLiteral(SHOP_VERSION));
    shop::installShopFonts();

    // RegAddress.inf and win.ini sit next to the program; an installation
    // that keeps them elsewhere names the folder. An installed program lives
    // in a folder shared with every other program and writable by root only,
    // so there its files are the administrator's, in the system folder.
    QString folder = qEnvironmentVariable("SHOP_PROGRAM_DIR");
    if (folder.isEmpty()) {
        folder = QCoreApplication::applicationDirPath();
        if (!QFileInfo::exists(folder + QStringLiteral("/RegAddress.inf"))
            && QFileInfo::exists(QStringLiteral(SHOP_SYSTEM_CONFIG_DIR "/RegAddress.inf")))
            folder = QStringLiteral(SHOP_SYSTEM_CONFIG_DIR);
    }

    station::frmClient window(folder);
    QString error;
    if (!window.startUp(&error)) {
        // Also for the log of a station started by a script.
        qCritical("Client cannot start: %s", qPrintable(error));
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Mirdas"), error, QMessageBox::Ok);
        box.setLayoutDirection(Qt::LeftToRight);
        box.exec();
        return 1;
    }
    // Without a window manager a full-screen request does nothing: take the
    // screen's geometry first.
    if (QScreen *s = window.screen())
        window.setGeometry(s->geometry());
    window.showFullScreen();
    return app.exec();
}
