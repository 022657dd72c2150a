#include "scripthost.h"
#include "hostform.h"
#include "scriptbridge.h"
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

QJSValue toScript(QJSEngine &engine, const QVariant &v)
{
    if (!v.isValid())
        return QJSValue(QJSValue::NullValue);
    switch (v.typeId()) {
    case QMetaType::QFont:
        return QJSValue(displayText(v));
    case QMetaType::QImage: case QMetaType::QPixmap: {
        const QString t = displayText(v);
        return t == QLatin1String("(none)") ? QJSValue(QJSValue::NullValue) : QJSValue(t);
    }
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Float: case QMetaType::Double:
        return QJSValue(v.toDouble());
    case QMetaType::QVariantList: {
        const QVariantList list = v.toList();
        QJSValue array = engine.newArray(uint(list.size()));
        for (int i = 0; i < list.size(); ++i)
            array.setProperty(quint32(i), toScript(engine, list[i]));
        return array;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = v.toMap();
        QJSValue object = engine.newObject();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.setProperty(it.key(), toScript(engine, it.value()));
        return object;
    }
    default:
        break;
    }
    if (v.metaType().flags() & QMetaType::IsEnumeration)
        return QJSValue(double(v.toLongLong()));
    return engine.toScriptValue(v);
}

// A script's value as a variant: null and undefined are "nothing" (no
// picture, empty text) rather than the text "null".
QVariant fromScript(const QJSValue &v)
{
    if (v.isNull() || v.isUndefined())
        return QVariant(QString());
    return v.toVariant();
}

int ownMethodOffset() { return QWidget::staticMetaObject.methodCount(); }
int ownPropertyOffset() { return QWidget::staticMetaObject.propertyCount(); }

const QStringList kPseudo { QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                            QStringLiteral("Height"), QStringLiteral("Tag") };

int findProperty(const QMetaObject *mo, const QString &name)
{
    for (int i = ownPropertyOffset(); i < mo->propertyCount(); ++i)
        if (QString::fromLatin1(mo->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool isCallable(const QMetaMethod &m)
{
    return m.access() == QMetaMethod::Public
        && (m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot);
}

QList<QMetaMethod> findMethods(const QMetaObject *mo, const QString &name)
{
    QList<QMetaMethod> out;
    for (int i = ownMethodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (isCallable(m) && QString::fromLatin1(m.name()).compare(name, Qt::CaseInsensitive) == 0)
            out << m;
    }
    return out;
}

bool hasDispatch(const QMetaObject *mo)
{
    return mo->indexOfMethod("invoke(QVariant,QVariantList,int)") >= 0;
}

QString hex32(qint64 code) { return QStringLiteral("0x") + QStringLiteral("%1").arg(quint32(code), 8, 16, QLatin1Char('0')).toUpper(); }

} // namespace

// ---------------------------------------------------------------- ScriptHost

ScriptHost::ScriptHost(HostForm &form, QObject *parent)
    : QObject(parent), m_form(form)
{
    m_engine.installExtensions(QJSEngine::ConsoleExtension);
    m_bridge = new ScriptBridge(*this, form);
    QJSValue bridge = m_engine.newQObject(m_bridge);
    QJSEngine::setObjectOwnership(m_bridge, QJSEngine::CppOwnership);
    m_engine.globalObject().setProperty(QStringLiteral("form"), bridge);
    m_makeControl = m_engine.evaluate(QString::fromUtf8(kPrelude)).call({bridge});
    m_engine.evaluate(QString::fromUtf8(kHelpers)).call({m_engine.globalObject()});

    form.events().setHandler([this](RaisedEvent &e) { onEvent(e); });
    connect(&form, &HostForm::controlsChanged, this, &ScriptHost::syncGlobals);
    syncGlobals();
}

ScriptHost::~ScriptHost()
{
    m_form.events().setHandler({});
    delete m_bridge;
}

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

void ScriptHost::defineControl(const QString &name)
{
    m_engine.globalObject().setProperty(name, m_makeControl.call({QJSValue(name)}));
}

bool ScriptHost::runFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return run(QString::fromUtf8(f.readAll()), path);
}

bool ScriptHost::run(const QString &source, const QString &fileName)
{
    m_error.clear();
    m_currentFile = fileName;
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
    if (text.isEmpty())
        text = exception.toString();
    m_error = QStringLiteral("%1:%2: %3%4").arg(file.isEmpty() ? m_currentFile : QFileInfo(file).fileName()).arg(line)
                  .arg(where.isEmpty() ? QString() : where + QStringLiteral(": "), text);
}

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
    const bool logged = m_logged.isEmpty() || m_logged.contains(e.name, Qt::CaseInsensitive);
    // The line takes its place when the event is raised; events raised by
    // the handlers come after it.
    const qsizetype at = m_log.size();
    if (logged)
        m_log << eventLine(e);

    QList<QJSValue> handlers = m_handlers.values((e.control + QLatin1Char('.') + e.name).toLower());
    std::reverse(handlers.begin(), handlers.end()); // QMultiHash gives the latest first
    const QJSValue named = m_engine.globalObject().property(e.control + QLatin1Char('_') + e.name);
    if (named.isCallable())
        handlers.prepend(named);
    if (!handlers.isEmpty()) {
        QJSValue arg = m_engine.newObject();
        for (int a = 0; a < e.args.size(); ++a)
            arg.setProperty(e.argNames[a], toScript(m_engine, e.args[a]));
        for (QJSValue &h : handlers) {
            const QJSValue r = h.call({arg});
            if (r.isError())
                noteError(r, QStringLiteral("in the handler of %1.%2").arg(e.control, e.name));
        }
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

// -------------------------------------------------------------- ScriptBridge

ScriptBridge::ScriptBridge(ScriptHost &host, HostForm &form) : m_host(host), m_form(form) {}

void ScriptBridge::fail(const QString &message) const
{
    m_host.engine().throwError(message);
}

QWidget *ScriptBridge::need(const QString &control) const
{
    QWidget *w = m_form.control(control);
    if (!w)
        fail(QStringLiteral("the form has no control named %1").arg(control));
    return w;
}

QJSValue ScriptBridge::classes() const
{
    QJSEngine &engine = m_host.engine();
    const auto &list = m_form.catalog().classes();
    QJSValue out = engine.newArray(uint(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        QJSValue c = engine.newObject();
        c.setProperty(QStringLiteral("progId"), list[i].progId);
        c.setProperty(QStringLiteral("classId"), list[i].classId);
        c.setProperty(QStringLiteral("className"), list[i].className);
        c.setProperty(QStringLiteral("typeLibrary"), list[i].typeLibrary);
        c.setProperty(QStringLiteral("library"), QFileInfo(list[i].libraryPath).fileName());
        out.setProperty(quint32(i), c);
    }
    return out;
}

QStringList ScriptBridge::controls() const { return m_form.controlNames(); }

QJSValue ScriptBridge::create(const QString &progIdOrClassId, const QString &name)
{
    QString why;
    QWidget *w = m_form.createControl(progIdOrClassId, name, &why);
    if (!w) {
        fail(why);
        return {};
    }
    return m_host.engine().globalObject().property(m_form.nameOf(w));
}

bool ScriptBridge::remove(const QString &name) { return m_form.removeControl(name); }

void ScriptBridge::rename(const QString &from, const QString &to)
{
    QString why;
    if (!m_form.renameControl(from, to, &why))
        fail(why);
}

QString ScriptBridge::text() const { return m_form.formText(); }

void ScriptBridge::setText(const QString &formText)
{
    QString why;
    if (!m_form.setFormText(formText, &why))
        fail(why);
}

void ScriptBridge::save(const QString &path)
{
    QString why;
    if (!m_form.saveToFile(path, &why))
        fail(why);
}

void ScriptBridge::load(const QString &path)
{
    QString why;
    if (!m_form.loadFromFile(path, &why))
        fail(why);
}

void ScriptBridge::clear() { m_form.clear(); }

QString ScriptBridge::memberKind(const QString &control, const QString &member) const
{
    QWidget *w = m_form.control(control);
    if (!w)
        return {};
    const QMetaObject *mo = w->metaObject();
    if (findProperty(mo, member) >= 0)
        return QStringLiteral("property");
    if (!findMethods(mo, member).isEmpty())
        return QStringLiteral("method");
    if (kPseudo.contains(member, Qt::CaseInsensitive))
        return QStringLiteral("pseudo");
    // Any other name goes to the dispatch table, which answers an unknown
    // one with its own "unknown name" code when called.
    if (hasDispatch(mo))
        return QStringLiteral("dispatch");
    return {};
}

QJSValue ScriptBridge::members(const QString &control) const
{
    QWidget *w = need(control);
    if (!w) return {};
    QJSEngine &engine = m_host.engine();
    const QMetaObject *mo = w->metaObject();
    QStringList props, methods;
    for (int i = ownPropertyOffset(); i < mo->propertyCount(); ++i)
        props << QString::fromLatin1(mo->property(i).name());
    for (int i = ownMethodOffset(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (isCallable(m) && !(m.attributes() & QMetaMethod::Cloned))
            methods << QString::fromLatin1(m.methodSignature());
    }
    QJSValue out = engine.newObject();
    out.setProperty(QStringLiteral("properties"), engine.toScriptValue(props));
    out.setProperty(QStringLiteral("methods"), engine.toScriptValue(methods));
    out.setProperty(QStringLiteral("events"), engine.toScriptValue(EventHub::eventSignatures(mo)));
    out.setProperty(QStringLiteral("dispatch"), hasDispatch(mo));
    return out;
}

QJSValue ScriptBridge::get(const QString &control, const QString &property)
{
    QWidget *w = need(control);
    if (!w) return {};
    const QMetaObject *mo = w->metaObject();
    const int i = findProperty(mo, property);
    if (i >= 0)
        return toScript(m_host.engine(), mo->property(i).read(w));
    const QRectF g = m_form.geometryTwips(w);
    if (property.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0) return g.left();
    if (property.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0) return g.top();
    if (property.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0) return g.width();
    if (property.compare(QLatin1String("Height"), Qt::CaseInsensitive) == 0) return g.height();
    if (property.compare(QLatin1String("Tag"), Qt::CaseInsensitive) == 0) return w->property("Tag").toString();
    fail(QStringLiteral("%1 has no property %2").arg(control, property));
    return {};
}

void ScriptBridge::set(const QString &control, const QString &property, const QJSValue &value)
{
    QWidget *w = need(control);
    if (!w) return;
    const QMetaObject *mo = w->metaObject();
    const int i = findProperty(mo, property);
    if (i >= 0) {
        const QMetaProperty p = mo->property(i);
        if (!p.isWritable()) {
            fail(QStringLiteral("%1.%2 is read-only").arg(control, QLatin1String(p.name())));
            return;
        }
        QString why;
        const QMetaEnum en = p.isEnumType() ? p.enumerator() : QMetaEnum();
        const auto v = convertValue(fromScript(value), p.metaType(), &why, p.isEnumType() ? &en : nullptr);
        if (!v) {
            fail(QStringLiteral("%1.%2: %3").arg(control, QLatin1String(p.name()), why));
            return;
        }
        if (!p.write(w, *v))
            fail(QStringLiteral("%1.%2: the control refused the value").arg(control, QLatin1String(p.name())));
        return;
    }
    if (property.compare(QLatin1String("Tag"), Qt::CaseInsensitive) == 0) {
        w->setProperty("Tag", value.toString());
        return;
    }
    if (kPseudo.contains(property, Qt::CaseInsensitive)) {
        if (!value.isNumber()) {
            fail(QStringLiteral("%1.%2 takes a number of twips").arg(control, property));
            return;
        }
        QRectF g = m_form.geometryTwips(w);
        const double n = value.toNumber();
        if (property.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0) g.moveLeft(n);
        else if (property.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0) g.moveTop(n);
        else if (property.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0) g.setWidth(n);
        else g.setHeight(n);
        m_form.setGeometryTwips(w, g);
        return;
    }
    fail(QStringLiteral("%1 has no property %2").arg(control, property));
}

QJSValue ScriptBridge::call(const QString &control, const QString &method, const QJSValue &args)
{
    QWidget *w = need(control);
    if (!w) return {};
    const int argc = args.property(QStringLiteral("length")).toInt();
    const QList<QMetaMethod> candidates = findMethods(w->metaObject(), method);
    if (candidates.isEmpty()) {
        fail(QStringLiteral("%1 has no method %2").arg(control, method));
        return {};
    }
    for (const QMetaMethod &m : candidates) {
        if (m.parameterCount() != argc)
            continue;
        if (argc > 9) {
            fail(QStringLiteral("%1.%2: too many arguments").arg(control, method));
            return {};
        }
        QVariantList values;
        for (int a = 0; a < argc; ++a) {
            const QMetaType t = m.parameterMetaType(a);
            const QVariant given = fromScript(args.property(quint32(a)));
            if (t.id() == QMetaType::QVariant) {
                values << QVariant::fromValue(given);
                continue;
            }
            QString why;
            auto v = convertValue(given, t, &why);
            if (!v) {
                fail(QStringLiteral("%1.%2: argument %3: %4").arg(control, method).arg(a + 1).arg(why));
                return {};
            }
            values << *v;
        }
        // A QVariant parameter was wrapped above, so constData() is the
        // argument itself for every parameter type.
        QGenericArgument g[10];
        for (int a = 0; a < argc; ++a)
            g[a] = QGenericArgument(m.parameterMetaType(a).name(), values[a].constData());
        QVariant result;
        bool ok;
        const bool returnsValue = m.returnMetaType().isValid() && m.returnMetaType().id() != QMetaType::Void;
        if (returnsValue) {
            result = QVariant(m.returnMetaType(), nullptr);
            ok = m.invoke(w, Qt::DirectConnection, QGenericReturnArgument(m.returnMetaType().name(), result.data()),
                          g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9]);
        } else {
            ok = m.invoke(w, Qt::DirectConnection, g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], g[8], g[9]);
        }
        if (!ok) {
            fail(QStringLiteral("%1.%2 could not be called").arg(control, method));
            return {};
        }
        if (!returnsValue)
            return QJSValue(QJSValue::UndefinedValue);
        if (result.typeId() == QMetaType::QVariant)
            result = result.value<QVariant>();
        return toScript(m_host.engine(), result);
    }
    fail(QStringLiteral("%1.%2 takes no %3 arguments").arg(control, method).arg(argc));
    return {};
}

QJSValue ScriptBridge::dispatch(const QString &control, const QJSValue &member, const QJSValue &args, int flags)
{
    QWidget *w = need(control);
    if (!w) return {};
    if (!hasDispatch(w->metaObject())) {
        fail(QStringLiteral("%1 has no dispatch interface").arg(control));
        return {};
    }
    QVariantList list;
    const int argc = args.property(QStringLiteral("length")).toInt();
    for (int a = 0; a < argc; ++a)
        list << args.property(quint32(a)).toVariant();
    QVariant id = member.isNumber() ? QVariant(member.toInt()) : QVariant(member.toString());
    QVariantMap r;
    QMetaObject::invokeMethod(w, "invoke", Qt::DirectConnection, Q_RETURN_ARG(QVariantMap, r),
                              Q_ARG(QVariant, id), Q_ARG(QVariantList, list), Q_ARG(int, flags));
    const qint64 code = r.value(QStringLiteral("code")).toLongLong();
    if (code != 0) {
        const QString text = QStringLiteral("%1.%2: %3 (%4)").arg(control, member.toString(),
                                                               r.value(QStringLiteral("description")).toString(), hex32(code));
        QJSValue error = m_host.engine().newErrorObject(QJSValue::GenericError, text);
        error.setProperty(QStringLiteral("code"), double(quint32(code)));
        error.setProperty(QStringLiteral("description"), r.value(QStringLiteral("description")).toString());
        m_host.engine().throwError(error);
        return {};
    }
    return toScript(m_host.engine(), r.value(QStringLiteral("result")));
}

QString ScriptBridge::settings(const QString &control)
{
    QWidget *w = need(control);
    return w ? m_form.saveSettings(w) : QString();
}

void ScriptBridge::loadSettings(const QString &control, const QString &text)
{
    QWidget *w = need(control);
    QString why;
    if (w && !m_form.loadSettings(w, text, &why))
        fail(QStringLiteral("%1: %2").arg(control, why));
}

void ScriptBridge::on(const QString &control, const QString &event, const QJSValue &handler)
{
    QWidget *w = need(control);
    if (!w) return;
    if (!handler.isCallable()) {
        fail(QStringLiteral("%1.on(%2): the handler is not a function").arg(control, event));
        return;
    }
    bool known = false;
    for (const QString &sig : EventHub::eventSignatures(w->metaObject()))
        known = known || sig.section(QLatin1Char('('), 0, 0).compare(event, Qt::CaseInsensitive) == 0;
    if (!known) {
        fail(QStringLiteral("%1 raises no event %2").arg(control, event));
        return;
    }
    m_host.addHandler(m_form.nameOf(w), event, handler);
}

QStringList ScriptBridge::events() const { return m_host.eventLog(); }
void ScriptBridge::clearEvents() { m_host.clearEventLog(); }
void ScriptBridge::logEvents(const QStringList &names) { m_host.setLoggedEvents(names); }
void ScriptBridge::log(const QString &text) { m_host.appendLog(QStringLiteral("# ") + text); }

void ScriptBridge::mouse(int type, const QString &control, int button, int buttons, double x, double y, int shift)
{
    Q_UNUSED(buttons);
    QWidget *w = need(control);
    if (!w) return;
    QWidget *top = w->window();
    QWindow *window = top->windowHandle();
    if (!window || !top->isVisible()) {
        fail(QStringLiteral("%1 is not on a shown form").arg(control));
        return;
    }
    const QPointF at = (x < 0 || y < 0) ? QPointF(w->rect().center()) : shop::twips::toPixelsF(QPointF(x, y));
    // Through the window, as the window system delivers it: Qt then gives
    // the focus on a press, keeps sending a drag to the widget it began
    // on and picks the innermost widget under the point.
    const QPoint inWindow = w->mapTo(top, at.toPoint());
    Qt::KeyboardModifiers mods;
    if (shift & 1) mods |= Qt::ShiftModifier;
    if (shift & 2) mods |= Qt::ControlModifier;
    if (shift & 4) mods |= Qt::AltModifier;
    const Qt::MouseButton b = button == 2 ? Qt::RightButton : button == 4 ? Qt::MiddleButton : Qt::LeftButton;
    if (type == QEvent::MouseButtonPress)
        QTest::mousePress(window, b, mods, inWindow);
    else if (type == QEvent::MouseButtonRelease)
        QTest::mouseRelease(window, b, mods, inWindow);
    else
        QTest::mouseMove(window, inWindow);
}

void ScriptBridge::mouseDown(const QString &c, int button, double x, double y, int shift)
{
    mouse(QEvent::MouseButtonPress, c, button, button, x, y, shift);
}

void ScriptBridge::mouseUp(const QString &c, int button, double x, double y, int shift)
{
    mouse(QEvent::MouseButtonRelease, c, button, 0, x, y, shift);
}

void ScriptBridge::mouseMove(const QString &c, int buttons, double x, double y, int shift)
{
    mouse(QEvent::MouseMove, c, 0, buttons, x, y, shift);
}

void ScriptBridge::click(const QString &c, double x, double y)
{
    mouseDown(c, 1, x, y);
    mouseUp(c, 1, x, y);
}

void ScriptBridge::keyEvent(int type, const QString &control, const QString &key)
{
    QWidget *w = need(control);
    if (!w) return;
    const QKeySequence seq = QKeySequence::fromString(key);
    if (seq.isEmpty() || seq[0].key() == Qt::Key_unknown) {
        fail(QStringLiteral("\"%1\" is not a key (\"Space\", \"Return\", \"Alt+S\", \"F2\")").arg(key));
        return;
    }
    QWindow *window = w->window()->windowHandle();
    if (!window || !w->window()->isVisible()) {
        fail(QStringLiteral("%1 is not on a shown form").arg(control));
        return;
    }
    // Keys go to the window like typed keys: to the widget with the focus,
    // through the window's shortcuts (access keys) first.
    const QKeyCombination k = seq[0];
    if (type == QEvent::KeyPress)
        QTest::keyPress(window, k.key(), k.keyboardModifiers());
    else
        QTest::keyRelease(window, k.key(), k.keyboardModifiers());
}

void ScriptBridge::keyDown(const QString &c, const QString &key) { keyEvent(QEvent::KeyPress, c, key); }
void ScriptBridge::keyUp(const QString &c, const QString &key) { keyEvent(QEvent::KeyRelease, c, key); }
void ScriptBridge::key(const QString &c, const QString &k)
{
    keyDown(c, k);
    keyUp(c, k);
}

void ScriptBridge::focus(const QString &control)
{
    if (control.isEmpty()) { // no control keeps the focus
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        QApplication::processEvents();
        return;
    }
    if (QWidget *w = need(control)) {
        w->window()->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
}

void ScriptBridge::wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
    loop.exec();
}

void ScriptBridge::screenshot(const QString &control, const QString &path)
{
    QWidget *w = control.isEmpty() ? static_cast<QWidget *>(&m_form)
               : control == QLatin1String("*") ? m_form.window() : need(control);
    if (!w) return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QRect area = w->rect();
    if (w == &m_form) { // the controls with a margin, not the empty rest of the form
        QRect bounds;
        for (const QString &n : m_form.controlNames())
            bounds |= m_form.control(n)->geometry();
        if (!bounds.isEmpty())
            area = bounds.adjusted(-8, -8, 8, 8) & m_form.rect();
    }
    if (!w->grab(area).save(path))
        fail(QStringLiteral("%1: the picture could not be written").arg(path));
}

void ScriptBridge::quit(int code)
{
    QCoreApplication::exit(code);
}

QString ScriptBridge::env(const QString &name) const
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

} // namespace controlhost
