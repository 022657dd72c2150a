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

Q_DECLARE_METATYPE(shop::labels::LabelAction)

namespace {

const QString kCustomer = QStringLiteral("مريم احمدي");
const QString kShopName = QStringLiteral("خشکشويي نمونه");
const QString kPhones = QStringLiteral("021-22334455");

LabelOrder order(const QString &number, int count)
{
    return LabelOrder{number, QStringLiteral("03"), count, kCustomer};
}

} // namespace

class TstLabelPrintAction : public QObject
{
    Q_OBJECT
private:
    labeltesting::ShopFolder m_shop;
    std::unique_ptr<shopdb::ShopConnection> m_db;
    std::unique_ptr<labeltesting::LabelQueue> m_queue;


private slots:
    void initTestCase()
    {
        shop::installShopFonts();
        QVERIFY2(m_shop.isReady(), qPrintable(m_shop.error()));
        QVERIFY2(m_shop.addOrder(QStringLiteral("03"), QStringLiteral("1234"), kCustomer), qPrintable(m_shop.error()));
        QVERIFY2(m_shop.addOrder(QStringLiteral("03"), QStringLiteral("1234567"), kCustomer), qPrintable(m_shop.error()));
        shopdb::WinIni ini;
        ini.server = m_shop.serverLine();
        m_db = std::make_unique<shopdb::ShopConnection>(shopdb::ConnectionConfig::fromWinIni(ini, m_shop.folder()));
        QVERIFY2(m_db->open(), qPrintable(m_db->lastError()));
        m_queue = std::make_unique<labeltesting::LabelQueue>(QStringLiteral("tst_labelprintaction"));
    }

    void actionForModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<LabelAction>("action");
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
        const QString shopLines = kShopName + QStringLiteral("\r\n") + kPhones;
        const QString customerLines = QStringLiteral("مشترک : ") + kCustomer + QStringLiteral("\r\n") + kShopName + QLatin1Char(' ') + kPhones;
        QTest::newRow("0 description") << 0 << "lblDescription" << shopLines;
        QTest::newRow("1 description") << 1 << "lblDescription" << shopLines;
        QTest::newRow("1 customer") << 1 << "LblName" << kCustomer;
        QTest::newRow("2 description") << 2 << "lblDescription" << customerLines;
        QTest::newRow("3 description") << 3 << "lblDescription" << customerLines;
        QTest::newRow("3 count of five") << 3 << "Label7" << QStringLiteral(" 5 عدد ");
    }
    void labelTexts()
    {
        QFETCH(int, model);
        QFETCH(QString, object);
        QFETCH(QString, text);
        const auto r = numberLabelReport(model, order(QStringLiteral("1234"), 5), ShopText{kShopName, kPhones});
        QVERIFY(r);
        QVERIFY(r->object(object));
        QCOMPARE(r->object(object)->text, text);
        QVERIFY(!numberLabelReport(4, order(QStringLiteral("1234"), 5), ShopText{}));
    }

    void printsNumberLabels_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QSizeF>("twips");
        QTest::addColumn<QStringList>("texts");
        // Words a PDF reader gives back reliably; the picture comparison
        // below covers the rest.
        const QStringList phones{QStringLiteral("021"), QStringLiteral("22334455")};
        QTest::newRow("dtrNumber") << 0 << QSizeF(4530, 2850) << QStringList{"1234", QStringLiteral("نمونه")} + phones;
        QTest::newRow("dtrNumber1") << 1 << QSizeF(5580, 2670) << QStringList{"1234", kCustomer, QStringLiteral("نام مشترک :")} + phones;
        // At 20.25 pt the shop's name and phones take a line of their own
        // each, and the design's box has room for two lines only.
        QTest::newRow("dtrNumber2") << 2 << QSizeF(5460, 3390) << QStringList{"1234", kCustomer, "A", QStringLiteral("نمونه")};
        QTest::newRow("dtrNumber3") << 3 << QSizeF(2145, 1125) << QStringList{"1234", QStringLiteral("5"), QStringLiteral("عدد"), QStringLiteral("تعداد کل :")};
    }
    void printsNumberLabels()
    {
        QFETCH(int, model);
        QFETCH(QSizeF, twips);
        QFETCH(QStringList, texts);
        LABELS_REQUIRE_QUEUE(*m_queue);
        LabelPrinter printer(*m_db);
        printer.setPrinterName(m_queue->name());
        m_queue->clear();
        const auto result = printer.print(model, order(QStringLiteral("1234"), 5), ShopText{kShopName, kPhones});
        QVERIFY2(result.ok, qPrintable(result.detail));
        QCOMPARE(result.sheets, 1);
        const QString pdf = m_queue->waitForOutput();
        QVERIFY2(!pdf.isEmpty(), "the queue printed nothing");
        QCOMPARE(labeltesting::pageCount(pdf), 1);
        const QSizeF mm = labeltesting::pageSizeMm(pdf);
        QVERIFY2(qAbs(mm.width() - twips.width() * 25.4 / 1440) < 0.4 && qAbs(mm.height() - twips.height() * 25.4 / 1440) < 0.4,
                 qPrintable(QStringLiteral("%1 x %2 mm").arg(mm.width()).arg(mm.height())));
        // The printed label is the engine's own drawing: same size, same
        // place, not scaled or moved by the driver.
        const QImage printed = labeltesting::pdfPage(pdf, 150);
        report::DataSet data(QString(), {QStringLiteral("FactorNumber")});
        data.appendRow({QStringLiteral("1234")});
        const QImage drawn = report::renderImages(*numberLabelReport(model, order(QStringLiteral("1234"), 5), ShopText{kShopName, kPhones}), &data, 150).first();
        const double difference = labeltesting::inkDifference(printed, drawn);
        const QString artifacts = qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/testhome/tst_labelprintaction/");
        printed.save(artifacts + QStringLiteral("printed-model%1.png").arg(model));
        drawn.save(artifacts + QStringLiteral("drawn-model%1.png").arg(model));
        const QString text = labeltesting::pdfText(pdf);
        for (const QString &t : texts)
            QVERIFY2(text.contains(labeltesting::foldPersian(t)), qPrintable(t + QStringLiteral(" missing in: ") + text));
        QVERIFY2(difference < 0.02, qPrintable(QStringLiteral("printed label differs from the drawing by %1").arg(difference)));
    }

    void unknownOrderAndOtherModelsPrintNothing_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("number");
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
        QVERIFY(m_queue->waitForOutput(1500).isEmpty());
    }

    void findsProgramBesideFirst()
    {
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
        QCOMPARE(findProgram(QStringLiteral("tagprinter"), beside.path()), onPath.filePath(QStringLiteral("tagprinter")));
        makeProgram(beside.filePath(QStringLiteral("tagprinter")));
        QCOMPARE(findProgram(QStringLiteral("tagprinter"), beside.path()), beside.filePath(QStringLiteral("tagprinter")));
        qputenv("PATH", oldPath);
        QVERIFY(findProgram(QStringLiteral("no-such-program-here"), beside.path()).isEmpty());
    }

    void missingCoverLabelPrinterIsNoCrash()
    {
        QTemporaryDir empty;
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", empty.path().toLocal8Bit());
        LabelPrinter printer(*m_db);
        printer.setProgramFolder(empty.path());
        const auto result = printer.print(10, order(QStringLiteral("1234"), 3), ShopText{});
        qputenv("PATH", oldPath);
        QCOMPARE(result.action, LabelAction::CoverLabelProgram);
        QVERIFY(!result.ok);
        QVERIFY(result.detail.contains(QStringLiteral("tagprinter")));
    }

    // Model 10 starts the real cover label printer beside this test; it
    // reads the registry, the shop and prints on the queue.
    void model10StartsTheCoverLabelPrinter()
    {
        LABELS_REQUIRE_QUEUE(*m_queue);
        const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/tagprinter");
        QVERIFY2(QFileInfo(program).isExecutable(), "tagprinter is not built beside the test");
        shop::RegistryStore store = shop::RegistryStore::user();
        const QString key = QStringLiteral("HKEY_CURRENT_USER\\Software\\VELTRA5\\System\\Setting");
        QVERIFY(store.createKey(key));
        QVERIFY(store.setValue(key, QStringLiteral("SqlServerName"), m_shop.serverLine()));
        qputenv("PRINTER", m_queue->name().toLocal8Bit());
        QTemporaryDir work;
        const QString oldDir = QDir::currentPath();
        QDir::setCurrent(work.path());
        m_queue->clear();
        LabelPrinter printer(*m_db);
        const auto result = printer.print(10, order(QStringLiteral("1234567"), 5), ShopText{});
        QDir::setCurrent(oldDir);
        qunsetenv("PRINTER");
        QVERIFY2(result.ok, qPrintable(result.detail));
        QVERIFY(result.processId > 0);
        const QString pdf = m_queue->waitForOutput();
        QVERIFY2(!pdf.isEmpty(), "tagprinter printed nothing");
        const QString text = labeltesting::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("1234567")), qPrintable(text));
        QVERIFY2(text.contains(labeltesting::foldPersian(kCustomer)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("5")), qPrintable(text));
    }
};

QTEST_MAIN(TstLabelPrintAction)
#include "tst_labelprintaction.moc"
