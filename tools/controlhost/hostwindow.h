#pragma once
#include <QMainWindow>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QTreeWidget;

namespace controlhost {

class ControlCatalog;
class HostForm;
class PropertyGrid;
class ScriptHost;

/// The control host's window: the classes the loaded libraries offer, the
/// form, the selected control's property grid and methods, and the event log.
class HostWindow : public QMainWindow
{
    Q_OBJECT
public:
    HostWindow(HostForm &form, ScriptHost &script, QWidget *parent = nullptr);
    ~HostWindow() override;

    void selectControl(const QString &name);
    void reportScriptError(const QString &text);

private:
    void fillClasses();
    void createSelectedClass();
    void controlsChanged();
    void selectedControlChanged();
    void fillMethods();
    void invokeMethod();
    void openForm();
    void saveForm();
    void runScript();
    void removeSelected();

    HostForm &m_form;
    ScriptHost &m_script;
    QScrollArea *m_area = nullptr;
    QTreeWidget *m_classes = nullptr;
    QComboBox *m_controlPicker = nullptr;
    PropertyGrid *m_grid = nullptr;
    QComboBox *m_methods = nullptr;
    QLineEdit *m_arguments = nullptr;
    QLabel *m_result = nullptr;
    QPlainTextEdit *m_log = nullptr;
    bool m_logPending = false;
};

} // namespace controlhost
