#pragma once
#include <QString>

namespace shopdb { class ShopConnection; }

namespace station::follow {

/// A cheap question to the shop: "has anyone written since I last asked?".
/// It reads no table and needs nothing of the shop's database but what any
/// user may ask, so a station can follow other stations and the shop's main
/// program without a trigger, a table or a change of the shop's schema.
///
/// - SQLite: the data version of the orders file, which moves exactly when
///   another connection committed to that file (this connection's own
///   commits leave it alone; they are on screen already).
/// - PostgreSQL: the server's transaction snapshot (xmin:xmax:running ids),
///   which moves whenever a writing transaction starts or ends anywhere on
///   the server. Read-only work never moves it; other databases' writes do,
///   which costs a re-read and nothing else.
/// - SQL Server: an ordinary user has nothing as cheap (the change counters
///   want server rights or change tracking switched on), so there is no
///   probe: the caller re-reads on a slower period instead.
///
/// A probe that has no earlier answer to compare with says Changed, so the
/// first look after a start or a reconnection re-reads once.
class ChangeProbe
{
public:
    enum class Kind { DataVersion, ServerSnapshot, None };
    enum class Result { Unchanged, Changed, NoProbe, Failed };

    static Kind kindFor(const shopdb::ShopConnection &db);

    explicit ChangeProbe(shopdb::ShopConnection &db);
    ChangeProbe(shopdb::ShopConnection &db, Kind kind);

    Kind kind() const { return m_kind; }
    Result poll();
    /// Forget the last answer: the next poll says Changed.
    void reset() { m_token.clear(); }
    QString lastError() const { return m_error; }
    /// What the last successful poll read (for diagnostics and tests).
    QString token() const { return m_token; }

private:
    shopdb::ShopConnection &m_db;
    Kind m_kind;
    QString m_sql;
    // PostgreSQL before 13 names the snapshot function differently.
    bool m_triedOlderName = false;
    bool m_answered = false;
    QString m_token;
    QString m_error;
};

} // namespace station::follow
