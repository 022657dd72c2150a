/*
 * Routes the signals of watched controls into a single handler through a hand-written qt_metacall
 * rather than real slots. watch() connects each of a control's own signals to a virtual method
 * index past EventHub's own methods, chosen so that qt_metacall gets back the signal's position in
 * m_slots. dispatch() then builds a RaisedEvent, runs the handler and writes changed by-reference
 * values back through the argument pointers. Entries of m_slots are never removed: unwatch() only
 * disconnects them and clears their control, so every index stays valid.
 */
#include "eventhub.h"
#include "valuetext.h"

#include <QMetaMethod>
#include <QWidget>

namespace controlhost {

namespace {

// The first signal index of a control's own class: everything a QWidget
// raises (destroyed, windowTitleChanged, ...) is not one of its events.
int firstOwnMethod() { return QWidget::staticMetaObject.methodCount(); }

// A by-reference event argument is any parameter whose type name ends in '*', such as "int*" or
// "QString *".
bool isPointer(const QByteArray &typeName) { return typeName.endsWith('*'); }

// The value a by-reference argument points to, for the types events use.
QVariant readPointer(const QByteArray &typeName, void *p)
{
    if (!p) return QVariant();
    // Dropping the trailing '*' and spaces turns "short *" into "short"; a base name the meta type
    // system does not know yields an invalid QVariant, and QVariant(t, p) copies the pointed-to
    // value.
    const QByteArray base = typeName.left(typeName.size() - 1).trimmed();
    const QMetaType t = QMetaType::fromName(base);
    if (!t.isValid()) return QVariant();
    return QVariant(t, p);
}

void writePointer(const QByteArray &typeName, void *p, const QVariant &v)
{
    if (!p) return;
    const QByteArray base = typeName.left(typeName.size() - 1).trimmed();
    const QMetaType t = QMetaType::fromName(base);
    if (!t.isValid()) return;
    QString error;
    const auto converted = convertValue(v, t, &error);
    if (!converted) return; // a handler's unusable value leaves the control's own
    // QMetaType has no assignment, so the old value is destroyed and the converted one
    // copy-constructed into the same storage the control reads back.
    t.destruct(p);
    t.construct(p, converted->constData());
}

} // namespace

EventHub::EventHub(QObject *parent) : QObject(parent) {}
EventHub::~EventHub() = default;

QStringList EventHub::eventSignatures(const QMetaObject *mo)
{
    QStringList out;
    // Starting at QWidget's method count skips inherited signals, and cloned signals (the shorter
    // forms Qt adds for default arguments) are skipped so each event is listed once.
    for (int i = firstOwnMethod(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal || m.attributes() & QMetaMethod::Cloned)
            continue;
        QStringList params;
        const auto types = m.parameterTypes();
        const auto names = m.parameterNames();
        for (int a = 0; a < types.size(); ++a)
            params << QString::fromLatin1(types[a] + ' ' + names.value(a)).trimmed();
        out << QString::fromLatin1(m.name()) + QLatin1Char('(') + params.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return out;
}

void EventHub::watch(QObject *control, const QString &name)
{
    // Unwatching first keeps a second watch() of one control from connecting each signal twice;
    // the old entries stay behind as dead slots.
    unwatch(control);
    const QMetaObject *mo = control->metaObject();
    for (int i = firstOwnMethod(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.methodType() != QMetaMethod::Signal || m.attributes() & QMetaMethod::Cloned)
            continue;
        // The slot id is the entry's index in m_slots; since QObject::qt_metacall subtracts the
        // base class's method count, metaObject()->methodCount() + slotId arrives in qt_metacall
        // as slotId.
        const int slotId = int(m_slots.size());
        m_slots.append({control, name, i});
        // Direct, so a handler runs while the control waits for it, as the
        // by-reference arguments require.
        QMetaObject::connect(control, i, this, metaObject()->methodCount() + slotId, Qt::DirectConnection);
    }
}

void EventHub::unwatch(QObject *control)
{
    for (Slot &s : m_slots) {
        if (s.control == control) {
            // The slot id is recomputed from the entry's address, which equals its index because
            // m_slots never shrinks.
            QMetaObject::disconnect(control, s.signalIndex, this,
                                    metaObject()->methodCount() + int(&s - m_slots.data()));
            // A cleared entry keeps its place so later ids do not shift; qt_metacall skips it.
            s.control = nullptr;
        }
    }
}

void EventHub::rename(QObject *control, const QString &name)
{
    for (Slot &s : m_slots)
        if (s.control == control)
            s.name = name;
}

int EventHub::qt_metacall(QMetaObject::Call call, int id, void **args)
{
    // The base class handles QObject's own methods and returns a negative id for them; what
    // remains is relative to this object's virtual slots.
    id = QObject::qt_metacall(call, id, args);
    if (id < 0 || call != QMetaObject::InvokeMetaMethod)
        return id;
    if (id < m_slots.size()) {
        const Slot slot = m_slots[id]; // copied: a handler may watch new controls
        if (slot.control)
            dispatch(slot, args);
    }
    // -1 tells the meta-object system the call was consumed, including ids past the end of
    // m_slots.
    return -1;
}

void EventHub::dispatch(const Slot &slot, void **args)
{
    const QMetaMethod m = slot.control->metaObject()->method(slot.signalIndex);
    RaisedEvent e;
    e.control = slot.name;
    e.name = QString::fromLatin1(m.name());
    const auto types = m.parameterTypes();
    const auto names = m.parameterNames();
    for (int a = 0; a < types.size(); ++a) {
        e.argNames << QString::fromLatin1(names.value(a));
        const bool ref = isPointer(types[a]);
        e.byRef << ref;
        if (ref)
            e.args << readPointer(types[a], *reinterpret_cast<void **>(args[a + 1]));
        else
            e.args << QVariant(m.parameterMetaType(a), args[a + 1]);
    }
    // Starting after as a copy of args means arguments the handler leaves alone compare equal and
    // are not written back.
    e.after = e.args;
    if (m_handler)
        m_handler(e);
    for (int a = 0; a < types.size(); ++a) {
        if (e.byRef[a] && e.after.value(a) != e.args[a])
            writePointer(types[a], *reinterpret_cast<void **>(args[a + 1]), e.after.value(a));
    }
}

QString eventLine(const RaisedEvent &e)
{
    // Strings are quoted and invalid values shown as null, so an empty string and a missing value
    // read differently in the log.
    auto valueText = [](const QVariant &v) {
        if (!v.isValid()) return QStringLiteral("null");
        if (v.typeId() == QMetaType::QString) return QLatin1Char('"') + v.toString() + QLatin1Char('"');
        return displayText(v);
    };
    QString line = e.control + QLatin1Char(' ') + e.name;
    QStringList parts;
    for (int a = 0; a < e.args.size(); ++a)
        parts << e.argNames.value(a) + QLatin1Char('=') + valueText(e.args[a]);
    line += QLatin1Char('(') + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    // Only by-reference arguments whose value changed appear after the arrow.
    QStringList changed;
    for (int a = 0; a < e.args.size(); ++a)
        if (e.byRef.value(a) && e.after.value(a) != e.args[a])
            changed << e.argNames.value(a) + QLatin1Char('=') + valueText(e.after.value(a));
    if (!changed.isEmpty())
        line += QStringLiteral(" -> ") + changed.join(QStringLiteral(", "));
    return line;
}

} // namespace controlhost
