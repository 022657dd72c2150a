/*
 * Builds the fixed report designs in code: four number-label models laid out in twips, each
 * printing one section per data row, and a 100 x 50 mm cover label printed once. The helpers
 * font(), label() and field() each fill one TextObject, and numberLabel() wraps a list of them
 * into a single-page Report. The coverLabelDesign() lambdas do the same for the cover label, whose
 * database fields carry both a reference text and the data set and field names.
 */
#include "designs.h"

#include <optional>

namespace shop::report {

namespace {

const QString kTitr = QStringLiteral("B Titr");
const QString kYekan = QStringLiteral("B Yekan");

// Unset FontSpec members keep their defaults; bold and underline are off unless asked for.
FontSpec font(const QString &family, double points, bool bold = false, bool underline = false)
{
    FontSpec f;
    f.family = family;
    f.pointSize = points;
    f.bold = bold;
    f.underline = underline;
    return f;
}

// Geometry is in the page's unit, twips for every number label; the direction is always set to
// right to left, and field() and the model 2 letter rely on or override that.
TextObject label(const QString &name, double left, double top, double width, double height,
                 const QString &text, const FontSpec &f, HAlign align)
{
    TextObject o;
    o.name = name;
    o.geometry = QRectF(left, top, width, height);
    o.text = text;
    o.font = f;
    o.hAlign = align;
    // The number labels are a right-to-left form: "شماره قبض :" ends in its colon.
    o.direction = Direction::RightToLeft;
    return o;
}

TextObject field(const QString &name, double left, double top, double width, double height,
                 const QString &column, const FontSpec &f, HAlign align)
{
    // Built on label() so a field gets the same font, alignment and direction; only the empty text
    // and the column name differ.
    TextObject o = label(name, left, top, width, height, QString(), f, align);
    o.dataField = column;
    return o;
}

// One page named "Section1" with PerRow data, so sheetsFor() gives one sheet per data row and none
// when there are no rows. Paper is width by height in twips: 4530 x 2850 is about 79.9 x 50.3 mm.
Report numberLabel(const QString &name, double width, double height, QList<TextObject> objects)
{
    Page section;
    section.name = QStringLiteral("Section1");
    section.unit = Unit::Twips;
    section.paperSize = QSizeF(width, height);
    section.dataMode = DataMode::PerRow;
    section.objects = std::move(objects);
    Report r;
    r.name = name;
    r.pages << section;
    return r;
}

const QString kReceiptCaption = QStringLiteral("شماره قبض :");
const QString kFactorNumber = QStringLiteral("FactorNumber");

} // namespace

std::optional<Report> numberLabelDesign(int model)
{
    // Any other model, negative ones included, reaches the default branch and gets no design.
    switch (model) {
    case 0:
        return numberLabel(QStringLiteral("dtrNumber"), 4530, 2850, {
            label(QStringLiteral("Label2"), 3420, 570, 1095, 405, kReceiptCaption, font(kTitr, 11.25, true), HAlign::Centre),
            field(QStringLiteral("txtFactorumber"), 567, 30, 2763, 1380, kFactorNumber, font(kTitr, 42, true, true), HAlign::Centre),
            label(QStringLiteral("lblDescription"), 75, 1440, 4455, 1365, QString(), font(kYekan, 14.25), HAlign::Right),
        });
    case 1:
        // 5580 twips is 98.425 mm wide, about 47.1 mm high; LblName starts empty and is filled at
        // print time.
        return numberLabel(QStringLiteral("dtrNumber1"), 5580, 2670, {
            field(QStringLiteral("txtFactorumber"), 612, 30, 3465, 1290, kFactorNumber, font(kTitr, 50.25, true, true), HAlign::Left),
            label(QStringLiteral("Label2"), 930, 45, 1290, 405, kReceiptCaption, font(kTitr, 11.25, true), HAlign::Centre),
            label(QStringLiteral("lblDescription"), 30, 1680, 5520, 960, QString(), font(kYekan, 14.25, true), HAlign::Centre),
            label(QStringLiteral("Label1"), 45, 1365, 5445, 315, QStringLiteral("از اعتماد شما متشکريم"), font(kYekan, 12, true), HAlign::Centre),
            label(QStringLiteral("Label3"), 4320, 450, 1170, 405, QStringLiteral("نام مشترک :"), font(kTitr, 11.25, true), HAlign::Centre),
            label(QStringLiteral("LblName"), 3330, 810, 2160, 405, QString(), font(kTitr, 11.25, true), HAlign::Right),
        });
    // Braces scope bigA, which is made with label() and then switched to left to right, since
    // label() always sets right to left.
    case 2: {
        TextObject bigA = label(QStringLiteral("Label1"), 45, 105, 2655, 2100, QStringLiteral("A"), font(QStringLiteral("Arial"), 150), HAlign::Left);
        bigA.direction = Direction::LeftToRight;
        return numberLabel(QStringLiteral("dtrNumber2"), 5460, 3390, {
            bigA,
            label(QStringLiteral("Label2"), 3915, 0, 1425, 405, kReceiptCaption, font(kTitr, 11.25, true), HAlign::Centre),
            field(QStringLiteral("txtFactorumber"), 1425, 45, 3975, 1860, kFactorNumber, font(kTitr, 48, true, true), HAlign::Centre),
            label(QStringLiteral("lblDescription"), 45, 1650, 5370, 1695, QString(), font(kYekan, 20.25), HAlign::Centre),
        });
    }
    case 3:
        // The smallest model, 2145 x 1125 twips, about 37.8 x 19.8 mm.
        return numberLabel(QStringLiteral("dtrNumber3"), 2145, 1125, {
            label(QStringLiteral("lblDescription"), 15, 360, 2100, 405, QString(), font(kYekan, 8.25, true), HAlign::Centre),
            field(QStringLiteral("txtFactorumber"), 60, 15, 945, 450, kFactorNumber, font(kTitr, 12, true, true), HAlign::Centre),
            label(QStringLiteral("Label3"), 1215, 735, 855, 390, QStringLiteral("تعداد کل :"), font(kTitr, 9.75, true), HAlign::Centre),
            label(QStringLiteral("Label1"), 1050, 15, 1005, 420, QStringLiteral("شماره قبض:"), font(kTitr, 9.75, true), HAlign::Centre),
            label(QStringLiteral("Label7"), 90, 735, 960, 360, QString(), font(kTitr, 9.75, true), HAlign::Centre),
        });
    default:
        return std::nullopt;
    }
}

QString coverLabelDataSetName()
{
    // Templates qualify their references with this name, and expandFields() and the renderer
    // compare it without regard to case.
    return QStringLiteral("frxDBDataset1");
}

Report coverLabelDesign()
{
    const QString ds = coverLabelDataSetName();
    // Unlike label(), a memo is never bold or underlined.
    auto memo = [](const QString &name, double l, double t, double w, double h, const QString &text,
                   const QString &family, double points, HAlign align) {
        TextObject o;
        o.name = name;
        o.geometry = QRectF(l, t, w, h);
        o.text = text;
        o.font = font(family, points);
        o.hAlign = align;
        // Left to right as the label was designed: its captions are stored
        // colon first so that the colon ends the Persian reading.
        o.direction = Direction::LeftToRight;
        return o;
    };
    auto dbField = [&](const QString &field, double l, double t, double w, double h, double points, HAlign align) {
        // The object is named by joining set and field, e.g. "frxDBDataset1FactorNumber", and its
        // text is the reference form "[frxDBDataset1."FactorNumber"]"; the data set and field are
        // set as well.
        TextObject o = memo(ds + field, l, t, w, h, QStringLiteral("[%1.\"%2\"]").arg(ds, field), kTitr, points, align);
        o.dataSet = ds;
        o.dataField = field;
        return o;
    };

    Page page;
    page.name = QStringLiteral("Page1");
    page.unit = Unit::Millimetres;
    page.paperSize = QSizeF(100, 50);
    page.paperSizeId = 256;
    page.orientation = QPageLayout::Portrait;
    // Once gives a single sheet for row 0 even when the data set has no rows.
    page.dataMode = DataMode::Once;
    page.objects = {
        memo(QStringLiteral("Memo1"), 50, 9, 42, 12, QStringLiteral(": شماره قبض"), QStringLiteral("Arial"), 26.25, HAlign::Left),
        dbField(QStringLiteral("FactorNumber"), 2, 1, 43, 24, 48, HAlign::Right),
        dbField(QStringLiteral("CustomerName"), 7, 25, 81, 11, 20.25, HAlign::Centre),
        memo(QStringLiteral("Memo2"), 53, 38, 31, 9, QStringLiteral(": تعداد کل"), QStringLiteral("Arial"), 20.25, HAlign::Left),
        dbField(QStringLiteral("TedadKol"), 21, 38, 27, 11, 18, HAlign::Left),
    };

    Report r;
    r.name = QStringLiteral("frxReport1");
    r.printerName = defaultPrinterAlias();
    r.copies = 1;
    r.printDialog = false;
    r.dataSetName = ds;
    r.pages << page;
    return r;
}

} // namespace shop::report
