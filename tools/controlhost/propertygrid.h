#pragma once
#include <QPointer>
#include <QTableWidget>

namespace controlhost {

class HostForm;

/// Every property of one control, read from its meta-object, with its
/// place on the form (twips). A value typed into the Value column is
/// converted to the property's type and written; a value that does not
/// convert or that the control refuses is reported and the row shows the
/// control's value again.
class PropertyGrid : public QTableWidget
{
    Q_OBJECT
public:
    explicit PropertyGrid(HostForm &form, QWidget *parent = nullptr);

    void setControl(QWidget *control);
    QWidget *control() const { return m_control; }
    /// Reads every value again (after an event or a script changed some).
    void refresh();
    /// Writes one value as a user would type it; false with *error.
    bool writeText(const QString &property, const QString &text, QString *error);

signals:
    void writeFailed(const QString &message);

private:
    void onItemChanged(QTableWidgetItem *item);

    HostForm &m_form;
    QPointer<QWidget> m_control;
    bool m_filling = false;
};

} // namespace controlhost
