// The report engine without a printer: templates, data, sheets, and where
// the ink of a rendered label lands.
#include <QtTest>

#include "report/designs.h"
#include "report/renderer.h"
#include "report/templatefile.h"
#include "shared/fonts.h"
#include "labeltesting.h"

using namespace shop::report;

namespace {

// At 300 dpi one pixel is about 0.085 mm, fine enough for the tenth-of-a-millimetre tolerances
// below.
constexpr double kDpi = 300;

// One-row data set under the cover label's data set name. FactorID is "03-" plus the number, for
// example "03-1234", and TedadKol takes `count`.
DataSet coverData(const QString &number, const QString &name, int count)
{
    DataSet d(coverLabelDataSetName(), {QStringLiteral("FactorID"), QStringLiteral("FactorNumber"),
                                        QStringLiteral("CustomerName"), QStringLiteral("TedadKol")});
    d.appendRow({QStringLiteral("03-") + number, number, name, count});
    return d;
}

// A report built to stress the template writer: XML special characters in a name, fractional
// twips, a third that has no short decimal form, leading and trailing blanks, CRLF, text that
// looks like markup and a field reference. It is put in twice, as two equal pages.
Report oddReport()
{
    Report r;
    r.name = QStringLiteral("odd <&> \"names\"");
    r.printerName = QStringLiteral("Office_Laser");
    r.copies = 3;
    r.printDialog = true;
    r.dataSetName = QStringLiteral("rows");
    Page p;
    p.name = QStringLiteral("Section1");
    p.unit = Unit::Twips;
    p.paperSize = QSizeF(4530.5, 2850.25);
    p.paperSizeId = 9;
    p.orientation = QPageLayout::Landscape;
    p.margins = QMarginsF(15, 30, 45.5, 0.1);
    p.bin = QStringLiteral("Tray 2");
    p.dataMode = DataMode::PerRow;
    TextObject o;
    o.name = QStringLiteral("lblDescription");
    o.geometry = QRectF(0.1, 1.0 / 3.0, 100, 12.345678901234);
    o.text = QStringLiteral("  خشکشويي\r\n021-1234 <b>&amp; [rows.\"Name\"]  ");
    o.font.family = QStringLiteral("B Yekan");
    o.font.pointSize = 14.25;
    o.font.bold = o.font.italic = o.font.underline = true;
    o.font.color = 0x00FF8000;
    o.hAlign = HAlign::Right;
    o.direction = Direction::RightToLeft;
    o.wordWrap = false;
    o.clip = false;
    p.objects << o;
    r.pages << p << p;
    return r;
}

} // namespace

class TstReportEngine : public QObject
{
    Q_OBJECT
private slots:
    // Installs the project's fonts, so the families the designs name (B Yekan and others) render
    // the same on every machine.
    void initTestCase() { shop::installShopFonts(); }

    void templateRoundTrip_data()
    {
        QTest::addColumn<Report>("report");
        QTest::newRow("cover label") << coverLabelDesign();
        // Models 0 to 3 exist (numberLabelDesigns checks that 4 does not), so the dereference is
        // valid for this loop.
        for (int m = 0; m < 4; ++m)
            QTest::newRow(qPrintable(QStringLiteral("number label %1").arg(m))) << *numberLabelDesign(m);
        QTest::newRow("line breaks, spaces, markup, odd figures") << oddReport();
    }
    void templateRoundTrip()
    {
        QFETCH(Report, report);
        QString error;
        // First in memory, then through a file, so saveTemplate's temporary-file path and
        // loadTemplate are covered as well.
        const auto back = readTemplate(writeTemplate(report), &error);
        QVERIFY2(back, qPrintable(error));
        QCOMPARE(*back, report);

        QTemporaryDir dir;
        const QString path = dir.filePath(coverLabelTemplateName());
        QVERIFY2(saveTemplate(report, path, &error), qPrintable(error));
        const auto loaded = loadTemplate(path, &error);
        QVERIFY2(loaded, qPrintable(error));
        QCOMPARE(*loaded, report);
    }

    void templateRefusesBadInput_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");
        const QByteArray head = "<report format=\"shop-report\" version=\"1\">\n";
        const QByteArray page = "<page width=\"100\" height=\"50\">\n";
        QTest::newRow("not xml") << QByteArray("hello") << "line 1:";
        QTest::newRow("another format") << QByteArray("<report format=\"fastreport\"/>") << "not a report template";
        QTest::newRow("newer version") << QByteArray("<report format=\"shop-report\" version=\"2\"><page width=\"1\" height=\"1\"/></report>") << "version 2";
        QTest::newRow("no page") << head + "</report>" << "no page";
        QTest::newRow("copies zero") << QByteArray("<report format=\"shop-report\" copies=\"0\">") + page + "</page></report>" << "copies 0";
        QTest::newRow("width missing") << head + "<page height=\"50\"/></report>" << "line 2: width is missing";
        QTest::newRow("width not a number") << head + "<page width=\"10O\" height=\"50\"/></report>" << "width \"10O\" is not a number";
        QTest::newRow("paper without area") << head + "<page width=\"0\" height=\"50\"/></report>" << "no area";
        QTest::newRow("negative box") << head + page + "<text name=\"a\" left=\"1\" top=\"1\" width=\"-5\" height=\"5\"/></page></report>" << "line 3: width -5 is negative";
        QTest::newRow("nameless box") << head + page + "<text left=\"1\" top=\"1\" width=\"5\" height=\"5\"/></page></report>" << "no name";
        QTest::newRow("unknown alignment") << head + page + "<text name=\"a\" left=\"1\" top=\"1\" width=\"5\" height=\"5\" align=\"middle\"/></page></report>" << "align \"middle\" is not one of left, centre, right";
        QTest::newRow("bad colour") << head + page + "<text name=\"a\" left=\"1\" top=\"1\" width=\"5\" height=\"5\">\n<font color=\"black\"/></text></page></report>" << "line 4: color \"black\"";
        QTest::newRow("font size zero") << head + page + "<text name=\"a\" left=\"1\" top=\"1\" width=\"5\" height=\"5\"><font size=\"0\"/></text></page></report>" << "not positive";
        QTest::newRow("bad boolean") << head + page + "<text name=\"a\" left=\"1\" top=\"1\" width=\"5\" height=\"5\" clip=\"yes\"/></page></report>" << "clip \"yes\" is neither true nor false";
        QTest::newRow("cut short") << head + page + "<text name=\"a\" left=\"1\"" << "line 3:";
    }
    void templateRefusesBadInput()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        QString error;
        QVERIFY(!readTemplate(xml, &error));
        // Each expected text is only a fragment of the message, so the wording around it may
        // change.
        QVERIFY2(error.contains(expected), qPrintable(error));
    }

    void templateSkipsWhatItDoesNotKnow()
    {
        // Unknown attributes (future, frame) and unknown elements (guides, picture, shadow) are
        // expected to be passed over. The text comes from the content child, and the picture does
        // not become an object.
        const QByteArray xml = "<report format=\"shop-report\" version=\"1\" future=\"x\"><guides/>"
                               "<page width=\"100\" height=\"50\" frame=\"1\"><picture name=\"logo\"/>"
                               "<text name=\"a\" left=\"1\" top=\"2\" width=\"3\" height=\"4\"><shadow/><content>x</content></text>"
                               "</page></report>";
        QString error;
        const auto r = readTemplate(xml, &error);
        QVERIFY2(r, qPrintable(error));
        QCOMPARE(r->pages.size(), 1);
        QCOMPARE(r->pages.first().objects.size(), 1);
        QCOMPARE(r->pages.first().objects.first().text, QStringLiteral("x"));
        QCOMPARE(r->pages.first().objects.first().geometry, QRectF(1, 2, 3, 4));
    }

    void expandFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("qualified") << "[frxDBDataset1.\"FactorNumber\"]" << "1234";
        // Data set and field names are matched without regard to case or to blanks inside the
        // brackets.
        QTest::newRow("case and spaces") << "No [ FRXDBDATASET1 . \"factornumber\" ]!" << "No 1234!";
        QTest::newRow("bare field") << "[CustomerName]" << QStringLiteral("مريم");
        // TedadKol is 0 from coverData's count, so it expands to "0".
        QTest::newRow("two fields") << "[FactorNumber]/[TedadKol]" << "1234/0";
        // A qualified reference to an unknown field, or to another data set, expands to nothing.
        QTest::newRow("unknown field of the set") << "a[frxDBDataset1.\"Nope\"]b" << "ab";
        QTest::newRow("another data set") << "a[other.\"FactorNumber\"]b" << "ab";
        // A bare name that is not a column stays as written, unlike an unknown qualified
        // reference.
        QTest::newRow("plain brackets stay") << "[note] [1]" << "[note] [1]";
    }
    void expandFields()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const DataSet d = coverData(QStringLiteral("1234"), QStringLiteral("مريم"), 0);
        QCOMPARE(shop::report::expandFields(text, &d, 0), expected);
    }

    void sheets_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("numberLabelSheets");
        QTest::addColumn<int>("coverLabelSheets");
        // Number labels give one sheet per row and none without rows. The cover label gives one
        // sheet whatever the row count, even when the order was not found.
        QTest::newRow("order not found") << 0 << 0 << 1;
        QTest::newRow("one order") << 1 << 1 << 1;
        QTest::newRow("three rows") << 3 << 3 << 1;
    }
    void sheets()
    {
        QFETCH(int, rows);
        QFETCH(int, numberLabelSheets);
        QFETCH(int, coverLabelSheets);
        DataSet d(QString(), {QStringLiteral("FactorNumber")});
        for (int i = 0; i < rows; ++i)
            d.appendRow({QString::number(100 + i)});
        const auto numberSheets = sheetsFor(*numberLabelDesign(0), &d);
        QCOMPARE(numberSheets.size(), numberLabelSheets);
        // Sheets must come in row order, sheet i for row i.
        for (int i = 0; i < numberSheets.size(); ++i)
            QCOMPARE(numberSheets.at(i).row, i);
        QCOMPARE(sheetsFor(coverLabelDesign(), &d).size(), coverLabelSheets);
        // The image count must match the sheet count. 96 dpi keeps this quick, since only the
        // count is checked.
        QCOMPARE(renderImages(*numberLabelDesign(0), &d, 96).size(), numberLabelSheets);
    }

    void numberLabelDesigns()
    {
        QVERIFY(!numberLabelDesign(4));
        QVERIFY(!numberLabelDesign(10));
        QVERIFY(!numberLabelDesign(-1));
        const Report m3 = *numberLabelDesign(3);
        // These figures are twips: 2145 / 20 = 107.25 pt, the width pdfHasTheDesignsPaperSize
        // expects for model 3.
        QCOMPARE(m3.pages.first().paperSize, QSizeF(2145, 1125));
        QCOMPARE(m3.object(QStringLiteral("Label7"))->geometry, QRectF(90, 735, 960, 360));
        QCOMPARE(m3.object(QStringLiteral("txtFactorumber"))->dataField, QStringLiteral("FactorNumber"));
        QCOMPARE(m3.object(QStringLiteral("txtFactorumber"))->font.pointSize, 12.0);
    }

    // The cover label's boxes must hold what they are meant to show: the
    // captions whole on one line, a long name cut to its first line.
    void coverLabelTextStaysInItsBoxes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("short name") << QStringLiteral("مريم احمدي");
        QTest::newRow("name of two lines") << QStringLiteral("شرکت خدمات فني و مهندسي ساختمان پارس نوين");
    }
    void coverLabelTextStaysInItsBoxes()
    {
        QFETCH(QString, name);
        const Report cover = coverLabelDesign();
        const Page &page = cover.pages.first();
        for (const char *caption : {"Memo1", "Memo2"}) {
            const TextObject *o = cover.object(QLatin1String(caption));
            // A caption must show one line in its box and must not need more even with unlimited
            // height, so it is neither cut nor wrapped.
            QCOMPARE(visibleLineCount(*o, page.objectRectMm(*o), o->text), 1);
            QCOMPARE(linesNeeded(*o, page.objectRectMm(*o)), 1);
        }
        const TextObject *nameBox = cover.object(QStringLiteral("frxDBDataset1CustomerName"));
        // Only the shown lines are checked for the name, because the long name is expected to need
        // more than one line.
        QCOMPARE(visibleLineCount(*nameBox, page.objectRectMm(*nameBox), name), 1);

        const DataSet d = coverData(QStringLiteral("1234"), name, 7);
        const QImage img = renderImages(cover, &d, kDpi).first();
        // 100 × 50 mm at 300 dpi: 100 / 25.4 × 300 = 1181.1 → 1181 and 50 / 25.4 × 300 = 590.55 →
        // 591 pixels.
        QCOMPARE(img.size(), QSize(qRound(100 / 25.4 * kDpi), qRound(50 / 25.4 * kDpi)));
        // Nothing of the name below its box (25 + 11 mm), above the count line.
        const QRectF nameInk = labeltesting::inkRectMm(img, kDpi, QRectF(7, 25, 81, 12.9));
        QVERIFY(!nameInk.isNull());
        // 36.1 allows 0.1 mm over the box bottom at 36 mm. The search area runs from 25 to 37.9
        // mm, so a spill would show.
        QVERIFY2(nameInk.bottom() <= 36.1, qPrintable(QStringLiteral("name ink ends at %1 mm").arg(nameInk.bottom())));
        QVERIFY2(nameInk.left() >= 7 && nameInk.right() <= 88.1, qPrintable(QStringLiteral("%1..%2").arg(nameInk.left()).arg(nameInk.right())));
        // The receipt caption keeps to its box.
        const QRectF captionInk = labeltesting::inkRectMm(img, kDpi, QRectF(46, 0, 54, 24));
        // Searches 46..100 × 0..24 mm, and all ink found there must fall within the caption box
        // 50..92 × 9..21 mm, give or take 0.1 mm.
        QVERIFY(QRectF(50, 9, 42, 12).adjusted(-0.1, -0.1, 0.1, 0.1).contains(captionInk));
    }

    void alignment_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("direction");
        QTest::addColumn<double>("expectedLeft");   // mm from the box's left, -1: don't care
        QTest::addColumn<double>("expectedRight");  // mm from the box's right, -1: don't care
        // Both directions for each alignment: "left" and "right" are expected to mean the physical
        // sides of the box whatever the text direction.
        for (int dir : {int(Direction::LeftToRight), int(Direction::RightToLeft)}) {
            const char *d = dir == int(Direction::LeftToRight) ? "ltr" : "rtl";
            QTest::newRow(qPrintable(QStringLiteral("left %1").arg(d))) << int(HAlign::Left) << dir << 0.0 << -1.0;
            QTest::newRow(qPrintable(QStringLiteral("right %1").arg(d))) << int(HAlign::Right) << dir << -1.0 << 0.0;
        }
    }
    void alignment()
    {
        QFETCH(int, align);
        QFETCH(int, direction);
        QFETCH(double, expectedLeft);
        QFETCH(double, expectedRight);
        Report r;
        Page p;
        p.paperSize = QSizeF(60, 20);
        TextObject o;
        o.name = QStringLiteral("box");
        o.geometry = QRectF(10, 5, 40, 10);
        o.text = QStringLiteral("IIII");
        o.font.family = QStringLiteral("DejaVu Sans");
        o.font.pointSize = 20;
        o.hAlign = HAlign(align);
        o.direction = Direction(direction);
        p.objects << o;
        r.pages << p;
        // With no data set, only the literal text is drawn.
        const QRectF ink = labeltesting::inkRectMm(renderImages(r, nullptr, kDpi).first(), kDpi);
        QVERIFY(!ink.isNull());
        // A stem of "I" sits within a millimetre of the side it is aligned to.
        if (expectedLeft >= 0)
            QVERIFY2(qAbs(ink.left() - 10 - expectedLeft) < 1.2, qPrintable(QString::number(ink.left())));
        if (expectedRight >= 0)
            QVERIFY2(qAbs(50 - ink.right() - expectedRight) < 1.2, qPrintable(QString::number(ink.right())));
    }

    // The page is the design's paper to the thousandth of a point, whatever
    // its unit: Qt alone rounds to whole points.
    void pdfHasTheDesignsPaperSize_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QSizeF>("points");
        // -1 is the cover label as designed: 100 × 50 mm = 283.465 × 141.732 pt. -2 is the cover
        // label with its paper changed to 80 × 40. The models' figures are their twips divided by
        // 20.
        QTest::newRow("cover label") << -1 << QSizeF(283.465, 141.732);
        QTest::newRow("template of 80 x 40 mm") << -2 << QSizeF(226.772, 113.386);
        QTest::newRow("dtrNumber") << 0 << QSizeF(226.5, 142.5);
        QTest::newRow("dtrNumber1") << 1 << QSizeF(279, 133.5);
        QTest::newRow("dtrNumber2") << 2 << QSizeF(273, 169.5);
        QTest::newRow("dtrNumber3") << 3 << QSizeF(107.25, 56.25);
    }
    void pdfHasTheDesignsPaperSize()
    {
        QFETCH(int, model);
        QFETCH(QSizeF, points);
        Report r = model < 0 ? coverLabelDesign() : *numberLabelDesign(model);
        // Set in the cover's own unit. The expected 226.772 pt is 80 mm, so that unit is
        // millimetres.
        if (model == -2)
            r.pages.first().paperSize = QSizeF(80, 40);
        DataSet d = coverData(QStringLiteral("98765"), QStringLiteral("مريم"), 2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("label.pdf"));
        QString error;
        QVERIFY2(renderPdf(r, &d, pdf, &error), qPrintable(error));
        const QSizeF got = labeltesting::pageSizePoints(pdf);
        // 0.002 pt is the thousandth-of-a-point precision the comment above demands.
        QVERIFY2(qAbs(got.width() - points.width()) < 0.002 && qAbs(got.height() - points.height()) < 0.002,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(got.width()).arg(got.height())));
        QVERIFY(labeltesting::pdfText(pdf).contains(QStringLiteral("98765")));
        // The drawing keeps its place on the exact page: the number's ink
        // is where the picture of the same label has it.
        const QImage page = labeltesting::pdfPage(pdf, 150);
        const QImage drawn = renderImages(r, &d, 150).first();
        QVERIFY2(labeltesting::inkDifference(page, drawn) < 0.02, "the PDF page differs from the drawing");
    }

    // Each text box holds the lines the design puts in it: the shop's name
    // above its phone (models 0 and 1), the customer above the shop (2, 3).
    void designedBoxesHoldTheirLines_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("text");
        const QString crlf = QStringLiteral("\r\n");
        const QString shopLine = QStringLiteral("خشکشويي نيلوفر");
        const QString phone = QStringLiteral("021-44556677");
        // For models 2 and 3 the second line joins the shop's name and phone with a blank.
        const QString customerLines = QStringLiteral("مشترک : مريم احمدي") + crlf + shopLine + QLatin1Char(' ') + phone;
        QTest::newRow("model 0") << 0 << shopLine + crlf + phone;
        QTest::newRow("model 1") << 1 << shopLine + crlf + phone;
        QTest::newRow("model 2") << 2 << customerLines;
        QTest::newRow("model 3") << 3 << customerLines;
    }
    void designedBoxesHoldTheirLines()
    {
        QFETCH(int, model);
        QFETCH(QString, text);
        const Report r = *numberLabelDesign(model);
        const TextObject &o = *r.object(QStringLiteral("lblDescription"));
        const QRectF box = r.pages.first().objectRectMm(o);
        // Exactly two lines needed and two shown: the text neither wraps to a third line nor is
        // cut.
        QCOMPARE(linesNeeded(o, box, text), 2);
        QCOMPARE(visibleLineCount(o, box, text), 2);
        // Whole, not cut: drawn without clipping, the lines' ink stays in
        // the box.
        Report alone = r;
        TextObject unclipped = o;
        unclipped.clip = false;
        unclipped.text = text;
        alone.pages.first().objects = {unclipped};
        // With no data set, a per-row page would give no sheet (see sheets), so the page is drawn
        // once.
        alone.pages.first().dataMode = DataMode::Once;
        // 1440 twips is one inch, 25.4 mm of paper below the box for a spill to land on.
        alone.pages.first().paperSize.rheight() += 1440;  // room below to see a spill
        const QRectF ink = labeltesting::inkRectMm(renderImages(alone, nullptr, kDpi).first(), kDpi);
        QVERIFY2(box.adjusted(-0.2, -0.2, 0.2, 0.2).contains(ink),
                 qPrintable(QStringLiteral("ink %1..%2 mm, box %3..%4 mm").arg(ink.top()).arg(ink.bottom()).arg(box.top()).arg(box.bottom())));
    }

    // A text longer than its box: the line that does not fit whole is
    // drawn cut at the box edge when most of it is inside, so the reader
    // sees there was more; a sliver of a line is left out.
    void lastLineIsCutNotDropped()
    {
        TextObject o;
        o.font.family = QStringLiteral("B Yekan");
        o.font.pointSize = 10;
        o.direction = Direction::RightToLeft;
        const QString text = QStringLiteral("یک\ndو\nسه");
        // A 10 pt font at 1.2 line spacing gives a 12 pt pitch, 12 × 25.4 / 72 ≈ 4.233 mm.
        const double pitchMm = 10 * 1.2 * 25.4 / 72;
        // At 2.6 pitches, 60% of the third line is inside and it is kept. At 2.3 pitches only 30%
        // is inside and it is left out.
        QCOMPARE(visibleLineCount(o, QRectF(0, 0, 30, pitchMm * 2.6), text), 3);
        QCOMPARE(visibleLineCount(o, QRectF(0, 0, 30, pitchMm * 2.3), text), 2);

        Report r;
        Page p;
        p.paperSize = QSizeF(40, 20);
        o.geometry = QRectF(5, 2, 30, pitchMm * 2.6);
        o.text = text;
        p.objects << o;
        r.pages << p;
        const QRectF ink = labeltesting::inkRectMm(renderImages(r, nullptr, kDpi).first(), kDpi);
        // The third line is there, cut at the bottom of the box.
        QVERIFY2(ink.bottom() > 2 + pitchMm * 2.3 && ink.bottom() <= 2 + pitchMm * 2.6 + 0.1,
                 qPrintable(QStringLiteral("ink ends at %1 mm").arg(ink.bottom())));
    }

private:
    // Lines a caption needs at all, to tell "wrapped" from "cut".
    static int linesNeeded(const TextObject &o, const QRectF &box, const QString &text)
    {
        // 1000 mm of height means nothing is cut, so the count is the lines the text needs.
        QRectF roomy = box;
        roomy.setHeight(1000);
        return visibleLineCount(o, roomy, text);
    }
    static int linesNeeded(const TextObject &o, const QRectF &box) { return linesNeeded(o, box, o.text); }
};

QTEST_MAIN(TstReportEngine)
#include "tst_reportengine.moc"
