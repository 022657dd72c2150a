#pragma once
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTemporaryDir>

// Test helpers shared by the label tests: a real CUPS queue whose output is
// kept, readers for what was printed, and a small embedded shop.
namespace labeltesting {

/// A label printer queue on the test CUPS server (CUPS_SERVER) that keeps
/// the PDF it receives. isReady() false means the test must skip or fail:
/// skipReason() says why; with SHOP_REQUIRE_CUPS=1 a missing server fails.
class LabelQueue
{
public:
    /// `driver`: a PPD file (an absolute path), or a driver CUPS lists
    /// (`lpinfo -m`: "drv:///...", "foomatic-db-compressed-ppds:..."); the
    /// project's label printer (any paper size, keeps PDF) by default.
    explicit LabelQueue(const QString &name, const QString &driver = {});
    ~LabelQueue();

    bool isReady() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    static bool cupsRequired();

    QString name() const { return m_name; }
    /// Forgets the last output, before a print.
    void clear();
    /// Waits until the queue has finished its jobs and returns the printed
    /// file, or an empty string after the timeout.
    QString waitForOutput(int timeoutMs = 30000);

private:
    QString m_name;
    QString m_output;
    QString m_error;
    QTemporaryDir m_dir;
};

/// In a test function: skip without a test CUPS server, or fail when
/// SHOP_REQUIRE_CUPS=1 says there must be one.
#define LABELS_REQUIRE_QUEUE(queue)                                                                   \
    do {                                                                                              \
        if (!(queue).isReady()) {                                                                     \
            if (labeltesting::LabelQueue::cupsRequired())                                             \
                QFAIL(qPrintable(QStringLiteral("CUPS is required: ") + (queue).error()));            \
            QSKIP(qPrintable((queue).error()));                                                       \
        }                                                                                             \
    } while (false)

/// Size of the first page in millimetres (pdfinfo).
QSizeF pageSizeMm(const QString &pdf);
/// Size of the first page in points, as the file gives it.
QSizeF pageSizePoints(const QString &pdf);
int pageCount(const QString &pdf);
/// The non-empty lines of `pdftotext -layout`, folded (foldPersian) and with
/// runs of blanks made one.
QStringList pdfLines(const QString &pdf);
/// The first of `lines` that holds `text` (folded the same way), or -1.
int indexOfLine(const QStringList &lines, const QString &text);
/// The text of a PDF with Arabic presentation forms folded to letters and
/// yeh/kaf written the one way, so Persian texts compare reliably.
QString pdfText(const QString &pdf);
QString foldPersian(const QString &text);
/// The first page at `dpi`.
QImage pdfPage(const QString &pdf, int dpi);
/// Bounding box of the dark pixels of an image, in millimetres from the top
/// left, null when the image is blank.
QRectF inkRectMm(const QImage &image, double dpi, const QRectF &withinMm = {});

/// How far two renderings of a label differ: pixels dark in one and light in
/// the other, as a share of the pixels dark in either (0 same, 1 disjoint).
/// Sizes may differ by a pixel or two from rounding; larger differences count
/// as all different.
double inkDifference(const QImage &a, const QImage &b);

/// A fresh embedded shop (the project's SQLite schema) in its own folder.
class ShopFolder
{
public:
    ShopFolder();
    bool isReady() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString folder() const { return m_dir.path(); }
    QString serverLine() const { return QStringLiteral("sqlite:") + m_dir.path(); }
    /// Adds an order to FTR.FactorSell; false with error() on failure.
    bool addOrder(const QString &year, const QString &number, const QString &customerName);
    /// Sets the shop name, phones and label model in Setting.BasicSetting.
    bool setShop(const QString &busName, const QString &phones, int modelNumber);

private:
    bool exec(const QString &sql, const QVariantList &values);
    QTemporaryDir m_dir;
    QString m_error;
};

} // namespace labeltesting
