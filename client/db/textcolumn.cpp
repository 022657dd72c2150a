#include "db/textcolumn.h"

#include <cstring>

namespace shopdb {

quint32 TextColumn::endOf(int row) const
{
    quint32 end;
    std::memcpy(&end, m_ends.constData() + qsizetype(row) * qsizetype(sizeof end), sizeof end);
    return end;
}

void TextColumn::appendEnd(quint32 end)
{
    m_ends.append(reinterpret_cast<const char *>(&end), qsizetype(sizeof end));
}

void TextColumn::append(const QString &text)
{
    // Order numbers are digits: their UTF-8 is their Latin-1, without the
    // temporary byte array of a full conversion.
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        const qsizetype at = m_bytes.size();
        m_bytes.resize(at + text.size());
        char *out = m_bytes.data() + at;
        for (const QChar c : text)
            *out++ = char(c.unicode());
    } else {
        m_bytes.append(text.toUtf8());
    }
    appendEnd(quint32(m_bytes.size()));
}

// A list of a million numbers grows page by page; doubling the buffers would
// leave up to half of them reserved and unused at the end, which on a large
// shop is more than the numbers themselves. An eighth more than needed keeps
// the reallocations few (glibc moves large blocks by remapping, not copying).
void TextColumn::reserveFor(qsizetype bytes, qsizetype rows)
{
    if (m_bytes.capacity() < bytes)
        m_bytes.reserve(bytes + bytes / 8);
    const qsizetype endBytes = rows * qsizetype(sizeof(quint32));
    if (m_ends.capacity() < endBytes)
        m_ends.reserve(endBytes + endBytes / 8);
}

void TextColumn::squeeze()
{
    m_bytes.squeeze();
    m_ends.squeeze();
}

void TextColumn::append(const TextColumn &other)
{
    reserveFor(m_bytes.size() + other.m_bytes.size(), size() + other.size());
    const quint32 base = quint32(m_bytes.size());
    m_bytes.append(other.m_bytes);
    for (int row = 0; row < other.size(); ++row)
        appendEnd(base + other.endOf(row));
}

void TextColumn::truncate(int n)
{
    if (n >= size())
        return;
    n = qMax(0, n);
    m_ends.truncate(qsizetype(n) * qsizetype(sizeof(quint32)));
    m_bytes.truncate(n == 0 ? 0 : qsizetype(endOf(n - 1)));
}

void TextColumn::clear()
{
    m_bytes.clear();
    m_ends.clear();
}

QByteArrayView TextColumn::bytesOf(int row) const
{
    const qsizetype begin = row == 0 ? 0 : qsizetype(endOf(row - 1));
    return QByteArrayView(m_bytes).sliced(begin, qsizetype(endOf(row)) - begin);
}

QString TextColumn::text(int row) const
{
    if (row < 0 || row >= size())
        return QString();
    return QString::fromUtf8(bytesOf(row));
}

int TextColumn::indexOf(const QString &text) const
{
    const QByteArray wanted = text.toUtf8();
    for (int row = 0; row < size(); ++row) {
        if (bytesOf(row) == wanted)
            return row;
    }
    return -1;
}

QStringList TextColumn::toStringList() const
{
    QStringList out;
    out.reserve(size());
    for (int row = 0; row < size(); ++row)
        out.append(text(row));
    return out;
}

TextColumn TextColumn::fromStringList(const QStringList &texts)
{
    TextColumn column;
    for (const QString &t : texts)
        column.append(t);
    return column;
}

} // namespace shopdb
