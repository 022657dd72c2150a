#include "renderer.h"

#include "cupsjob.h"

#include <QFile>
#include <QTemporaryDir>

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace shop::report {

namespace {

// Text is laid out in hundredths of a point, the same on screen, paper and
// PDF, so a label wraps and clips identically wherever it is shown.
constexpr double kUnitsPerPoint = 100.0;
constexpr double kUnitsPerMm = 72.0 * kUnitsPerPoint / 25.4;

// Every label line takes 1.2 times the font size, the spacing the shop's own
// faces had: the designs put two lines of 8.25 pt in 405 twips (20.25 pt).
// The substitutes' own spacing (Vazirmatn 1.56, Noto Sans Arabic 2.1 times)
// would push the second line out of every box. The baseline sits low enough
// that the tallest Persian letters and Latin accents stay inside the line.
constexpr double kLinePitchEm = 1.2;
constexpr double kBaselineEm = 0.93;

QFont layoutFont(const FontSpec &font)
{
    QFont f = toQFont(font);
    f.setPixelSize(qMax(1, qRound(font.pointSize * kUnitsPerPoint)));
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

/// The paragraphs of a text: the stored line breaks (CR LF, LF or CR) end a
/// paragraph for the bidirectional algorithm too, so a phone number under a
/// Persian shop name keeps its digits in order.
QStringList paragraphs(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'));
}

/// Phone numbers and dates read left to right in Persian text too. In a
/// line with Persian letters the bidirectional algorithm turns digits into
/// Arabic numbers, around which a hyphen is no separator, so "021-44556677"
/// after a Persian shop name would show as "44556677-021". Each such run is
/// isolated left to right.
QString isolateNumberRuns(const QString &text)
{
    static const QRegularExpression run(QStringLiteral("([0-9\\x{06F0}-\\x{06F9}]+(?:[-/.][0-9\\x{06F0}-\\x{06F9}]+)+)"));
    if (!text.contains(run))
        return text;
    QString out = text;
    out.replace(run, QString(QChar(0x2066)) + QStringLiteral("\\1") + QChar(0x2069));
    return out;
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

/// A text laid out in its box (layout units), one QTextLayout a paragraph.
struct LaidOutText
{
    std::vector<std::unique_ptr<QTextLayout>> paragraphs;
    /// Every line in reading order: paragraph and line index.
    QList<QPair<int, int>> lines;
    int visible = 0;
};

void layoutText(LaidOutText &out, const QString &text, const QFont &font, const TextObject &o, const QSizeF &box)
{
    const double em = font.pixelSize();
    const double pitch = em * kLinePitchEm;
    double top = 0;
    const QStringList paras = paragraphs(text);
    for (int p = 0; p < paras.size(); ++p) {
        auto layout = std::make_unique<QTextLayout>(isolateNumberRuns(paras.at(p)), font);
        QTextOption opt;
        const Qt::Alignment h = o.hAlign == HAlign::Centre ? Qt::AlignHCenter
                              : o.hAlign == HAlign::Right  ? Qt::AlignRight : Qt::AlignLeft;
        opt.setAlignment(h | Qt::AlignAbsolute);
        opt.setWrapMode(o.wordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        opt.setTextDirection(layoutDirection(o, paras.at(p)));
        layout->setTextOption(opt);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        for (int l = 0;; ++l) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(box.width());
            // The line's own ascent is that of whichever face supplied its
            // letters; the baseline goes where the label's spacing puts it.
            line.setPosition(QPointF(0, top + em * kBaselineEm - line.ascent()));
            // A line with at least half of it inside the box is drawn, cut
            // at the box edge, so a text that does not fit shows that it was
            // cut; less than that would show only the tips of tall letters.
            if (out.lines.isEmpty() || top + pitch / 2 <= box.height() + 0.5)
                ++out.visible;
            out.lines << qMakePair(p, l);
            top += pitch;
        }
        layout->endLayout();
        out.paragraphs.push_back(std::move(layout));
    }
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
    static const QRegularExpression space(QStringLiteral("\\s+"));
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
    if (text.isEmpty())
        return 0;
    LaidOutText laid;
    layoutText(laid, text, fittingFont(o, text, box.width() * kUnitsPerMm), o, box.size() * kUnitsPerMm);
    return laid.visible;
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
    LaidOutText laid;
    layoutText(laid, text, fittingFont(o, text, box.width() * kUnitsPerMm), o, box.size() * kUnitsPerMm);
    p.setPen(toQColor(o.font.color));
    for (int i = 0; i < laid.visible; ++i) {
        const auto [para, line] = laid.lines.at(i);
        laid.paragraphs.at(size_t(para))->lineAt(line).draw(&p, QPointF(0, 0));
    }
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

constexpr int kPdfResolution = 1200;

QPageLayout pageLayout(const Page &page)
{
    // Width and height as the page lies. The orientation is only a record of
    // how the designer showed it: "landscape" would make the driver turn the
    // label on its paper a second time.
    const QSizeF mm = page.paperSizeMm();
    QPageSize size(mm, QPageSize::Millimeter, page.name, QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

QString mmText(double v)
{
    return QString::number(v, 'f', 1).remove(QRegularExpression(QStringLiteral("\\.0$")));
}

QString paperRefused(const QSizeF &mm)
{
    return QStringLiteral("it has no paper of %1 x %2 mm").arg(mmText(mm.width()), mmText(mm.height()));
}

/// Qt's PDF writer rounds every page to whole points (80 x 40 mm became
/// 227 x 113 pt instead of 226.77 x 113.39). The drawing itself is placed in
/// exact millimetres from the top-left corner, which Qt puts at the rounded
/// height; each page's MediaBox is rewritten in place to the exact size
/// below that corner. The new numbers are never longer than Qt's, so the
/// padding keeps every byte offset of the file valid.
bool exactMediaBoxes(QByteArray &pdf, const QList<QSizeF> &pagesMm)
{
    static const QRegularExpression box(
            QStringLiteral("/MediaBox \\[([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\\]"));
    auto points = [](double mm) { return mm * 72.0 / 25.4; };
    // A thousandth of a point is a third of a micrometre.
    auto num = [](double v) {
        QByteArray n = QByteArray::number(v, 'f', 3);
        while (n.endsWith('0'))
            n.chop(1);
        if (n.endsWith('.'))
            n.chop(1);
        return n == "-0" ? QByteArray("0") : n;
    };
    qsizetype from = 0;
    for (const QSizeF &mm : pagesMm) {
        const auto m = box.match(QString::fromLatin1(pdf), from);
        if (!m.hasMatch())
            return false;
        const double roundedHeight = m.captured(4).toDouble();
        QByteArray exact = "/MediaBox [0 " + num(roundedHeight - points(mm.height())) + ' '
                         + num(points(mm.width())) + ' ' + num(roundedHeight) + ']';
        const qsizetype length = m.capturedLength(0);
        if (exact.size() > length)
            return false;
        exact.insert(exact.size() - 1, QByteArray(length - exact.size(), ' '));
        pdf.replace(m.capturedStart(0), length, exact);
        from = m.capturedEnd(0);
    }
    return true;
}

/// Draws the sheets into a PDF file, each page at its exact paper size.
bool writePdf(const Report &report, const DataSet *data, const QList<Sheet> &sheets, const QString &path,
              QString *error)
{
    QList<QSizeF> sizes;
    {
        QPdfWriter writer(path);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("shop report"));
        writer.setTitle(report.name);
        QPainter p;
        if (!sheets.isEmpty())
            writer.setPageLayout(pageLayout(report.pages.at(sheets.first().page)));
        if (!p.begin(&writer)) {
            *error = QStringLiteral("the output could not be opened");
            return false;
        }
        // The paper's corner is the origin and the millimetre the unit,
        // exactly: the design positions every box from that corner.
        const double pxPerMm = kPdfResolution / 25.4;
        for (int i = 0; i < sheets.size(); ++i) {
            const Page &page = report.pages.at(sheets.at(i).page);
            if (i > 0) {
                writer.setPageLayout(pageLayout(page));
                if (!writer.newPage()) {
                    *error = QStringLiteral("a new page could not be started");
                    p.end();
                    return false;
                }
            }
            p.resetTransform();
            p.scale(pxPerMm, pxPerMm);
            paintPage(p, page, data, sheets.at(i).row);
            sizes << page.paperSizeMm();
        }
        if (!p.end()) {
            *error = QStringLiteral("the output could not be finished");
            return false;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = file.errorString();
        return false;
    }
    QByteArray pdf = file.readAll();
    if (!exactMediaBoxes(pdf, sizes)) {
        *error = QStringLiteral("the page sizes could not be set");
        return false;
    }
    if (!file.seek(0) || file.write(pdf) != pdf.size() || !file.flush()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool renderPdf(const Report &report, const DataSet *data, const QString &path, QString *error)
{
    QString e;
    // An empty document is still a valid file for a preview to show.
    const bool ok = writePdf(report, data, sheetsFor(report, data), path, &e);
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
    return cupsjob::defaultDestination();
}

PrintResult print(const Report &report, const DataSet *data, const QString &printerName, int watchMs)
{
    PrintResult result;
    // Nothing to print (an order that is not there) needs no printer.
    const QList<Sheet> sheets = sheetsFor(report, data);
    if (sheets.isEmpty()) {
        result.ok = true;
        return result;
    }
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
    result.error = cupsjob::queueProblem(name);
    if (!result.error.isEmpty())
        return result;
    if (report.copies < 1) {
        result.error = QStringLiteral("Printing to \"%1\" failed: %2 copies cannot be printed.").arg(name).arg(report.copies);
        return result;
    }
    // One job per run of sheets of one paper size: a job has one media. Every
    // size is checked before anything is sent, so a refused size never
    // leaves half a job behind.
    struct Job
    {
        QList<Sheet> sheets;
        QString media;
    };
    QList<Job> jobs;
    for (const Sheet &s : sheets) {
        const QSizeF mm = report.pages.at(s.page).paperSizeMm();
        if (!jobs.isEmpty() && report.pages.at(jobs.last().sheets.first().page).paperSizeMm() == mm) {
            jobs.last().sheets << s;
            continue;
        }
        const auto media = cupsjob::mediaFor(name, mm);
        if (!media) {
            result.error = QStringLiteral("Printing to \"%1\" failed: %2").arg(name, paperRefused(mm));
            return result;
        }
        jobs << Job{{s}, *media};
    }
    QTemporaryDir dir;
    for (const Job &job : jobs) {
        const QString pdf = dir.filePath(QStringLiteral("job%1.pdf").arg(result.sheets));
        QString e;
        if (!dir.isValid() || !writePdf(report, data, job.sheets, pdf, &e)) {
            result.error = QStringLiteral("Printing to \"%1\" failed: %2").arg(name, dir.isValid() ? e : dir.errorString());
            return result;
        }
        const cupsjob::Outcome sent = cupsjob::submitPdf(name, pdf, report.name, job.media, report.copies, watchMs);
        if (!sent.ok) {
            result.error = sent.error;
            return result;
        }
        result.sheets += int(job.sheets.size());
    }
    result.ok = true;
    return result;
}

} // namespace shop::report
