#pragma once
#include <memory>
#include <string>
#include <variant>
#include <vector>

// The floor of every figure: the shop's statements sent straight through the
// databases' own C libraries (sqlite3, libpq), with nothing of the station,
// of Qt or of its drivers around them. Kept free of Qt so that a process made
// of it alone measures the least a start-up can cost.
namespace bench::raw {

using Value = std::variant<long long, std::string>;
using Row = std::vector<std::string>;

class RawShop
{
public:
    virtual ~RawShop() = default;

    /// The four shop files of an embedded shop, attached as the station does.
    static std::unique_ptr<RawShop> openSqlite(const std::string &folder, std::string *error);
    /// A libpq connection string ("host=/sock port=55432 dbname=x user=y").
    static std::unique_ptr<RawShop> openPostgres(const std::string &conninfo, std::string *error);

    /// Runs a statement with '?' placeholders, prepared once per connection,
    /// and reads every value as text. limit > 0 stops after that many rows and
    /// leaves the rest unread (on PostgreSQL through a cursor, the only way
    /// libpq has to not receive them).
    virtual bool query(const std::string &sql, const std::vector<Value> &values, std::vector<Row> *rows,
                       size_t limit = 0) = 0;
    /// A statement without rows; *changed gets the rows it touched.
    virtual bool exec(const std::string &sql, const std::vector<Value> &values, long long *changed = nullptr) = 0;
    virtual bool begin() = 0;
    virtual bool commit() = 0;
    virtual void rollback() = 0;
    /// PostgreSQL only: sends the statements of `batch` in one pipeline
    /// (one round trip for all of them); false on SQLite.
    virtual bool execPipelined(const std::vector<std::pair<std::string, std::vector<Value>>> &batch);
    /// A pragma or setting of the connection, when the station's has another.
    virtual bool plain(const std::string &sql) = 0;
    /// The native handle (sqlite3* or PGconn*), for tracing.
    virtual void *handle() const = 0;

    std::string error() const { return m_error; }

protected:
    std::string m_error;
};

/// The first column of every row.
std::vector<std::string> firstColumn(const std::vector<Row> &rows);

/// The station's list statements (by filter tag, and by tag and intake date),
/// with the values the station binds, so the floor sends exactly them.
std::string orderNumbersStatement(const std::string &tag, bool byDate);
std::vector<Value> orderNumbersValues(const std::string &tag, const std::string &date);

} // namespace bench::raw
