#include "shopcontrolsplugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <dlfcn.h>

using controlhost::ControlCatalog;
using controlhost::ControlClassInfo;

namespace {

QString pluginFolder()
{
    Dl_info info {};
    if (dladdr(reinterpret_cast<const void *>(&pluginFolder), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// The installed header that declares a class (include/ShopControls, which
// the CMake package and the pkg-config files put on the include path); uic
// writes it into the code it generates.
QString headerOf(const ControlClassInfo &c)
{
    if (c.typeLibrary == QLatin1String("TyMetroButtons")) return QStringLiteral("btnmetrostyle.h");
    if (c.typeLibrary == QLatin1String("xpskinbtn")) return QStringLiteral("xpstylebutton.h");
    if (c.typeLibrary == QLatin1String("PRNROSTERCTRLLib") || c.typeLibrary == QLatin1String("PrnRosterCtrl"))
        return QStringLiteral("printerlistctrl.h");
    // The caption builds: one header per type library (capbuttonresizecenter.h).
    if (c.typeLibrary.startsWith(QLatin1String("TyCapButton")))
        return QStringLiteral("cap") + c.typeLibrary.mid(5).toLower() + QStringLiteral(".h");
    return c.className.section(QStringLiteral("::"), -1).toLower() + QStringLiteral(".h");
}

// What Designer's widget box shows: the name the shop knows the control by.
// The Qt class names of two caption builds differ only in their namespace,
// and the box cuts long names in the middle, so they looked the same.
QString displayNameOf(const ControlClassInfo &c)
{
    if (c.typeLibrary.startsWith(QLatin1String("TyCapButton")))
        return c.typeLibrary.mid(2, 1).toLower() + c.typeLibrary.mid(3);
    return c.className.section(QStringLiteral("::"), -1);
}

} // namespace

ShopControlWidget::ShopControlWidget(const ControlCatalog &catalog, const ControlClassInfo &info, QObject *parent)
    : QObject(parent), m_catalog(catalog), m_info(info)
{
}

QString ShopControlWidget::whatsThis() const
{
    return QStringLiteral("<b>%1</b>: %2<br>ProgID %3, class id %4<br>%5")
        .arg(displayNameOf(m_info), m_info.description.toHtmlEscaped(), m_info.progId, m_info.classId,
             QFileInfo(m_info.libraryPath).fileName());
}

QString ShopControlWidget::includeFile() const { return headerOf(m_info); }

QWidget *ShopControlWidget::createWidget(QWidget *parent)
{
    return m_catalog.create(m_info.progId, parent);
}

QIcon ShopControlWidget::icon() const
{
    if (!m_icon.isNull())
        return m_icon;
    // The library's own palette picture where it has one (its resources are
    // registered once it is loaded); the others never had one that a host
    // could reach, so the plugin draws a small likeness of each kind. A
    // picture of a new control would not do: a new metro button is black on
    // black until its form's settings arrive.
    if (m_info.typeLibrary == QLatin1String("xpskinbtn") && QFile::exists(QStringLiteral(":/xpskin/30000"))) {
        m_icon = QIcon(QPixmap(QStringLiteral(":/xpskin/30000")).scaled(32, 30, Qt::KeepAspectRatio));
        return m_icon;
    }
    QPixmap icon(32, 32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_info.typeLibrary == QLatin1String("TyMetroButtons")) {
        p.fillRect(QRect(1, 7, 30, 18), QColor(0x46, 0x82, 0xB4));
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(QRectF(3.5, 9.5, 25, 13));
        p.fillRect(QRect(13, 14, 12, 3), Qt::white);
        p.setBrush(QColor(0xE0, 0x80, 0x20));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(5, 12, 7, 7));
    } else if (m_info.typeLibrary == QLatin1String("PRNROSTERCTRLLib")) {
        p.fillRect(QRect(1, 3, 30, 26), Qt::white);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(QRectF(1.5, 3.5, 29, 25));
        p.fillRect(QRect(2, 4, 29, 5), QColor(0xD8, 0xD8, 0xD8));
        p.fillRect(QRect(2, 13, 29, 6), QColor(0x30, 0x8C, 0xC6));
        for (int row = 0; row < 3; ++row) {
            const int y = 11 + row * 6;
            p.fillRect(QRect(4, y + 1, 5, 3), row == 1 ? Qt::white : QColor(0x50, 0x50, 0x50));
            p.fillRect(QRect(11, y + 2, 16, 1), row == 1 ? Qt::white : QColor(0x70, 0x70, 0x70));
        }
    } else {
        QLinearGradient face(0, 6, 0, 26);
        face.setColorAt(0, QColor(0x9F, 0xD0, 0xFF));
        face.setColorAt(1, QColor(0x2A, 0x6F, 0xB0));
        p.setBrush(face);
        p.setPen(QColor(0x1D, 0x4F, 0x80));
        p.drawRect(QRectF(1.5, 6.5, 29, 19));
        p.fillRect(m_info.typeLibrary == QLatin1String("TyCapButton") ? QRect(5, 15, 12, 2) : QRect(10, 15, 12, 2), Qt::white);
    }
    p.end();
    m_icon = QIcon(icon);
    return m_icon;
}

QString ShopControlWidget::domXml() const
{
    // The size a new control gives itself, so Designer places it as a host would.
    QSize size(120, 40);
    if (std::unique_ptr<QWidget> sample { m_catalog.create(m_info.progId, nullptr) })
        size = sample->size();
    const QString objectName = m_info.className.section(QStringLiteral("::"), -1);
    return QStringLiteral(
               "<ui language=\"c++\" displayname=\"%5\">\n"
               " <widget class=\"%1\" name=\"%2\">\n"
               "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>%3</width><height>%4</height></rect></property>\n"
               " </widget>\n"
               "</ui>\n")
        .arg(m_info.className, objectName.left(1).toLower() + objectName.mid(1))
        .arg(size.width()).arg(size.height()).arg(displayNameOf(m_info));
}

ShopControlsCollection::ShopControlsCollection(QObject *parent)
    : QObject(parent), m_catalog(std::make_unique<ControlCatalog>())
{
    const QString paths = qEnvironmentVariable("SHOP_CONTROL_PATH");
    if (!paths.isEmpty()) {
        for (const QString &dir : paths.split(QDir::listSeparator(), Qt::SkipEmptyParts))
            m_catalog->addFolder(dir);
    } else {
        // Installed, the libraries are in the library folder below Qt's
        // plugin folder and are opened by name: a scan there would open
        // every library of the system. In the build tree they sit in the
        // folder above the plugin's.
        const QString here = pluginFolder();
        if (m_catalog->addInstalled(QDir::cleanPath(here + QStringLiteral("/" SHOP_PLUGIN_TO_LIBDIR))) == 0)
            m_catalog->addFolder(QFileInfo(here + QStringLiteral("/..")).canonicalFilePath());
    }
    for (const ControlClassInfo &c : m_catalog->classes()) {
        // Property pages are dialogs of a control, not controls of a form.
        std::unique_ptr<QWidget> probe(m_catalog->create(c.progId, nullptr));
        // A property page is a dialog of its control, not a control for a form.
        if (!probe || probe->inherits("QDialog") || c.className.contains(QLatin1String("PropPage")))
            continue;
        m_widgets << new ShopControlWidget(*m_catalog, c, this);
    }
}

ShopControlsCollection::~ShopControlsCollection()
{
    qDeleteAll(m_widgets);
    m_widgets.clear();
}
