/*
 * Merges the garment rows just read from the shop into the rows on screen, matched by rowPK. When
 * the keys match in the same order, or any row holds an unsaved note, the screen order is kept and
 * each still-stored row takes the stored values; otherwise the stored order wins and every row is
 * marked changed. In both paths a row's unsaved note survives the merge.
 */
#include "rowmerge.h"

#include <QHash>

namespace station::follow {

bool hasUnsavedNote(const GarmentRow &row)
{
    // A note differs from its stored list column exactly when it was typed but not yet saved.
    return row.note != row.columns.value(ColNote);
}

namespace {
GarmentRow merged(const GarmentRow &mine, const GarmentRow &theirs)
{
    GarmentRow out = theirs;
    if (hasUnsavedNote(mine))
        out.note = mine.note;
    return out;
}

bool differs(const GarmentRow &a, const GarmentRow &b)
{
    return a.columns != b.columns || a.caption != b.caption || a.note != b.note || a.done != b.done
        || a.returned != b.returned;
}
} // namespace

FollowedRows mergeStoredRows(const QVector<GarmentRow> &working, const QVector<GarmentRow> &stored)
{
    FollowedRows out;
    const bool writing = std::any_of(working.cbegin(), working.cend(), hasUnsavedNote);

    // With duplicate keys in the stored rows, the last one wins.
    QHash<QString, int> storedAt;
    for (int i = 0; i < stored.size(); ++i)
        storedAt.insert(stored[i].rowPK, i);

    bool sameKeys = working.size() == stored.size();
    for (int i = 0; sameKeys && i < working.size(); ++i)
        sameKeys = working[i].rowPK == stored[i].rowPK;

    if (sameKeys || writing) {
        // Keep the places on screen; a row gone from the shop stays as it was.
        out.rows = working;
        // Set only when the keys differ but an unsaved note forced the places to stay, so the
        // caller reads again later.
        out.layoutDeferred = !sameKeys;
        for (int i = 0; i < working.size(); ++i) {
            const auto at = storedAt.constFind(working[i].rowPK);
            if (at == storedAt.cend())
                continue;
            out.rows[i] = merged(working[i], stored[*at]);
            if (differs(out.rows[i], working[i]))
                out.changedRows.append(i + 1);
        }
        return out;
    }

    QHash<QString, int> workingAt;
    for (int i = 0; i < working.size(); ++i)
        workingAt.insert(working[i].rowPK, i);
    out.layoutChanged = true;
    out.rows.reserve(stored.size());
    for (int i = 0; i < stored.size(); ++i) {
        const auto at = workingAt.constFind(stored[i].rowPK);
        out.rows.append(at == workingAt.cend() ? stored[i] : merged(working[*at], stored[i]));
        // A layout change marks every index, e.g. three stored rows give changedRows 1, 2, 3.
        out.changedRows.append(i + 1);
    }
    return out;
}

} // namespace station::follow
