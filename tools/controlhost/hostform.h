#pragma once
#include "controlcatalog.h"
#include "eventhub.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

namespace shop { class PropertyBag; }

namespace controlhost {

/// The form controls are placed on: named controls in creation order, their
/// positions in twips, their events through one EventHub, and the form file
/// that keeps them with their settings.
///
/// Settings go through the control's own saved-settings text when it offers
/// one (the invokable saveSettings()/loadSettings(text) pair); a control
/// without it has its writable properties stored by name instead.
class HostForm : public QWidget
{
    Q_OBJECT
public:
    explicit HostForm(const ControlCatalog &catalog, QWidget *parent = nullptr);
    ~HostForm() override;

    const ControlCatalog &catalog() const { return m_catalog; }
    EventHub &events() { return m_events; }

    /// Creates a control by ProgID or class id. An empty name picks the
    /// class name with the next free number ("btnMetroStyle1").
    QWidget *createControl(const QString &progIdOrClassId, const QString &name = {}, QString *error = nullptr);
    bool removeControl(const QString &name);
    bool renameControl(const QString &from, const QString &to, QString *error = nullptr);
    void clear();

    QWidget *control(const QString &name) const;
    QStringList controlNames() const;
    QString nameOf(const QWidget *control) const;
    QString progIdOf(const QWidget *control) const;

    /// Position and size in twips, relative to the form.
    QRectF geometryTwips(const QWidget *control) const;
    void setGeometryTwips(QWidget *control, const QRectF &twips);

    /// The control's settings as property-bag text.
    QString saveSettings(QWidget *control) const;
    /// Applies settings text; false with *error (naming the key) when the
    /// control refuses it. What the control applied before the bad key stays.
    bool loadSettings(QWidget *control, const QString &text, QString *error) const;
    /// Whether the control keeps its own settings (else its properties are stored).
    static bool hasOwnSettings(const QWidget *control);

    /// The form file: every control with its ProgID, name, geometry and settings.
    QString formText() const;
    /// Replaces the form's controls by those of a form file. Nothing changes
    /// on a file that cannot be read whole: an unknown class, a malformed
    /// line, settings a control refuses are all reported with their line.
    bool setFormText(const QString &text, QString *error);
    bool saveToFile(const QString &path, QString *error) const;
    bool loadFromFile(const QString &path, QString *error);

    static bool isValidName(const QString &name);

signals:
    void controlsChanged();

private:
    struct Entry { QPointer<QWidget> widget; QString name; QString progId; const QWidget *raw; };
    QString freeName(const QString &className) const;
    QPointF nextPosition() const;
    void adopt(QWidget *w, const QString &name, const QString &progId);

    const ControlCatalog &m_catalog;
    EventHub m_events;
    QList<Entry> m_controls;
};

/// Property values as saved-settings entries and back, for controls
/// without their own saved settings.
void writePropertiesToBag(const QObject *control, shop::PropertyBag &bag);
bool readPropertiesFromBag(QObject *control, const shop::PropertyBag &bag, QString *error);

} // namespace controlhost
