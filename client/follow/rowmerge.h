#pragma once
#include "counterstation.h"

#include <QVector>

namespace station::follow {

/// The order on screen after what the shop now holds was merged into it.
struct FollowedRows
{
    QVector<GarmentRow> rows;
    /// Rows were added, removed or reordered elsewhere: the panel is rebuilt.
    bool layoutChanged = false;
    /// Panel indexes (1..n of the result) whose list line, caption, flags or
    /// shown note differ from before; empty when nothing changed.
    QVector<int> changedRows;
    /// Rows were added or removed elsewhere, but the clerk is writing a note:
    /// the places are kept for now and the order is to be looked at again.
    bool layoutDeferred = false;
    bool changed() const { return layoutChanged || !changedRows.isEmpty(); }
};

/// Whether the clerk has typed a note into this row that is not stored yet
/// (notes are stored only by the row's own action).
bool hasUnsavedNote(const GarmentRow &row);

/// Merges the stored rows into the working copy on screen. Flags, captions
/// and list columns take what is stored. A note the clerk is writing is the
/// clerk's: it is kept, and stays unsaved, whatever was stored meanwhile;
/// any other note shows what is stored. While any note is unsaved the rows
/// keep their places (a row added elsewhere waits, a row deleted elsewhere
/// stays) so the box being written in never moves or vanishes.
FollowedRows mergeStoredRows(const QVector<GarmentRow> &working, const QVector<GarmentRow> &stored);

} // namespace station::follow
