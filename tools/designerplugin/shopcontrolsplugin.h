#pragma once
#include "controlcatalog.h"

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetCollectionInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <memory>

/// One control class in Designer's widget box. Designer creates the widget
/// through the library's class factory, so what it shows and stores is the
/// control itself, with its own properties.
class ShopControlWidget : public QObject, public QDesignerCustomWidgetInterface
{
    Q_OBJECT
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    ShopControlWidget(const controlhost::ControlCatalog &catalog, const controlhost::ControlClassInfo &info,
                      QObject *parent);

    QString name() const override { return m_info.className; }
    QString group() const override { return QStringLiteral("Shop controls"); }
    QIcon icon() const override;
    QString toolTip() const override { return m_info.description; }
    QString whatsThis() const override;
    QString includeFile() const override;
    bool isContainer() const override { return false; }
    QWidget *createWidget(QWidget *parent) override;
    QString domXml() const override;

    const controlhost::ControlClassInfo &info() const { return m_info; }

private:
    const controlhost::ControlCatalog &m_catalog;
    controlhost::ControlClassInfo m_info;
    mutable QIcon m_icon;
};

/// Every control class of the shop's control libraries, found where the
/// libraries live: the folders in SHOP_CONTROL_PATH, else the plugin's own
/// folder and the one above it (the build puts the plugin in bin/designer
/// and the libraries in bin).
class ShopControlsCollection : public QObject, public QDesignerCustomWidgetCollectionInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetCollectionInterface")
    Q_INTERFACES(QDesignerCustomWidgetCollectionInterface)
public:
    explicit ShopControlsCollection(QObject *parent = nullptr);
    ~ShopControlsCollection() override;

    QList<QDesignerCustomWidgetInterface *> customWidgets() const override { return m_widgets; }

private:
    std::unique_ptr<controlhost::ControlCatalog> m_catalog;
    QList<QDesignerCustomWidgetInterface *> m_widgets;
};
