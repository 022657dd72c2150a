/*
 * Turns QVariant values into the text a host shows, and turns text or script values back into a
 * value of a property's meta type. displayText picks a spelling by type id. valueFromText tries
 * the enumerator first, then the integer types, then a switch of special types, and finally
 * QVariant::convert. convertValue passes through values that already have the exact type, sends
 * strings to valueFromText, and range-checks numbers with the same integer helpers. Every failing
 * path returns nullopt after writing a message through the error pointer: the public functions
 * point it at a local string when the caller passes null, and the helpers assume it is never null.
 */
#include "valuetext.h"

#include <QFont>
#include <QImage>
#include <QImageReader>
#include <QMetaEnum>
#include <QPixmap>
#include <QStringList>
#include <limits>

namespace controlhost {

namespace {

// Joins the family, the size to six significant digits with "pt", and one word for each style that
// is set, for example "Tahoma, 9.75pt, bold, italic"; fontFromText accepts exactly this form.
QString fontText(const QFont &f)
{
    QStringList parts { f.family(), QString::number(f.pointSizeF(), 'g', 6) + QStringLiteral("pt") };
    if (f.bold()) parts << QStringLiteral("bold");
    if (f.italic()) parts << QStringLiteral("italic");
    if (f.underline()) parts << QStringLiteral("underline");
    if (f.strikeOut()) parts << QStringLiteral("strikeout");
    return parts.join(QStringLiteral(", "));
}

// The minus sign is stripped first and applied last, so "-0x10" gives -16. Text after 0x or &H is
// read as unsigned 64-bit hex and reinterpreted as qint64; any other text is read as signed
// decimal.
std::optional<qint64> integerFromText(const QString &raw, QString *error)
{
    QString t = raw.trimmed();
    bool neg = false;
    if (t.startsWith(QLatin1Char('-'))) {
        neg = true;
        t = t.mid(1);
    }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = qint64(t.mid(2).toULongLong(&ok, 16));
    else if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) // the forms' own hex spelling
        v = qint64(t.mid(2).remove(QLatin1Char('&')).toULongLong(&ok, 16));
    else
        v = t.toLongLong(&ok, 10);
    // The message quotes the caller's text as given, before trimming.
    if (!ok) {
        *error = QStringLiteral("\"%1\" is not a whole number").arg(raw);
        return std::nullopt;
    }
    return neg ? -v : v;
}

// Both limits are widened to qint64 before comparing. For example, fitting<qint16>(40000) fails
// with "40000 is outside -32768 .. 32767" rather than wrapping.
template <typename T>
std::optional<QVariant> fitting(qint64 v, QString *error)
{
    if (v < qint64(std::numeric_limits<T>::min()) || v > qint64(std::numeric_limits<T>::max())) {
        *error = QStringLiteral("%1 is outside %2 .. %3").arg(v)
                     .arg(qint64(std::numeric_limits<T>::min())).arg(qint64(std::numeric_limits<T>::max()));
        return std::nullopt;
    }
    return QVariant::fromValue(T(v));
}

std::optional<QVariant> integerOfType(qint64 v, QMetaType type, QString *error)
{
    switch (type.id()) {
    case QMetaType::Short: return fitting<qint16>(v, error);
    case QMetaType::UShort: return fitting<quint16>(v, error);
    case QMetaType::Int: return fitting<qint32>(v, error);
    // Only values from -2147483648 to -1 are reinterpreted bit for bit, so -1 becomes 0xFFFFFFFF.
    // Anything below that range falls through to fitting and is refused.
    case QMetaType::UInt:
        // Colour values are unsigned but hosts often hold them in a signed
        // 32-bit variable: -2147483643 is the same value as 0x80000005.
        if (v < 0 && v >= qint64(std::numeric_limits<qint32>::min()))
            return QVariant::fromValue(quint32(qint32(v)));
        return fitting<quint32>(v, error);
    case QMetaType::LongLong: return QVariant::fromValue(v);
    case QMetaType::ULongLong:
        // A negative value is refused here instead of being wrapped to a huge unsigned value.
        if (v < 0) { *error = QStringLiteral("%1 is negative").arg(v); return std::nullopt; }
        return QVariant::fromValue(quint64(v));
    default: break;
    }
    *error = QStringLiteral("not an integer type");
    return std::nullopt;
}

// Must list the same six types that integerOfType handles. A type added to only one of the two
// reaches the "not an integer type" error.
bool isIntegerType(QMetaType t)
{
    switch (t.id()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A key name wins over a number: the trimmed text is looked up first, and only then parsed as a
// whole number. Either result is converted to the property's own type.
std::optional<QVariant> enumFromText(const QString &text, const QMetaEnum &e, QMetaType type, QString *error)
{
    bool ok = false;
    const int byKey = e.keyToValue(text.trimmed().toUtf8().constData(), &ok);
    QVariant v;
    if (ok) {
        v = byKey;
    } else {
        auto n = integerFromText(text, error);
        if (!n) {
            *error = QStringLiteral("\"%1\" is neither a value of %2 nor a number").arg(text, QLatin1String(e.name()));
            return std::nullopt;
        }
        // Numbers for enumerations must fit in a signed 32-bit value, so "0xFFFFFFFF" (4294967295)
        // is refused here even though a plain UInt property accepts it.
        auto fit = fitting<qint32>(*n, error);
        if (!fit) return std::nullopt;
        v = *fit;
    }
    // Enumerated properties keep any 32-bit value, named or not.
    if (!v.convert(type)) {
        *error = QStringLiteral("cannot store %1 in %2").arg(v.toString(), QLatin1String(type.name()));
        return std::nullopt;
    }
    return v;
}

} // namespace

// Floats keep 7 significant digits and doubles 15, so a double 0.1 shows as "0.1" without rounding
// noise. Types with no case and no string conversion show their type name in parentheses.
QString displayText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QFont: return fontText(value.value<QFont>());
    case QMetaType::QImage: {
        const QImage im = value.value<QImage>();
        return im.isNull() ? QStringLiteral("(none)") : QStringLiteral("%1 x %2 px").arg(im.width()).arg(im.height());
    }
    case QMetaType::QPixmap: {
        const QPixmap pm = value.value<QPixmap>();
        return pm.isNull() ? QStringLiteral("(none)") : QStringLiteral("%1 x %2 px").arg(pm.width()).arg(pm.height());
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Float: return QString::number(value.toFloat(), 'g', 7);
    case QMetaType::Double: return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QString: return value.toString();
    default: break;
    }
    // Enumerations print as numbers, not key names; enumFromText reads such numbers back through
    // its number path.
    if (value.metaType().flags() & QMetaType::IsEnumeration)
        return QString::number(value.toLongLong());
    if (value.canConvert<QString>())
        return value.toString();
    return QStringLiteral("(%1)").arg(QLatin1String(value.typeName()));
}

// The first comma-separated piece is the family, and it keeps its case. Each later piece is a
// style word, matched without case, or a size. Styles are only ever switched on, and a later size
// overrides an earlier one. One piece that is neither a style nor a size fails the whole parse.
std::optional<QFont> fontFromText(const QString &text, QString *error)
{
    const QStringList parts = text.split(QLatin1Char(','));
    const QString family = parts.value(0).trimmed();
    if (family.isEmpty()) {
        *error = QStringLiteral("a font needs a face name: \"Family, 9.75pt, bold\"");
        return std::nullopt;
    }
    QFont f(family);
    for (int i = 1; i < parts.size(); ++i) {
        QString p = parts[i].trimmed().toLower();
        if (p == QLatin1String("bold")) f.setBold(true);
        else if (p == QLatin1String("italic")) f.setItalic(true);
        else if (p == QLatin1String("underline")) f.setUnderline(true);
        else if (p == QLatin1String("strikeout")) f.setStrikeOut(true);
        else {
            // The piece was already lowercased, so "12PT" loses its suffix too. Trimming after the
            // chop lets "12 pt" through.
            if (p.endsWith(QLatin1String("pt"))) p.chop(2);
            bool ok = false;
            const double size = p.trimmed().toDouble(&ok);
            if (!ok || size <= 0) {
                *error = QStringLiteral("\"%1\" is not a font size or style (bold, italic, underline, strikeout)")
                             .arg(parts[i].trimmed());
                return std::nullopt;
            }
            f.setPointSizeF(size);
        }
    }
    return f;
}

// A valid enumerator takes priority over the meta type, so an enumerated property never reaches
// the plain integer path.
std::optional<QVariant> valueFromText(const QString &text, QMetaType type, QString *error, const QMetaEnum *enumerator)
{
    QString dummy;
    if (!error) error = &dummy;
    if (enumerator && enumerator->isValid())
        return enumFromText(text, *enumerator, type, error);
    if (isIntegerType(type)) {
        auto n = integerFromText(text, error);
        if (!n) return std::nullopt;
        return integerOfType(*n, type, error);
    }
    switch (type.id()) {
    // Text is kept as given, without trimming.
    case QMetaType::QString: return QVariant(text);
    case QMetaType::Bool: {
        const QString t = text.trimmed().toLower();
        // Only "true", "1" and "-1" are read as true, and only "false" and "0" as false; a number
        // such as "2" is refused.
        if (t == QLatin1String("true") || t == QLatin1String("-1") || t == QLatin1String("1")) return QVariant(true);
        if (t == QLatin1String("false") || t == QLatin1String("0")) return QVariant(false);
        *error = QStringLiteral("\"%1\" is not true or false").arg(text);
        return std::nullopt;
    }
    case QMetaType::Float: case QMetaType::Double: {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok) { *error = QStringLiteral("\"%1\" is not a number").arg(text); return std::nullopt; }
        return type.id() == QMetaType::Float ? QVariant(float(d)) : QVariant(d);
    }
    case QMetaType::QFont: {
        auto f = fontFromText(text, error);
        if (!f) return std::nullopt;
        return QVariant(*f);
    }
    // Empty or blank text gives a null picture, which is a valid result. Otherwise the text names
    // a file to read, and a read failure reports the reader's own message.
    case QMetaType::QImage: case QMetaType::QPixmap: {
        QImage image;
        if (!text.trimmed().isEmpty()) {
            QImageReader reader(text.trimmed());
            image = reader.read();
            if (image.isNull()) {
                *error = QStringLiteral("%1: %2").arg(text.trimmed(), reader.errorString());
                return std::nullopt;
            }
        }
        if (type.id() == QMetaType::QImage)
            return QVariant(image);
        return QVariant(QPixmap::fromImage(image));
    }
    default: break;
    }
    // Last resort for every other type: QVariant's own conversion from a string.
    QVariant v(text);
    if (!v.convert(type)) {
        *error = QStringLiteral("cannot read a %1 from text").arg(QLatin1String(type.name()));
        return std::nullopt;
    }
    return v;
}

// A value that already has the target type is returned unchecked. Source types outside the numeric
// list below, such as quint64, skip the range checks and go straight to QVariant::convert.
std::optional<QVariant> convertValue(const QVariant &value, QMetaType type, QString *error, const QMetaEnum *enumerator)
{
    QString dummy;
    if (!error) error = &dummy;
    if (value.metaType() == type)
        return value;
    if (value.typeId() == QMetaType::QString)
        return valueFromText(value.toString(), type, error, enumerator);
    const bool numeric = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int
        || value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::UInt
        || value.typeId() == QMetaType::Float || value.typeId() == QMetaType::Bool;
    // Only whole numbers become integers or enumeration values: 2.0 becomes 2 and 2.5 is refused.
    if (numeric && (isIntegerType(type) || (enumerator && enumerator->isValid()))) {
        if (value.typeId() == QMetaType::Bool) // a script's true is the 16-bit -1
            return integerOfType(value.toBool() ? -1 : 0, isIntegerType(type) ? type : QMetaType::fromType<int>(), error);
        const double d = value.toDouble();
        if (d != double(qint64(d))) {
            *error = QStringLiteral("%1 is not a whole number").arg(d);
            return std::nullopt;
        }
        if (enumerator && enumerator->isValid())
            return enumFromText(QString::number(qint64(d)), *enumerator, type, error);
        return integerOfType(qint64(d), type, error);
    }
    // Any nonzero number counts as true, including 0.5.
    if (numeric && type.id() == QMetaType::Bool)
        return QVariant(value.toDouble() != 0);
    if (numeric && (type.id() == QMetaType::Double || type.id() == QMetaType::Float))
        return type.id() == QMetaType::Float ? QVariant(value.toFloat()) : QVariant(value.toDouble());
    QVariant v = value;
    if (!v.convert(type)) {
        *error = QStringLiteral("cannot convert a %1 to %2").arg(QLatin1String(value.typeName()), QLatin1String(type.name()));
        return std::nullopt;
    }
    return v;
}

} // namespace controlhost
