#pragma once
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace shop {

/// One typed value of a control's saved settings. The kinds are the ones a
/// host form stores: integers, 16-bit Booleans, text, font and picture
/// objects, and fixed-point numbers with four decimals.
class PropValue
{
public:
    enum class Kind { Empty, Int16, Int32, Bool16, Currency, Single, Double, String, Font, Picture };

    PropValue() = default;
    static PropValue int16(qint16 v);
    static PropValue int32(qint32 v);
    static PropValue bool16(bool v);              ///< stored as 0 / -1
    static PropValue currency(double v);          ///< rounded to 4 decimals
    static PropValue currencyScaled(qint64 tenThousandths);
    static PropValue single(float v);
    static PropValue real(double v);
    static PropValue string(const QString &v);
    static PropValue font(const QFont &v);
    /// Keeps the encoded bytes (PNG or BMP) so a picture round-trips exactly.
    static PropValue picture(const QByteArray &encoded);
    static PropValue picture(const QImage &image); ///< encoded as PNG; a null image is "no picture"

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    bool isNumeric() const;

    // Conversions follow the host's variant rules: numbers convert among
    // themselves, text converts to a number only when it reads as one, a
    // font reads as its face name, and a failed conversion sets *ok false.
    qint32 toInt32(bool *ok = nullptr) const;
    qint16 toInt16(bool *ok = nullptr) const;
    bool toBool(bool *ok = nullptr) const;
    double toDouble(bool *ok = nullptr) const;
    qint64 currencyScaled() const { return m_int; } ///< Currency only
    QString toString(bool *ok = nullptr) const;
    QFont toFont(bool *ok = nullptr) const;
    QByteArray pictureData() const { return m_kind == Kind::Picture ? m_bytes : QByteArray(); }
    QImage toImage() const;

    /// Equality as used for "equal to its default": numbers compare by value
    /// across numeric kinds, text by exact text, objects by content; a number
    /// never equals a text or an object.
    bool operator==(const PropValue &o) const;
    bool operator!=(const PropValue &o) const { return !(*this == o); }

    static QString kindName(Kind k);

private:
    Kind m_kind = Kind::Empty;
    qint64 m_int = 0;     // Int16, Int32, Bool16 (0/-1), Currency (x 10000)
    double m_real = 0.0;  // Single, Double
    QString m_text;       // String
    QFont m_font;         // Font
    QByteArray m_bytes;   // Picture (encoded)
};

/// A control's saved settings: keys in the order written, matched without
/// regard to case. Serialises to readable UTF-8 text that reads back exactly.
class PropertyBag
{
public:
    struct Entry { QString key; PropValue value; };

    /// Stores the value unless it equals the default; a later write of the
    /// same key replaces the value in place.
    void writeProperty(const QString &key, const PropValue &value, const PropValue &defaultValue = {});
    /// The stored value, or the default when the key is absent.
    PropValue readProperty(const QString &key, const PropValue &defaultValue = {}) const;
    bool contains(const QString &key) const;
    bool remove(const QString &key);
    void clear() { m_entries.clear(); }

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    QString toText() const;
    /// Parses text written by toText(). On malformed input returns nullopt and
    /// puts "line N: what is wrong" into *error.
    static std::optional<PropertyBag> fromText(const QString &text, QString *error = nullptr);

    bool operator==(const PropertyBag &o) const;

private:
    qsizetype indexOf(const QString &key) const;
    QList<Entry> m_entries;
};

/// Text escaping shared by the bag and the registry file: backslash, quote,
/// control characters, NUL and unpaired surrogates become escapes,
/// everything else stays as is.
QString escapeText(const QString &s);
std::optional<QString> unescapeText(QStringView s, QString *error = nullptr);

} // namespace shop
