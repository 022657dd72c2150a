#pragma once
#include <QJSValue>
#include <QMetaMethod>
#include <QVariant>

class QJSEngine;

namespace controlhost {

/// A property or return value as a script sees it, and back.
QJSValue toScript(QJSEngine &engine, const QVariant &v);
QVariant fromScript(const QJSValue &v);
/// A method a script may call: public, a plain method or a slot.
bool isCallable(const QMetaMethod &m);

} // namespace controlhost
