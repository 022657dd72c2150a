/*
 * Builds the About box at fixed positions given in dialog units, so its whole layout scales with
 * the dialog font. The Web Page button opens the address webPage returns, and OK accepts the
 * dialog.
 */
#include "aboutdialog.h"

#include "dialogunits.h"
#include "printericons.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>

namespace plist {

QUrl AboutDialog::webPage()
{
    return QUrl(QStringLiteral("https://www.prnroster.example/printerlist/"));
}

AboutDialog::AboutDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("aboutPrnRoster"));
    setWindowTitle(QStringLiteral("About PrnRoster"));
    setModal(true);
    // The font must be set before DialogUnits reads font(), because every size and position below
    // is derived from it.
    setFont(dialogFont());
    const DialogUnits du(font());
    setFixedSize(du.x(186), du.y(118));

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("icon205"));
    // The label keeps a 32-pixel box in the layout, but the pixmap is drawn at the screen's device
    // pixel ratio so it stays sharp on high-density screens.
    picture->setPixmap(aboutPixmap(32, devicePixelRatioF()));
    picture->setGeometry(du.x(8), du.y(8), 32, 32);

    auto text = [&](const QString &s, int x, int y, int w) {
        auto *l = new QLabel(s, this);
        l->setGeometry(du.x(x), du.y(y), du.x(w), du.y(10));
        return l;
    };
    text(QStringLiteral("PrnRoster ActiveX Control"), 50, 13, 130);
    text(QStringLiteral("Version 2"), 50, 26, 130);
    text(QStringLiteral("Lists this computer's printers and changes their settings."), 13, 52, 170);

    m_web = new QPushButton(QStringLiteral("&Web Page"), this);
    m_web->setObjectName(QStringLiteral("button207"));
    m_web->setGeometry(du.rect(15, 66, 60, 14));
    // Not auto-default, so Enter still triggers OK while the web button has focus.
    m_web->setAutoDefault(false);
    connect(m_web, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(webPage()); });

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("button1"));
    m_ok->setGeometry(du.rect(16, 90, 50, 14));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    // Centred over the owner, as the box always appeared.
    if (owner) {
        const QRect o = owner->frameGeometry();
        // Puts the dialog's centre on the centre of the owner's frame. Without an owner the window
        // system places it.
        move(o.center() - rect().center());
    }
}

} // namespace plist
