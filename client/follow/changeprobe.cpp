#include "changeprobe.h"

#include "db/shopconnection.h"

#include <QSqlDriver>

namespace station::follow {

namespace {
// Only the orders file matters: the lists and the garment rows on screen are
// all read from it; notices and the log live in files of their own.
const QString kDataVersion = QStringLiteral("PRAGMA FTR.data_version");
const QString kSnapshot = QStringLiteral("SELECT CAST(pg_current_snapshot() AS text)");
const QString kOlderSnapshot = QStringLiteral("SELECT CAST(txid_current_snapshot() AS text)");
} // namespace

ChangeProbe::Kind ChangeProbe::kindFor(const shopdb::ShopConnection &db)
{
    switch (db.backend()) {
    case shopdb::Backend::Sqlite: return Kind::DataVersion;
    case shopdb::Backend::PostgreSql: return Kind::ServerSnapshot;
    case shopdb::Backend::SqlServer: return Kind::None;
    }
    return Kind::None;
}

ChangeProbe::ChangeProbe(shopdb::ShopConnection &db)
    : ChangeProbe(db, kindFor(db))
{
}

ChangeProbe::ChangeProbe(shopdb::ShopConnection &db, Kind kind)
    : m_db(db), m_kind(kind)
{
    if (kind == Kind::DataVersion)
        m_sql = kDataVersion;
    else if (kind == Kind::ServerSnapshot)
        m_sql = kSnapshot;
}

ChangeProbe::Result ChangeProbe::poll()
{
    if (m_kind == Kind::None)
        return Result::NoProbe;
    auto rows = m_db.select(m_sql);
    // Only a server that never answered may be one that lacks the name; a
    // lost connection is no reason to try the other one.
    if (!rows.ok() && m_kind == Kind::ServerSnapshot && !m_answered && !m_triedOlderName && m_db.isOpen()) {
        m_triedOlderName = true;
        m_sql = kOlderSnapshot;
        rows = m_db.select(m_sql);
        if (!rows.ok())
            m_sql = kSnapshot;
    }
    if (!rows.ok() || rows.size() != 1) {
        m_error = rows.ok() ? QStringLiteral("the change probe gave no answer") : rows.error();
        // A reconnection gives a new data version count on SQLite.
        m_token.clear();
        return Result::Failed;
    }
    m_error.clear();
    m_answered = true;
    QString token = rows.text(0, 0);
    // SQLite counts per connection: after the station reopened its
    // connection the same count means nothing.
    if (m_kind == Kind::DataVersion) {
        const QVariant handle = m_db.database().driver()->handle();
        token += u'@' + QString::number(quintptr(handle.value<void *>()), 16);
    }
    if (!m_token.isEmpty() && token == m_token)
        return Result::Unchanged;
    m_token = token;
    return Result::Changed;
}

} // namespace station::follow
