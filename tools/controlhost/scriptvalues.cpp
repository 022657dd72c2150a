/*
 * Converts values between Qt variants and JavaScript for the script bridge, and decides which
 * meta-methods a script may call. toScript turns fonts and pictures into their display text, every
 * numeric type into a JS number, and lists and maps into arrays and objects element by element.
 * Enumerations become their integer value, and any other type goes to the engine's own conversion.
 * fromScript is the way back.
 */
#include "scriptvalues.h"
#include "valuetext.h"

#include <QImage>
#include <QJSEngine>
#include <QPixmap>

namespace controlhost {

QJSValue toScript(QJSEngine &engine, const QVariant &v)
{
    if (!v.isValid())
        return QJSValue(QJSValue::NullValue);
    switch (v.typeId()) {
    case QMetaType::QFont:
        return QJSValue(displayText(v));
    case QMetaType::QImage: case QMetaType::QPixmap: {
        const QString t = displayText(v);
        // A picture with no content displays as "(none)". That becomes script null, so a script
        // tests for no picture with null rather than with a string.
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
    // Enumerations reach this point because no case above matches them. They go over as the number
    // of their integer value.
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

bool isCallable(const QMetaMethod &m)
{
    return m.access() == QMetaMethod::Public
        && (m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot);
}

} // namespace controlhost
