#pragma once
#include "eventhub.h"

#include <QJSEngine>
#include <QJSValue>
#include <QMultiHash>
#include <QObject>
#include <QStringList>

namespace controlhost {

class HostForm;

/// Runs JavaScript against a form. Each control is a global under its name
/// whose properties, methods and (for the printer list) dispatch members are
/// reached as members; events go to handlers named Control_Event(e) and to
/// those given to form.on(). See README.md for the whole script interface.
///
/// The event log is kept here: every event of the form's controls, one line
/// each, in the order raised, whether a script runs or not.
class ScriptHost : public QObject
{
    Q_OBJECT
public:
    explicit ScriptHost(HostForm &form, QObject *parent = nullptr);
    ~ScriptHost() override;

    /// Runs a script; false with errorText() on an uncaught exception, a
    /// failed check or an exception inside an event handler.
    bool runFile(const QString &path);
    bool run(const QString &source, const QString &fileName = QStringLiteral("script"));
    QString errorText() const { return m_error; }

    const QStringList &eventLog() const { return m_log; }
    void clearEventLog() { m_log.clear(); }
    /// Only events with these names are logged (empty: all).
    void setLoggedEvents(const QStringList &names) { m_logged = names; }

    QJSEngine &engine() { return m_engine; }
    HostForm &form() { return m_form; }

    // Called by the script bridge.
    void addHandler(const QString &control, const QString &event, const QJSValue &fn);
    void appendLog(const QString &line);

signals:
    /// A line was added to the event log.
    void logged(const QString &line);

private:
    void onEvent(RaisedEvent &e);
    void noteError(const QJSValue &exception, const QString &where);
    void defineControl(const QString &name);
    void syncGlobals();

    HostForm &m_form;
    QJSEngine m_engine;
    class ScriptBridge *m_bridge = nullptr;
    QJSValue m_makeControl;
    QStringList m_globals;
    QMultiHash<QString, QJSValue> m_handlers; // "control.event" lower-cased
    QStringList m_log;
    QStringList m_logged;
    QString m_error;
    QString m_currentFile;
    int m_depth = 0;
};

} // namespace controlhost
