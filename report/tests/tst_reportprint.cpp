// Printing through a real CUPS server: pages, paper sizes the printer has or
// lacks, and printers that are not there.
#include <QtTest>

#include "report/designs.h"
#include "report/renderer.h"
#include "shared/fonts.h"
#include "labeltesting.h"

using namespace shop::report;

class TstReportPrint : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;


    DataSet numbers(int rows)
    {
        DataSet d(QString(), {QStringLiteral("FactorNumber")});
        for (int i = 0; i < rows; ++i)
            d.appendRow({QString::number(501 + i)});
        return d;
    }

private slots:
    void initTestCase() { shop::installShopFonts(); }

    void onePagePerRow()
    {
        labeltesting::LabelQueue queue(QStringLiteral("tst_reportprint"));
        LABELS_REQUIRE_QUEUE(queue);
        const DataSet rows = numbers(3);
        queue.clear();
        const PrintResult r = print(*numberLabelDesign(3), &rows, queue.name());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.sheets, 3);
        const QString pdf = queue.waitForOutput();
        QVERIFY(!pdf.isEmpty());
        QCOMPARE(labeltesting::pageCount(pdf), 3);
        const QString text = labeltesting::pdfText(pdf);
        QVERIFY(text.indexOf(QStringLiteral("501")) < text.indexOf(QStringLiteral("502")));
        QVERIFY(text.indexOf(QStringLiteral("502")) < text.indexOf(QStringLiteral("503")));
    }

    // A label printer without free paper sizes but with the label's size
    // as a preset still prints it.
    void presetSizeWhenNoFreeSizes()
    {
        QFile full(qEnvironmentVariable("SHOP_SOURCE_DIR") + QStringLiteral("/report/tests/data/label-printer.ppd"));
        QVERIFY(full.open(QIODevice::ReadOnly));
        QByteArray ppd;
        for (const QByteArray &line : full.readAll().split('\n'))
            if (!line.contains("CustomPageSize") && !line.startsWith("*MaxMedia"))
                ppd += line + '\n';
        const QString path = m_dir.filePath(QStringLiteral("presets.ppd"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(ppd) == ppd.size());
        out.close();
        labeltesting::LabelQueue queue(QStringLiteral("tst_reportprint_presets"), path);
        LABELS_REQUIRE_QUEUE(queue);
        const DataSet d(coverLabelDataSetName(), {QStringLiteral("FactorNumber")});
        queue.clear();
        const PrintResult r = print(coverLabelDesign(), &d, queue.name());
        QVERIFY2(r.ok, qPrintable(r.error));
        const QString pdf = queue.waitForOutput();
        QVERIFY(!pdf.isEmpty());
        const QSizeF mm = labeltesting::pageSizeMm(pdf);
        QVERIFY2(qAbs(mm.width() - 100) < 0.5 && qAbs(mm.height() - 50) < 0.5, qPrintable(QStringLiteral("%1 x %2").arg(mm.width()).arg(mm.height())));
    }

    // An office printer has no 100 x 50 mm paper: say so, print nothing,
    // rather than shrink the label onto a letter sheet.
    void refusesPaperThePrinterLacks()
    {
        labeltesting::LabelQueue queue(QStringLiteral("tst_reportprint_letter"), QStringLiteral("drv:///sample.drv/generic.ppd"));
        LABELS_REQUIRE_QUEUE(queue);
        const DataSet d(coverLabelDataSetName(), {QStringLiteral("FactorNumber")});
        queue.clear();
        const PrintResult r = print(coverLabelDesign(), &d, queue.name());
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("no paper of 100 x 50 mm")), qPrintable(r.error));
        QVERIFY(queue.waitForOutput(1500).isEmpty());
    }

    void printerThatIsNotThere()
    {
        labeltesting::LabelQueue queue(QStringLiteral("tst_reportprint"));
        LABELS_REQUIRE_QUEUE(queue);
        const DataSet d = numbers(1);
        const PrintResult r = print(*numberLabelDesign(0), &d, QStringLiteral("no-such-printer"));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QStringLiteral("The printer \"no-such-printer\" does not exist."));
        // The design's own printer counts when no name is given.
        Report named = *numberLabelDesign(0);
        named.printerName = QStringLiteral("also-missing");
        QVERIFY(print(named, &d).error.contains(QStringLiteral("also-missing")));
    }

    void environmentChoosesTheDefault()
    {
        qputenv("LPDEST", "from-lpdest");
        qputenv("PRINTER", "from-printer");
        QCOMPARE(defaultPrinterName(), QStringLiteral("from-lpdest"));
        qunsetenv("LPDEST");
        QCOMPARE(defaultPrinterName(), QStringLiteral("from-printer"));
        qunsetenv("PRINTER");
    }
};

QTEST_MAIN(TstReportPrint)
#include "tst_reportprint.moc"
