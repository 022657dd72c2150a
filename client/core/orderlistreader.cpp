#include "orderlistreader.h"

#include "db/shopconnection.h"

#include <QElapsedTimer>

namespace station {

namespace st = shopdb::statements;

OrderListReader::OrderListReader(shopdb::ShopConnection &db, st::OrderListQuery query)
    : m_db(db), m_query(std::move(query))
{
}

void OrderListReader::setPageSizes(int first, int largest)
{
    m_pageSize = qMax(1, first);
    m_largestPage = qMax(m_pageSize, largest);
}

bool OrderListReader::readPage(shopdb::TextColumn &out)
{
    if (m_atEnd)
        return true;
    if (m_nullAsked) {
        // Where NULL sorts last no page reaches it ("> ?" is never true for
        // it); the list statement would have shown it as an empty number.
        const shopdb::ColumnRead read = st::selectNullOrderNumber(m_db, m_query, out);
        if (!read.ok) {
            m_error = read.error;
            return false;
        }
        ++m_pages;
        m_atEnd = true;
        return true;
    }
    QElapsedTimer cost;
    cost.start();
    const shopdb::ColumnRead read = st::selectOrderNumberPage(m_db, m_query, m_after, m_pageSize, out);
    const qint64 costMs = cost.elapsed();
    if (!read.ok) {
        m_error = read.error;
        return false;
    }
    m_error.clear();
    ++m_pages;
    if (read.rows > 0)
        m_after = read.last;
    if (m_pageSize == kRestOfList || read.rows < m_pageSize || (read.rows > 0 && read.last.isNull())) {
        // A short page is the last one. (A page can end on NULL only where
        // NULL sorts last: then there is nothing after it either.)
        if (st::nullNumbersSortLast(m_db) && !(read.rows > 0 && read.last.isNull()))
            m_nullAsked = true;
        else
            m_atEnd = true;
    }
    // A page that costs the server about as much as the whole list (it
    // found no plan that stops early: few rows match, and every page walks
    // them all) is not repeated page by page: the rest comes in one
    // statement without a row limit, which the server plans as the whole.
    if (costMs >= kSlowPageMs && costMs * 1000 >= qint64(qMax(read.rows, 1)) * kSlowRowMicroseconds)
        m_pageSize = kRestOfList;
    else
        m_pageSize = qMin(m_largestPage, m_pageSize * 4);
    return true;
}

bool OrderListReader::readAll(shopdb::TextColumn &out)
{
    const int before = out.size();
    while (!m_atEnd) {
        if (!readPage(out)) {
            out.truncate(before);
            return false;
        }
    }
    return true;
}

} // namespace station
