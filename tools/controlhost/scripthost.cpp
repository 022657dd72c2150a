/*
 * Runs scripts in one JavaScript engine against the host form and carries the form's events to
 * script handlers. The constructor exposes a ScriptBridge as the global form, turns each control
 * name into a global proxy built by the prelude, and adds the check helpers. syncGlobals keeps
 * those globals in step whenever the form's controls change. run keeps the first error as
 * file:line: message. onEvent logs each raised event, calls its handlers and writes by-reference
 * arguments back into the event.
 */
#include "scripthost.h"
#include "hostform.h"
#include "scriptbridge.h"
#include "scriptvalues.h"
#include "valuetext.h"

#include "shared/twips.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeySequence>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>
#include <QUrl>
#include <QWidget>

namespace controlhost {

namespace {

// Controls as script objects: a Proxy that asks the bridge what a member is
// on every access, so properties, methods and dispatch members read as
// plain members and a misspelt one fails loudly instead of creating an
// expando nobody reads.
const char *kPrelude = R"JS(
(function (bridge) {
    function makeControl(name) {
        return new Proxy({}, {
            get: function (target, key) {
                if (typeof key !== 'string') return undefined;
                if (key === 'Name') return name;
                if (key === 'toString') return function () { return '[control ' + name + ']'; };
                if (key === 'on') return function (ev, fn) { bridge.on(name, ev, fn); };
                if (key === 'settings') return function () { return bridge.settings(name); };
                if (key === 'loadSettings') return function (t) { bridge.loadSettings(name, t); };
                if (key === 'members') return function () { return bridge.members(name); };
                if (key === 'dispatch') return function (member, args, flags) { return bridge.dispatch(name, member, args || [], flags || 0); };
                var kind = bridge.memberKind(name, key);
                if (kind === 'property' || kind === 'pseudo') return bridge.get(name, key);
                if (kind === 'method') return function () { return bridge.call(name, key, Array.prototype.slice.call(arguments)); };
                if (kind === 'dispatch') return function () { return bridge.dispatch(name, key, Array.prototype.slice.call(arguments), 0); };
                if (key === 'then') return undefined;
                throw new TypeError(name + ' has no member ' + key);
            },
            set: function (target, key, value) { bridge.set(name, key, value); return true; },
            has: function (target, key) { return bridge.memberKind(name, key) !== ''; }
        });
    }
    return makeControl;
})
)JS";

// Installs check, checkEqual and checkThrows on the object passed in. checkEqual compares JSON
// text, so key order and number formatting count. checkThrows returns the caught error when its
// message matches the optional pattern.
const char *kHelpers = R"JS(
(function (global) {
    global.check = function (cond, message) {
        if (!cond) throw new Error('check failed: ' + (message || 'condition is false'));
    };
    global.checkEqual = function (actual, expected, message) {
        var a = JSON.stringify(actual), e = JSON.stringify(expected);
        if (a !== e) throw new Error('check failed: ' + (message ? message + ': ' : '') + a + ' is not ' + e);
    };
    global.checkThrows = function (fn, pattern, message) {
        try { fn(); } catch (err) {
            if (pattern && !new RegExp(pattern).test(String(err.message)))
                throw new Error('check failed: ' + (message ? message + ': ' : '') + 'error "' + err.message + '" does not match ' + pattern);
            return err;
        }
        throw new Error('check failed: ' + (message || 'no error was raised'));
    };
})
)JS";

} // namespace

// ---------------------------------------------------------------- ScriptHost

ScriptHost::ScriptHost(HostForm &form, QObject *parent)
    : QObject(parent), m_form(form)
{
    // ConsoleExtension gives scripts console.log and the related functions.
    m_engine.installExtensions(QJSEngine::ConsoleExtension);
    // The bridge must exist before the prelude runs, because makeControl captures it as the object
    // every proxy calls.
    m_bridge = new ScriptBridge(*this, form);
    QJSValue bridge = m_engine.newQObject(m_bridge);
    // C++ ownership keeps the engine from deleting the bridge, which the destructor deletes
    // instead.
    QJSEngine::setObjectOwnership(m_bridge, QJSEngine::CppOwnership);
    m_engine.globalObject().setProperty(QStringLiteral("form"), bridge);
    m_makeControl = m_engine.evaluate(QString::fromUtf8(kPrelude)).call({bridge});
    m_engine.evaluate(QString::fromUtf8(kHelpers)).call({m_engine.globalObject()});

    // Every event the form raises goes through onEvent.
    form.events().setHandler([this](RaisedEvent &e) { onEvent(e); });
    connect(&form, &HostForm::controlsChanged, this, &ScriptHost::syncGlobals);
    // Defines globals for the controls already on the form, since controlsChanged only covers
    // later changes.
    syncGlobals();
}

ScriptHost::~ScriptHost()
{
    // The handler is cleared first, so no event raised during teardown reaches this host or the
    // deleted bridge.
    m_form.events().setHandler({});
    delete m_bridge;
}

// Deletes the globals of controls that are gone and defines globals for new names. Existing
// proxies are left in place, so a script's reference to an unchanged control keeps working, while
// a renamed control loses its old global and gets a new one.
void ScriptHost::syncGlobals()
{
    QJSValue global = m_engine.globalObject();
    const QStringList names = m_form.controlNames();
    for (const QString &old : std::as_const(m_globals))
        if (!names.contains(old))
            global.deleteProperty(old);
    for (const QString &n : names)
        if (!m_globals.contains(n))
            defineControl(n);
    m_globals = names;
}

// The proxy holds only the name, so every access goes through the bridge and sees the control as
// it is at that moment.
void ScriptHost::defineControl(const QString &name)
{
    m_engine.globalObject().setProperty(name, m_makeControl.call({QJSValue(name)}));
}

// A file that cannot be opened sets the error to path: reason and returns false without running
// anything. The file content is read as UTF-8.
bool ScriptHost::runFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return run(QString::fromUtf8(f.readAll()), path);
}

// Returns true when no error was noted during the run. This includes errors from handlers of
// events that the script caused, which noteError records while m_depth is above zero.
bool ScriptHost::run(const QString &source, const QString &fileName)
{
    m_error.clear();
    m_currentFile = fileName;
    // m_depth tells onEvent whether a script is running. Events raised outside any run report
    // their errors to the log at once.
    ++m_depth;
    const QJSValue result = m_engine.evaluate(source, fileName);
    --m_depth;
    if (result.isError())
        noteError(result, QString());
    return m_error.isEmpty();
}

void ScriptHost::noteError(const QJSValue &exception, const QString &where)
{
    if (!m_error.isEmpty())
        return; // the first failure is the one worth reading
    QString file = exception.property(QStringLiteral("fileName")).toString();
    int line = exception.property(QStringLiteral("lineNumber")).toInt();
    // A failed check is thrown inside the helpers, which have no file: the
    // line worth showing is the first frame of the script itself.
    const QStringList frames = exception.property(QStringLiteral("stack")).toString().split(QLatin1Char('\n'));
    for (const QString &frame : frames) {
        const QString where = frame.section(QLatin1Char('@'), -1);
        const QString frameFile = where.section(QLatin1Char(':'), 0, -2);
        if (!frameFile.isEmpty()) {
            file = QUrl(frameFile).isLocalFile() ? QUrl(frameFile).toLocalFile() : frameFile;
            line = where.section(QLatin1Char(':'), -1).toInt();
            break;
        }
    }
    QString text = exception.property(QStringLiteral("message")).toString();
    // A thrown value that is not an Error has no message, so its string form is used instead.
    if (text.isEmpty())
        text = exception.toString();
    m_error = QStringLiteral("%1:%2: %3%4").arg(file.isEmpty() ? m_currentFile : QFileInfo(file).fileName()).arg(line)
                  .arg(where.isEmpty() ? QString() : where + QStringLiteral(": "), text);
}

// The key is lowercased, so control and event names match regardless of case. Several handlers may
// share a key, and all of them are called.
void ScriptHost::addHandler(const QString &control, const QString &event, const QJSValue &fn)
{
    m_handlers.insert((control + QLatin1Char('.') + event).toLower(), fn);
}

void ScriptHost::appendLog(const QString &line)
{
    m_log << line;
    emit logged(line);
}

void ScriptHost::onEvent(RaisedEvent &e)
{
    // With an empty filter every event is logged; otherwise only the named events are, compared
    // case-insensitively.
    const bool logged = m_logged.isEmpty() || m_logged.contains(e.name, Qt::CaseInsensitive);
    // The line takes its place when the event is raised; events raised by
    // the handlers come after it.
    const qsizetype at = m_log.size();
    if (logged)
        m_log << eventLine(e);

    QList<QJSValue> handlers = m_handlers.values((e.control + QLatin1Char('.') + e.name).toLower());
    std::reverse(handlers.begin(), handlers.end()); // QMultiHash gives the latest first
    // A global function named Control_Event, such as Command1_Click, runs before the handlers
    // added with on().
    const QJSValue named = m_engine.globalObject().property(e.control + QLatin1Char('_') + e.name);
    if (named.isCallable())
        handlers.prepend(named);
    if (!handlers.isEmpty()) {
        // All handlers share one argument object with a property per event argument, so a change
        // made by one handler is seen by the next.
        QJSValue arg = m_engine.newObject();
        for (int a = 0; a < e.args.size(); ++a)
            arg.setProperty(e.argNames[a], toScript(m_engine, e.args[a]));
        for (QJSValue &h : handlers) {
            const QJSValue r = h.call({arg});
            // A failing handler is recorded, but the remaining handlers still run.
            if (r.isError())
                noteError(r, QStringLiteral("in the handler of %1.%2").arg(e.control, e.name));
        }
        // By-reference arguments are read back from the object, converted to the type of the
        // raised value and stored in e.after. A value that does not convert is recorded as a
        // TypeError that names the argument.
        for (int a = 0; a < e.args.size(); ++a) {
            if (!e.byRef[a])
                continue;
            QString why;
            auto v = convertValue(fromScript(arg.property(e.argNames[a])), e.args[a].metaType(), &why);
            if (v)
                e.after[a] = *v;
            else
                noteError(m_engine.newErrorObject(QJSValue::TypeError, e.argNames[a] + QStringLiteral(": ") + why),
                          QStringLiteral("in the handler of %1.%2").arg(e.control, e.name));
        }
    }
    if (logged) {
        // The placeholder is rewritten so that the logged line shows the event as the handlers
        // left it, and only then is the line announced.
        m_log[at] = eventLine(e);
        emit this->logged(m_log[at]);
    }
    // With no script running (the user clicked in the window) nobody would
    // read the failure later: it goes to the log at once.
    if (m_depth == 0 && !m_error.isEmpty()) {
        appendLog(QStringLiteral("! ") + m_error);
        m_error.clear();
    }
}

} // namespace controlhost
