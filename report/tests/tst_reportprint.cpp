// Printing through a real CUPS server: pages, paper sizes the printer has or
// lacks, and printers that are not there.
#include <QtTest>

#include "report/designs.h"
#include "report/renderer.h"
#include "shared/fonts.h"
#include "labeltesting.h"

#include <QProcess>
#include <functional>

using namespace shop::report;

class TstReportPrint : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;


    /// The project's label printer driver, changed by `edit`, as a file.
    QString labelPrinterVariant(const QString &name, const std::function<QByteArray(QByteArray)> &edit)
    {
        QFile full(qEnvironmentVariable("SHOP_SOURCE_DIR") + QStringLiteral("/report/tests/data/label-printer.ppd"));
        if (!full.open(QIODevice::ReadOnly))
            return {};
        const QByteArray ppd = edit(full.readAll());
        const QString path = m_dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(ppd) != ppd.size())
            return {};
        return path;
    }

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
        const QString path = labelPrinterVariant(QStringLiteral("presets.ppd"), [](const QByteArray &full) {
            QByteArray ppd;
            for (const QByteArray &line : full.split('\n'))
                if (!line.contains("CustomPageSize") && !line.startsWith("*MaxMedia"))
                    ppd += line + '\n';
            return ppd;
        });
        QVERIFY(!path.isEmpty());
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

    // An office PostScript printer without label paper but with free paper
    // sizes prints the cover label at its true size.
    void customSizeOnAPostScriptOfficePrinter()
    {
        labeltesting::LabelQueue queue(QStringLiteral("tst_reportprint_office"),
                                       QStringLiteral("foomatic-db-compressed-ppds:0/ppd/foomatic-ppd/Generic-PostScript_Printer-Postscript.ppd"));
        LABELS_REQUIRE_QUEUE(queue);
        const DataSet d(coverLabelDataSetName(), {QStringLiteral("FactorNumber")});
        queue.clear();
        const PrintResult r = print(coverLabelDesign(), &d, queue.name());
        QVERIFY2(r.ok, qPrintable(r.error));
        const QString ps = queue.waitForOutput();
        QVERIFY(!ps.isEmpty());
        const QString pdf = m_dir.filePath(QStringLiteral("office.pdf"));
        QProcess gs;
        gs.start(QStringLiteral("ps2pdf"), {ps, pdf});
        QVERIFY(gs.waitForFinished(30000) && gs.exitCode() == 0);
        const QSizeF pt = labeltesting::pageSizePoints(pdf);
        QVERIFY2(qAbs(pt.width() - 100 * 72 / 25.4) < 1 && qAbs(pt.height() - 50 * 72 / 25.4) < 1,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(pt.width()).arg(pt.height())));
        // The caption is drawn where the design puts it, not moved or scaled
        // onto a letter sheet.
        constexpr int dpi = 150;
        const QRectF ink = labeltesting::inkRectMm(labeltesting::pdfPage(pdf, dpi), dpi, QRectF(46, 5, 54, 18));
        QVERIFY(!ink.isNull());
        QVERIFY2(QRectF(50, 9, 42, 12).adjusted(-0.5, -0.5, 0.5, 0.5).contains(ink),
                 qPrintable(QStringLiteral("caption ink at %1,%2 %3 x %4 mm").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
    }

    // A driver with neither the label's paper nor free sizes: say so, print
    // nothing, rather than shrink the label onto a letter sheet.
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

    // A queue that cannot take the job is a failure with its reason, and
    // nothing prints: rejecting jobs, stopped, gone since the label was made,
    // or asked for more copies than CUPS allows.
    void refusedJobsAreFailures_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rejecting jobs") << "cupsreject" << "is not accepting jobs";
        QTest::newRow("stopped") << "cupsdisable" << "is stopped";
        QTest::newRow("removed") << "lpadmin -x" << "does not exist";
        QTest::newRow("100000 copies") << "copies" << "refused the job";
    }
    void refusedJobsAreFailures()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        labeltesting::LabelQueue queue(QStringLiteral("tst_reportprint_refusing"));
        LABELS_REQUIRE_QUEUE(queue);
        Report label = *numberLabelDesign(0);
        if (how == QLatin1String("copies")) {
            label.copies = 100000;
        } else {
            QStringList command = how.split(QLatin1Char(' '));
            QVERIFY(QProcess::execute(command.takeFirst(), command << queue.name()) == 0);
        }
        const DataSet d = numbers(1);
        queue.clear();
        const PrintResult r = print(label, &d, queue.name());
        QVERIFY2(!r.ok, "reported as printed");
        QVERIFY2(r.error.contains(expected) && r.error.contains(queue.name()), qPrintable(r.error));
        if (how == QLatin1String("cupsdisable")) {
            // Nothing left waiting to come out when the queue is started.
            QProcess lpstat;
            lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue.name()});
            QVERIFY(lpstat.waitForFinished());
            QCOMPARE(lpstat.readAll().trimmed(), QByteArray());
        }
        QVERIFY(queue.waitForOutput(500).isEmpty());
    }

    // The driver gives up on the job after taking it: the failure is seen
    // within a moment, not reported as printed.
    void abortedJobIsAFailure()
    {
        // A filter that fails on every job.
        const QString path = labelPrinterVariant(QStringLiteral("failing.ppd"), [](QByteArray ppd) {
            return ppd.replace("*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"",
                               "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 /bin/false\"");
        });
        QVERIFY(!path.isEmpty());
        labeltesting::LabelQueue queue(QStringLiteral("tst_reportprint_failing"), path);
        LABELS_REQUIRE_QUEUE(queue);
        const DataSet d = numbers(1);
        // Watched longer than a print at the counter, for a busy machine.
        const PrintResult r = print(*numberLabelDesign(0), &d, queue.name(), 15000);
        QVERIFY2(!r.ok, "reported as printed");
        QVERIFY2(r.error.contains(QStringLiteral("Filter failed")), qPrintable(r.error));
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
