#include "propertybag.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace shop {

// ---- PropValue -----------------------------------------------------------

PropValue PropValue::int16(qint16 v) { PropValue p; p.m_kind = Kind::Int16; p.m_int = v; return p; }
PropValue PropValue::int32(qint32 v) { PropValue p; p.m_kind = Kind::Int32; p.m_int = v; return p; }
// True is stored as -1, so toInt32 gives -1 and valueText writes "bool16 -1", which parseValue
// accepts in its -1..0 range.
PropValue PropValue::bool16(bool v) { PropValue p; p.m_kind = Kind::Bool16; p.m_int = v ? -1 : 0; return p; }
PropValue PropValue::currencyScaled(qint64 v) { PropValue p; p.m_kind = Kind::Currency; p.m_int = v; return p; }
// Scaling by 10000 keeps four decimals as a whole number, and llround rounds halves away from
// zero. For example, 1.23456 gives 12345.6, which rounds to 12346 and reads back as 1.2346.
PropValue PropValue::currency(double v) { return currencyScaled(std::llround(v * 10000.0)); }
// The float is widened into m_real, and toString later prints it with only 7 significant digits.
PropValue PropValue::single(float v) { PropValue p; p.m_kind = Kind::Single; p.m_real = double(v); return p; }
PropValue PropValue::real(double v) { PropValue p; p.m_kind = Kind::Double; p.m_real = v; return p; }
PropValue PropValue::string(const QString &v) { PropValue p; p.m_kind = Kind::String; p.m_text = v; return p; }
PropValue PropValue::font(const QFont &v) { PropValue p; p.m_kind = Kind::Font; p.m_font = v; return p; }
PropValue PropValue::picture(const QByteArray &encoded) { PropValue p; p.m_kind = Kind::Picture; p.m_bytes = encoded; return p; }

// A null image leaves the bytes empty, and toImage and valueText treat empty bytes as no picture
// ("picture none").
PropValue PropValue::picture(const QImage &image)
{
    QByteArray bytes;
    if (!image.isNull()) {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        image.save(&buf, "PNG");
    }
    return picture(bytes);
}

// Bool16 and Currency count as numbers, so operator== finds bool16(true) equal to int16(-1) and
// currency(1) equal to int32(1).
bool PropValue::isNumeric() const
{
    switch (m_kind) {
    case Kind::Int16: case Kind::Int32: case Kind::Bool16: case Kind::Currency:
    case Kind::Single: case Kind::Double:
        return true;
    default:
        return false;
    }
}

// Every conversion accepts a null ok pointer through this helper.
static void setOk(bool *ok, bool v) { if (ok) *ok = v; }

// ok starts out true and is turned false only for text that does not read as a number and for the
// Font and Picture kinds. Empty reads as 0 with success.
double PropValue::toDouble(bool *ok) const
{
    setOk(ok, true);
    switch (m_kind) {
    case Kind::Int16: case Kind::Int32: case Kind::Bool16: return double(m_int);
    // Reverses the x10000 scaling, so 12346 gives 1.2346.
    case Kind::Currency: return double(m_int) / 10000.0;
    case Kind::Single: case Kind::Double: return m_real;
    case Kind::Empty: return 0.0;
    case Kind::String: {
        bool good = false;
        // Surrounding spaces are ignored, so " 12 " reads as 12. Text that is not a number gives 0
        // and sets ok false.
        const double d = m_text.trimmed().toDouble(&good);
        setOk(ok, good);
        return good ? d : 0.0;
    }
    default:
        setOk(ok, false);
        return 0.0;
    }
}

qint32 PropValue::toInt32(bool *ok) const
{
    bool good = false;
    const double d = toDouble(&good);
    // Conversions to integers round halves to even, as the host does.
    const double r = std::nearbyint(d);
    // The range check applies after rounding. 2147483647.4 rounds to 2147483647 and passes, while
    // 2147483647.6 rounds to 2147483648 and fails with 0. As an example of halves to even, 2.5
    // gives 2 and 3.5 gives 4.
    if (!good || r < -2147483648.0 || r > 2147483647.0) {
        setOk(ok, false);
        return 0;
    }
    setOk(ok, true);
    return qint32(r);
}

// Narrows the toInt32 result. A value such as 40000 passes the 32-bit step but fails here, giving
// 0 and ok false.
qint16 PropValue::toInt16(bool *ok) const
{
    bool good = false;
    const qint32 v = toInt32(&good);
    if (!good || v < -32768 || v > 32767) {
        setOk(ok, false);
        return 0;
    }
    setOk(ok, true);
    return qint16(v);
}

// "True" or "False" in any case is accepted before the numeric path. Any other text must read as a
// number: "0" gives false and "2" gives true. Empty gives false with ok true.
bool PropValue::toBool(bool *ok) const
{
    if (m_kind == Kind::String) {
        const QString t = m_text.trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) { setOk(ok, true); return true; }
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) { setOk(ok, true); return false; }
    }
    bool good = false;
    const double d = toDouble(&good);
    setOk(ok, good);
    return good && d != 0.0;
}

// Bool16 prints as "True" or "False", the same words toBool accepts, so the text converts back. A
// picture has no text form and sets ok false.
QString PropValue::toString(bool *ok) const
{
    setOk(ok, true);
    switch (m_kind) {
    case Kind::Empty: return QString();
    case Kind::String: return m_text;
    case Kind::Font: return m_font.family();
    case Kind::Bool16: return m_int ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int16: case Kind::Int32: return QString::number(m_int);
    // Currency is printed from the divided double with up to 19 significant digits; Single uses 7
    // digits and Double uses 15.
    case Kind::Currency: return QString::number(double(m_int) / 10000.0, 'g', 19);
    case Kind::Single: return QString::number(m_real, 'g', 7);
    case Kind::Double: return QString::number(m_real, 'g', 15);
    case Kind::Picture:
        setOk(ok, false);
        return QString();
    }
    return QString();
}

// Text becomes a QFont with that family name. Any other kind gives a default QFont and ok false.
QFont PropValue::toFont(bool *ok) const
{
    if (m_kind == Kind::Font) { setOk(ok, true); return m_font; }
    if (m_kind == Kind::String) { setOk(ok, true); return QFont(m_text); }
    setOk(ok, false);
    return QFont();
}

// The stored bytes are decoded on every call, with QImage working out the format from the data
// itself.
QImage PropValue::toImage() const
{
    if (m_kind != Kind::Picture || m_bytes.isEmpty())
        return QImage();
    return QImage::fromData(m_bytes);
}

// Only these six attributes decide font equality, and point sizes are compared with qFuzzyCompare.
static bool sameFont(const QFont &a, const QFont &b)
{
    return a.family() == b.family() && qFuzzyCompare(a.pointSizeF(), b.pointSizeF())
        && a.weight() == b.weight() && a.italic() == b.italic()
        && a.underline() == b.underline() && a.strikeOut() == b.strikeOut();
}

bool PropValue::operator==(const PropValue &o) const
{
    if (isNumeric() && o.isNumeric())
        return toDouble() == o.toDouble();
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case Kind::Empty: return true;
    case Kind::String: return m_text == o.m_text;
    case Kind::Font: return sameFont(m_font, o.m_font);
    case Kind::Picture: return m_bytes == o.m_bytes;
    default: return false;
    }
}

// These words start each valueText line, and parseValue matches the same words, so renaming a kind
// means changing both places.
QString PropValue::kindName(Kind k)
{
    switch (k) {
    case Kind::Empty: return QStringLiteral("empty");
    case Kind::Int16: return QStringLiteral("int16");
    case Kind::Int32: return QStringLiteral("int32");
    case Kind::Bool16: return QStringLiteral("bool16");
    case Kind::Currency: return QStringLiteral("currency");
    case Kind::Single: return QStringLiteral("single");
    case Kind::Double: return QStringLiteral("double");
    case Kind::String: return QStringLiteral("string");
    case Kind::Font: return QStringLiteral("font");
    case Kind::Picture: return QStringLiteral("picture");
    }
    return QString();
}

// ---- escaping ------------------------------------------------------------

QString escapeText(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A surrogate without its partner has no UTF-8 form: as an escape it
        // survives the file instead of turning into a replacement character.
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += c;
            out += s[++i];
            continue;
        }
        if (c.isSurrogate()) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            continue;
        }
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case 0: out += QLatin1String("\\0"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

// Reverses escapeText. Any malformed escape returns nullopt and puts a message in *error, leaving
// no partial result.
std::optional<QString> unescapeText(QStringView s, QString *error)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i >= s.size()) {
            if (error) *error = QStringLiteral("text ends inside an escape");
            return std::nullopt;
        }
        switch (s[i].unicode()) {
        case '\\': out += QLatin1Char('\\'); break;
        case '"': out += QLatin1Char('"'); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        case '0': out += QChar(0); break;
        case 'u': {
            bool ok = false;
            const uint code = i + 4 < s.size() ? s.mid(i + 1, 4).toUInt(&ok, 16) : 0;
            if (!ok) {
                if (error) *error = QStringLiteral("\\u needs four hexadecimal digits");
                return std::nullopt;
            }
            // The code is added as one UTF-16 unit, so a lone surrogate written by escapeText
            // comes back as the same single unit.
            out += QChar(char16_t(code));
            i += 4;
            break;
        }
        default:
            if (error) *error = QStringLiteral("unknown escape \\%1").arg(s[i]);
            return std::nullopt;
        }
    }
    return out;
}

// ---- PropertyBag ---------------------------------------------------------

qsizetype PropertyBag::indexOf(const QString &key) const
{
    // This is a linear search that ignores case, and the first match wins.
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void PropertyBag::writeProperty(const QString &key, const PropValue &value, const PropValue &defaultValue)
{
    const qsizetype i = indexOf(key);
    // Equality uses operator==, so it holds across numeric kinds. Writing int16(0) against the
    // default int32(0) therefore removes the key.
    if (value == defaultValue) {
        // The default is what a reader gets for an absent key, so an older
        // stored value must not shadow it.
        if (i >= 0)
            m_entries.removeAt(i);
        return;
    }
    // Replacing in place keeps both the entry's position and the key spelling from its first
    // write.
    if (i >= 0)
        m_entries[i].value = value;
    else
        m_entries.append({key, value});
}

// The stored value keeps its own kind; it is not converted to the default's kind.
PropValue PropertyBag::readProperty(const QString &key, const PropValue &defaultValue) const
{
    const qsizetype i = indexOf(key);
    return i >= 0 ? m_entries[i].value : defaultValue;
}

bool PropertyBag::contains(const QString &key) const { return indexOf(key) >= 0; }

bool PropertyBag::remove(const QString &key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return false;
    m_entries.removeAt(i);
    return true;
}

// Unlike lookup, this comparison depends on order and on the case of each key. Kinds must also
// match, so int16 1 differs from int32 1.
bool PropertyBag::operator==(const PropertyBag &o) const
{
    if (m_entries.size() != o.m_entries.size())
        return false;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const auto &a = m_entries[i], &b = o.m_entries[i];
        if (a.key != b.key || a.value.kind() != b.value.kind() || a.value != b.value)
            return false;
        // Fonts also get a full QFont::toString comparison, which is stricter than the six
        // attributes sameFont checks.
        if (a.value.kind() == PropValue::Kind::Font && a.value.toFont().toString() != b.value.toFont().toString())
            return false;
    }
    return true;
}

namespace {

// Keys made only of these characters are written bare, and all others are quoted. The pattern is
// built once and then reused.
const QRegularExpression &plainKey()
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.]+$"));
    return re;
}

QString quoted(const QString &s) { return QLatin1Char('"') + escapeText(s) + QLatin1Char('"'); }

// The word is only a label: parseValue ignores it and keeps the decoded bytes as they are.
QString pictureFormat(const QByteArray &b)
{
    if (b.startsWith("\x89PNG"))
        return QStringLiteral("png");
    if (b.startsWith("BM"))
        return QStringLiteral("bmp");
    return QStringLiteral("data");
}

QString valueText(const PropValue &v)
{
    using K = PropValue::Kind;
    const QString kind = PropValue::kindName(v.kind());
    switch (v.kind()) {
    case K::Empty: return kind;
    case K::Int16: case K::Int32: case K::Bool16:
        // Uses toInt32, so bool16 prints -1 or 0 rather than True or False.
        return kind + QLatin1Char(' ') + QString::number(v.toInt32());
    case K::Currency: {
        // Digits come from the scaled integer, so no floating rounding happens here. For example,
        // -12345 prints "currency -1.2345" and 5 prints "currency 0.0005".
        const qint64 s = v.currencyScaled();
        const qint64 a = s < 0 ? -s : s;
        return kind + QLatin1Char(' ') + (s < 0 ? QStringLiteral("-") : QString())
            + QString::number(a / 10000) + QLatin1Char('.')
            + QStringLiteral("%1").arg(a % 10000, 4, 10, QLatin1Char('0'));
    }
    // Nine significant digits are enough to read back the same float, and 17 are enough for a
    // double.
    case K::Single: return kind + QLatin1Char(' ') + QString::number(v.toDouble(), 'g', 9);
    case K::Double: return kind + QLatin1Char(' ') + QString::number(v.toDouble(), 'g', 17);
    case K::String: return kind + QLatin1Char(' ') + quoted(v.toString());
    case K::Font: {
        const QFont f = v.toFont();
        // The family comes first and quoted, then size, weight and four 0/1 flags; parseValue
        // expects exactly these five numbers after the family.
        return kind + QLatin1Char(' ') + quoted(f.family()) + QLatin1Char(' ')
            + QString::number(f.pointSizeF(), 'g', 9) + QLatin1Char(' ')
            + QString::number(int(f.weight())) + QLatin1Char(' ')
            + QString::number(int(f.italic())) + QLatin1Char(' ')
            + QString::number(int(f.underline())) + QLatin1Char(' ')
            + QString::number(int(f.strikeOut()));
    }
    case K::Picture: {
        const QByteArray b = v.pictureData();
        if (b.isEmpty())
            return kind + QStringLiteral(" none");
        return kind + QLatin1Char(' ') + pictureFormat(b) + QLatin1Char(' ') + QString::fromLatin1(b.toBase64());
    }
    }
    return kind;
}

// Reads a quoted text at the start of s; returns the text and the rest after it.
std::optional<QString> takeQuoted(QStringView &s, QString *error)
{
    // s must start right at the quote, with no leading spaces allowed.
    if (!s.startsWith(QLatin1Char('"'))) {
        if (error) *error = QStringLiteral("a quoted text is expected");
        return std::nullopt;
    }
    qsizetype i = 1;
    for (; i < s.size(); ++i) {
        // A backslash skips the character after it, so an escaped quote does not end the text.
        if (s[i] == QLatin1Char('\\')) { ++i; continue; }
        if (s[i] == QLatin1Char('"')) break;
    }
    if (i >= s.size()) {
        if (error) *error = QStringLiteral("the quoted text has no closing quote");
        return std::nullopt;
    }
    auto text = unescapeText(s.mid(1, i - 1), error);
    // s moves past the closing quote even if unescaping failed; in that case the result is nullopt
    // and *error is set.
    s = s.mid(i + 1);
    return text;
}

std::optional<PropValue> parseValue(QStringView s, QString *error)
{
    // The kind is the word before the first space, and everything after that space is its payload.
    const qsizetype sp = s.indexOf(QLatin1Char(' '));
    const QString kind = (sp < 0 ? s : s.left(sp)).toString();
    QStringView rest = sp < 0 ? QStringView() : s.mid(sp + 1);
    auto fail = [&](const QString &what) -> std::optional<PropValue> {
        if (error) *error = what;
        return std::nullopt;
    };
    // The payload is trimmed and must be a whole number within [lo, hi]; anything else gives
    // nullopt.
    auto integer = [&](qint64 lo, qint64 hi) -> std::optional<qint64> {
        bool ok = false;
        const qint64 v = rest.trimmed().toLongLong(&ok);
        if (!ok || v < lo || v > hi)
            return std::nullopt;
        return v;
    };
    if (kind == QLatin1String("empty"))
        return PropValue();
    if (kind == QLatin1String("int16")) {
        if (auto v = integer(-32768, 32767)) return PropValue::int16(qint16(*v));
        return fail(QStringLiteral("int16 needs a whole number from -32768 to 32767"));
    }
    if (kind == QLatin1String("int32")) {
        if (auto v = integer(-2147483648LL, 2147483647LL)) return PropValue::int32(qint32(*v));
        return fail(QStringLiteral("int32 needs a 32-bit whole number"));
    }
    if (kind == QLatin1String("bool16")) {
        // Only -1 and 0 are accepted, matching what valueText writes.
        if (auto v = integer(-1, 0)) return PropValue::bool16(*v != 0);
        return fail(QStringLiteral("bool16 needs 0 or -1"));
    }
    if (kind == QLatin1String("currency")) {
        // Accepts an optional minus sign, one to 15 whole digits, and up to four decimals.
        static const QRegularExpression re(QStringLiteral("^(-?)(\\d{1,15})(?:\\.(\\d{1,4}))?$"));
        const auto m = re.match(rest.trimmed().toString());
        if (!m.hasMatch())
            return fail(QStringLiteral("currency needs a number with at most four decimals"));
        // Short decimals are padded on the right, so "1.5" gives 1*10000 + 5000 = 15000. The sign
        // is applied afterwards, so "-0.5" gives -5000.
        qint64 v = m.captured(2).toLongLong() * 10000 + m.captured(3).leftJustified(4, QLatin1Char('0')).toLongLong();
        if (!m.captured(1).isEmpty()) v = -v;
        return PropValue::currencyScaled(v);
    }
    if (kind == QLatin1String("single") || kind == QLatin1String("double")) {
        bool ok = false;
        const double d = rest.trimmed().toDouble(&ok);
        // Infinity and NaN are refused. A single is narrowed to float only after the check.
        if (!ok || !std::isfinite(d))
            return fail(kind + QStringLiteral(" needs a number"));
        return kind == QLatin1String("single") ? PropValue::single(float(d)) : PropValue::real(d);
    }
    if (kind == QLatin1String("string")) {
        auto t = takeQuoted(rest, error);
        if (!t) return std::nullopt;
        // The payload must be exactly one quoted text, with only spaces allowed after it.
        if (!rest.trimmed().isEmpty()) return fail(QStringLiteral("unexpected text after the closing quote"));
        return PropValue::string(*t);
    }
    if (kind == QLatin1String("font")) {
        auto family = takeQuoted(rest, error);
        if (!family) return std::nullopt;
        const QStringList parts = rest.trimmed().toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 5)
            return fail(QStringLiteral("font needs a face name, size, weight, italic, underline and strikeout"));
        bool ok[5];
        const double size = parts[0].toDouble(&ok[0]);
        const int weight = parts[1].toInt(&ok[1]);
        const int italic = parts[2].toInt(&ok[2]);
        const int underline = parts[3].toInt(&ok[3]);
        const int strike = parts[4].toInt(&ok[4]);
        // The size must be above 0 and at most 4096, and the weight from 1 to 1000. Any non-zero
        // flag counts as set.
        if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4]) || size <= 0 || size > 4096 || weight < 1 || weight > 1000)
            return fail(QStringLiteral("font has a size or weight out of range"));
        QFont f(*family);
        f.setPointSizeF(size);
        f.setWeight(QFont::Weight(weight));
        f.setItalic(italic != 0);
        f.setUnderline(underline != 0);
        f.setStrikeOut(strike != 0);
        return PropValue::font(f);
    }
    if (kind == QLatin1String("picture")) {
        const QStringList parts = rest.trimmed().toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // "none" is the only way to write an empty picture, because empty decoded data is refused
        // below.
        if (parts.size() == 1 && parts[0] == QLatin1String("none"))
            return PropValue::picture(QByteArray());
        if (parts.size() != 2)
            return fail(QStringLiteral("picture needs a format and base64 data"));
        const auto decoded = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.isEmpty())
            return fail(QStringLiteral("picture data is not valid base64"));
        return PropValue::picture(decoded.decoded);
    }
    return fail(QStringLiteral("unknown value kind \"%1\"").arg(kind));
}

} // namespace

// Writes one line per entry in stored order, each ending in a newline, so an empty bag gives an
// empty string.
QString PropertyBag::toText() const
{
    QString out;
    for (const auto &e : m_entries) {
        out += plainKey().match(e.key).hasMatch() ? e.key : quoted(e.key);
        out += QLatin1String(" = ");
        out += valueText(e.value);
        out += QLatin1Char('\n');
    }
    return out;
}

std::optional<PropertyBag> PropertyBag::fromText(const QString &text, QString *error)
{
    PropertyBag bag;
    // Splitting on newlines alone is why a trailing carriage return is chopped off each line
    // below. Blank lines and lines starting with # are skipped.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QStringView line = QStringView(lines[n]);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        QString why;
        auto lineError = [&](const QString &what) {
            // Line numbers in messages start at 1 and count skipped lines too.
            if (error) *error = QStringLiteral("line %1: %2").arg(n + 1).arg(what);
            return std::nullopt;
        };
        QString key;
        QStringView rest = trimmed;
        // A quoted key may contain "=" or spaces; it must be followed by "=".
        if (rest.startsWith(QLatin1Char('"'))) {
            auto k = takeQuoted(rest, &why);
            if (!k) return lineError(why);
            key = *k;
            rest = rest.trimmed();
            if (!rest.startsWith(QLatin1Char('='))) return lineError(QStringLiteral("\"=\" expected after the key"));
            rest = rest.mid(1).trimmed();
        } else {
            // A bare key runs up to the first "=", so it can never contain one; toText quotes any
            // key that is not plain.
            const qsizetype eq = rest.indexOf(QLatin1Char('='));
            if (eq < 0) return lineError(QStringLiteral("\"=\" expected after the key"));
            key = rest.left(eq).trimmed().toString();
            rest = rest.mid(eq + 1).trimmed();
        }
        if (key.isEmpty()) return lineError(QStringLiteral("empty key"));
        // Duplicates are found without regard to case, so "Caption" and "caption" on two lines are
        // refused.
        if (bag.contains(key)) return lineError(QStringLiteral("key \"%1\" appears twice").arg(key));
        auto value = parseValue(rest, &why);
        if (!value) return lineError(why);
        // Entries are appended directly rather than through writeProperty, so a stored value is
        // kept even if it equals some default.
        bag.m_entries.append({key, *value});
    }
    return bag;
}

} // namespace shop
