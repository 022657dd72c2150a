// When the clerk counts as having left the station alone: input to the
// station's own window, a dialog waiting, the quiet time measured on the
// clock given.
#include "inputidlewatch.h"

#include "shopclock.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

using station::follow::InputIdleWatch;

// The test starts each watch from a FixedClock, which moves only when advanceMs is called, so
// whether the watch is idle depends on the advances in the test and never on wall time.
class InputIdleWatchTest : public QObject
{
    Q_OBJECT
private slots:
    void inputToTheWindowKeepsItBusy_data();
    void inputToTheWindowKeepsItBusy();
    void openDialogIsNotIdle();
};

// Each input kind is sent once to a widget inside the watched window, and a key and a click go to
// a second window the watch was never given; counts says whether that input should restart the
// quiet time.
void InputIdleWatchTest::inputToTheWindowKeepsItBusy_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("toOtherWindow");
    QTest::addColumn<bool>("counts");
    QTest::newRow("key") << "key" << false << true;
    QTest::newRow("click") << "click" << false << true;
    QTest::newRow("wheel") << "wheel" << false << true;
    QTest::newRow("key to another window") << "key" << true << false;
    QTest::newRow("click on another window") << "click" << true << false;
}

void InputIdleWatchTest::inputToTheWindowKeepsItBusy()
{
    QFETCH(QString, input);
    QFETCH(bool, toOtherWindow);
    QFETCH(bool, counts);

    shop::FixedClock clock(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    QWidget window, other;
    auto *box = new QLineEdit(&window);
    auto *otherBox = new QLineEdit(&other);
    InputIdleWatch watch(clock, &window);
    // With 600 ms of quiet, the watch is idle once at least 600 ms have passed since the last
    // input it counted.
    watch.setQuietMs(600);
    QVERIFY(!watch.idle());  // the start counts as input
    clock.advanceMs(600);
    QVERIFY(watch.idle());

    QWidget *target = toOtherWindow ? otherBox : box;
    if (input == QLatin1String("key")) {
        QTest::keyClick(target, Qt::Key_5);
    } else if (input == QLatin1String("click")) {
        QTest::mouseClick(target, Qt::LeftButton);
    } else {
        // One wheel notch (120 in Qt's angle-delta units) at a point inside the target, sent
        // straight to that widget.
        QWheelEvent wheel(QPointF(2, 2), target->mapToGlobal(QPointF(2, 2)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }
    QCOMPARE(watch.idle(), !counts);
    // Counted input restarts the measure at 0, while ignored input leaves the 600 ms already
    // passed since the start.
    QCOMPARE(watch.sinceLastInputMs(), counts ? 0 : 600);
    // Counted input: 599 ms later it is still busy and at 600 it is idle. Ignored input: it was
    // idle already and stays idle at 1199 and 1200.
    clock.advanceMs(599);
    QCOMPARE(watch.idle(), !counts);
    clock.advanceMs(1);
    QVERIFY(watch.idle());
}

void InputIdleWatchTest::openDialogIsNotIdle()
{
    shop::FixedClock clock(QDateTime(QDate(2026, 12, 1), QTime(9, 0)));
    QWidget window;
    InputIdleWatch watch(clock, &window);
    clock.advanceMs(10000);
    QVERIFY(watch.idle());
    bool idleWhileOpen = true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("x"), QStringLiteral("y"), QMessageBox::Ok, &window);
    // exec() runs its own event loop, so the check has to come from a zero-delay timer inside that
    // loop while the box is showing; accept() then ends exec().
    QTimer::singleShot(0, &box, [&] {
        idleWhileOpen = watch.idle();
        box.accept();
    });
    box.exec();
    QVERIFY(!idleWhileOpen);
    // Closing the box with no clock movement leaves the watch idle again, so showing the dialog
    // did not count as input.
    QVERIFY(watch.idle());
}

QTEST_MAIN(InputIdleWatchTest)
#include "tst_inputidlewatch.moc"
