#pragma once
#include "shared/colorvalue.h"

#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace shop::report {

/// The unit a page is designed in. Number labels were drawn in twips, the
/// cover label in millimetres; every figure of a page stays in its own unit
/// so that a saved template reads back exactly as it was written.
enum class Unit { Twips, Millimetres };

double toMillimetres(Unit unit, double value);
double fromMillimetres(Unit unit, double mm);

/// Once: the page prints one time, with the first data row (or none).
/// PerRow: the page is a section printed once per data row; no rows, no page.
enum class DataMode { Once, PerRow };

enum class HAlign { Left, Centre, Right };

/// Paragraph direction. Captions stored colon-first (": شماره قبض") were
/// laid out left to right and read correctly only that way; text typed for a
/// right-to-left form needs RightToLeft. Auto follows the first strong letter.
enum class Direction { Auto, LeftToRight, RightToLeft };

struct FontSpec
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    ColorValue color = kWindowTextColor;

    bool operator==(const FontSpec &) const = default;
};

/// One box of text on a page. Geometry is in the page's unit, measured from
/// the top-left corner of the area inside the page margins.
struct TextObject
{
    QString name;
    QRectF geometry;
    /// Fixed text; may hold references such as [frxDBDataset1."CustomerName"].
    QString text;
    /// When set, the box shows this field of the data row instead of `text`.
    QString dataSet;
    QString dataField;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    Direction direction = Direction::Auto;
    bool wordWrap = true;
    bool clip = true;

    bool isDataField() const { return !dataField.isEmpty(); }
    bool operator==(const TextObject &) const = default;
};

struct Page
{
    QString name;
    Unit unit = Unit::Millimetres;
    /// Paper as it lies for printing (width across, height down), in `unit`.
    QSizeF paperSize;
    /// The paper size code the design names (256: user-defined, 9: A4).
    int paperSizeId = 256;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins;
    QString bin = QStringLiteral("auto");
    DataMode dataMode = DataMode::Once;
    QList<TextObject> objects;

    QSizeF paperSizeMm() const;
    QMarginsF marginsMm() const;
    QRectF objectRectMm(const TextObject &object) const;
    TextObject *object(const QString &name);
    const TextObject *object(const QString &name) const;

    bool operator==(const Page &) const = default;
};

/// The printer name of a design that means "whatever the default printer is".
QString defaultPrinterAlias();

struct Report
{
    QString name;
    /// Empty or defaultPrinterAlias(): the default printer.
    QString printerName;
    int copies = 1;
    bool printDialog = false;
    /// The data set the objects' references name ("frxDBDataset1").
    QString dataSetName;
    QList<Page> pages;

    bool usesDefaultPrinter() const;
    TextObject *object(const QString &name);
    const TextObject *object(const QString &name) const;
    /// Sets the fixed text of the named object; false when there is none.
    bool setText(const QString &objectName, const QString &text);

    bool operator==(const Report &) const = default;
};

/// The faces a label draws a family with, first found first.
QStringList labelFaces(const QString &family);
QFont toQFont(const FontSpec &font);

} // namespace shop::report
