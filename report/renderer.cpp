#include "renderer.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>

namespace shop::report {

namespace {

// Text is laid out in hundredths of a point, the same on screen, paper and
// PDF, so a label wraps and clips identically wherever it is shown.
constexpr double kUnitsPerPoint = 100.0;
constexpr double kUnitsPerMm = 72.0 * kUnitsPerPoint / 25.4;

QFont layoutFont(const FontSpec &font)
{
    QFont f = toQFont(font);
    f.setPixelSize(qMax(1, qRound(font.pointSize * kUnitsPerPoint)));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

QString withLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

Qt::LayoutDirection layoutDirection(const TextObject &o, const QString &text)
{
    switch (o.direction) {
    case Direction::LeftToRight: return Qt::LeftToRight;
    case Direction::RightToLeft: return Qt::RightToLeft;
    case Direction::Auto: break;
    }
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

/// Lays the text out in a box of the given size (layout units); returns how
/// many lines fit.
int layoutText(QTextLayout &layout, const TextObject &o, const QSizeF &box)
{
    QTextOption opt;
    Qt::Alignment h = o.hAlign == HAlign::Centre ? Qt::AlignHCenter
                    : o.hAlign == HAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
    opt.setAlignment(h | Qt::AlignAbsolute);
    opt.setWrapMode(o.wordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    opt.setTextDirection(layoutDirection(o, layout.text()));
    layout.setTextOption(opt);
    layout.setCacheEnabled(true);

    // Lines are spaced by the metrics of the face the design names, not by
    // those of a fallback face that supplies the Persian letters: that is how
    // the label was designed, and a tall fallback would push the text down
    // and out of its box.
    const QFontMetricsF fm(layout.font());
    const double ascent = fm.ascent();
    const double lineHeight = fm.ascent() + fm.descent();
    int fitting = 0;
    double y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, y + ascent - line.ascent()));
        y += lineHeight;
        // Half a line peeking out of a label looks like a misprint.
        if (fitting == 0 || y <= box.height() + 0.5)
            ++fitting;
    }
    layout.endLayout();
    return fitting;
}

} // namespace

QList<Sheet> sheetsFor(const Report &report, const DataSet *data)
{
    QList<Sheet> sheets;
    const int rows = data ? data->rowCount() : 0;
    for (int p = 0; p < report.pages.size(); ++p) {
        if (report.pages.at(p).dataMode == DataMode::Once) {
            sheets << Sheet{p, 0};
        } else {
            for (int r = 0; r < rows; ++r)
                sheets << Sheet{p, r};
        }
    }
    return sheets;
}

QString objectText(const TextObject &o, const DataSet *data, int row)
{
    if (o.isDataField()) {
        const bool ours = !data || o.dataSet.isEmpty() || o.dataSet.compare(data->name(), Qt::CaseInsensitive) == 0;
        return (ours && data) ? data->text(row, o.dataField) : QString();
    }
    return expandFields(o.text, data, row);
}

namespace {

/// The layout font, made smaller when one word is wider than the box: an
/// order number of seven digits must print whole, not cut at the box edge.
QFont fittingFont(const TextObject &o, const QString &text, double boxWidth)
{
    QFont f = layoutFont(o.font);
    if (!o.wordWrap || boxWidth <= 0)
        return f;
    static const QRegularExpression space(QStringLiteral("[\\s\\x{2028}]+"));
    const QFontMetricsF fm(f);
    double widest = 0;
    for (const QString &word : text.split(space, Qt::SkipEmptyParts))
        widest = qMax(widest, fm.horizontalAdvance(word));
    if (widest <= boxWidth)
        return f;
    constexpr double kSmallest = 0.5;
    const double scale = qMax(kSmallest, boxWidth / widest * 0.99);
    f.setPixelSize(qMax(1, qFloor(f.pixelSize() * scale)));
    return f;
}

} // namespace

int visibleLineCount(const TextObject &o, const QRectF &box, const QString &text)
{
    const QString lines = withLineBreaks(text);
    QTextLayout layout(lines, fittingFont(o, lines, box.width() * kUnitsPerMm));
    return text.isEmpty() ? 0 : layoutText(layout, o, box.size() * kUnitsPerMm);
}

void paintText(QPainter &p, const QRectF &box, const TextObject &o, const QString &text)
{
    if (text.isEmpty() || box.isEmpty())
        return;
    p.save();
    if (o.clip)
        p.setClipRect(box, Qt::IntersectClip);
    p.translate(box.topLeft());
    p.scale(1.0 / kUnitsPerMm, 1.0 / kUnitsPerMm);
    const QString content = withLineBreaks(text);
    QTextLayout layout(content, fittingFont(o, content, box.width() * kUnitsPerMm));
    const int lines = layoutText(layout, o, box.size() * kUnitsPerMm);
    p.setPen(toQColor(o.font.color));
    for (int i = 0; i < lines; ++i)
        layout.lineAt(i).draw(&p, QPointF(0, 0));
    p.restore();
}

void paintPage(QPainter &p, const Page &page, const DataSet *data, int row)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    for (const TextObject &o : page.objects)
        paintText(p, page.objectRectMm(o), o, objectText(o, data, row));
    p.restore();
}

QList<QImage> renderImages(const Report &report, const DataSet *data, double dpi)
{
    QList<QImage> images;
    const double pxPerMm = dpi / 25.4;
    for (const Sheet &s : sheetsFor(report, data)) {
        const Page &page = report.pages.at(s.page);
        const QSizeF mm = page.paperSizeMm();
        QImage img(qMax(1, qRound(mm.width() * pxPerMm)), qMax(1, qRound(mm.height() * pxPerMm)), QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(dpi / 0.0254));
        img.setDotsPerMeterY(qRound(dpi / 0.0254));
        img.fill(Qt::white);
        QPainter p(&img);
        p.scale(pxPerMm, pxPerMm);
        paintPage(p, page, data, s.row);
        p.end();
        images << img;
    }
    return images;
}

namespace {

QPageLayout pageLayout(const Page &page)
{
    // Width and height as the page lies. The orientation is only a record of
    // how the designer showed it: "landscape" would make the driver turn the
    // label on its paper a second time.
    const QSizeF mm = page.paperSizeMm();
    QPageSize size(mm, QPageSize::Millimeter, page.name, QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

bool applyLayout(QPdfWriter &writer, const Page &page)
{
    return writer.setPageLayout(pageLayout(page));
}

bool applyLayout(QPrinter &printer, const Page &page)
{
    // Qt matches the size against the printer's presets too, so a label
    // printer without free sizes but with a 100 x 50 mm preset takes it.
    return printer.setPageLayout(pageLayout(page));
}

QString paperRefused(const Page &page)
{
    auto mm = [](double v) { return QString::number(v, 'f', 1).remove(QRegularExpression(QStringLiteral("\\.0$"))); };
    return QStringLiteral("it has no paper of %1 x %2 mm").arg(mm(page.paperSizeMm().width()), mm(page.paperSizeMm().height()));
}

template<typename Device>
bool paintSheets(Device &device, const Report &report, const DataSet *data, const QList<Sheet> &sheets, QString *error)
{
    // Every page size is checked before anything goes to the device, so a
    // refused size never leaves half a job behind.
    for (const Sheet &s : sheets) {
        if (!applyLayout(device, report.pages.at(s.page))) {
            *error = paperRefused(report.pages.at(s.page));
            return false;
        }
    }
    applyLayout(device, report.pages.at(sheets.first().page));
    QPainter p;
    if (!p.begin(&device)) {
        *error = QStringLiteral("the output could not be opened");
        return false;
    }
    for (int i = 0; i < sheets.size(); ++i) {
        const Page &page = report.pages.at(sheets.at(i).page);
        if (i > 0) {
            applyLayout(device, page);
            if (!device.newPage()) {
                *error = QStringLiteral("a new page could not be started");
                p.end();
                return false;
            }
        }
        // The paper's corner is the origin: the design positions every box
        // from it, whatever the device's own margins.
        const QRect paperPx = device.pageLayout().fullRectPixels(device.resolution());
        p.resetTransform();
        p.scale(paperPx.width() / page.paperSizeMm().width(), paperPx.height() / page.paperSizeMm().height());
        paintPage(p, page, data, sheets.at(i).row);
    }
    if (!p.end()) {
        *error = QStringLiteral("the output could not be finished");
        return false;
    }
    return true;
}

} // namespace

bool renderPdf(const Report &report, const DataSet *data, const QString &path, QString *error)
{
    QString e;
    const QList<Sheet> sheets = sheetsFor(report, data);
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("shop report"));
    writer.setTitle(report.name);
    bool ok = true;
    if (sheets.isEmpty()) {
        // An empty document is still a valid file for a preview to show.
        QPainter p(&writer);
        ok = p.end();
        if (!ok)
            e = QStringLiteral("the output could not be finished");
    } else {
        ok = paintSheets(writer, report, data, sheets, &e);
    }
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(path, e);
    return ok;
}

QString defaultPrinterName()
{
    // The same order as lp: the environment first, then the user's and the
    // server's default.
    for (const char *var : {"LPDEST", "PRINTER"}) {
        const QString v = qEnvironmentVariable(var).trimmed();
        if (!v.isEmpty() && v != QLatin1String("lp"))
            return v;
    }
    return QPrinterInfo::defaultPrinterName();
}

PrintResult print(const Report &report, const DataSet *data, const QString &printerName)
{
    PrintResult result;
    QString name = printerName;
    if (name.isEmpty() && !report.usesDefaultPrinter())
        name = report.printerName;
    if (name.isEmpty())
        name = defaultPrinterName();
    result.printerName = name;
    if (name.isEmpty()) {
        result.error = QStringLiteral("There is no default printer.");
        return result;
    }
    if (QPrinterInfo::printerInfo(name).isNull()) {
        result.error = QStringLiteral("The printer \"%1\" does not exist.").arg(name);
        return result;
    }
    const QList<Sheet> sheets = sheetsFor(report, data);
    if (sheets.isEmpty()) {
        result.ok = true;
        return result;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setFullPage(true);
    printer.setCopyCount(qMax(1, report.copies));
    printer.setDocName(report.name);
    printer.setCreator(QStringLiteral("shop report"));
    // Qt's CUPS engine passes these job options through as they are; the
    // key is the one its private header defines. A label printed smaller
    // "to fit" is a wasted label.
    const auto cupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
    printer.printEngine()->setProperty(cupsOptionsKey,
                                       QStringList{QStringLiteral("print-scaling"), QStringLiteral("none"),
                                                   QStringLiteral("fit-to-page"), QStringLiteral("false")});
    if (!printer.isValid()) {
        result.error = QStringLiteral("The printer \"%1\" cannot be used.").arg(name);
        return result;
    }
    QString e;
    if (!paintSheets(printer, report, data, sheets, &e)) {
        result.error = QStringLiteral("Printing to \"%1\" failed: %2").arg(name, e);
        return result;
    }
    if (printer.printerState() == QPrinter::Error) {
        result.error = QStringLiteral("Printing to \"%1\" failed.").arg(name);
        return result;
    }
    result.ok = true;
    result.sheets = int(sheets.size());
    return result;
}

} // namespace shop::report
