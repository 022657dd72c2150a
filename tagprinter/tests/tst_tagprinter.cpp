// The cover label printer: its command line and registry, and the program
// itself run against a real embedded shop and a real CUPS queue.
#include <QtTest>

#include "coverlabeljob.h"
#include "labeltesting.h"
#include "db/testing/testshop.h"

#include "report/designs.h"
#include "report/renderer.h"
#include "report/templatefile.h"
#include "shared/fonts.h"
#include "shared/registry.h"

using namespace tagprinter;

namespace {

// Names stored on the fixture orders; the two captions must appear on every label, and the label
// check also accepts them without their colon.
const QString kCustomer = QStringLiteral("مريم احمدي");
// Too long for one label line; longNameIsCutToOneLine expects only its first words on the label.
const QString kLongName = QStringLiteral("شرکت خدمات فني و مهندسي ساختمان پارس نوين");
const QString kReceiptCaption = QStringLiteral(": شماره قبض");
const QString kCountCaption = QStringLiteral(": تعداد کل");

// Result of one child run: exitCode stays -1 when the process did not exit normally, and finished
// is false once the 60 s wait runs out.
struct Run
{
    int exitCode = -1;
    QString errorText;
    QString outputText;
    bool finished = false;
};

const QString kLatinCustomer = QStringLiteral("Maryam Ahmadi");

// Drops every whitespace character, so comparisons with extracted PDF text don't depend on how the
// text was spaced or broken into lines.
QString noSpace(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

} // namespace

// The slots share one embedded shop folder holding four orders, one CUPS test queue, and the user
// registry key that the program reads; tests that start the program set that key themselves first,
// so they don't depend on each other.
class TstTagPrinter : public QObject
{
    Q_OBJECT
private:
    labeltesting::ShopFolder m_shop;
    std::unique_ptr<labeltesting::LabelQueue> m_queue;
    shop::RegistryStore m_registry = shop::RegistryStore::user();


    // Deletes the key first so that values an earlier test left (user, password, database) never
    // carry over; with nullopt the key stays absent, which lets tests check that the program did
    // not create it.
    void setServer(const std::optional<QString> &server)
    {
        m_registry.deleteKey(settingKey());
        if (server) {
            QVERIFY(m_registry.createKey(settingKey()));
            QVERIFY(m_registry.setValue(settingKey(), QStringLiteral("SqlServerName"), *server));
        }
    }

    // Starts the built program from the test's own directory, with PRINTER naming the test queue
    // so that the label goes there, and waits up to 60 s for it to end.
    Run runTagPrinter(const QStringList &args, const QString &workingFolder, const QString &program = QStringLiteral("tagprinter"))
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PRINTER"), m_queue->name());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(workingFolder);
        p.start(QCoreApplication::applicationDirPath() + QLatin1Char('/') + program, args);
        Run r;
        r.finished = p.waitForFinished(60000);
        // A crash gives -1, which matches none of the exit codes the tests expect.
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.errorText = QString::fromLocal8Bit(p.readAllStandardError());
        r.outputText = QString::fromLocal8Bit(p.readAllStandardOutput());
        return r;
    }

private slots:
    void initTestCase()
    {
        shop::installShopFonts();
        QVERIFY2(m_shop.isReady(), qPrintable(m_shop.error()));
        // addOrder takes year, number and name, so these orders have the keys 03-1234, 03-1234567,
        // 04-77 and 03-4321.
        QVERIFY(m_shop.addOrder(QStringLiteral("03"), QStringLiteral("1234"), kCustomer));
        QVERIFY(m_shop.addOrder(QStringLiteral("03"), QStringLiteral("1234567"), kCustomer));
        QVERIFY(m_shop.addOrder(QStringLiteral("04"), QStringLiteral("77"), kLongName));
        QVERIFY(m_shop.addOrder(QStringLiteral("03"), QStringLiteral("4321"), kLatinCustomer));
        // The queue is created only after the shop is ready; every test that prints clears it
        // first and reads its output afterwards.
        m_queue = std::make_unique<labeltesting::LabelQueue>(QStringLiteral("tst_tagprinter"));
    }

    void printArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("count");
        QTest::newRow("none: does nothing") << QStringList{} << false << QString() << QString();
        // The key is the year, a dash and the number: 1234 with year 03 gives 03-1234, and the
        // count is kept as text for parseCount.
        QTest::newRow("from the station") << QStringList{"1234", "3", "03"} << true << "03-1234" << "3";
        // With no year the key starts with the dash, and the empty count text is refused later
        // with "'' is not a valid integer value".
        QTest::newRow("number only") << QStringList{"1234"} << true << "-1234" << "";
        QTest::newRow("extra ignored") << QStringList{"1234", "3", "03", "x"} << true << "03-1234" << "3";
    }
    void printArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, runs);
        QFETCH(QString, key);
        QFETCH(QString, count);
        const auto r = parsePrintArguments(args);
        QCOMPARE(bool(r), runs);
        if (r) {
            QCOMPARE(r->selection, OrderSelection::ByFactorId);
            QCOMPARE(r->orderKey, key);
            QCOMPARE(r->countText, count);
        }
    }

    // The designer form selects by factor number: the number and the count are taken only when
    // both are given, otherwise both are 1, and a third argument is ignored.
    void designArguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("count");
        QTest::newRow("none") << QStringList{} << "1" << "1";
        QTest::newRow("one") << QStringList{"55"} << "1" << "1";
        QTest::newRow("two") << QStringList{"55", "4"} << "55" << "4";
        QTest::newRow("three") << QStringList{"55", "4", "03"} << "55" << "4";
    }
    void designArguments()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, key);
        QFETCH(QString, count);
        const auto r = parseDesignArguments(args);
        QCOMPARE(r.selection, OrderSelection::ByFactorNumber);
        QCOMPARE(r.orderKey, key);
        QCOMPARE(r.countText, count);
    }

    // Blanks around the number are accepted and zero is a valid count; anything that is not a
    // whole int is refused with the same message, including 11 digits, which exceed 2147483647.
    void count_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");  // -1: refused
        QTest::newRow("3") << "3" << 3;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("blanks") << " 7 " << 7;
        QTest::newRow("letters") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("fraction") << "3.5" << -1;
        QTest::newRow("too big") << "99999999999" << -1;
    }
    void count()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QString error;
        const auto v = parseCount(text, &error);
        // value_or(-1) turns a refusal into -1, which works because no accepted row expects -1.
        QCOMPARE(v.value_or(-1), value);
        if (value < 0)
            QCOMPARE(error, QStringLiteral("'%1' is not a valid integer value").arg(text));
    }

    // With the key missing, reading fails with a message that names SqlServerName and creates the
    // key. With only the server set, database, user and password take built-in values; once a user
    // name is set, the password read back is empty.
    void serverSetting()
    {
        QString error;
        setServer(std::nullopt);
        QVERIFY(!readServerSetting(&error));
        QVERIFY2(error.contains(QStringLiteral("SqlServerName")), qPrintable(error));
        QVERIFY2(m_registry.keyExists(settingKey()), "the key is created when missing");

        setServer(QStringLiteral("shop-server\\SQL2019"));
        auto s = readServerSetting(&error);
        QVERIFY(s);
        QCOMPARE(s->server, QStringLiteral("shop-server\\SQL2019"));
        QCOMPARE(s->database, QStringLiteral("TeyraDryCleaningSystem"));
        QCOMPARE(s->user, QStringLiteral("sa"));
        QCOMPARE(s->password, QStringLiteral("pqmzrtw"));

        QVERIFY(m_registry.setValue(settingKey(), QStringLiteral("SqlUserName"), QStringLiteral("labels")));
        s = readServerSetting(&error);
        QCOMPARE(s->user, QStringLiteral("labels"));
        QCOMPARE(s->password, QString());  // never the built-in one for another login
        // The password and database set here must be read back exactly as written.
        QVERIFY(m_registry.setValue(settingKey(), QStringLiteral("SqlPassword"), QStringLiteral("pass;word}")));
        QVERIFY(m_registry.setValue(settingKey(), QStringLiteral("SqlDatabase"), QStringLiteral("Shop2")));
        s = readServerSetting(&error);
        QCOMPARE(s->password, QStringLiteral("pass;word}"));
        QCOMPARE(s->database, QStringLiteral("Shop2"));
    }

    // Options are answered before anything is touched; an order number that
    // looks like one of Qt's options is an order number, never an abort.
    void commandLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");      // on stdout
        QTest::addColumn<QString>("error");       // on stderr
        QTest::addColumn<bool>("touchesRegistry");
        // The version answer is the program name, a space and SHOP_VERSION.
        const QString version = QStringLiteral(SHOP_VERSION);
        QTest::newRow("--help") << "tagprinter" << QStringList{"--help"} << 0 << "usage: tagprinter NUMBER COUNT YEAR" << "" << false;
        QTest::newRow("-h") << "tagprinter" << QStringList{"-h"} << 0 << "usage: tagprinter" << "" << false;
        QTest::newRow("--version") << "tagprinter" << QStringList{"--version"} << 0 << "tagprinter " + version << "" << false;
        // Four arguments end with exit 2 and the usage text on stderr, although
        // parsePrintArguments on its own ignores the fourth.
        QTest::newRow("four arguments") << "tagprinter" << QStringList{"1234", "3", "03", "x"} << 2 << "" << "usage: tagprinter" << false;
        QTest::newRow("designer --help") << "tagprinternum" << QStringList{"--help"} << 0 << "usage: tagprinternum" << "" << false;
        QTest::newRow("designer --version") << "tagprinternum" << QStringList{"--version"} << 0 << "tagprinternum " + version << "" << false;
        // -platform reaches the order parser: year 03, a dash and -platform give 03--platform, 12
        // characters, over the 10 allowed, so the exit is 1.
        QTest::newRow("-platform as the order number") << "tagprinter" << QStringList{"-platform", "5", "03"} << 1 << ""
                                                        << "\"03--platform\" is longer than 10 characters: no order can have it" << true;
        QTest::newRow("-style as the count") << "tagprinter" << QStringList{"1234", "-style", "03"} << 1 << ""
                                              << "'-style' is not a valid integer value" << true;
    }
    // Rows that must not touch the registry start with the key deleted and must leave it absent;
    // every row must print nothing, checked by waiting 300 ms on the queue.
    void commandLine()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QFETCH(bool, touchesRegistry);
        LABELS_REQUIRE_QUEUE(*m_queue);
        setServer(touchesRegistry ? std::optional<QString>(m_shop.serverLine()) : std::nullopt);
        QTemporaryDir work;
        m_queue->clear();
        const Run r = runTagPrinter(args, work.path(), program);
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == exitCode, qPrintable(QStringLiteral("exit %1: %2").arg(r.exitCode).arg(r.errorText)));
        QVERIFY2(r.outputText.contains(output), qPrintable(r.outputText));
        if (error.isEmpty())
            QCOMPARE(r.errorText, QString());
        else
            QVERIFY2(r.errorText.contains(error), qPrintable(r.errorText));
        if (!touchesRegistry)
            QVERIFY2(!m_registry.keyExists(settingKey()), "the registry was touched");
        QVERIFY(m_queue->waitForOutput(300).isEmpty());
    }

    // A queue that does not take the label: exit status 1 and the reason,
    // never a silent success.
    void refusedPrintIsAFailure()
    {
        LABELS_REQUIRE_QUEUE(*m_queue);
        setServer(m_shop.serverLine());
        QTemporaryDir work;
        // cupsreject makes the queue refuse jobs; cupsaccept runs right after the program, before
        // any check, so later tests get a working queue even when a check here fails.
        QCOMPARE(QProcess::execute(QStringLiteral("cupsreject"), {m_queue->name()}), 0);
        m_queue->clear();
        const Run r = runTagPrinter({"1234", "3", "03"}, work.path());
        QProcess::execute(QStringLiteral("cupsaccept"), {m_queue->name()});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.errorText.contains(QStringLiteral("is not accepting jobs")), qPrintable(r.errorText));
        // A template asking for more copies than CUPS allows is refused too.
        auto design = shop::report::coverLabelDesign();
        // The program reads CoverLabel.fr3 from its working folder, as
        // printsTheTemplateOfTheWorkingFolder shows, so this saved design with 100000 copies is
        // the one it tries to print.
        design.copies = 100000;
        QString error;
        QVERIFY2(shop::report::saveTemplate(design, work.filePath(QStringLiteral("CoverLabel.fr3")), &error), qPrintable(error));
        const Run many = runTagPrinter({"1234", "3", "03"}, work.path());
        QCOMPARE(many.exitCode, 1);
        QVERIFY2(many.errorText.contains(QStringLiteral("refused the job")), qPrintable(many.errorText));
        QVERIFY(m_queue->waitForOutput(500).isEmpty());
    }

    // No arguments: exit 0, nothing on stderr, no registry key created, and no output from the
    // queue within 1.5 s.
    void withoutArgumentsDoesNothing()
    {
        LABELS_REQUIRE_QUEUE(*m_queue);
        setServer(std::nullopt);
        QTemporaryDir work;
        m_queue->clear();
        const Run r = runTagPrinter({}, work.path());
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.errorText, QString());
        QVERIFY2(!m_registry.keyExists(settingKey()), "nothing, not even the registry key");
        QVERIFY(m_queue->waitForOutput(1500).isEmpty());
    }

    // What prints, from the station's command line, with the built-in design.
    void printsTheCoverLabel_data()
    {
        // texts are what must be printed besides the two captions, in the order number, name,
        // count; they are empty for an unknown order. picture names a PNG saved for reference, and
        // no PNG is saved when it is empty.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("picture");  // the reference picture it makes for docs/labels
        QTest::newRow("order 03-1234, three garments") << QStringList{"1234", "3", "03"} << QStringList{"1234", kCustomer, "3"} << "cover-label-persian-name";
        QTest::newRow("Latin name") << QStringList{"4321", "2", "03"} << QStringList{"4321", kLatinCustomer, "2"} << "cover-label-latin-name";
        QTest::newRow("ten-character key") << QStringList{"1234567", "12", "03"} << QStringList{"1234567", kCustomer, "12"} << "";
        QTest::newRow("no garments") << QStringList{"1234", "0", "03"} << QStringList{"1234", kCustomer, "0"} << "";
        QTest::newRow("unknown order: fixed texts only") << QStringList{"999", "3", "03"} << QStringList{} << "cover-label-unknown-order";
    }
    // One page is required, 100 x 50 mm within 0.4 mm. Each expected text is then removed from the
    // PDF text with its whitespace stripped, so that anything left over apart from colons counts
    // as extra printing.
    void printsTheCoverLabel()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, texts);
        QFETCH(QString, picture);
        LABELS_REQUIRE_QUEUE(*m_queue);
        setServer(m_shop.serverLine());
        QTemporaryDir work;
        m_queue->clear();
        const Run r = runTagPrinter(args, work.path());
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.errorText));
        const QString pdf = m_queue->waitForOutput();
        QVERIFY2(!pdf.isEmpty(), "nothing printed");
        QCOMPARE(labeltesting::pageCount(pdf), 1);
        const QSizeF mm = labeltesting::pageSizeMm(pdf);
        QVERIFY2(qAbs(mm.width() - 100) < 0.4 && qAbs(mm.height() - 50) < 0.4,
                 qPrintable(QStringLiteral("%1 x %2 mm").arg(mm.width()).arg(mm.height())));

        QString rest = noSpace(labeltesting::pdfText(pdf));
        // remove drops every occurrence, so the order matters: the captions go first and the order
        // number before the count, so removing a short count such as 3 can't take digits out of
        // 1234 before 1234 is matched.
        for (const QString &t : QStringList{kReceiptCaption, kCountCaption} + texts) {
            const QString want = noSpace(labeltesting::foldPersian(t));
            // pdftotext may give a caption's colon on either side of its words.
            const QString wantWords = QString(want).remove(QLatin1Char(':'));
            QVERIFY2(rest.contains(want) || rest.contains(wantWords), qPrintable(t + QStringLiteral(" missing in ") + rest));
            rest.remove(rest.contains(want) ? want : wantWords);
        }
        // Colons left over from captions matched without theirs are not counted as extra text.
        rest.remove(QLatin1Char(':'));
        QVERIFY2(rest.isEmpty(), qPrintable(QStringLiteral("more printed than expected: ") + rest));

        // Top to bottom: the number with its caption, the name, the count.
        if (!texts.isEmpty()) {
            // Line indices must rise from number to name to the count caption, which is searched
            // without its colon.
            const QStringList lines = labeltesting::pdfLines(pdf);
            const int number = labeltesting::indexOfLine(lines, texts.at(0));
            const int name = labeltesting::indexOfLine(lines, texts.at(1));
            const int count = labeltesting::indexOfLine(lines, QStringLiteral("تعداد کل"));
            QVERIFY2(number >= 0 && name > number && count > name, qPrintable(lines.join(QLatin1Char('\n'))));
        }

        // Rendered at 200 dpi; the PNG is saved under SHOP_BINARY_DIR only for rows that name a
        // picture, and the save must succeed.
        const QImage printed = labeltesting::pdfPage(pdf, 200);
        if (!picture.isEmpty())
            QVERIFY(printed.save(qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/testhome/tst_tagprinter/%1.png").arg(picture)));
    }

    // A multi-station shop on PostgreSQL, with its own login in the registry;
    // also one made by the shop's main program, whose columns the contract
    // gives only by position carry names of its own.
    void printsFromPostgreSql_data()
    {
        QTest::addColumn<bool>("foreignNames");
        QTest::newRow("own names") << false;
        QTest::newRow("foreign names") << true;
    }
    void printsFromPostgreSql()
    {
        QFETCH(bool, foreignNames);
        // Builds an empty shop, inserts the one sale row 05-4321 directly, and points all four
        // registry values at that database's login, so the label text can only come from
        // PostgreSQL.
        TESTSUPPORT_REQUIRE_POSTGRES();
        LABELS_REQUIRE_QUEUE(*m_queue);
        QString error;
        shopdb::testing::ShopOptions options;
        options.backend = shopdb::Backend::PostgreSql;
        options.names = foreignNames ? shopdb::testing::Names::Foreign : shopdb::testing::Names::Own;
        options.content = shopdb::testing::Content::Empty;
        auto pg = shopdb::testing::createShop(options, &error);
        QVERIFY2(pg, qPrintable(error));
        const auto added = pg->db().execute(QStringLiteral("INSERT INTO FTR.FactorSell (FactorID, FactorNumber, FactorYear, CustomerName) "
                                                           "VALUES (?, ?, ?, ?)"),
                                            {QStringLiteral("05-4321"), QStringLiteral("4321"), QStringLiteral("05"), kCustomer});
        QVERIFY2(added.ok, qPrintable(added.error));
        setServer(pg->winIni().server);
        QVERIFY(m_registry.setValue(settingKey(), QStringLiteral("SqlDatabase"), pg->winIni().database));
        QVERIFY(m_registry.setValue(settingKey(), QStringLiteral("SqlUserName"), pg->winIni().user));
        QVERIFY(m_registry.setValue(settingKey(), QStringLiteral("SqlPassword"), pg->winIni().password));
        QTemporaryDir work;
        m_queue->clear();
        const Run r = runTagPrinter({"4321", "2", "05"}, work.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.errorText));
        const QString pdf = m_queue->waitForOutput();
        QVERIFY(!pdf.isEmpty());
        const QString text = noSpace(labeltesting::pdfText(pdf));
        QVERIFY2(text.contains(QStringLiteral("4321")) && text.contains(noSpace(labeltesting::foldPersian(kCustomer))),
                 qPrintable(text));
    }

    void longNameIsCutToOneLine()
    {
        LABELS_REQUIRE_QUEUE(*m_queue);
        setServer(m_shop.serverLine());
        QTemporaryDir work;
        m_queue->clear();
        const Run r = runTagPrinter({"77", "2", "04"}, work.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.errorText));
        const QString pdf = m_queue->waitForOutput();
        QVERIFY(!pdf.isEmpty());
        // At 300 dpi, ink inside the name box (7 to 88 mm across, 25 to 38 mm down) must end by
        // 36.2 mm, so the name takes one line.
        constexpr int dpi = 300;
        const QImage page = labeltesting::pdfPage(pdf, dpi);
        const QRectF nameInk = labeltesting::inkRectMm(page, dpi, QRectF(7, 25, 81, 13));
        QVERIFY(!nameInk.isNull());
        QVERIFY2(nameInk.bottom() <= 36.2, qPrintable(QStringLiteral("the name reaches %1 mm").arg(nameInk.bottom())));
        // Its first words are there, the rest is not.
        const QString text = noSpace(labeltesting::pdfText(pdf));
        QVERIFY2(text.contains(noSpace(labeltesting::foldPersian(QStringLiteral("شرکت خدمات")))), qPrintable(text));
        QVERIFY2(!text.contains(noSpace(labeltesting::foldPersian(QStringLiteral("پارس نوين")))), qPrintable(text));
    }

    void printsTheTemplateOfTheWorkingFolder()
    {
        LABELS_REQUIRE_QUEUE(*m_queue);
        setServer(m_shop.serverLine());
        QTemporaryDir work;
        // Changes the built-in design in three ways: Memo1 reads Receipt, a copy of Memo2 named
        // Memo3 prints the year field after a Y (Y03 for this order), and the page is 60 mm tall.
        // The output must show each change and must lack the built-in receipt caption.
        auto design = shop::report::coverLabelDesign();
        design.setText(QStringLiteral("Memo1"), QStringLiteral("Receipt"));
        shop::report::TextObject extra = *design.object(QStringLiteral("Memo2"));
        extra.name = QStringLiteral("Memo3");
        extra.geometry = QRectF(2, 40, 20, 8);
        extra.text = QStringLiteral("Y[frxDBDataset1.\"FactorYear\"]");
        design.pages.first().objects << extra;
        design.pages.first().paperSize = QSizeF(100, 60);
        QString error;
        QVERIFY2(shop::report::saveTemplate(design, work.filePath(QStringLiteral("CoverLabel.fr3")), &error), qPrintable(error));
        m_queue->clear();
        const Run r = runTagPrinter({"1234", "3", "03"}, work.path());
        QVERIFY2(r.exitCode == 0, qPrintable(r.errorText));
        const QString pdf = m_queue->waitForOutput();
        QVERIFY(!pdf.isEmpty());
        QVERIFY(qAbs(labeltesting::pageSizeMm(pdf).height() - 60) < 0.4);
        const QString text = labeltesting::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Receipt")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Y03")), qPrintable(text));
        QVERIFY(!noSpace(text).contains(noSpace(labeltesting::foldPersian(QStringLiteral("شماره قبض")))));
    }

    void failuresEndWithTheirReason_data()
    {
        QTest::addColumn<QString>("server");    // empty: the value is not there
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("fr3");    // a template to put in the working folder
        QTest::addColumn<QString>("expected");
        const QString shop = QStringLiteral("<shop>");
        QTest::newRow("no server name") << QString() << QStringList{"1234", "3", "03"} << QByteArray() << "SqlServerName";
        QTest::newRow("shop folder missing") << "sqlite:/nonexistent/shop" << QStringList{"1234", "3", "03"} << QByteArray() << "/nonexistent/shop";
        QTest::newRow("count not a number") << shop << QStringList{"1234", "three", "03"} << QByteArray() << "'three' is not a valid integer value";
        QTest::newRow("count missing") << shop << QStringList{"1234"} << QByteArray() << "'' is not a valid integer value";
        QTest::newRow("key too long") << shop << QStringList{"123456789", "3", "03"} << QByteArray() << "longer than 10 characters";
        QTest::newRow("broken template") << shop << QStringList{"1234", "3", "03"}
                                         << QByteArray("<report format=\"shop-report\">\n<page width=\"wide\" height=\"50\"/></report>")
                                         << "CoverLabel.fr3, line 2: width \"wide\" is not a number";
        QTest::newRow("SQL Server unreachable") << "127.0.0.1,1" << QStringList{"1234", "3", "03"} << QByteArray() << "SQL Server";
    }
    void failuresEndWithTheirReason()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, args);
        QFETCH(QByteArray, fr3);
        QFETCH(QString, expected);
        LABELS_REQUIRE_QUEUE(*m_queue);
        setServer(server.isEmpty() ? std::nullopt : std::optional<QString>(server == QLatin1String("<shop>") ? m_shop.serverLine() : server));
        QTemporaryDir work;
        // A template is written only for rows that give one; the other rows use the built-in
        // design.
        if (!fr3.isEmpty()) {
            QFile f(work.filePath(QStringLiteral("CoverLabel.fr3")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(fr3);
        }
        m_queue->clear();
        const Run r = runTagPrinter(args, work.path());
        QVERIFY(r.finished);
        // Any non-zero status counts, as long as stderr names the expected reason.
        QVERIFY2(r.exitCode != 0, qPrintable(r.errorText));
        QVERIFY2(r.errorText.contains(expected), qPrintable(r.errorText));
        // No failure message may show the built-in default password.
        QVERIFY2(!r.errorText.contains(QStringLiteral("pqmzrtw")), "the password is never shown");
        // A failure must print nothing; the queue gets 1 s to show any output.
        QVERIFY(m_queue->waitForOutput(1000).isEmpty());
    }
};

QTEST_MAIN(TstTagPrinter)
#include "tst_tagprinter.moc"
