#include "reportmodel.h"

#include "shared/twips.h"

namespace shop::report {

double toMillimetres(Unit unit, double value)
{
    return unit == Unit::Twips ? twips::toMillimetres(value) : value;
}

double fromMillimetres(Unit unit, double mm)
{
    return unit == Unit::Twips ? twips::fromMillimetres(mm) : mm;
}

QSizeF Page::paperSizeMm() const
{
    return {toMillimetres(unit, paperSize.width()), toMillimetres(unit, paperSize.height())};
}

QMarginsF Page::marginsMm() const
{
    return {toMillimetres(unit, margins.left()), toMillimetres(unit, margins.top()),
            toMillimetres(unit, margins.right()), toMillimetres(unit, margins.bottom())};
}

QRectF Page::objectRectMm(const TextObject &o) const
{
    const QMarginsF m = marginsMm();
    return {m.left() + toMillimetres(unit, o.geometry.x()), m.top() + toMillimetres(unit, o.geometry.y()),
            toMillimetres(unit, o.geometry.width()), toMillimetres(unit, o.geometry.height())};
}

TextObject *Page::object(const QString &n)
{
    for (TextObject &o : objects)
        if (o.name.compare(n, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

const TextObject *Page::object(const QString &n) const
{
    return const_cast<Page *>(this)->object(n);
}

QString defaultPrinterAlias()
{
    // "Default" as the shop's report designer wrote it into templates.
    return QStringLiteral("پيش فرض");
}

bool Report::usesDefaultPrinter() const
{
    return printerName.trimmed().isEmpty() || printerName == defaultPrinterAlias();
}

TextObject *Report::object(const QString &n)
{
    for (Page &p : pages)
        if (TextObject *o = p.object(n))
            return o;
    return nullptr;
}

const TextObject *Report::object(const QString &n) const
{
    return const_cast<Report *>(this)->object(n);
}

bool Report::setText(const QString &objectName, const QString &text)
{
    TextObject *o = object(objectName);
    if (!o)
        return false;
    o->text = text;
    return true;
}

QStringList labelFaces(const QString &family)
{
    // The shop's Arial carries compact Arabic letters; the station's
    // substitute for it (Vazirmatn) is a third wider and pushes the cover
    // label's captions out of their boxes. On labels Arial is therefore its
    // metric twin for Latin and a Naskh face of the same width for Persian.
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return {family, QStringLiteral("Nimbus Sans"), QStringLiteral("Nazli")};
    // B Yekan is a narrow sans: a shop name and its phone share one line of
    // model 3's 105 pt box at 8.25 pt. Homa is as narrow (11.5 em for that
    // line where Vazirmatn needs 14), so the line does not wrap into a third
    // one the box has no room for. The family itself stays behind it, for
    // the letters Homa lacks.
    if (family.compare(QLatin1String("B Yekan"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Homa"), family};
    if (family.compare(QLatin1String("B Titr"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Titr"), family};
    return {family};
}

QFont toQFont(const FontSpec &font)
{
    QFont f;
    f.setFamilies(labelFaces(font.family));
    f.setPointSizeF(font.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    return f;
}

} // namespace shop::report
