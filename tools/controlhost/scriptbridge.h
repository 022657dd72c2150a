#pragma once
#include <QJSValue>
#include <QObject>
#include <QStringList>

class QWidget;

namespace controlhost {

class HostForm;
class ScriptHost;

/// What scripts call into: the object behind the global `form` and behind
/// every control's member access. Failures are thrown into the script as
/// errors with a message that names the control and the member.
class ScriptBridge : public QObject
{
    Q_OBJECT
public:
    ScriptBridge(ScriptHost &host, HostForm &form);

    // Form.
    Q_INVOKABLE QJSValue classes() const;
    Q_INVOKABLE QStringList controls() const;
    Q_INVOKABLE QJSValue create(const QString &progIdOrClassId, const QString &name = {});
    Q_INVOKABLE bool remove(const QString &name);
    Q_INVOKABLE void rename(const QString &from, const QString &to);
    Q_INVOKABLE QString text() const;
    Q_INVOKABLE void setText(const QString &formText);
    Q_INVOKABLE void save(const QString &path);
    Q_INVOKABLE void load(const QString &path);
    Q_INVOKABLE void clear();

    // Members of a control.
    /// "property", "method", "dispatch" (the printer list's interface),
    /// "pseudo" (place and tag kept by the form) or "" for an unknown name.
    Q_INVOKABLE QString memberKind(const QString &control, const QString &member) const;
    Q_INVOKABLE QJSValue members(const QString &control) const;
    Q_INVOKABLE QJSValue get(const QString &control, const QString &property);
    Q_INVOKABLE void set(const QString &control, const QString &property, const QJSValue &value);
    Q_INVOKABLE QJSValue call(const QString &control, const QString &method, const QJSValue &args);
    /// A member of the dispatch interface by name or id; throws its result
    /// code and description on failure.
    Q_INVOKABLE QJSValue dispatch(const QString &control, const QJSValue &member, const QJSValue &args, int flags = 0);
    Q_INVOKABLE QString settings(const QString &control);
    Q_INVOKABLE void loadSettings(const QString &control, const QString &text);

    // Events.
    Q_INVOKABLE void on(const QString &control, const QString &event, const QJSValue &handler);
    Q_INVOKABLE QStringList events() const;
    Q_INVOKABLE void clearEvents();
    Q_INVOKABLE void logEvents(const QStringList &names);
    Q_INVOKABLE void log(const QString &text);

    // Input, as the user gives it: positions in twips from the control's corner.
    Q_INVOKABLE void mouseDown(const QString &control, int button = 1, double x = -1, double y = -1, int shift = 0);
    Q_INVOKABLE void mouseUp(const QString &control, int button = 1, double x = -1, double y = -1, int shift = 0);
    Q_INVOKABLE void mouseMove(const QString &control, int buttons = 0, double x = -1, double y = -1, int shift = 0);
    Q_INVOKABLE void click(const QString &control, double x = -1, double y = -1);
    Q_INVOKABLE void keyDown(const QString &control, const QString &key);
    Q_INVOKABLE void keyUp(const QString &control, const QString &key);
    Q_INVOKABLE void key(const QString &control, const QString &key);
    Q_INVOKABLE void focus(const QString &control);

    // Running. screenshot("", file) takes the form's controls, screenshot("*", file) the whole window.
    Q_INVOKABLE void wait(int milliseconds);
    Q_INVOKABLE void screenshot(const QString &control, const QString &path);
    Q_INVOKABLE QString env(const QString &name) const;
    /// Ends the program's event loop (in the window) with an exit code.
    Q_INVOKABLE void quit(int code = 0);

private:
    QWidget *need(const QString &control) const;
    void fail(const QString &message) const;
    void mouse(int type, const QString &control, int button, int buttons, double x, double y, int shift);
    void keyEvent(int type, const QString &control, const QString &key);

    ScriptHost &m_host;
    HostForm &m_form;
};

} // namespace controlhost
