/*
 * Replays the counter station's order work against the shop through the raw C-library connection,
 * so the benchmark can time the least those steps cost. openRaw opens SQLite or PostgreSQL from
 * the station's configuration, building a quoted libpq connection string for PostgreSQL. A
 * FloorStation keeps the loaded order (number, mobile, garment rows) between calls: loadFactor
 * fills it, scan reloads it when the scanned garment belongs to another order, and markDone and
 * pressAllStatus change flags in memory, write them, then append the notice statements that
 * noticeStatements derives from the rows as they now stand. Every database result passes through
 * check, which records only the first failure.
 */
#include "floorstation.h"

#include "counterstation.h"
#include "db/shopconnection.h"
#include "mobilenumber.h"
#include "solarcalendar.h"
#include "stationtext.h"

#include <QDate>
#include <algorithm>
#include <QTime>

namespace bench {

using raw::Row;
using raw::Value;

namespace {
// QString::toStdString encodes as UTF-8, the text form every statement parameter here is bound
// with.
std::string utf8(const QString &s)
{
    return s.toStdString();
}

// Row keys are held as text; std::stoll turns them into the integer the key columns take, and
// throws for text with no leading digits or beyond the range of long long.
Value key(const std::string &rowPK)
{
    return std::stoll(rowPK);
}
} // namespace

// Doubles backslashes and escapes single quotes before wrapping the value in single quotes, so a
// password such as it's becomes 'it\'s' and a value with spaces stays one value.
static std::string conninfoValue(const QString &v)
{
    QString q = v;
    q.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return ("'" + q + "'").toStdString();
}

// Host and database always appear; port only when positive, user and password only when set, so
// libpq's own defaults apply to those left out.
std::string postgresConninfo(const shopdb::ConnectionConfig &config)
{
    std::string info = "host=" + conninfoValue(config.host) + " dbname=" + conninfoValue(config.database);
    if (config.port > 0)
        info += " port=" + std::to_string(config.port);
    if (!config.user.isEmpty())
        info += " user=" + conninfoValue(config.user);
    if (!config.password.isEmpty())
        info += " password=" + conninfoValue(config.password);
    return info;
}

// On failure returns null and writes the library's message to error; error is touched only then,
// so the pointer must be checked first.
std::unique_ptr<raw::RawShop> openRaw(const shopdb::ConnectionConfig &config, QString *error)
{
    std::string message;
    auto shop = config.backend == shopdb::Backend::Sqlite
            ? raw::RawShop::openSqlite(config.sqliteFolder.toStdString(), &message)
            : raw::RawShop::openPostgres(postgresConninfo(config), &message);
    if (!shop)
        *error = QString::fromStdString(message);
    return shop;
}

// The connection is held by reference and must outlive the object; the year goes into every
// FactorID built from an order number.
FloorStation::FloorStation(raw::RawShop &db, QString year)
    : m_db(db)
    , m_year(std::move(year))
{
}

// Returns ok unchanged so calls can be wrapped inline; only the first failure's message is kept,
// later ones do not overwrite it.
bool FloorStation::check(bool ok)
{
    if (!ok && m_error.isEmpty())
        m_error = QString::fromStdString(m_db.error());
    return ok;
}

// Whether date is empty picks the statement form with or without a date condition; a failure is
// recorded by check and the rows read so far are what is returned.
std::vector<std::string> FloorStation::orderNumbers(const QString &tag, const QString &date, size_t limit)
{
    std::vector<Row> rows;
    check(m_db.query(raw::orderNumbersStatement(utf8(tag), !date.isEmpty()),
                     raw::orderNumbersValues(utf8(tag), utf8(date)), &rows, limit));
    return raw::firstColumn(rows);
}

bool FloorStation::loadFactor(const QString &number)
{
    // The previous order is dropped first, so a load that fails leaves no rows with m_number
    // already set to the number asked for.
    m_rows.clear();
    m_number = number;
    m_allDone = false;
    const std::string id = utf8(station::factorId(m_year, number));
    std::vector<Row> header, garments, services;
    // Exactly one header row is required; none or several fail the load before any garment is
    // read.
    if (!check(m_db.query("Select * From  FTR.FactorSells where FactorID = ? ", {id}, &header)) || header.size() != 1)
        return false;
    m_mobile = station::findMobileNumber(QString::fromStdString(header.front().at(9)));
    check(m_db.query("Select * From FTR.FactorSellDetailColorShow where FactorID = ? ", {id}, &garments));
    for (const Row &g : garments) {
        // Each garment's services are queried as the station queries them; the rows are not kept
        // and services is overwritten on every pass.
        check(m_db.query("Select * From FTR.FactorSellServiceList where FactorID = ? and RowIDColor = ? ",
                         {id, Value(std::stoll(g.at(4)))}, &services));
        // Columns 13, 4 and 16 become rowPK, rowIdColor and note; columns 11 and 15 are read as
        // the done and returned flags.
        m_rows.push_back({g.at(13), g.at(4), g.at(16), station::readFlag(QString::fromStdString(g.at(11))),
                          station::readFlag(QString::fromStdString(g.at(15)))});
    }
    // In key order, as the station shows them.
    std::stable_sort(m_rows.begin(), m_rows.end(), [](const Garment &a, const Garment &b) {
        // Keys compare as numbers, so "9" sorts before "10"; stable_sort keeps rows with equal
        // keys in fetch order.
        return std::stoll(a.rowPK) < std::stoll(b.rowPK);
    });
    return true;
}

std::vector<FloorStation::Statement> FloorStation::noticeStatements()
{
    if (m_mobile.isEmpty())
        return {};
    // With no rows all_of is true, so an empty order counts as all done; otherwise any open
    // garment leaves only the delete of the order's pending request.
    const bool allDone = std::all_of(m_rows.cbegin(), m_rows.cend(), [](const Garment &r) { return r.done; });
    if (!allDone)
        return {{"Delete From sms.RequestSendSMS Where FactorID = ? ", {utf8(m_number)}}};
    std::vector<raw::Row> settings, total;
    check(m_db.query("Select SMSText, SMSTextDetailFlag From Setting.SMSIDCaller", {}, &settings));
    // Without a settings row the text falls back to "0" with no details; details need the flag
    // column to read exactly "1".
    const QString smsText = settings.empty() ? QStringLiteral("0") : QString::fromStdString(settings[0][0]);
    const bool withDetails = !settings.empty() && settings[0][1] == "1";
    const std::string id = utf8(station::factorId(m_year, m_number));
    QString sum;
    if (withDetails) {
        check(m_db.query("Select FactorSum From FTR.FactorSellPaymentsGeneral Where FactorID = ?", {id}, &total));
        sum = total.empty() ? QStringLiteral("0") : QString::fromStdString(total[0][0]);
    }
    const QString text = station::readyNoticeText(smsText, withDetails, m_number, sum);
    // The send request is keyed by the order number with today's solar date and the current time,
    // while the box entry uses the full FactorID.
    return {{"INSERT INTO sms.RequestSendSMS (Mobile, SMSText, DateSend, TimeSend, FactorID) VALUES (?, ?, ?, ?, ?)",
             {utf8(m_mobile), utf8(text), utf8(modCalendar::ToSolarDate(QDate::currentDate())),
              utf8(station::requestTimeText(QTime::currentTime())), utf8(m_number)}},
            {"INSERT INTO sms.SMSBox (FactorID, Title, Mobile) VALUES (?, ?, ?)",
             {id, std::string("itemReady"), utf8(m_mobile)}}};
}

// The row's flags change in memory before the writes so noticeStatements already counts this
// garment as done; a failed begin is recorded but the writes are still sent.
void FloorStation::markDone(Garment &row)
{
    check(m_db.begin());
    row.done = true;
    row.returned = false;
    check(m_db.exec("Update FTR.FactorSellColor Set StatusDo = ? , StatusDoBack = ? , StatusDoDescription = ? "
                    " Where RowPK = ?  ",
                    {1LL, 0LL, row.note, key(row.rowPK)}));
    check(m_db.exec("INSERT INTO velmora.Client (RowPK, StatusDo, StatusDoBack, StatusDoDescription) "
                    "VALUES (?, ?, ?, ?)",
                    {key(row.rowPK), 1LL, 0LL, row.note}));
    for (const auto &[sql, values] : noticeStatements())
        check(m_db.exec(sql, values));
    check(m_db.commit());
}

bool FloorStation::scan(const QString &rowKey)
{
    std::vector<Row> found;
    // A key that is no number converts to 0 through toLongLong and then simply finds no row.
    if (!check(m_db.query("Select * From  FTR.FactorSellColor where RowPK = ? ", {rowKey.toLongLong()}, &found))
        || found.size() != 1)
        return false;
    // The order number is column 9 with its first three characters dropped; it is compared with
    // the loaded order to decide on a reload.
    const QString number = QString::fromStdString(found.front().at(9)).mid(3);
    if (number != m_number)
        loadFactor(number);
    // A failed reload leaves no rows, so the loop finds nothing and false is returned; a key in
    // the table but not in the loaded rows also gives false.
    for (Garment &row : m_rows) {
        if (row.rowPK != utf8(rowKey))
            continue;
        // A garment already done writes nothing but still counts as found.
        if (!row.done)
            markDone(row);
        return true;
    }
    return false;
}

void FloorStation::pressAllStatus(Batch batch)
{
    // Each press toggles: the first sets every row done, the next clears them all; returned flags
    // are written back as they stand.
    m_allDone = !m_allDone;
    const char *update = "Update FTR.FactorSellColor Set StatusDo = ? , StatusDoBack = ? Where RowPK = ?  ";
    std::vector<Statement> statements;
    for (Garment &row : m_rows) {
        row.done = m_allDone;
        statements.push_back({update, {m_allDone ? 1LL : 0LL, row.returned ? 1LL : 0LL, key(row.rowPK)}});
    }
    // The notice's settings are read before the writes go out, so a pipeline
    // needs no answer in its middle.
    for (auto &s : noticeStatements())
        statements.push_back(std::move(s));
    // The pipeline sends BEGIN and COMMIT as ordinary statements around the rest, so the whole
    // press travels without waiting for an answer between statements.
    if (batch == Batch::Pipeline) {
        statements.insert(statements.begin(), {"BEGIN", {}});
        statements.push_back({"COMMIT", {}});
        check(m_db.execPipelined(statements));
        return;
    }
    check(m_db.begin());
    for (const auto &[sql, values] : statements) {
        // The savepoint name is reused for each statement; releasing it after each one keeps only
        // one open at a time.
        if (batch == Batch::Savepoints)
            check(m_db.plain("SAVEPOINT floor_statement"));
        check(m_db.exec(sql, values));
        if (batch == Batch::Savepoints)
            check(m_db.plain("RELEASE SAVEPOINT floor_statement"));
    }
    check(m_db.commit());
}

} // namespace bench
