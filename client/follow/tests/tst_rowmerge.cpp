// Merging what the shop holds into the order on screen: flags follow, the
// clerk's unsaved note stays, rows keep their places while one is written.
#include "rowmerge.h"

#include <QTest>

using station::GarmentRow;
using namespace station::follow;

namespace {

// Rows written as "key done returned note" separated by ";"; a note written
// "stored/typed" is one the clerk typed over the stored one.
QVector<GarmentRow> rows(const QString &spec)
{
    // For example, "2 1 0 x" gives key 2, done, not returned, stored and typed note x, while "1 0
    // 0 a/mine" stores a and has mine typed over it.
    QVector<GarmentRow> out;
    for (const QString &part : spec.split(u';', Qt::SkipEmptyParts)) {
        // A trailing space such as "1 0 0 " leaves an empty fourth field, and value() gives an
        // empty string for any missing field, so that row has no note.
        const QStringList f = part.trimmed().split(u' ');
        GarmentRow r;
        // The list is sized to GarmentColumnCount first so that the indexed assignments below stay
        // in range.
        r.columns = QStringList(station::GarmentColumnCount, QString());
        r.rowPK = f.value(0);
        r.done = f.value(1) == QLatin1String("1");
        r.returned = f.value(2) == QLatin1String("1");
        const QStringList note = f.value(3).split(u'/');
        r.columns[station::ColRowPK] = r.rowPK;
        r.columns[station::ColDone] = f.value(1);
        r.columns[station::ColReturned] = f.value(2);
        r.columns[station::ColNote] = note.value(0);
        // Without a slash the typed note equals the stored one, so the row has nothing unsaved.
        r.note = note.size() > 1 ? note.value(1) : note.value(0);
        r.caption = QStringLiteral("garment ") + r.rowPK;
        out.append(r);
    }
    return out;
}

// Written as the inverse of rows(): "/typed" is appended only when the typed note differs from the
// stored column, so comparing two strings compares keys, both flags and both notes; captions and
// other columns are not compared.
QString describe(const QVector<GarmentRow> &rows)
{
    QStringList out;
    for (const GarmentRow &r : rows) {
        QString note = r.columns.value(station::ColNote);
        if (r.note != note)
            note += u'/' + r.note;
        out << QStringLiteral("%1 %2 %3 %4").arg(r.rowPK).arg(int(r.done)).arg(int(r.returned)).arg(note);
    }
    return out.join(QStringLiteral(";"));
}

// Joins with commas, e.g. {1,2,3} becomes "1,2,3" and an empty list becomes "", to match the
// changed column.
QString indexes(const QVector<int> &list)
{
    QStringList out;
    for (int i : list)
        out << QString::number(i);
    return out.join(u',');
}

} // namespace

class RowMergeTest : public QObject
{
    Q_OBJECT
private slots:
    void merge_data();
    void merge();
    void unsavedNoteIsTheClerks();
};

// working is the screen, stored is what the shop holds now. As the cases show, changed lists
// 1-based positions in the merged rows ("2" is the middle of three in the shop follower test), and
// on a layout change every position is listed: rows 1,2,3 lose row 2 and the result is "1,2".
void RowMergeTest::merge_data()
{
    QTest::addColumn<QString>("working");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("changed");
    QTest::addColumn<bool>("layoutChanged");
    QTest::addColumn<bool>("deferred");

    QTest::newRow("nothing changed") << "1 0 0 ;2 1 0 x" << "1 0 0 ;2 1 0 x"
                                     << "1 0 0 ;2 1 0 x" << "" << false << false;
    QTest::newRow("marked done elsewhere") << "1 0 0 ;2 0 0 " << "1 0 0 ;2 1 0 "
                                           << "1 0 0 ;2 1 0 " << "2" << false << false;
    // The stored flags are taken as they are, so "1 1 0" meeting "1 0 1" ends as returned and not
    // done.
    QTest::newRow("returned elsewhere clears done") << "1 1 0 " << "1 0 1 " << "1 0 1 " << "1" << false << false;
    QTest::newRow("note stored elsewhere is shown") << "1 0 0 a;2 0 0 " << "1 0 0 b;2 0 0 "
                                                    << "1 0 0 b;2 0 0 " << "1" << false << false;
    // The list column takes the stored "theirs" while the typed "mine" stays, giving
    // "theirs/mine"; the row counts as changed.
    QTest::newRow("note being written survives a stored note") << "1 0 0 a/mine" << "1 0 0 theirs"
                                                               << "1 0 0 theirs/mine" << "1" << false << false;
    QTest::newRow("row being written takes the other station's mark")
        << "1 0 0 /mine;2 0 0 " << "1 1 0 ;2 0 0 " << "1 1 0 /mine;2 0 0 " << "1" << false << false;
    QTest::newRow("note being written stays when nothing else changed") << "1 0 0 a/mine" << "1 0 0 a"
                                                                        << "1 0 0 a/mine" << "" << false << false;
    // The stored note now equals the typed "b", so the row is no longer unsaved and ends as plain
    // "b", counted as changed.
    QTest::newRow("the same note stored elsewhere is no longer unsaved") << "1 0 0 a/b" << "1 0 0 b"
                                                                         << "1 0 0 b" << "1" << false << false;
    QTest::newRow("row added elsewhere") << "1 0 0 ;2 0 0 " << "1 0 0 ;2 1 0 ;3 0 0 "
                                         << "1 0 0 ;2 1 0 ;3 0 0 " << "1,2,3" << true << false;
    QTest::newRow("row deleted elsewhere") << "1 0 0 ;2 0 0 ;3 1 0 " << "1 0 0 ;3 1 0 "
                                           << "1 0 0 ;3 1 0 " << "1,2" << true << false;
    // While any row has an unsaved note, an added or deleted row waits: the screen keeps its rows
    // and layoutDeferred is set, yet row 1 still takes its stored done mark.
    QTest::newRow("row added while a note is written waits") << "1 0 0 ;2 0 0 /mine" << "1 1 0 ;2 0 0 ;3 0 0 "
                                                             << "1 1 0 ;2 0 0 /mine" << "1" << false << true;
    QTest::newRow("row deleted while a note is written stays") << "1 0 0 /mine;2 0 0 " << "1 1 0 "
                                                               << "1 1 0 /mine;2 0 0 " << "1" << false << true;
    QTest::newRow("all rows deleted elsewhere") << "1 0 0 ;2 0 0 " << "" << "" << "" << true << false;
    QTest::newRow("an order without garments gains one") << "" << "7 0 0 " << "7 0 0 " << "1" << true << false;
}

void RowMergeTest::merge()
{
    QFETCH(QString, working);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QFETCH(QString, changed);
    QFETCH(bool, layoutChanged);
    QFETCH(bool, deferred);

    const FollowedRows out = mergeStoredRows(rows(working), rows(stored));
    QCOMPARE(describe(out.rows), describe(rows(expected)));
    QCOMPARE(indexes(out.changedRows), changed);
    QCOMPARE(out.layoutChanged, layoutChanged);
    QCOMPARE(out.layoutDeferred, deferred);
    // Each case also checks changed() against a layout change or a non-empty index list.
    QCOMPARE(out.changed(), layoutChanged || !changed.isEmpty());
}

void RowMergeTest::unsavedNoteIsTheClerks()
{
    // The merged row carries the stored note in its list column, so the
    // clerk's note is still unsaved afterwards and the next merge keeps it too.
    const FollowedRows first = mergeStoredRows(rows(QStringLiteral("1 0 0 a/mine")), rows(QStringLiteral("1 1 0 b")));
    // The row stays unsaved after the merge because its typed "mine" differs from the stored "b"
    // now in the list column.
    QVERIFY(hasUnsavedNote(first.rows.at(0)));
    // The first result is fed back as the screen, as a later look would do, and meets yet another
    // stored note, "c".
    const FollowedRows second = mergeStoredRows(first.rows, rows(QStringLiteral("1 1 0 c")));
    QCOMPARE(second.rows.at(0).note, QStringLiteral("mine"));
    QCOMPARE(second.rows.at(0).columns.at(station::ColNote), QStringLiteral("c"));
}

QTEST_APPLESS_MAIN(RowMergeTest)
#include "tst_rowmerge.moc"
