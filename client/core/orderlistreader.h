#pragma once
#include "db/shopstatements.h"
#include "db/textcolumn.h"

#include <QVariant>

namespace shopdb { class ShopConnection; }

namespace station {

/// Reads a list of order numbers page by page: the first page is a
/// screenful, so it shows at once however large the shop; the later pages
/// grow, so a whole list costs few statements. Each page is a statement of
/// its own (nothing stays open between pages), and together they give
/// exactly the rows of the list statement, in its order.
class OrderListReader
{
public:
    /// Rows of the first page: more than a screen of the tallest list.
    static constexpr int kFirstPage = 256;
    /// Later pages grow up to this many rows (a few milliseconds each).
    static constexpr int kLargestPage = 16384;

    /// A page slower than this, at more than kSlowRowMicroseconds a row,
    /// is followed by the rest of the list in one page.
    static constexpr int kSlowPageMs = 50;
    static constexpr int kSlowRowMicroseconds = 100;
    static constexpr int kRestOfList = 0;  ///< no row limit

    OrderListReader(shopdb::ShopConnection &db, shopdb::statements::OrderListQuery query);

    /// Page sizes other than the defaults (before the first page): small
    /// pages put a small shop's list across many of them.
    void setPageSizes(int first, int largest);

    const shopdb::statements::OrderListQuery &query() const { return m_query; }
    /// Appends the next page to `out`; false when its statement failed
    /// (`out` unchanged, error() says why); the same page can be asked again.
    bool readPage(shopdb::TextColumn &out);
    /// Every row has been read.
    bool atEnd() const { return m_atEnd; }
    int pagesRead() const { return m_pages; }
    /// Statements sent so far, failed ones included.
    int statementsSent() const { return m_statements; }
    QString error() const { return m_error; }

    /// The whole list, page after page at once.
    bool readAll(shopdb::TextColumn &out);

private:
    shopdb::ShopConnection &m_db;
    shopdb::statements::OrderListQuery m_query;
    QVariant m_after;
    int m_pageSize = kFirstPage;
    int m_largestPage = kLargestPage;
    int m_pages = 0;
    int m_statements = 0;
    bool m_atEnd = false;
    QString m_error;
};

} // namespace station
