/*
 * Reads and writes report templates as XML: a "report" root carrying the format name and version,
 * then "page" elements, each with one "margins" element and "text" elements that hold a "font" and
 * a "content". readTemplate walks the stream with readNextStartElement and hands each element to
 * readPage, readText and readFont, which fill the model. All of them share one error string
 * through Attrs, which keeps only the first problem, with its line number. Any error makes the
 * whole read return nothing. writeTemplate writes the same layout with figures in each page's own
 * unit, and saveTemplate sends that output to disk through QSaveFile.
 */
#include "templatefile.h"

#include <QFile>
#include <QLocale>
#include <cmath>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace shop::report {

namespace {

const QString kRootElement = QStringLiteral("report");
const QString kFormat = QStringLiteral("shop-report");
// A template naming a higher version is refused; one naming none is read as this version.
constexpr int kVersion = 1;

// Shortest text that parses back to the same double, so figures survive a save and load unchanged:
// 0.1 is written "0.1", not "0.10000000000000001".
QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString boolText(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

QString unitText(Unit u) { return u == Unit::Twips ? QStringLiteral("twips") : QStringLiteral("mm"); }
QString alignText(HAlign a)
{
    switch (a) {
    case HAlign::Left: return QStringLiteral("left");
    case HAlign::Centre: return QStringLiteral("centre");
    case HAlign::Right: return QStringLiteral("right");
    }
    // Reached only for a value outside the enumeration.
    return {};
}
QString directionText(Direction d)
{
    switch (d) {
    case Direction::Auto: return QStringLiteral("auto");
    case Direction::LeftToRight: return QStringLiteral("ltr");
    case Direction::RightToLeft: return QStringLiteral("rtl");
    }
    return {};
}

/// Reads attributes of one element and remembers the first thing wrong.
class Attrs
{
public:
    // The attributes are taken when the object is built, so it must be built while the reader
    // still stands on the element's start tag, before any child is read.
    Attrs(const QXmlStreamReader &r, QString &error) : m_r(r), m_a(r.attributes()), m_error(error) {}

    bool has(const QString &n) const { return m_a.hasAttribute(n); }

    QString text(const QString &n, const QString &def = {}) const
    {
        return has(n) ? m_a.value(n).toString() : def;
    }

    // Text that does not parse as a number is an error and yields `def`; a missing attribute is an
    // error only when `required`, and yields `def` either way.
    double real(const QString &n, double def, bool required = false) const
    {
        if (!has(n)) {
            if (required)
                fail(QStringLiteral("%1 is missing").arg(n));
            return def;
        }
        bool ok = false;
        const double v = m_a.value(n).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            fail(QStringLiteral("%1 \"%2\" is not a number").arg(n, m_a.value(n)));
        return ok ? v : def;
    }

    // A negative length is recorded as an error; the value still goes back, and the read as a
    // whole then fails.
    double length(const QString &n, double def, bool required = false) const
    {
        const double v = real(n, def, required);
        if (v < 0)
            fail(QStringLiteral("%1 %2 is negative").arg(n, number(v)));
        return v;
    }

    // Whole numbers are never required; text such as "2.5" is an error and gives `def`.
    int integer(const QString &n, int def) const
    {
        if (!has(n))
            return def;
        bool ok = false;
        const int v = m_a.value(n).toInt(&ok);
        if (!ok)
            fail(QStringLiteral("%1 \"%2\" is not a whole number").arg(n, m_a.value(n)));
        return ok ? v : def;
    }

    // Only the exact lowercase words are accepted; "True" or "1" is an error and gives `def`.
    bool boolean(const QString &n, bool def) const
    {
        if (!has(n))
            return def;
        const auto v = m_a.value(n);
        if (v == QLatin1String("true"))
            return true;
        if (v == QLatin1String("false"))
            return false;
        fail(QStringLiteral("%1 \"%2\" is neither true nor false").arg(n, v));
        return def;
    }

    // Names match exactly. On a mismatch the message lists every allowed name, e.g. align "center"
    // is not one of left, centre, right.
    template<typename E>
    E choice(const QString &n, E def, std::initializer_list<std::pair<const char *, E>> options) const
    {
        if (!has(n))
            return def;
        const auto v = m_a.value(n);
        QStringList names;
        for (const auto &[name, value] : options) {
            if (v == QLatin1String(name))
                return value;
            names << QLatin1String(name);
        }
        fail(QStringLiteral("%1 \"%2\" is not one of %3").arg(n, v, names.join(QStringLiteral(", "))));
        return def;
    }

    // Later calls do nothing once an error is held, so the caller sees the first fault. The line
    // is wherever the reader stands at the moment of failing.
    void fail(const QString &what) const
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("line %1: %2").arg(m_r.lineNumber()).arg(what);
    }

private:
    // Held by reference: an Attrs must not outlive the reader it was built from.
    const QXmlStreamReader &m_r;
    QXmlStreamAttributes m_a;
    // The caller's error string, shared by every Attrs of one read.
    QString &m_error;
};

FontSpec readFont(QXmlStreamReader &r, QString &error)
{
    Attrs a(r, error);
    FontSpec f;
    f.family = a.text(QStringLiteral("family"), f.family);
    f.pointSize = a.real(QStringLiteral("size"), f.pointSize);
    // A missing size keeps the default of 10 and passes; only an explicit zero or negative size
    // fails.
    if (f.pointSize <= 0)
        a.fail(QStringLiteral("font size %1 is not positive").arg(number(f.pointSize)));
    f.bold = a.boolean(QStringLiteral("bold"), false);
    f.italic = a.boolean(QStringLiteral("italic"), false);
    f.underline = a.boolean(QStringLiteral("underline"), false);
    if (a.has(QStringLiteral("color"))) {
        bool ok = false;
        // Base 0 takes "0x" hexadecimal, as writeTemplate writes it, as well as decimal. Values
        // above 32 bits are refused.
        const qulonglong c = a.text(QStringLiteral("color")).toULongLong(&ok, 0);
        if (!ok || c > 0xFFFFFFFFull)
            a.fail(QStringLiteral("color \"%1\" is not a colour value").arg(a.text(QStringLiteral("color"))));
        else
            f.color = ColorValue(c);
    }
    // A font's children are never read; skipping moves the reader past its end tag so the parent's
    // loop carries on.
    r.skipCurrentElement();
    return f;
}

TextObject readText(QXmlStreamReader &r, QString &error)
{
    Attrs a(r, error);
    TextObject o;
    o.name = a.text(QStringLiteral("name"));
    if (o.name.isEmpty())
        a.fail(QStringLiteral("a text object has no name"));
    // Left and top may be negative; width and height are lengths and must not be.
    o.geometry = QRectF(a.real(QStringLiteral("left"), 0, true), a.real(QStringLiteral("top"), 0, true),
                        a.length(QStringLiteral("width"), 0, true), a.length(QStringLiteral("height"), 0, true));
    o.dataSet = a.text(QStringLiteral("dataSet"));
    o.dataField = a.text(QStringLiteral("dataField"));
    o.hAlign = a.choice(QStringLiteral("align"), HAlign::Left,
                        {{"left", HAlign::Left}, {"centre", HAlign::Centre}, {"right", HAlign::Right}});
    o.direction = a.choice(QStringLiteral("direction"), Direction::Auto,
                           {{"auto", Direction::Auto}, {"ltr", Direction::LeftToRight}, {"rtl", Direction::RightToLeft}});
    o.wordWrap = a.boolean(QStringLiteral("wordWrap"), true);
    o.clip = a.boolean(QStringLiteral("clip"), true);
    // Unknown children are skipped. A repeated font or content replaces the earlier one.
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("font"))
            o.font = readFont(r, error);
        else if (r.name() == QLatin1String("content"))
            o.text = r.readElementText();
        else
            r.skipCurrentElement();
    }
    return o;
}

Page readPage(QXmlStreamReader &r, QString &error)
{
    Attrs a(r, error);
    Page p;
    p.name = a.text(QStringLiteral("name"));
    p.unit = a.choice(QStringLiteral("unit"), Unit::Millimetres, {{"mm", Unit::Millimetres}, {"twips", Unit::Twips}});
    p.paperSize = QSizeF(a.length(QStringLiteral("width"), 0, true), a.length(QStringLiteral("height"), 0, true));
    // Checked only when nothing has gone wrong yet, since a missing width or height already failed
    // and left 0.
    if (error.isEmpty() && (p.paperSize.width() <= 0 || p.paperSize.height() <= 0))
        a.fail(QStringLiteral("the paper has no area"));
    p.paperSizeId = a.integer(QStringLiteral("paperSize"), 256);
    p.orientation = a.choice(QStringLiteral("orientation"), QPageLayout::Portrait,
                             {{"portrait", QPageLayout::Portrait}, {"landscape", QPageLayout::Landscape}});
    p.bin = a.text(QStringLiteral("bin"), QStringLiteral("auto"));
    p.dataMode = a.choice(QStringLiteral("data"), DataMode::Once, {{"once", DataMode::Once}, {"perRow", DataMode::PerRow}});
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("margins")) {
            // Margins are optional: without the element, or without a side, that side is 0, in the
            // page's unit.
            Attrs m(r, error);
            p.margins = QMarginsF(m.length(QStringLiteral("left"), 0), m.length(QStringLiteral("top"), 0),
                                  m.length(QStringLiteral("right"), 0), m.length(QStringLiteral("bottom"), 0));
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("text")) {
            // Errors inside a text object do not stop this loop; readTemplate stops after the
            // page.
            p.objects << readText(r, error);
        } else {
            r.skipCurrentElement();
        }
    }
    return p;
}

/// XML reads every CR LF as LF; the label texts keep their CR LF line
/// breaks, so CR goes out as a character reference.
void writeContent(QXmlStreamWriter &w, const QString &text)
{
    // Example: "A\r\nB" splits into "A" and "\nB" and is written as A&#13; followed by a line feed
    // and B, which reads back as "A\r\nB".
    w.writeStartElement(QStringLiteral("content"));
    const QStringList parts = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0)
            w.writeEntityReference(QStringLiteral("#13"));
        w.writeCharacters(parts.at(i));
    }
    w.writeEndElement();
}

} // namespace

QString coverLabelTemplateName()
{
    return QStringLiteral("CoverLabel.fr3");
}

std::optional<Report> readTemplate(const QByteArray &xml, QString *errorOut)
{
    QString error;
    QXmlStreamReader r(xml);
    Report rep;
    // An empty or non-XML input has no first element.
    if (!r.readNextStartElement()) {
        error = QStringLiteral("line %1: no report in the file").arg(r.lineNumber());
    } else if (r.name() != kRootElement || r.attributes().value(QStringLiteral("format")) != kFormat) {
        error = QStringLiteral("line %1: not a report template of this system").arg(r.lineNumber());
    } else {
        Attrs a(r, error);
        const int version = a.integer(QStringLiteral("version"), kVersion);
        if (version > kVersion)
            a.fail(QStringLiteral("template version %1 is newer than this program reads (%2)").arg(version).arg(kVersion));
        rep.name = a.text(QStringLiteral("name"));
        rep.printerName = a.text(QStringLiteral("printer"));
        rep.copies = a.integer(QStringLiteral("copies"), 1);
        if (rep.copies < 1)
            a.fail(QStringLiteral("copies %1 is less than one").arg(rep.copies));
        rep.printDialog = a.boolean(QStringLiteral("printDialog"), false);
        rep.dataSetName = a.text(QStringLiteral("dataSet"));
        // Reading stops at the first page that recorded an error, so the message names that page's
        // fault.
        while (error.isEmpty() && r.readNextStartElement()) {
            if (r.name() == QLatin1String("page"))
                rep.pages << readPage(r, error);
            else
                r.skipCurrentElement();
        }
    }
    // The reader's own errors, such as a malformed tag, are reported only when no attribute error
    // came first.
    if (error.isEmpty() && r.hasError())
        error = QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(r.errorString());
    if (error.isEmpty() && rep.pages.isEmpty())
        error = QStringLiteral("the template has no page");
    // `errorOut` may be null; on failure no partial report is returned.
    if (!error.isEmpty()) {
        if (errorOut)
            *errorOut = error;
        return std::nullopt;
    }
    return rep;
}

std::optional<Report> loadTemplate(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        // An open failure reads "path: reason"; a parse failure below reads "path, line N: what".
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    QString e;
    auto rep = readTemplate(f.readAll(), &e);
    if (!rep && error)
        *error = QStringLiteral("%1, %2").arg(path, e);
    return rep;
}

QByteArray writeTemplate(const Report &rep)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    // Two-space indentation keeps saved templates readable and comparable by line.
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(kRootElement);
    w.writeAttribute(QStringLiteral("format"), kFormat);
    w.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
    w.writeAttribute(QStringLiteral("name"), rep.name);
    w.writeAttribute(QStringLiteral("printer"), rep.printerName);
    w.writeAttribute(QStringLiteral("copies"), QString::number(rep.copies));
    w.writeAttribute(QStringLiteral("printDialog"), boolText(rep.printDialog));
    w.writeAttribute(QStringLiteral("dataSet"), rep.dataSetName);
    for (const Page &p : rep.pages) {
        w.writeStartElement(QStringLiteral("page"));
        w.writeAttribute(QStringLiteral("name"), p.name);
        w.writeAttribute(QStringLiteral("unit"), unitText(p.unit));
        w.writeAttribute(QStringLiteral("width"), number(p.paperSize.width()));
        w.writeAttribute(QStringLiteral("height"), number(p.paperSize.height()));
        w.writeAttribute(QStringLiteral("paperSize"), QString::number(p.paperSizeId));
        w.writeAttribute(QStringLiteral("orientation"),
                         p.orientation == QPageLayout::Landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        w.writeAttribute(QStringLiteral("bin"), p.bin);
        w.writeAttribute(QStringLiteral("data"), p.dataMode == DataMode::PerRow ? QStringLiteral("perRow") : QStringLiteral("once"));
        // An empty element takes the attributes that follow until the next element is written.
        w.writeEmptyElement(QStringLiteral("margins"));
        w.writeAttribute(QStringLiteral("left"), number(p.margins.left()));
        w.writeAttribute(QStringLiteral("top"), number(p.margins.top()));
        w.writeAttribute(QStringLiteral("right"), number(p.margins.right()));
        w.writeAttribute(QStringLiteral("bottom"), number(p.margins.bottom()));
        for (const TextObject &o : p.objects) {
            w.writeStartElement(QStringLiteral("text"));
            w.writeAttribute(QStringLiteral("name"), o.name);
            w.writeAttribute(QStringLiteral("left"), number(o.geometry.x()));
            w.writeAttribute(QStringLiteral("top"), number(o.geometry.y()));
            w.writeAttribute(QStringLiteral("width"), number(o.geometry.width()));
            w.writeAttribute(QStringLiteral("height"), number(o.geometry.height()));
            // Both are left out when empty; reading a missing attribute gives an empty string
            // again.
            if (!o.dataSet.isEmpty())
                w.writeAttribute(QStringLiteral("dataSet"), o.dataSet);
            if (!o.dataField.isEmpty())
                w.writeAttribute(QStringLiteral("dataField"), o.dataField);
            w.writeAttribute(QStringLiteral("align"), alignText(o.hAlign));
            w.writeAttribute(QStringLiteral("direction"), directionText(o.direction));
            w.writeAttribute(QStringLiteral("wordWrap"), boolText(o.wordWrap));
            w.writeAttribute(QStringLiteral("clip"), boolText(o.clip));
            w.writeEmptyElement(QStringLiteral("font"));
            w.writeAttribute(QStringLiteral("family"), o.font.family);
            w.writeAttribute(QStringLiteral("size"), number(o.font.pointSize));
            w.writeAttribute(QStringLiteral("bold"), boolText(o.font.bold));
            w.writeAttribute(QStringLiteral("italic"), boolText(o.font.italic));
            w.writeAttribute(QStringLiteral("underline"), boolText(o.font.underline));
            // Written as "0x" and eight hex digits, padded with zeros, which readFont's base-0
            // parse reads back.
            w.writeAttribute(QStringLiteral("color"), QStringLiteral("0x%1").arg(o.font.color, 8, 16, QLatin1Char('0')));
            writeContent(w, o.text);
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool saveTemplate(const Report &rep, const QString &path, QString *error)
{
    // QSaveFile writes aside and replaces `path` only on commit, so a failed write leaves the old
    // template as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(writeTemplate(rep)) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace shop::report
