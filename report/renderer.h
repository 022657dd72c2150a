#pragma once
#include "dataset.h"
#include "reportmodel.h"

#include <QImage>
#include <QList>
#include <QString>

class QPainter;

namespace shop::report {

/// One sheet of output: which page of the design, filled from which row.
struct Sheet
{
    int page = 0;
    int row = 0;
    bool operator==(const Sheet &) const = default;
};

/// The sheets a report prints for its data: a page printed once takes the
/// first row (or none, its fields then empty); a section page prints once per
/// row and not at all without rows.
QList<Sheet> sheetsFor(const Report &report, const DataSet *data);

/// What an object shows for a data row: its field, or its text with the
/// field references filled in.
QString objectText(const TextObject &object, const DataSet *data, int row);

/// Paints a text box. The painter's unit must be the millimetre; `box` is
/// in millimetres. Text starts at the top, wraps at word breaks, and a line
/// that does not fit the box wholly is left out (the first line always
/// shows, cut at the box edges when clipping is on).
void paintText(QPainter &painter, const QRectF &box, const TextObject &object, const QString &text);

/// Paints one sheet with the painter's unit the millimetre and its origin at
/// the paper's top-left corner. The designer draws through this as well.
void paintPage(QPainter &painter, const Page &page, const DataSet *data, int row);

/// How many lines of `text` the object shows in its box, for tests and the
/// designer's overflow hint.
int visibleLineCount(const TextObject &object, const QRectF &box, const QString &text);

QList<QImage> renderImages(const Report &report, const DataSet *data, double dpi);
bool renderPdf(const Report &report, const DataSet *data, const QString &path, QString *error);

struct PrintResult
{
    bool ok = false;
    int sheets = 0;
    QString printerName;
    QString error;
};

/// LPDEST, then PRINTER, then the default printer of CUPS; empty when none.
QString defaultPrinterName();

/// Prints without a dialog: to `printerName` when given, else the design's
/// printer, else the default printer. Every sheet goes out at the exact paper
/// size of its page, with the driver told not to scale. No sheets (a section
/// report without rows) prints nothing and is no error. A missing, stopped or
/// refusing queue, a paper size the driver cannot take, and a job refused,
/// cancelled, aborted or stopped within `watchMs` are failures.
PrintResult print(const Report &report, const DataSet *data, const QString &printerName = {}, int watchMs = 1500);

} // namespace shop::report
