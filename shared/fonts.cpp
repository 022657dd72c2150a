/*
 * Loads the bundled Vazirmatn faces once and maps the face names the forms use onto them, with a
 * fallback family behind.
 */
#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace shop {

namespace {
QString g_family;
bool g_installed = false;
} // namespace

void installShopFonts()
{
    if (g_installed)
        return;
    // The flag is set before loading, so a face that fails to load is not tried again on later
    // calls.
    g_installed = true;
    for (const char *file : {":/shop/fonts/Vazirmatn-Regular.ttf", ":/shop/fonts/Vazirmatn-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        // The family comes from the first file that loads and reports a family.
        if (id >= 0 && g_family.isEmpty()) {
            const QStringList fams = QFontDatabase::applicationFontFamilies(id);
            if (!fams.isEmpty())
                g_family = fams.first();
        }
    }
    const QString fallback = QStringLiteral("Noto Sans Arabic");
    QStringList persian;
    if (!g_family.isEmpty())
        persian << g_family;
    // When Vazirmatn did not load, the fallback family is the only substitute.
    persian << fallback;
    for (const char *face : {"Tahoma", "B Yekan", "MS Sans Serif", "Arial"})
        QFont::insertSubstitutions(QString::fromLatin1(face), persian);
    QFont::insertSubstitutions(QStringLiteral("B Titr"), QStringList{QStringLiteral("Titr")} + persian);
}

QString persianUiFamily()
{
    installShopFonts();
    return g_family;
}

} // namespace shop
