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
    const int before = out.size();
    QElapsedTimer cost;
    cost.start();
    const shopdb::ColumnRead read = st::selectOrderNumberPage(m_db, m_query, m_after, m_pageSize, out);
    const qint64 costMs = cost.elapsed();
    ++m_statements;
    if (!read.ok) {
        m_error = read.error;
        return false;
    }
    const bool last = m_pageSize == kRestOfList || read.rows < m_pageSize || (read.rows > 0 && read.last.isNull());
    // Where NULL sorts last no page reaches it ("> ?" is never true for it);
    // the list statement would have shown it there as an empty number. (A
    // page that ends on NULL has it already.)
    if (last && st::nullNumbersSortLast(m_db) && !(read.rows > 0 && read.last.isNull())) {
        const shopdb::ColumnRead null = st::selectNullOrderNumber(m_db, m_query, out);
        ++m_statements;
        if (!null.ok) {
            out.truncate(before);
            m_error = null.error;
            return false;
        }
    }
    m_error.clear();
    ++m_pages;
    if (read.rows > 0)
        m_after = read.last;
    m_atEnd = last;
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
