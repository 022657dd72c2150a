/*
 * Sends the shop's statements straight through sqlite3 or libpq behind the RawShop interface, with
 * one backend class per database built by the two static factories at the end. Both backends
 * prepare each distinct SQL text once per connection and keep it in a map, bind Value items
 * positionally to '?' placeholders, and hand every column back as text. A failure leaves a message
 * in m_error and makes the method return false. The free helpers build the station's order-number
 * statement and its matching value list, which must be built from the same tag and date so the
 * placeholders line up.
 */
#include "rawshop.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <map>

namespace bench::raw {

// A row with no columns yields an empty string, so the result always has exactly one entry per
// row.
std::vector<std::string> firstColumn(const std::vector<Row> &rows)
{
    std::vector<std::string> out;
    out.reserve(rows.size());
    for (const Row &r : rows)
        out.push_back(r.empty() ? std::string() : r.front());
    return out;
}

// Tag "-" drops the StatusDo condition and byDate adds DateIN, giving four texts. Values come from
// orderNumbersValues with the same tag and a date that is non-empty exactly when byDate is true.
// For example, tag "2" with a date binds {2, date} to "StatusDo = ? and DateIN = ?".
std::string orderNumbersStatement(const std::string &tag, bool byDate)
{
    const bool all = tag == "-";
    if (!byDate)
        return all ? "Select FactorNumber From FTR.FactorListClient Group by FactorNumber order by FactorNumber "
                   : "Select FactorNumber From FTR.FactorListClient  Where StatusDo = ? "
                     "Group by FactorNumber order by FactorNumber ";
    return all ? "Select FactorNumber From FTR.FactorListClient  Where  DateIN = ? "
                 "Group by FactorNumber order by FactorNumber "
               : "Select FactorNumber From FTR.FactorListClient  Where StatusDo = ? "
                 "and DateIN = ? Group by FactorNumber order by FactorNumber ";
}

// Produces values in the placeholder order of orderNumbersStatement: the status first, then the
// date.
std::vector<Value> orderNumbersValues(const std::string &tag, const std::string &date)
{
    std::vector<Value> values;
    // The tag is bound as an integer, so "2" becomes 2; std::stoll throws on a tag that is neither
    // "-" nor a number.
    if (tag != "-")
        values.emplace_back(std::stoll(tag));
    if (!date.empty())
        values.emplace_back(date);
    return values;
}

// The default for backends without pipelines; SqliteShop does not override it, so on SQLite it
// only sets this message.
bool RawShop::execPipelined(const std::vector<std::pair<std::string, std::vector<Value>>> &)
{
    m_error = "pipelines are a PostgreSQL feature";
    return false;
}

namespace {

// Renders a Value the way libpq's text-format parameters need it: the integer 42 becomes "42", and
// strings pass unchanged.
std::string text(const Value &v)
{
    if (const auto *n = std::get_if<long long>(&v))
        return std::to_string(*n);
    return std::get<std::string>(v);
}

// SQLite ------------------------------------------------------------------

class SqliteShop final : public RawShop
{
public:
    // Cached statements are finalized before the close, because sqlite3_close refuses to close a
    // connection that still has unfinalized statements.
    ~SqliteShop() override
    {
        for (auto &[sql, stmt] : m_prepared)
            sqlite3_finalize(stmt);
        sqlite3_close(m_db);
    }

    // The main database is an empty in-memory one, and each of the four files is attached under
    // its own schema name so statements can name tables as FTR.FactorListClient. The file path
    // (folder + "/FTR.db" and so on) is bound as a parameter, while the schema name is spliced
    // into the text because identifiers cannot be bound. The first failed attach stops the
    // sequence with its message in m_error.
    bool open(const std::string &folder)
    {
        if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return fail("cannot open SQLite");
        // The same wait the station allows for a lock held by another program.
        sqlite3_busy_timeout(m_db, 10000);
        for (const char *schema : {"FTR", "sms", "Setting", "velmora"}) {
            if (!exec(std::string("ATTACH DATABASE ? AS ") + schema, {folder + "/" + schema + ".db"}, nullptr))
                return false;
        }
        return true;
    }

    // Steps the cached statement until SQLITE_DONE or until limit rows are read. Each row starts
    // as columns empty strings, so a NULL column (null text pointer) stays empty. The byte count
    // is used rather than the terminator, so embedded NULs survive.
    bool query(const std::string &sql, const std::vector<Value> &values, std::vector<Row> *rows,
               size_t limit) override
    {
        rows->clear();
        sqlite3_stmt *stmt = bound(sql, values);
        if (!stmt)
            return false;
        const int columns = sqlite3_column_count(stmt);
        int rc;
        // The limit is checked before stepping, so no row beyond the limit is ever fetched. With
        // limit 3 and ten matching rows, the loop stops after three.
        while ((limit == 0 || rows->size() < limit) && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            Row row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                if (p)
                    row[size_t(c)].assign(p, size_t(sqlite3_column_bytes(stmt, c)));
            }
            rows->push_back(std::move(row));
        }
        // When the limit stopped the loop, rc still holds SQLITE_ROW, so a full batch of limit
        // rows counts as success on its own.
        const bool ok = (limit != 0 && rows->size() == limit) || rc == SQLITE_DONE;
        if (!ok)
            fail(sql);
        // The reset lets the next call reuse the cached statement and drops any rows that were
        // left unread.
        sqlite3_reset(stmt);
        return ok;
    }

    // Any rows the statement yields are stepped through and discarded. *changed is filled only on
    // success, from the connection's count for its most recent insert, update or delete.
    bool exec(const std::string &sql, const std::vector<Value> &values, long long *changed) override
    {
        sqlite3_stmt *stmt = bound(sql, values);
        if (!stmt)
            return false;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        const bool ok = rc == SQLITE_DONE;
        if (!ok)
            fail(sql);
        else if (changed)
            *changed = sqlite3_changes64(m_db);
        sqlite3_reset(stmt);
        return ok;
    }

    bool begin() override { return plain("BEGIN"); }
    bool commit() override { return plain("COMMIT"); }
    void rollback() override { plain("ROLLBACK"); }
    // Runs the text unprepared and uncached through sqlite3_exec. The message SQLite allocates is
    // freed after it is copied, and "?" stands in when there is none.
    bool plain(const std::string &sql) override
    {
        char *message = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        m_error = sql + ": " + (message ? message : "?");
        sqlite3_free(message);
        return false;
    }
    void *handle() const override { return m_db; }

private:
    // Returns false so that callers can write return fail(...).
    bool fail(const std::string &what)
    {
        m_error = what + ": " + sqlite3_errmsg(m_db);
        return false;
    }

    // Statements are cached by their exact SQL text, so texts that differ only in spacing are
    // prepared separately. A failed prepare is not cached, so the next call tries again.
    // Parameters are numbered from 1. SQLITE_TRANSIENT makes SQLite copy each text, so the strings
    // in values need not outlive the call.
    sqlite3_stmt *bound(const std::string &sql, const std::vector<Value> &values)
    {
        auto it = m_prepared.find(sql);
        if (it == m_prepared.end()) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
                != SQLITE_OK) {
                fail(sql);
                return nullptr;
            }
            it = m_prepared.emplace(sql, stmt).first;
        }
        sqlite3_stmt *stmt = it->second;
        for (size_t i = 0; i < values.size(); ++i) {
            const int at = int(i) + 1;
            if (const auto *n = std::get_if<long long>(&values[i]))
                sqlite3_bind_int64(stmt, at, *n);
            else {
                const std::string &s = std::get<std::string>(values[i]);
                sqlite3_bind_text(stmt, at, s.data(), int(s.size()), SQLITE_TRANSIENT);
            }
        }
        return stmt;
    }

    sqlite3 *m_db = nullptr;
    std::map<std::string, sqlite3_stmt *> m_prepared;
};

// PostgreSQL ----------------------------------------------------------------

class PostgresShop final : public RawShop
{
public:
    ~PostgresShop() override { PQfinish(m_conn); }

    // On failure the connection object is kept and is freed by the destructor; m_error takes
    // libpq's connection message.
    bool open(const std::string &conninfo)
    {
        m_conn = PQconnectdb(conninfo.c_str());
        if (PQstatus(m_conn) != CONNECTION_OK) {
            m_error = PQerrorMessage(m_conn);
            return false;
        }
        return true;
    }

    // With limit 0 the prepared statement runs once and its whole result is read. Otherwise the
    // statement is declared as a cursor and only limit rows are fetched, e.g. limit 3 sends "FETCH
    // 3 FROM bench_floor". On any failure rows stays empty.
    bool query(const std::string &sql, const std::vector<Value> &values, std::vector<Row> *rows,
               size_t limit) override
    {
        rows->clear();
        if (limit == 0) {
            PGresult *r = run(sql, values);
            const bool ok = r && PQresultStatus(r) == PGRES_TUPLES_OK;
            if (ok)
                take(r, rows);
            else
                fail(sql, r);
            PQclear(r);
            return ok;
        }
        // libpq reads a statement's whole result; only a cursor stops the
        // server from sending more than the first rows.
        const bool own = !m_inTransaction;
        if (own && !begin())
            return false;
        std::vector<std::string> texts;
        std::vector<const char *> params;
        toText(values, &texts, &params);
        // The cursor always has the same name and is closed before returning, so the next call can
        // declare it again. The DECLARE is sent unprepared with the values as text parameters.
        const std::string declare = "DECLARE bench_floor NO SCROLL CURSOR FOR " + numbered(sql);
        PGresult *r = PQexecParams(m_conn, declare.c_str(), int(params.size()), nullptr, params.data(), nullptr,
                                   nullptr, 0);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            fail(sql, r);
        PQclear(r);
        if (ok) {
            const std::string fetch = "FETCH " + std::to_string(limit) + " FROM bench_floor";
            r = PQexec(m_conn, fetch.c_str());
            ok = PQresultStatus(r) == PGRES_TUPLES_OK;
            if (ok)
                take(r, rows);
            else
                fail(fetch, r);
            PQclear(r);
            // A failed CLOSE also fails the call, even when the fetch succeeded.
            ok = plain("CLOSE bench_floor") && ok;
        }
        // The transaction opened here is committed on success, and the commit's result becomes the
        // result; otherwise it is rolled back.
        if (own)
        {
            if (ok)
                ok = commit();
            else
                rollback();
        }
        return ok;
    }

    // PQcmdTuples gives the affected-row count as text, and an empty string for commands without
    // one, which atoll turns into 0.
    bool exec(const std::string &sql, const std::vector<Value> &values, long long *changed) override
    {
        PGresult *r = run(sql, values);
        const bool ok = r && PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            fail(sql, r);
        else if (changed)
            *changed = std::atoll(PQcmdTuples(r));
        PQclear(r);
        return ok;
    }

    // The flag is set only when BEGIN succeeded.
    bool begin() override { return (m_inTransaction = plain("BEGIN")); }
    // The flag is cleared before COMMIT is sent, so it is false even when COMMIT fails.
    bool commit() override
    {
        m_inTransaction = false;
        return plain("COMMIT");
    }
    void rollback() override
    {
        m_inTransaction = false;
        plain("ROLLBACK");
    }
    // Both command and row results count as success, so settings that return rows pass too; the
    // rows are discarded.
    bool plain(const std::string &sql) override
    {
        PGresult *r = PQexec(m_conn, sql.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!ok)
            fail(sql, r);
        PQclear(r);
        return ok;
    }
    void *handle() const override { return m_conn; }

    // Every statement is prepared first, outside pipeline mode, because libpq's synchronous calls
    // are refused inside it. A preparation failure therefore returns before anything is sent. All
    // statements are then queued, one sync ends the batch, and results are read until the sync's
    // result arrives.
    bool execPipelined(const std::vector<std::pair<std::string, std::vector<Value>>> &batch) override
    {
        std::vector<std::string> names;
        for (const auto &[sql, values] : batch) {
            const std::string *name = prepared(sql);
            if (!name)
                return false;
            names.push_back(*name);
        }
        if (!PQenterPipelineMode(m_conn)) {
            m_error = PQerrorMessage(m_conn);
            return false;
        }
        bool ok = true;
        for (size_t i = 0; ok && i < batch.size(); ++i) {
            std::vector<std::string> texts;
            std::vector<const char *> params;
            toText(batch[i].second, &texts, &params);
            ok = PQsendQueryPrepared(m_conn, names[i].c_str(), int(params.size()), params.data(), nullptr,
                                     nullptr, 0);
        }
        // The sync is sent even after a failed send, and ok keeps that earlier failure.
        ok = PQpipelineSync(m_conn) && ok;
        // Every statement's result, then the sync's; the first failure is the error.
        for (bool synced = false; !synced;) {
            PGresult *r = PQgetResult(m_conn);
            if (!r)
                continue;
            const ExecStatusType s = PQresultStatus(r);
            if (s == PGRES_PIPELINE_SYNC)
                synced = true;
            else if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && ok)
                ok = fail("pipeline", r);
            PQclear(r);
        }
        // Pipeline mode is left only after every result has been read.
        PQexitPipelineMode(m_conn);
        return ok;
    }

private:
    // Prefers the result's message and falls back to the connection's when no result exists.
    bool fail(const std::string &what, PGresult *r)
    {
        m_error = what + ": " + (r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn));
        return false;
    }

    // Replaces every '?' character in order with $1, $2 and so on, wherever it stands: "a = ? and
    // b = ?" becomes "a = $1 and b = $2".
    static std::string numbered(const std::string &sql)
    {
        std::string out;
        int n = 0;
        for (char c : sql) {
            if (c == '?')
                out += "$" + std::to_string(++n);
            else
                out += c;
        }
        return out;
    }

    // The pointers are taken only after all texts are in place and point into texts, so the caller
    // keeps both vectors alive across the libpq call.
    static void toText(const std::vector<Value> &values, std::vector<std::string> *texts,
                       std::vector<const char *> *params)
    {
        texts->reserve(values.size());
        for (const Value &v : values)
            texts->push_back(text(v));
        for (const std::string &t : *texts)
            params->push_back(t.c_str());
    }

    // Names count up from the map's size: the first statement is bench_s1, the next bench_s2.
    // Failed preparations are never added, so names are not reused. The returned pointer stays
    // valid because std::map nodes do not move.
    const std::string *prepared(const std::string &sql)
    {
        auto it = m_prepared.find(sql);
        if (it != m_prepared.end())
            return &it->second;
        const std::string name = "bench_s" + std::to_string(m_prepared.size() + 1);
        PGresult *r = PQprepare(m_conn, name.c_str(), numbered(sql).c_str(), 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok)
            fail(sql, r);
        PQclear(r);
        return ok ? &m_prepared.emplace(sql, name).first->second : nullptr;
    }

    // Returns null only when preparation failed; otherwise returns libpq's result, which the
    // caller clears.
    PGresult *run(const std::string &sql, const std::vector<Value> &values)
    {
        const std::string *name = prepared(sql);
        if (!name)
            return nullptr;
        std::vector<std::string> texts;
        std::vector<const char *> params;
        toText(values, &texts, &params);
        return PQexecPrepared(m_conn, name->c_str(), int(params.size()), params.data(), nullptr, nullptr, 0);
    }

    // libpq returns an empty string for NULL, so a NULL column arrives as empty text, as it does
    // on SQLite.
    static void take(PGresult *r, std::vector<Row> *rows)
    {
        const int n = PQntuples(r), columns = PQnfields(r);
        rows->reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            Row row(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c)
                row[size_t(c)].assign(PQgetvalue(r, i, c), size_t(PQgetlength(r, i, c)));
            rows->push_back(std::move(row));
        }
    }

    PGconn *m_conn = nullptr;
    // True between a successful begin() and the next commit() or rollback(); query uses it to run
    // inside the caller's transaction.
    bool m_inTransaction = false;
    // SQL text as given, mapped to the server-side statement name.
    std::map<std::string, std::string> m_prepared;
};

} // namespace

// On failure returns null and writes the message to *error.
std::unique_ptr<RawShop> RawShop::openSqlite(const std::string &folder, std::string *error)
{
    auto shop = std::make_unique<SqliteShop>();
    if (!shop->open(folder)) {
        *error = shop->error();
        return nullptr;
    }
    return shop;
}

std::unique_ptr<RawShop> RawShop::openPostgres(const std::string &conninfo, std::string *error)
{
    auto shop = std::make_unique<PostgresShop>();
    if (!shop->open(conninfo)) {
        *error = shop->error();
        return nullptr;
    }
    return shop;
}

} // namespace bench::raw
