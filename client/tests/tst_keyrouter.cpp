// The station's keyboard routing with given key times: no window, no clock.
#include "keyrouter.h"
#include "solarcalendar.h"

#include <QtTest>

using station::KeyPress;
using station::KeyRoute;
using station::KeyRouter;
using station::KeyTarget;

namespace {

// Stand-ins for three boxes; only their identity counts.
const int kBoxes[3] = {};
const void *const kNoteBox = &kBoxes[0];
const void *const kOtherNote = &kBoxes[1];
const void *const kNumberBox = &kBoxes[2];

struct Script
{
    KeyRouter router;
    QString box = QStringLiteral("old note");   // what the note box holds
    QList<KeyRoute> routes;

    // Types text into a box of the given kind, one key every gap ms from t.
    // The box takes the keys it is given (PassOn), as a QLineEdit does.
    qint64 type(KeyTarget target, const void *id, const QString &text, qint64 t, qint64 gap)
    {
        for (const QChar c : text) {
            KeyPress k{target, id, box, 0, QString(c), t};
            k.key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A;
            const KeyRoute r = router.route(k);
            routes << r;
            if (r.action == KeyRoute::PassOn && target != KeyTarget::NoBox)
                box += c;
            t += gap;
        }
        return t;
    }
    KeyRoute end(KeyTarget target, const void *id, int key, qint64 t)
    {
        return router.route(KeyPress{target, id, box, key, key == Qt::Key_Tab ? QStringLiteral("\t") : QStringLiteral("\r"), t});
    }
};

} // namespace

class TestKeyRouter : public QObject
{
    Q_OBJECT
private slots:
    void fixedKeys_data();
    void fixedKeys();
    void scanIntoAnotherBox_data();
    void scanIntoAnotherBox();
    void scanWhileListFocused();
};

void TestKeyRouter::fixedKeys_data()
{
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("routeText");
    QTest::addColumn<int>("stepCode");
    const int number = int(KeyTarget::NumberBox), date = int(KeyTarget::DateBox), year = int(KeyTarget::YearBox),
              other = int(KeyTarget::OtherBox), none = int(KeyTarget::NoBox);
    QTest::newRow("F1 anywhere") << false << other << int(Qt::Key_F1) << "" << int(KeyRoute::FocusNumberBox) << "" << 0;
    QTest::newRow("F2 anywhere") << true << none << int(Qt::Key_F2) << "" << int(KeyRoute::FocusDateBox) << "" << 0;
    QTest::newRow("Enter in the number box") << false << number << int(Qt::Key_Return) << "\r" << int(KeyRoute::ShowOrder) << "" << 0;
    QTest::newRow("keypad Enter in the date box") << false << date << int(Qt::Key_Enter) << "\r" << int(KeyRoute::ShowDateList) << "" << 0;
    QTest::newRow("Enter elsewhere goes to the number box") << false << other << int(Qt::Key_Return) << "\r" << int(KeyRoute::FocusNumberBox) << "" << 0;
    QTest::newRow("Tab in the number box, barcode mode") << true << number << int(Qt::Key_Tab) << "\t" << int(KeyRoute::ShowOrder) << "" << 0;
    QTest::newRow("Tab in the number box, typing mode") << false << number << int(Qt::Key_Tab) << "\t" << int(KeyRoute::PassOn) << "" << 0;
    QTest::newRow("Page Up steps the date") << false << date << int(Qt::Key_PageUp) << "" << int(KeyRoute::StepDate) << "" << int(modCalendar::KeyPageUp);
    QTest::newRow("Down steps the date") << true << date << int(Qt::Key_Down) << "" << int(KeyRoute::StepDate) << "" << int(modCalendar::KeyDown);
    QTest::newRow("Up in the number box") << false << number << int(Qt::Key_Up) << "" << int(KeyRoute::PassOn) << "" << 0;
    QTest::newRow("Persian digit in the number box") << false << number << 0 << "۷" << int(KeyRoute::RetypeDigit) << "7" << 0;
    QTest::newRow("Arabic-Indic digit in the year box") << false << year << 0 << "٥" << int(KeyRoute::RetypeDigit) << "5" << 0;
    QTest::newRow("Persian digit in a note stays") << false << other << 0 << "۷" << int(KeyRoute::PassOn) << "" << 0;
    QTest::newRow("superscript two is no digit") << false << number << 0 << "²" << int(KeyRoute::PassOn) << "" << 0;
    QTest::newRow("ASCII digit") << false << number << int(Qt::Key_4) << "4" << int(KeyRoute::PassOn) << "" << 0;
}

void TestKeyRouter::fixedKeys()
{
    QFETCH(bool, barcode);
    QFETCH(int, target);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, action);
    QFETCH(QString, routeText);
    QFETCH(int, stepCode);
    KeyRouter router;
    router.setBarcodeMode(barcode);
    const KeyRoute r = router.route(KeyPress{KeyTarget(target), target == int(KeyTarget::NoBox) ? nullptr : kNoteBox,
                                             QString(), key, text, 1000});
    QCOMPARE(int(r.action), action);
    QCOMPARE(r.text, routeText);
    QCOMPARE(r.stepCode, stepCode);
}

// Keys typed into a note box in barcode mode, then Enter or Tab. Only a
// burst at a scanner's pace (gaps up to 35 ms) of three keys or more is a
// scan; the box gets back what it held before the burst.
void TestKeyRouter::scanIntoAnotherBox_data()
{
    QTest::addColumn<bool>("barcode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("endKey");
    QTest::addColumn<int>("endGap");
    QTest::addColumn<bool>("scanned");
    QTest::newRow("scanner pace, Enter") << true << "5012" << 10 << int(Qt::Key_Return) << 10 << true;
    QTest::newRow("scanner pace, Tab") << true << "5012" << 10 << int(Qt::Key_Tab) << 10 << true;
    QTest::newRow("gaps of exactly 35 ms") << true << "5012" << 35 << int(Qt::Key_Return) << 35 << true;
    QTest::newRow("gaps of 36 ms: a fast typist") << true << "5012" << 36 << int(Qt::Key_Return) << 10 << false;
    QTest::newRow("pause before Enter") << true << "5012" << 10 << int(Qt::Key_Return) << 500 << false;
    QTest::newRow("two keys are no code") << true << "50" << 5 << int(Qt::Key_Return) << 5 << false;
    QTest::newRow("typing mode takes no scans") << false << "5012" << 5 << int(Qt::Key_Return) << 5 << false;
}

void TestKeyRouter::scanIntoAnotherBox()
{
    QFETCH(bool, barcode);
    QFETCH(QString, typed);
    QFETCH(int, gap);
    QFETCH(int, endKey);
    QFETCH(int, endGap);
    QFETCH(bool, scanned);
    Script s;
    s.router.setBarcodeMode(barcode);
    // The clerk's own slow typing first: not part of the burst.
    qint64 t = s.type(KeyTarget::OtherBox, kNoteBox, QStringLiteral("!"), 0, 0);
    t = s.type(KeyTarget::OtherBox, kNoteBox, typed, t + 400, gap);
    const KeyRoute r = s.end(KeyTarget::OtherBox, kNoteBox, endKey, t - gap + endGap);
    for (const KeyRoute &k : s.routes)
        QCOMPARE(int(k.action), int(KeyRoute::PassOn));
    if (scanned) {
        QCOMPARE(int(r.action), int(KeyRoute::ScanFromBox));
        QCOMPARE(r.text, typed);
        QCOMPARE(r.restoreText, QStringLiteral("old note!"));
    } else {
        QVERIFY(r.action != KeyRoute::ScanFromBox);
    }
}

void TestKeyRouter::scanWhileListFocused()
{
    Script s;
    s.router.setBarcodeMode(true);
    // With a list focused, the first key starts the code in the number box.
    s.type(KeyTarget::NoBox, nullptr, QStringLiteral("5"), 0, 0);
    QCOMPARE(int(s.routes.at(0).action), int(KeyRoute::StartInNumberBox));
    QCOMPARE(s.routes.at(0).text, QStringLiteral("5"));
    // A burst that moves from one note box to another is no scan.
    Script t;
    t.router.setBarcodeMode(true);
    qint64 at = t.type(KeyTarget::OtherBox, kNoteBox, QStringLiteral("50"), 0, 5);
    at = t.type(KeyTarget::OtherBox, kOtherNote, QStringLiteral("1"), at, 5);
    QVERIFY(t.end(KeyTarget::OtherBox, kNoteBox, Qt::Key_Return, at).action != KeyRoute::ScanFromBox);
    // In the number box itself nothing is taken out.
    Script n;
    n.router.setBarcodeMode(true);
    const qint64 e = n.type(KeyTarget::NumberBox, kNumberBox, QStringLiteral("5012"), 0, 5);
    QCOMPARE(int(n.end(KeyTarget::NumberBox, kNumberBox, Qt::Key_Return, e).action), int(KeyRoute::ShowOrder));
}

QTEST_APPLESS_MAIN(TestKeyRouter)
#include "tst_keyrouter.moc"
