#pragma once
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace controlhost {

/// One event as a control raised it.
struct RaisedEvent
{
    QString control;      ///< the control's name on the form
    QString name;         ///< the signal's name ("Click", "MouseDown")
    QStringList argNames; ///< in signal order
    QVariantList args;    ///< values as raised (by-reference arguments: the value pointed to)
    QList<bool> byRef;    ///< which arguments a handler may change
    QVariantList after;   ///< the by-reference values after the handlers ran
};

/// Listens to every event of the controls it watches: all signals a
/// control's own class declares (QWidget's are the container's business).
/// Each event is handed to the handler (a script, a log) while the control
/// waits, so a handler sees events in the order they are raised and can
/// change by-reference arguments before the control reads them back.
class EventHub : public QObject
{
public:
    /// Called for every event; may change `after` to write back by-reference arguments.
    using Handler = std::function<void(RaisedEvent &)>;

    explicit EventHub(QObject *parent = nullptr);
    ~EventHub() override;

    void setHandler(Handler h) { m_handler = std::move(h); }
    /// Starts listening to a control under a name; a later watch() of the
    /// same control replaces the name (a rename on the form).
    void watch(QObject *control, const QString &name);
    void unwatch(QObject *control);
    void rename(QObject *control, const QString &name);

    /// The signals watch() connects, as "Name(Type Arg, ...)" in declaration order.
    static QStringList eventSignatures(const QMetaObject *mo);

    int qt_metacall(QMetaObject::Call call, int id, void **args) override;

private:
    struct Slot { QPointer<QObject> control; QString name; int signalIndex; };
    void dispatch(const Slot &slot, void **args);

    QList<Slot> m_slots;
    Handler m_handler;
};

/// "btn1 MouseDown(Button=1, Shift=0, X=600, Y=330) -> Button=2": the log's
/// line for an event (the arrow part only when a handler changed a value).
QString eventLine(const RaisedEvent &e);

} // namespace controlhost
