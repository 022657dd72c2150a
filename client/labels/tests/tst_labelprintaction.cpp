// The station's print action against a real embedded shop and a real CUPS
// queue: what each label model prints, and the cover label printer started
// for model 10.
#include <QtTest>

#include "labelprintaction.h"
#include "labeltesting.h"

#include "db/shopconnection.h"
#include "report/renderer.h"
#include "shared/fonts.h"
#include "shared/registry.h"

using namespace shop::labels;
namespace report = shop::report;

// Registers LabelAction with Qt's meta-type system so QTest::addColumn and QFETCH can carry it as
// a data column.
Q_DECLARE_METATYPE(shop::labels::LabelAction)

namespace {

// Fixed customer and shop texts, so each expected string is built from the same values the code
// under test receives.
const QString kCustomer = QStringLiteral("مريم احمدي");
const QString kShopName = QStringLiteral("خشکشويي نمونه");
const QString kPhones = QStringLiteral("021-22334455");

// Every test order is for kCustomer in accounting year 03, and only the number and the garment
// count vary, e.g. order("1234", 5).
LabelOrder order(const QString &number, int count)
{
    return LabelOrder{number, QStringLiteral("03"), count, kCustomer};
}

} // namespace

class TstLabelPrintAction : public QObject
{
    Q_OBJECT
private:
    // Shop folder with its embedded database. initTestCase checks that it is ready before anything
    // uses it.
    labeltesting::ShopFolder m_shop;
    // One connection shared by every LabelPrinter the tests build, opened in initTestCase.
    std::unique_ptr<shopdb::ShopConnection> m_db;
    // CUPS queue the number labels print on. Tests that use it call LABELS_REQUIRE_QUEUE first.
    std::unique_ptr<labeltesting::LabelQueue> m_queue;


private slots:
    void initTestCase()
    {
        shop::installShopFonts();
        // Orders 1234 and 1234567 of year 03 are stored before connecting. The number labels print
        // 1234, and the cover label test uses 1234567.
        QVERIFY2(m_shop.isReady(), qPrintable(m_shop.error()));
        QVERIFY2(m_shop.addOrder(QStringLiteral("03"), QStringLiteral("1234"), kCustomer), qPrintable(m_shop.error()));
        QVERIFY2(m_shop.addOrder(QStringLiteral("03"), QStringLiteral("1234567"), kCustomer), qPrintable(m_shop.error()));
        // The connection is configured as the station reads it: a win.ini holding the shop's
        // server line, resolved against the shop folder.
        shopdb::WinIni ini;
        ini.server = m_shop.serverLine();
        m_db = std::make_unique<shopdb::ShopConnection>(shopdb::ConnectionConfig::fromWinIni(ini, m_shop.folder()));
        QVERIFY2(m_db->open(), qPrintable(m_db->lastError()));
        // A single named queue for the number label tests. Each test clears it before printing, so
        // waitForOutput sees only that test's job.
        m_queue = std::make_unique<labeltesting::LabelQueue>(QStringLiteral("tst_labelprintaction"));
    }

    void actionForModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<LabelAction>("action");
        // The rows cover both ends of the number-label range, the gap from 4 to 9, the cover label
        // model and a negative number.
        QTest::newRow("0") << 0 << LabelAction::NumberLabel;
        QTest::newRow("3") << 3 << LabelAction::NumberLabel;
        QTest::newRow("4") << 4 << LabelAction::Nothing;
        QTest::newRow("9") << 9 << LabelAction::Nothing;
        QTest::newRow("10") << 10 << LabelAction::CoverLabelProgram;
        QTest::newRow("-1") << -1 << LabelAction::Nothing;
    }
    void actionForModel()
    {
        QFETCH(int, model);
        QFETCH(LabelAction, action);
        QCOMPARE(shop::labels::actionForModel(model), action);
    }

    void labelTexts_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("text");
        // Models 0 and 1 expect shop and phones on two lines. Models 2 and 3 expect the customer
        // line, then shop and phones joined by a space.
        const QString shopLines = kShopName + QStringLiteral("\r\n") + kPhones;
        const QString customerLines = QStringLiteral("مشترک : ") + kCustomer + QStringLiteral("\r\n") + kShopName + QLatin1Char(' ') + kPhones;
        QTest::newRow("0 description") << 0 << "lblDescription" << shopLines;
        QTest::newRow("1 description") << 1 << "lblDescription" << shopLines;
        QTest::newRow("1 customer") << 1 << "LblName" << kCustomer;
        QTest::newRow("2 description") << 2 << "lblDescription" << customerLines;
        QTest::newRow("3 description") << 3 << "lblDescription" << customerLines;
        // The count 5 comes from order("1234", 5), with a space on each side as numberLabelReport
        // builds it.
        QTest::newRow("3 count of five") << 3 << "Label7" << QStringLiteral(" 5 عدد ");
    }
    void labelTexts()
    {
        QFETCH(int, model);
        QFETCH(QString, object);
        QFETCH(QString, text);
        // Every row prints order 1234 with five garments, so only the model and the object differ.
        const auto r = numberLabelReport(model, order(QStringLiteral("1234"), 5), ShopText{kShopName, kPhones});
        QVERIFY(r);
        QVERIFY(r->object(object));
        QCOMPARE(r->object(object)->text, text);
        // Model 4 has no design, so no report comes back whatever the texts are.
        QVERIFY(!numberLabelReport(4, order(QStringLiteral("1234"), 5), ShopText{}));
    }

    // Every model with a Persian and a Latin shop: each line the design
    // puts on the label is printed, whole and in its order, the phone's
    // digits as written, on a page of the design's exact size.
    void printsEveryLineOfEveryModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("busName");
        QTest::addColumn<QString>("phones");
        QTest::addColumn<QSizeF>("twips");
        QTest::addColumn<QStringList>("lines");  // top to bottom, each a line of its own
        // Expected page size per model in twips, indexed by model number, e.g. 4530 x 2850 twips
        // is 226.5 x 142.5 points.
        const QList<QSizeF> sizes{{4530, 2850}, {5580, 2670}, {5460, 3390}, {2145, 1125}};
        const QString persianShop = QStringLiteral("خشکشويي نيلوفر");
        const QString latinShop = QStringLiteral("Nilufar Cleaners");
        const QString phone = QStringLiteral("021-44556677");
        for (int model = 0; model <= 3; ++model) {
            for (const QString &shopName : {persianShop, latinShop}) {
                QStringList lines;
                // On models 2 and 3 the second line is right to left, so with a Latin shop name
                // the phone comes first in reading order.
                if (model <= 1)
                    lines << shopName << phone;
                else if (shopName == persianShop)
                    lines << QStringLiteral("مشترک : ") + kCustomer << shopName + QLatin1Char(' ') + phone;
                else  // a right-to-left line: the Latin name is read first, at the right
                    lines << QStringLiteral("مشترک : ") + kCustomer << phone + QLatin1Char(' ') + shopName;
                // Row names read like "model 2, Latin shop", giving eight rows in all.
                QTest::addRow("model %d, %s shop", model, shopName == persianShop ? "Persian" : "Latin")
                        << model << shopName << phone << sizes.at(model) << lines;
            }
        }
    }
    void printsEveryLineOfEveryModel()
    {
        QFETCH(int, model);
        QFETCH(QString, busName);
        QFETCH(QString, phones);
        QFETCH(QSizeF, twips);
        QFETCH(QStringList, lines);
        // The row is skipped, not failed, when no CUPS queue can be used.
        LABELS_REQUIRE_QUEUE(*m_queue);
        LabelPrinter printer(*m_db);
        printer.setPrinterName(m_queue->name());
        m_queue->clear();
        const ShopText shopText{busName, phones};
        const auto result = printer.print(model, order(QStringLiteral("1234"), 5), shopText);
        QVERIFY2(result.ok, qPrintable(result.detail));
        // Order 1234 exists once in the shop, so exactly one row and one sheet are expected.
        QCOMPARE(result.sheets, 1);
        const QString pdf = m_queue->waitForOutput();
        QVERIFY2(!pdf.isEmpty(), "the queue printed nothing");
        QCOMPARE(labeltesting::pageCount(pdf), 1);
        // The document is sent at the exact size (the engine's tests check it
        // to the thousandth of a point); CUPS' pdftopdf writes custom sizes
        // in whole points, cut (279 pt from 278.99...), never larger.
        const QSizeF pt = labeltesting::pageSizePoints(pdf);
        // Dividing twips by 20 gives points. The printed size may fall short by up to about one
        // point, e.g. 2145 twips is 107.25 pt, so 107 pt printed leaves 0.25.
        const QSizeF short_ = twips / 20 - pt;
        QVERIFY2(short_.width() > -0.01 && short_.width() <= 1.001 && short_.height() > -0.01 && short_.height() <= 1.001,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(pt.width()).arg(pt.height())));

        // Each expected line must be found after the one before it, so a missing or swapped line
        // fails and the message shows the whole printed text.
        const QStringList printedLines = labeltesting::pdfLines(pdf);
        int previous = -1;
        for (const QString &line : lines) {
            const int at = labeltesting::indexOfLine(printedLines, line);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("\"%1\" is not a line of:\n%2").arg(line, printedLines.join(QLatin1Char('\n')))));
            QVERIFY2(at > previous, qPrintable(QStringLiteral("\"%1\" out of order in:\n%2").arg(line, printedLines.join(QLatin1Char('\n')))));
            previous = at;
        }
        // The factor number from the data row must appear as a line of its own.
        QVERIFY(labeltesting::indexOfLine(printedLines, QStringLiteral("1234")) >= 0);

        // The printed label is the engine's own drawing: same size, same
        // place, not scaled or moved by the driver.
        const QImage printed = labeltesting::pdfPage(pdf, 200);
        // The same one-row data set that printNumberLabel builds for order 1234.
        report::DataSet data(QString(), {QStringLiteral("FactorNumber")});
        data.appendRow({QStringLiteral("1234")});
        const QImage drawn = report::renderImages(*numberLabelReport(model, order(QStringLiteral("1234"), 5), shopText), &data, 200).first();
        // The reference pictures of docs/labels (copied there by hand).
        const QString picture = QStringLiteral("number-label-%1-%2-shop.png").arg(model).arg(busName.isRightToLeft() ? QStringLiteral("persian") : QStringLiteral("latin"));
        // The printed page is kept under SHOP_BINARY_DIR/testhome/tst_labelprintaction, and a
        // failed save fails the row.
        QVERIFY(printed.save(qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/testhome/tst_labelprintaction/") + picture));
        const double difference = labeltesting::inkDifference(printed, drawn);
        // An ink difference under 0.02 is accepted: small rendering differences pass, but a scaled
        // or moved label does not.
        QVERIFY2(difference < 0.02, qPrintable(QStringLiteral("printed label differs from the drawing by %1").arg(difference)));
    }

    // A label that did not come out is a failure with its reason, for the
    // station's error line: a queue rejecting jobs, a stopped one, one that
    // is gone.
    void printerFailureIsReported_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        // Each row names a CUPS admin command to run on the queue and a phrase the failure detail
        // must contain.
        QTest::newRow("rejecting jobs") << "cupsreject" << "is not accepting jobs";
        QTest::newRow("stopped") << "cupsdisable" << "is stopped";
        QTest::newRow("removed") << "lpadmin -x" << "does not exist";
    }
    void printerFailureIsReported()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        labeltesting::LabelQueue queue(QStringLiteral("tst_labelprintaction_refusing"));
        LABELS_REQUIRE_QUEUE(queue);
        // The command is split on spaces and the queue name appended, e.g. "lpadmin -x" runs
        // lpadmin with -x and the queue. A non-zero exit fails the row.
        QStringList command = how.split(QLatin1Char(' '));
        QCOMPARE(QProcess::execute(command.takeFirst(), command << queue.name()), 0);
        LabelPrinter printer(*m_db);
        printer.setPrinterName(queue.name());
        // Model 1 takes the number-label path, so the refusal has to come back from the renderer.
        const auto result = printer.print(1, order(QStringLiteral("1234"), 2), ShopText{kShopName, kPhones});
        QCOMPARE(result.action, LabelAction::NumberLabel);
        QVERIFY2(!result.ok, "reported as printed");
        QCOMPARE(result.sheets, 0);
        QVERIFY2(result.detail.contains(expected), qPrintable(result.detail));
        // Nothing may reach the queue within the short wait, since a label that came out would
        // contradict the reported failure.
        QVERIFY(queue.waitForOutput(300).isEmpty());
    }

    void unknownOrderAndOtherModelsPrintNothing_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("number");
        // Order 999 is not in the shop, so the query returns no rows. Model 4 has no action at
        // all. Both must be ok with zero sheets.
        QTest::newRow("order not found") << 0 << "999";
        QTest::newRow("model 4") << 4 << "1234";
    }
    void unknownOrderAndOtherModelsPrintNothing()
    {
        QFETCH(int, model);
        QFETCH(QString, number);
        LABELS_REQUIRE_QUEUE(*m_queue);
        LabelPrinter printer(*m_db);
        printer.setPrinterName(m_queue->name());
        m_queue->clear();
        const auto result = printer.print(model, order(number, 2), ShopText{kShopName, kPhones});
        QVERIFY(result.ok);
        QCOMPARE(result.sheets, 0);
        // A longer wait gives a stray job time to appear before the test concludes that nothing
        // printed.
        QVERIFY(m_queue->waitForOutput(1500).isEmpty());
    }

    void findsProgramBesideFirst()
    {
        // Two empty folders: one passed as programFolder, the other put at the front of PATH.
        QTemporaryDir beside, onPath;
        auto makeProgram = [](const QString &path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            f.setPermissions(f.permissions() | QFile::ExeOwner);
        };
        makeProgram(onPath.filePath(QStringLiteral("tagprinter")));
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", onPath.path().toLocal8Bit() + ':' + oldPath);
        // With nothing in the program folder, the copy on PATH is found.
        QCOMPARE(findProgram(QStringLiteral("tagprinter"), beside.path()), onPath.filePath(QStringLiteral("tagprinter")));
        makeProgram(beside.filePath(QStringLiteral("tagprinter")));
        // Once a program also exists in the program folder, that copy wins over PATH.
        QCOMPARE(findProgram(QStringLiteral("tagprinter"), beside.path()), beside.filePath(QStringLiteral("tagprinter")));
        // PATH is restored before the last check, so the unknown name is also looked up on the
        // normal PATH.
        qputenv("PATH", oldPath);
        QVERIFY(findProgram(QStringLiteral("no-such-program-here"), beside.path()).isEmpty());
    }

    void missingCoverLabelPrinterIsNoCrash()
    {
        QTemporaryDir empty;
        const QByteArray oldPath = qgetenv("PATH");
        // PATH and the program folder both point at empty folders, so tagprinter cannot be found
        // anywhere.
        qputenv("PATH", empty.path().toLocal8Bit());
        LabelPrinter printer(*m_db);
        printer.setProgramFolder(empty.path());
        const auto result = printer.print(10, order(QStringLiteral("1234"), 3), ShopText{});
        // Restored before the checks, so a failing QVERIFY cannot leave PATH changed for later
        // tests.
        qputenv("PATH", oldPath);
        QCOMPARE(result.action, LabelAction::CoverLabelProgram);
        QVERIFY(!result.ok);
        // The detail names the program, as startCoverLabelPrinter's message does.
        QVERIFY(result.detail.contains(QStringLiteral("tagprinter")));
    }

    // Model 10 starts the real cover label printer beside this test; it
    // reads the registry, the shop and prints on the queue.
    void model10StartsTheCoverLabelPrinter()
    {
        LABELS_REQUIRE_QUEUE(*m_queue);
        // Expected beside the test binary, the folder startCoverLabelPrinter searches first when
        // no program folder is set.
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tagprinter");
        QVERIFY2(QFileInfo(program).isExecutable(), "tagprinter is not built beside the test");
        shop::RegistryStore store = shop::RegistryStore::user();
        // The cover label printer is pointed at the test shop through this registry value, set to
        // the shop's server line.
        const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\VELTRA5\\System\\Setting");
        QVERIFY(store.createKey(key));
        QVERIFY(store.setValue(key, QStringLiteral("SqlServerName"), m_shop.serverLine()));
        // PRINTER sends tagprinter's output to the test queue, and the started process inherits it
        // from this environment.
        qputenv("PRINTER", m_queue->name().toLocal8Bit());
        QTemporaryDir work;
        const QString oldDir = QDir::currentPath();
        // startCoverLabelPrinter passes the current folder as the working folder, so tagprinter
        // runs in a fresh temporary folder.
        QDir::setCurrent(work.path());
        m_queue->clear();
        LabelPrinter printer(*m_db);
        const auto result = printer.print(10, order(QStringLiteral("1234567"), 5), ShopText{});
        // Folder and PRINTER are restored right after the start and before any check can fail.
        QDir::setCurrent(oldDir);
        qunsetenv("PRINTER");
        QVERIFY2(result.ok, qPrintable(result.detail));
        QVERIFY(result.processId > 0);
        const QString pdf = m_queue->waitForOutput();
        QVERIFY2(!pdf.isEmpty(), "tagprinter printed nothing");
        const QString text = labeltesting::pdfText(pdf);
        // The PDF must carry the factor number, the customer name folded with foldPersian to match
        // the extracted text, and the count 5 from the command line.
        QVERIFY2(text.contains(QStringLiteral("1234567")), qPrintable(text));
        QVERIFY2(text.contains(labeltesting::foldPersian(kCustomer)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("5")), qPrintable(text));
    }
};

// QTEST_MAIN creates the application object, which QCoreApplication::applicationDirPath relies on
// in these tests.
QTEST_MAIN(TstLabelPrintAction)
#include "tst_labelprintaction.moc"
