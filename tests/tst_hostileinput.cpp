// Hostile text in every box of the station, on a real shop: whatever the
// clerk types or pastes and whatever the scanner sends, only the rows the
// action means to change may change, notes are stored exactly as typed, no
// text reaches the database as code, and the station goes on working.
#include <QtTest>

#include "btnmetrostyle.h"
#include "counterstation.h"
#include "frmclient.h"
#include "hostileinputs.h"
#include "stationrig.h"

#include "shared/fonts.h"
#include "shared/twips.h"
#include "solarcalendar.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QStringListModel>

using namespace reliability;
using shopdb::testing::changedTables;
using shopdb::testing::tableChecksums;
using Rows = QList<QVariantList>;

namespace {

const QString kGarments = QStringLiteral("FTR.FactorSellColor");
const QString kLog = QStringLiteral("velmora.Client");
const QString kRequests = QStringLiteral("sms.RequestSendSMS");
const QString kEvents = QStringLiteral("sms.SMSBox");

// Demo orders of the accounting year: numbers 1 to 30.
bool isDemoOrder(const QString &number)
{
    bool ok = false;
    const int n = number.toInt(&ok);
    return ok && n >= 1 && n <= 30 && QString::number(n) == number;
}

// Code points, so a difference in an invisible character shows.
QString escaped(const QString &text)
{
    QString out;
    for (const char32_t c : text.left(200).toUcs4())
        out += (c >= 0x20 && c < 0x7f) ? QString(QChar(char16_t(c))) : QStringLiteral("<%1>").arg(uint(c), 0, 16);
    return out + (text.size() > 200 ? QStringLiteral("...(%1)").arg(text.size()) : QString());
}

// The shop keeps text as UTF-8: "verbatim" is the text as UTF-8 holds it.
// That drops nothing but a leading byte order mark (which Qt's own reading
// drops), and gives a lone surrogate, which is no character, one stand-in
// without touching its neighbours.
QString storable(const QString &text)
{
    return QString::fromUtf8(text.toUtf8());
}

QString normalisedTable(const QString &name)
{
    return name.toLower();
}

QSet<QString> lowered(const QStringList &names)
{
    QSet<QString> out;
    for (const auto &n : names)
        out.insert(normalisedTable(n));
    return out;
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT
public:
    TestHostileInput(shopdb::Backend backend, shopdb::testing::Names names) : m_backend(backend), m_names(names) {}

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void inputsCoverEveryKind();
    void orderBox_data() { inputRows(); }
    void orderBox();
    void yearBox_data() { inputRows(); }
    void yearBox();
    void dateBox_data() { inputRows(); }
    void dateBox();
    void notes_data() { inputRows(); }
    void notes();
    void scan_data() { inputRows(); }
    void scan();
    void tablesStillThere();

private:
    void inputRows();
    void stationWorks();
    QMap<QString, QByteArray> sums() { return m_rig->checksums(); }
    bool pg() const { return m_backend == shopdb::Backend::PostgreSql; }

    shopdb::Backend m_backend;
    shopdb::testing::Names m_names;
    std::unique_ptr<StationRig> m_rig;
    std::unique_ptr<station::frmClient> m_w;
    QMap<QString, int> m_rowCounts;
    QList<station::PrintRequest> m_printed;
};

void TestHostileInput::initTestCase()
{
    shop::installShopFonts();
    shop::twips::setDpiOverride(96);
    if (pg())
        TESTSUPPORT_REQUIRE_POSTGRES();
    QString error;
    m_rig = StationRig::create(m_backend, &error, m_names);
    QVERIFY2(m_rig, qPrintable(error));
    m_w = m_rig->startStation(&error);
    QVERIFY2(m_w, qPrintable(error));
    m_w->station()->setPrintAction([this](const station::PrintRequest &r) { m_printed << r; });
    // Every table's row count, whatever the shop calls its tables.
    const auto all = sums();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        m_rowCounts.insert(it.key(), it.value().left(it.value().indexOf(':')).toInt());
}

void TestHostileInput::cleanupTestCase()
{
    m_w.reset();
    m_rig.reset();
}

void TestHostileInput::inputRows()
{
    QTest::addColumn<QString>("input");
    for (const auto &h : hostileInputs())
        QTest::newRow(h.name.constData()) << h.text;
}

// Each row starts from the shop as made and order 1 on screen: three
// garments, none done, a mobile number.
void TestHostileInput::init()
{
    QVERIFY(m_w);
    stationWorks();
}

void TestHostileInput::stationWorks()
{
    QString error;
    QVERIFY2(m_rig->restoreGarments(&error), qPrintable(error));
    QVERIFY(m_w->isVisible());
    barcodeBox(*m_w)->setChecked(false);
    yearEdit(*m_w)->setText(demoYear());
    errorLine(*m_w)->hide();
    showNumber(*m_w, QStringLiteral("1"));
    QVERIFY2(m_w->station()->orderShown(), "order 1 loads");
    QCOMPARE(m_w->station()->garmentCount(), 3);
    QCOMPARE(m_w->garmentModel()->rowCount(), 3);
    QCOMPARE(size_t(m_w->panelRowCount()), size_t(4));
    QVERIFY(!statusButton(*m_w, 1)->Selected());
    QVERIFY(errorLine(*m_w)->isHidden());
}

void TestHostileInput::inputsCoverEveryKind()
{
    const auto inputs = hostileInputs();
    QVERIFY(inputs.size() >= 50);
    QSet<QByteArray> names;
    for (const auto &h : inputs)
        names.insert(h.name);
    QCOMPARE(names.size(), inputs.size());
}

// Typed or pasted order numbers only read. A number is found only when it is
// one; pattern characters and statement fragments find nothing.
void TestHostileInput::orderBox()
{
    QFETCH(QString, input);
    const auto before = sums();
    numberEdit(*m_w)->setFocus();
    numberEdit(*m_w)->selectAll();
    numberEdit(*m_w)->insert(input);   // as a paste puts it there
    const QString boxed = numberEdit(*m_w)->text();
    QTest::keyClick(numberEdit(*m_w), Qt::Key_Return);

    QCOMPARE(changedTables(before, sums()), QStringList());
    const bool shown = m_w->station()->orderShown();
    if (isDemoOrder(boxed))
        QVERIFY2(shown, "a number that is an order finds it");
    else if (!isDemoOrder(foldedNumber(boxed)))
        QVERIFY2(!shown, "text that is no order number finds nothing");
    if (shown)
        QCOMPARE(m_w->garmentModel()->rowCount(), m_w->station()->garmentCount());
    else
        QCOMPARE(m_w->garmentModel()->rowCount(), 0);
    QCOMPARE(numberEdit(*m_w)->selectedText(), numberEdit(*m_w)->text());
    // PostgreSQL cannot hold NUL: that lookup is refused and says so.
    QCOMPARE(errorLine(*m_w)->isVisible(), pg() && boxed.contains(QChar(0)));
    stationWorks();
}

// The year box holds two characters; whatever they are, they are only part
// of the key that is looked up.
void TestHostileInput::yearBox()
{
    QFETCH(QString, input);
    const auto before = sums();
    yearEdit(*m_w)->setFocus();
    yearEdit(*m_w)->selectAll();
    yearEdit(*m_w)->insert(input);
    const QString year = yearEdit(*m_w)->text();
    QVERIFY(year.size() <= 2);
    QCOMPARE(m_w->station()->year(), year);
    showNumber(*m_w, QStringLiteral("1"));

    QCOMPARE(changedTables(before, sums()), QStringList());
    if (year == demoYear())
        QVERIFY(m_w->station()->orderShown());
    else if (foldedNumber(year) != demoYear())
        QVERIFY2(!m_w->station()->orderShown(), "another year's key finds nothing");
    QCOMPARE(errorLine(*m_w)->isVisible(), pg() && year.contains(QChar(0)));
    stationWorks();
}

// The date box takes typed keys through its mask; the list shows orders only
// for a whole date, and the arrow keys step only a whole date.
void TestHostileInput::dateBox()
{
    QFETCH(QString, input);
    const auto before = sums();
    QTest::keyClick(m_w.get(), Qt::Key_F2);
    QTRY_COMPARE(QApplication::focusWidget(), dateEdit(*m_w));
    dateEdit(*m_w)->selectAll();
    typeText(dateEdit(*m_w), input);
    QTest::keyClick(dateEdit(*m_w), Qt::Key_Return);
    const QString shown = dateEdit(*m_w)->displayText();
    const bool whole = modCalendar::parseSolarDate(shown).has_value();
    if (!whole)
        QVERIFY2(m_w->filterModel()->stringList().isEmpty(), qPrintable(shown));
    for (const auto key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown}) {
        const QString was = dateEdit(*m_w)->displayText();
        QTest::keyClick(dateEdit(*m_w), key);
        const QString now = dateEdit(*m_w)->displayText();
        QVERIFY2(now == was || modCalendar::parseSolarDate(now).has_value(), qPrintable(was + " -> " + now));
    }
    QCOMPARE(changedTables(before, sums()), QStringList());
    QVERIFY(errorLine(*m_w)->isHidden());

    // Today's date still lists today's open orders.
    dateEdit(*m_w)->setText(modCalendar::ToSolarDate(shopdb::testing::demoToday()));
    QTest::keyClick(dateEdit(*m_w), Qt::Key_Return);
    QVERIFY(m_w->filterModel()->stringList().contains(QStringLiteral("1")));
    stationWorks();
}

// A note goes into its garment row and the log row exactly as it stands in
// the box; no other row changes.
void TestHostileInput::notes()
{
    QFETCH(QString, input);
    const int rowPK = statusButton(*m_w, 1)->property("Tag").toInt();
    QVERIFY(rowPK > 0);
    const auto garmentsBefore = m_rig->garments();
    const int logsBefore = m_rig->rows(QStringLiteral("SELECT COUNT(*) FROM velmora.Client")).value(0).value(0).toInt();
    const auto before = sums();

    QLineEdit *note = noteBox(*m_w, 1);
    note->setFocus();
    note->selectAll();
    note->insert(input);
    QCOMPARE(note->text(), input);
    click(returnedButton(*m_w, 1));
    const auto changed = lowered(changedTables(before, sums()));
    const auto garments = m_rig->garments();

    if (pg() && input.contains(QChar(0))) {
        // Refused with a clear error; the screen keeps what the shop holds.
        QCOMPARE(changed, QSet<QString>());
        QVERIFY(errorLine(*m_w)->isVisible());
        QVERIFY(!returnedButton(*m_w, 1)->Selected());
        QCOMPARE(garments, garmentsBefore);
        stationWorks();
        return;
    }
    QCOMPARE(changed, QSet<QString>({normalisedTable(kGarments), normalisedTable(kLog)}));
    QVERIFY(returnedButton(*m_w, 1)->Selected());
    QVERIFY(errorLine(*m_w)->isHidden());
    QCOMPARE(garments.value(rowPK).done, 0);
    QCOMPARE(garments.value(rowPK).returned, 1);
    QCOMPARE(escaped(garments.value(rowPK).note), escaped(storable(input)));
    auto others = garments, othersBefore = garmentsBefore;
    others.remove(rowPK);
    othersBefore.remove(rowPK);
    QVERIFY2(others == othersBefore, "only the pressed garment's row changes");
    // The log is written by position: key, done, returned, note.
    const Rows log = m_rig->rows(QStringLiteral("SELECT * FROM velmora.Client"));
    QCOMPARE(log.size(), logsBefore + 1);
    bool found = false;
    for (const auto &r : log)
        found = found || (r.value(0).toInt() == rowPK && r.value(1).toInt() == 0 && r.value(2).toInt() == 1 && r.value(3).toString() == storable(input));
    QVERIFY2(found, "the log row holds the note verbatim");
    stationWorks();
}

// The scanner types into the number box in barcode mode. A code that is a
// garment key (whatever its digits' script, wrapped in the scanner's control
// characters) marks that garment; nothing else changes anything.
void TestHostileInput::scan()
{
    QFETCH(QString, input);
    barcodeBox(*m_w)->setChecked(true);
    m_printed.clear();
    const auto garmentsBefore = m_rig->garments();
    const auto before = sums();

    // Scanned into an empty box: a terminator alone must not scan what the
    // clerk typed before.
    numberEdit(*m_w)->setFocus();
    numberEdit(*m_w)->clear();
    typeText(numberEdit(*m_w), input);
    QTest::keyClick(numberEdit(*m_w), Qt::Key_Return);

    // The codes the scan holds: a Return, LF or Tab ends one.
    QSet<int> must, may;
    static const QRegularExpression ends(QStringLiteral("[\r\n\t]"));
    for (const QString &part : input.split(ends)) {
        const QString strict = isAsciiNumber(part) ? part : QString();
        const QString loose = foldedNumber(part);
        bool ok = false;
        if (const int k = strict.toInt(&ok); ok && garmentsBefore.contains(k))
            must.insert(k);
        if (const int k = loose.toInt(&ok); ok && garmentsBefore.contains(k))
            may.insert(k);
    }
    const auto garments = m_rig->garments();
    QSet<int> marked;
    for (auto it = garments.cbegin(); it != garments.cend(); ++it)
        if (!(it.value() == garmentsBefore.value(it.key())))
            marked.insert(it.key());
    for (const int k : must)
        QVERIFY2(garments.value(k).done == 1, qPrintable(QStringLiteral("garment %1 is marked done").arg(k)));
    for (const int k : marked) {
        QVERIFY2(may.contains(k), qPrintable(QStringLiteral("garment %1 was not scanned").arg(k)));
        QCOMPARE(garments.value(k).done, 1);
    }
    const auto changed = lowered(changedTables(before, sums()));
    if (marked.isEmpty()) {
        QCOMPARE(changed, QSet<QString>());
    } else {
        QVERIFY(changed.contains(normalisedTable(kGarments)));
        QVERIFY((changed - QSet<QString>({normalisedTable(kGarments), normalisedTable(kLog), normalisedTable(kRequests),
                                          normalisedTable(kEvents)})).isEmpty());
    }
    if (may.isEmpty())
        QVERIFY(m_printed.isEmpty());
    QCOMPARE(numberEdit(*m_w)->selectedText(), numberEdit(*m_w)->text());
    QCOMPARE(QApplication::focusWidget(), numberEdit(*m_w));
    QVERIFY2(errorLine(*m_w)->isHidden() || input.contains(QChar(0)),
             "a code that is no garment key finds nothing; that is no failure to report");
    stationWorks();
}

// Nothing above dropped or emptied a table behind the checksums' back.
void TestHostileInput::tablesStillThere()
{
    // Notes, marks and notices add rows to the log and the notice tables only.
    const QSet<QString> growing = {normalisedTable(kLog), normalisedTable(kRequests), normalisedTable(kEvents)};
    for (auto it = m_rowCounts.cbegin(); it != m_rowCounts.cend(); ++it) {
        const Rows n = m_rig->rows(QStringLiteral("SELECT COUNT(*) FROM ") + it.key());
        QVERIFY2(!n.isEmpty(), qPrintable(it.key()));
        if (growing.contains(normalisedTable(it.key())))
            QVERIFY(n.value(0).value(0).toInt() >= it.value());
        else
            QCOMPARE(n.value(0).value(0).toInt(), it.value());
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int status = 0;
    // The project's own shop and one made by another program (other names
    // for every column the station uses by position), on both backends.
    for (const auto &kind : shopdb::testing::allShopKinds()) {
        qInfo("=== %s", qPrintable(shopdb::testing::describe(kind.backend, kind.names)));
        TestHostileInput suite(kind.backend, kind.names);
        status |= QTest::qExec(&suite, argc, argv);
    }
    return status;
}

#include "tst_hostileinput.moc"
