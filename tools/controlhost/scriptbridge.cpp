/*
 * Turns script calls on the global form object and on control proxies into operations on the host
 * form and its controls. Member lookups use each control's meta-object, starting after the members
 * QWidget declares, and match names without regard to case. Properties and method arguments are
 * converted between script values and the control's types. The names Left, Top, Width, Height and
 * Tag fall back to the form's geometry in twips and to a dynamic property on the widget. Every
 * failure goes through fail(), which sets a pending script exception while the C++ method returns
 * a default value. Mouse and key input is sent to the control's top-level window through QTest, so
 * Qt routes it as it routes real input.
 */
#include "scriptbridge.h"
#include "hostform.h"
#include "scripthost.h"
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

// Members declared by QWidget and its bases are skipped because lookups start after the last of
// them. Only members that the control's own classes add can be reached.
int ownMethodOffset() { return QWidget::staticMetaObject.methodCount(); }
int ownPropertyOffset() { return QWidget::staticMetaObject.propertyCount(); }

const QStringList kPseudo { QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                            QStringLiteral("Height"), QStringLiteral("Tag") };

// Returns the index of the first added property whose name matches case-insensitively, or -1. For
// example, "caption" finds "Caption".
int findProperty(const QMetaObject *mo, const QString &name)
{
    for (int i = ownPropertyOffset(); i < mo->propertyCount(); ++i)
        if (QString::fromLatin1(mo->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}


// Collects every added method that passes isCallable and matches by name without regard to case,
// in meta-object order. Overloads and the clones that Qt generates for default arguments are
// included, and call() picks among them by argument count.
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

// A control has a dispatch interface when it declares invoke(QVariant,QVariantList,int).
// dispatch() calls that method with a member, the arguments and the flags.
bool hasDispatch(const QMetaObject *mo)
{
    return mo->indexOfMethod("invoke(QVariant,QVariantList,int)") >= 0;
}

// Formats the low 32 bits as eight upper-case hex digits: 255 gives 0x000000FF and -1 gives
// 0xFFFFFFFF.
QString hex32(qint64 code) { return QStringLiteral("0x") + QStringLiteral("%1").arg(quint32(code), 8, 16, QLatin1Char('0')).toUpper(); }

} // namespace

// -------------------------------------------------------------- ScriptBridge

ScriptBridge::ScriptBridge(ScriptHost &host, HostForm &form) : m_host(host), m_form(form) {}

// throwError only sets a pending exception in the engine and C++ execution goes on. Every caller
// therefore returns right after calling this, and the script sees the error once the invokable
// returns.
void ScriptBridge::fail(const QString &message) const
{
    m_host.engine().throwError(message);
}

// Looks the control up by name on the form. When there is none, it throws into the script and
// returns null, which callers test before touching the widget.
QWidget *ScriptBridge::need(const QString &control) const
{
    QWidget *w = m_form.control(control);
    if (!w)
        fail(QStringLiteral("the form has no control named %1").arg(control));
    return w;
}

// Builds a script array with one object per class in the form's catalog. The library entry holds
// only the file name of the library path, without its folder.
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

// On success, returns the script object that the host defines as a global under the control's
// final name from nameOf. An empty name therefore still yields the object for whatever name the
// form chose.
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

// Returns the form's answer instead of throwing, so a script can test whether a control of that
// name was removed.
bool ScriptBridge::remove(const QString &name) { return m_form.removeControl(name); }

void ScriptBridge::rename(const QString &from, const QString &to)
{
    QString why;
    if (!m_form.renameControl(from, to, &why))
        fail(why);
}

QString ScriptBridge::text() const { return m_form.formText(); }

// Replaces the form from its text form; when the form refuses, its reason is thrown as the script
// error.
void ScriptBridge::setText(const QString &formText)
{
    QString why;
    if (!m_form.setFormText(formText, &why))
        fail(why);
}

// save and load pass the form's own failure reason straight to the script as the error message.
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

// Classifies a member in a fixed order: a real property, then a callable method, then one of the
// five names the form keeps, then any name at all when the control has a dispatch interface.
// Because of this order, a property named Left on the control hides the geometry pseudo-property.
// An unknown control gives an empty string rather than an error, which the script proxy's has trap
// relies on.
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

// Lists added properties by name and methods by full signature, leaving out Qt's default-argument
// clones so each method shows once. It also lists the control's event signatures and says whether
// the control has a dispatch interface.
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

// A real property is read through the meta-object and converted for the script. Otherwise the four
// position names give the form's geometry of the control in twips, and Tag gives the widget's Tag
// dynamic property as a string, which is empty when it was never set.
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

// Writes in the same order as get(): a real property first, then Tag, then the geometry names.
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
        // A value that does not convert is thrown with convertValue's reason, and no write is
        // attempted.
        if (!v) {
            fail(QStringLiteral("%1.%2: %3").arg(control, QLatin1String(p.name()), why));
            return;
        }
        if (!p.write(w, *v))
            fail(QStringLiteral("%1.%2: the control refused the value").arg(control, QLatin1String(p.name())));
        return;
    }
    // Tag is stored as a string dynamic property. It is handled before the number test below, so
    // any value is accepted and converted with toString.
    if (property.compare(QLatin1String("Tag"), Qt::CaseInsensitive) == 0) {
        w->setProperty("Tag", value.toString());
        return;
    }
    // Only numbers are accepted. Left and Top move the rectangle and keep its size, while Width
    // and Height resize it and keep its top-left corner. Starting from (100, 200, 1440 x 720),
    // Left = 300 gives (300, 200, 1440 x 720) and Width = 2880 gives (100, 200, 2880 x 720).
    if (kPseudo.contains(property, Qt::CaseInsensitive)) {
        if (!value.isNumber()) {
            fail(QStringLiteral("%1.%2 takes a number of twips").arg(control, property));
            return;
        }
        QRectF g = m_form.geometryTwips(w);
        const double n = value.toNumber();
        // Tag has already returned above, so the final else can only be Height.
        if (property.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0) g.moveLeft(n);
        else if (property.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0) g.moveTop(n);
        else if (property.compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0) g.setWidth(n);
        else g.setHeight(n);
        m_form.setGeometryTwips(w, g);
        return;
    }
    fail(QStringLiteral("%1 has no property %2").arg(control, property));
}

// Tries the candidates in meta-object order and uses the first whose parameter count equals the
// script's argument count; with no such method it throws. A conversion failure on that candidate
// throws at once, so a later overload with the same count is not tried.
QJSValue ScriptBridge::call(const QString &control, const QString &method, const QJSValue &args)
{
    QWidget *w = need(control);
    if (!w) return {};
    // args is a script array, and its length property gives the count. When args has no length,
    // the count is 0.
    const int argc = args.property(QStringLiteral("length")).toInt();
    const QList<QMetaMethod> candidates = findMethods(w->metaObject(), method);
    if (candidates.isEmpty()) {
        fail(QStringLiteral("%1 has no method %2").arg(control, method));
        return {};
    }
    for (const QMetaMethod &m : candidates) {
        if (m.parameterCount() != argc)
            continue;
        // QMetaMethod::invoke takes at most ten generic arguments, and counts above nine are
        // refused here.
        if (argc > 9) {
            fail(QStringLiteral("%1.%2: too many arguments").arg(control, method));
            return {};
        }
        QVariantList values;
        for (int a = 0; a < argc; ++a) {
            const QMetaType t = m.parameterMetaType(a);
            const QVariant given = fromScript(args.property(quint32(a)));
            // A QVariant parameter takes the script value unconverted, wrapped in a second
            // QVariant.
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
        // Each generic argument points into values, which stays alive until invoke returns. Unused
        // slots are left empty.
        for (int a = 0; a < argc; ++a)
            g[a] = QGenericArgument(m.parameterMetaType(a).name(), values[a].constData());
        QVariant result;
        bool ok;
        // An invalid or void return type means there is nothing to receive. Otherwise result is
        // default-constructed with the return type, so invoke has storage to write into.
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
        // A method that returns QVariant leaves a QVariant inside result. It is unwrapped here so
        // the script gets the inner value.
        if (result.typeId() == QMetaType::QVariant)
            result = result.value<QVariant>();
        return toScript(m_host.engine(), result);
    }
    // Reached when methods of that name exist but none takes argc parameters, for example when a
    // one-parameter method is called with two arguments.
    fail(QStringLiteral("%1.%2 takes no %3 arguments").arg(control, method).arg(argc));
    return {};
}

// Arguments go in as plain QVariants from toVariant, without the type conversion that call() does.
// The member is passed as an int id when the script gives a number and as a name otherwise. invoke
// answers with a map, whose code, description and result entries are read below.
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
    // Any nonzero code becomes a script Error whose message reads like Ctl.Member: description
    // (0x...). The error also carries code, as an unsigned 32-bit number, and the description as
    // properties, so a script can catch it and test err.code.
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

// Returns the form's settings text for the control. The result is empty when the control is
// missing, in which case need has already thrown.
QString ScriptBridge::settings(const QString &control)
{
    QWidget *w = need(control);
    return w ? m_form.saveSettings(w) : QString();
}

// need() throws for a missing control, and the w test keeps the form from being asked about it.
void ScriptBridge::loadSettings(const QString &control, const QString &text)
{
    QWidget *w = need(control);
    QString why;
    if (w && !m_form.loadSettings(w, text, &why))
        fail(QStringLiteral("%1: %2").arg(control, why));
}

// Checks the event name, case-insensitively, against the part before the parenthesis of each event
// signature the control raises, so "click" matches Click(int). The handler is stored under the
// form's own name for the control, so a differently cased control name still lands on the same
// key.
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

// The event log calls go straight to the host. Log lines written by scripts are marked with a
// leading "# ".
QStringList ScriptBridge::events() const { return m_host.eventLog(); }
void ScriptBridge::clearEvents() { m_host.clearEventLog(); }
void ScriptBridge::logEvents(const QStringList &names) { m_host.setLoggedEvents(names); }
void ScriptBridge::log(const QString &text) { m_host.appendLog(QStringLiteral("# ") + text); }

// A negative x or y aims at the widget's centre in pixels. Otherwise x and y are twips from the
// control's corner, and they are turned into pixels before being mapped into the window.
void ScriptBridge::mouse(int type, const QString &control, int button, int buttons, double x, double y, int shift)
{
    Q_UNUSED(buttons);
    QWidget *w = need(control);
    if (!w) return;
    QWidget *top = w->window();
    QWindow *window = top->windowHandle();
    // Synthetic input needs a native window that is shown, so a hidden form is reported as an
    // error instead.
    if (!window || !top->isVisible()) {
        fail(QStringLiteral("%1 is not on a shown form").arg(control));
        return;
    }
    const QPointF at = (x < 0 || y < 0) ? QPointF(w->rect().center()) : shop::twips::toPixelsF(QPointF(x, y));
    // Through the window, as the window system delivers it: Qt then gives
    // the focus on a press, keeps sending a drag to the widget it began
    // on and picks the innermost widget under the point.
    const QPoint inWindow = w->mapTo(top, at.toPoint());
    // shift is a bit set: 1 is Shift, 2 is Control and 4 is Alt, so 5 means Shift+Alt. For button,
    // 2 is right, 4 is middle and any other value is left.
    Qt::KeyboardModifiers mods;
    if (shift & 1) mods |= Qt::ShiftModifier;
    if (shift & 2) mods |= Qt::ControlModifier;
    if (shift & 4) mods |= Qt::AltModifier;
    const Qt::MouseButton b = button == 2 ? Qt::RightButton : button == 4 ? Qt::MiddleButton : Qt::LeftButton;
    // Any type other than press or release is sent as a move, which carries no button or
    // modifiers.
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

// A click is a left press followed by a release at the same point, with no modifiers.
void ScriptBridge::click(const QString &c, double x, double y)
{
    mouseDown(c, 1, x, y);
    mouseUp(c, 1, x, y);
}

// Only the first key of the sequence is sent, together with its modifiers, so "Alt+S" sends S with
// Alt held. A string that parses to nothing, or to an unknown key, is thrown with examples of
// accepted names.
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
// Sends a press and then a release of the same key.
void ScriptBridge::key(const QString &c, const QString &k)
{
    keyDown(c, k);
    keyUp(c, k);
}

// An empty name takes the focus away from whatever widget holds it. In both cases pending events
// are processed, so focus-in and focus-out handlers run before the script continues.
void ScriptBridge::focus(const QString &control)
{
    if (control.isEmpty()) { // no control keeps the focus
        if (QWidget *f = QApplication::focusWidget())
            f->clearFocus();
        QApplication::processEvents();
        return;
    }
    if (QWidget *w = need(control)) {
        // The window is activated first because Qt gives focus to a widget in an inactive window
        // only when that window becomes active.
        w->window()->activateWindow();
        w->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
}

// Runs a local event loop until a single-shot timer ends it, so timers, repaints and input keep
// being handled while the script waits. A negative time is treated as zero.
void ScriptBridge::wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::max(0, ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// An empty name captures the form, "*" captures its top-level window, and any other name captures
// that control. For the form, the area shrinks to the union of the controls' rectangles, grown by
// 8 pixels on each side and clipped to the form: controls at (10,10) 50x20 and (100,40) 30x30 give
// (2,2) to (137,77). The folder of path is created first.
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
        // With no controls the bounds stay empty, and the whole form is taken.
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

// The name is converted to the local 8-bit encoding for the lookup, and an unset variable gives an
// empty string.
QString ScriptBridge::env(const QString &name) const
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

} // namespace controlhost
