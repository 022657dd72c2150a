#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace shopdb {

/// One column of short texts (order numbers) held as UTF-8 in one buffer
/// with an end offset per row. A million numbers cost about 11 MB this way,
/// against some 70 MB as a QStringList and twice that as QVariants; the
/// QString of a row is made only when someone asks for it. Copies share the
/// buffer until one of them changes.
class TextColumn
{
public:
    int size() const { return int(m_ends.size() / qsizetype(sizeof(quint32))); }
    bool isEmpty() const { return m_ends.isEmpty(); }

    void append(const QString &text);
    void append(const TextColumn &other);
    /// Keeps the first n rows.
    void truncate(int n);
    void clear();
    /// Room for this many bytes and rows in all, with a little to spare.
    void reserveFor(qsizetype bytes, qsizetype rows);
    /// Gives back the room reserved beyond the rows held.
    void squeeze();

    QString text(int row) const;
    /// The first row holding exactly this text, or -1.
    int indexOf(const QString &text) const;

    QStringList toStringList() const;
    static TextColumn fromStringList(const QStringList &texts);

    bool operator==(const TextColumn &other) const
    {
        return m_ends == other.m_ends && m_bytes == other.m_bytes;
    }

private:
    QByteArrayView bytesOf(int row) const;
    quint32 endOf(int row) const;
    void appendEnd(quint32 end);

    QByteArray m_bytes;
    // The end offset of each row, 4 bytes a row (a list stays far below
    // 4 GB), held in a byte array because that grows in place (realloc)
    // where a QList would copy itself into a new block, twice the memory
    // for a moment at the peak of a large list.
    QByteArray m_ends;
};

/// Outcome of a statement read into a TextColumn.
struct ColumnRead
{
    bool ok = false;
    QString error;
    int rows = 0;
    /// The last row's value as the driver gave it (its type kept), so that
    /// it compares in the next statement as the server ordered it.
    QVariant last;
};

} // namespace shopdb
