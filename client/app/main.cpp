#include "frmclient.h"

#include "shared/fonts.h"
#include "shared/twips.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Client"));
    shop::installShopFonts();

    // RegAddress.inf and win.ini sit next to the program; an installation
    // that keeps them elsewhere names the folder.
    QString folder = qEnvironmentVariable("SHOP_PROGRAM_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();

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
