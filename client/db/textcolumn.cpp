#include "db/textcolumn.h"

namespace shopdb {

void TextColumn::append(const QString &text)
{
    m_bytes.append(text.toUtf8());
    m_ends.append(quint32(m_bytes.size()));
}

void TextColumn::append(const TextColumn &other)
{
    const quint32 base = quint32(m_bytes.size());
    m_bytes.append(other.m_bytes);
    m_ends.reserve(m_ends.size() + other.m_ends.size());
    for (const quint32 end : other.m_ends)
        m_ends.append(base + end);
}

void TextColumn::truncate(int n)
{
    if (n >= size())
        return;
    n = qMax(0, n);
    m_ends.resize(n);
    m_bytes.truncate(n == 0 ? 0 : m_ends.last());
}

void TextColumn::clear()
{
    m_bytes.clear();
    m_ends.clear();
}

QByteArrayView TextColumn::bytesOf(int row) const
{
    const qsizetype begin = row == 0 ? 0 : qsizetype(m_ends.at(row - 1));
    return QByteArrayView(m_bytes).sliced(begin, qsizetype(m_ends.at(row)) - begin);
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
