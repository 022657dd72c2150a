// Two stations at one counter, on one shop: what one marks shows on the
// other while that one stands idle, its list follows, and a note being
// typed there is not disturbed. Real windows (offscreen) on SQLite files
// and on the private PostgreSQL server.
#include "stationrig.h"

#include "frmclient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QStringListModel>
#include <QtTest>

using namespace reliability;

class TestTwoStations : public QObject
{
    Q_OBJECT
private slots:
    void markShowsOnTheIdleStation_data();
    void markShowsOnTheIdleStation();
};

void TestTwoStations::markShowsOnTheIdleStation_data()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgres") << true;
}

void TestTwoStations::markShowsOnTheIdleStation()
{
    QFETCH(bool, postgres);
    if (postgres)
        TESTSUPPORT_REQUIRE_POSTGRES();
    QString error;
    auto rig = StationRig::create(postgres ? shopdb::Backend::PostgreSql : shopdb::Backend::Sqlite, &error);
    QVERIFY2(rig, qPrintable(error));
    auto a = rig->startStation(&error);
    QVERIFY2(a, qPrintable(error));
    auto b = rig->startStation(&error);
    QVERIFY2(b, qPrintable(error));

    // Order 9: two garments, none done. Both show it; b's list is the
    // not-ready one it starts with, the clerk's place in it on another order.
    showNumber(*a, QStringLiteral("9"));
    showNumber(*b, QStringLiteral("9"));
    QCOMPARE(b->station()->garmentCount(), 2);
    auto *list = part<QListView>(*b, QStringLiteral("lstFilter"));
    const QStringList before = b->filterModel()->stringList();
    QVERIFY(before.contains(QStringLiteral("9")));
    const auto picked = before.indexOf(QStringLiteral("8"));
    QVERIFY(picked >= 0);
    list->setCurrentIndex(b->filterModel()->index(int(picked)));

    // The clerk at b writes a note into the second garment and stops typing.
    QLineEdit *note = noteBox(*b, 2);
    note->setFocus();
    typeText(note, QStringLiteral(u"یقه"));
    const int cursor = note->cursorPosition();

    // a marks the whole order done.
    b->activateWindow();
    click(statusButton(*a, 0));
    QElapsedTimer since;
    since.start();
    QCOMPARE(rig->rows(QStringLiteral("SELECT COUNT(*) FROM FTR.FactorSellColor WHERE FactorID = ? AND StatusDo = 1"),
                       {demoYear() + QStringLiteral("-9")}).value(0).value(0).toInt(), 2);

    QTRY_VERIFY_WITH_TIMEOUT(statusButton(*b, 1)->Selected() && statusButton(*b, 2)->Selected(), 2000);
    const qint64 followedAfter = since.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(!b->filterModel()->stringList().contains(QStringLiteral("9")), 2000 - since.elapsed());
    qInfo("the mark showed after %lld ms, the list followed after %lld ms", followedAfter, since.elapsed());

    // The count line follows; the clerk's place in the list holds.
    QVERIFY(countLine(*b)->text().startsWith(QStringLiteral("2")));
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("8"));
    // The note being typed is untouched: text, cursor, focus, and it is
    // still the clerk's unsaved note, stored by the row's own press.
    QCOMPARE(note->text(), QStringLiteral(u"یقه"));
    QCOMPARE(note->cursorPosition(), cursor);
    QVERIFY(note->hasFocus());
    QCOMPARE(b->station()->row(2).note, QStringLiteral(u"یقه"));
    const auto stored = [&] {
        return rig->rows(QStringLiteral("SELECT StatusDo, StatusDoDescription FROM FTR.FactorSellColor WHERE RowPK = ?"),
                         {statusButton(*b, 2)->property("Tag").toInt()});
    };
    QCOMPARE(stored().value(0).value(1).toString(), QString());
    click(statusButton(*b, 2));
    QCOMPARE(stored().value(0), (QVariantList{0, QStringLiteral(u"یقه")}));

    // And back: a, idle, follows b's change of the same order.
    QTRY_VERIFY_WITH_TIMEOUT(!statusButton(*a, 2)->Selected(), 2000);
    QVERIFY(statusButton(*a, 1)->Selected());

    // A number half typed at b stays as typed while b follows a's next mark.
    typeText(numberEdit(*b), QStringLiteral("45"));
    const QString typed = numberEdit(*b)->text();
    QVERIFY(typed.endsWith(QStringLiteral("45")));
    click(statusButton(*a, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!statusButton(*b, 1)->Selected(), 2000);
    QCOMPARE(numberEdit(*b)->text(), typed);
    QVERIFY(numberEdit(*b)->hasFocus());
    QCOMPARE(b->station()->currentFactorNumber(), QStringLiteral("9"));
    QVERIFY(errorLine(*a)->isHidden() && errorLine(*b)->isHidden());
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestTwoStations t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_twostations.moc"
