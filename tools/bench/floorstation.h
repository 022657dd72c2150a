#pragma once
#include "rawshop.h"

#include <QString>
#include <memory>
#include <QVector>

// The floor of the station's work: the shop's statements, prepared once and
// sent straight through the C library, no empty selections before an
// append, no savepoints, and one commit for each mark. What it reads and
// writes is what the station reads and writes (the benchmark's test compares
// the two shops afterwards); it is only ever timed.
namespace shopdb { struct ConnectionConfig; }

namespace bench {

/// The libpq connection string of a PostgreSQL shop (values quoted).
std::string postgresConninfo(const shopdb::ConnectionConfig &config);
/// The floor's own connection to the shop the station's configuration names.
std::unique_ptr<raw::RawShop> openRaw(const shopdb::ConnectionConfig &config, QString *error);

class FloorStation
{
public:
    FloorStation(raw::RawShop &db, QString year);

    /// The last failure ("" when none): a run with one is no measurement.
    QString error() const { return m_error; }

    /// The order numbers by status, or by status and date when date is
    /// given; limit > 0 reads only the first rows.
    std::vector<std::string> orderNumbers(const QString &tag, const QString &date = {}, size_t limit = 0);
    /// The order header, its garment rows and each row's services.
    bool loadFactor(const QString &number);
    int garmentCount() const { return int(m_rows.size()); }
    /// The key of garment row i (0-based) of the order loaded.
    QString rowKey(int i) const { return QString::fromStdString(m_rows.at(i).rowPK); }
    /// Finds the scanned garment, loads its order when another is loaded, and
    /// marks it done in one commit; false when it is no garment of the shop.
    bool scan(const QString &rowKey);

    /// How the rows of an all-items press reach the server (PostgreSQL; the
    /// benchmark compares the ways): one statement each, one statement each
    /// between a savepoint and its release (what guards a failing statement
    /// when the transaction must go on), or all of them in one pipeline.
    enum class Batch { Statements, Savepoints, Pipeline };
    /// The all-items status press: every row's flags and the notice, one commit.
    void pressAllStatus(Batch batch = Batch::Statements);

private:
    struct Garment {
        std::string rowPK;
        std::string rowIdColor;
        std::string note;
        bool done = false;
        bool returned = false;
    };
    using Statement = std::pair<std::string, std::vector<raw::Value>>;

    bool check(bool ok);
    void markDone(Garment &row);
    /// The notice statements of the order as it now stands (none without a mobile).
    std::vector<Statement> noticeStatements();

    raw::RawShop &m_db;
    QString m_year;
    QString m_error;
    QString m_number;
    QString m_mobile;
    bool m_allDone = false;
    std::vector<Garment> m_rows;
};

} // namespace bench
