#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// A small shop with known orders for the station's tests, on a real SQLite
// folder or a real PostgreSQL database.
namespace testshop {

/// The accounting year the station presets (this Solar year's last two digits).
QString currentYear();
/// The year before it, two digits.
QString previousYear();

/// Creates the four files of an embedded shop in folder from the schema
/// script of the repository and fills them with the test orders.
bool createSqliteShop(const QString &folder, QString *error);

/// The private PostgreSQL server of the tests, from SHOP_PG_HOST, SHOP_PG_PORT
/// and SHOP_PG_USER; false when it is not configured or not reachable.
bool postgresAvailable(QString *why);

/// Creates a new database on that server, the shop schema and the test
/// orders; *serverLine is the "win.ini" line that reaches it.
bool createPostgresShop(const QString &databaseName, QString *serverLine, QString *error);
/// A copy of a shop made by createPostgresShop (the server copies files:
/// much faster than building it again).
bool copyPostgresShop(const QString &templateName, const QString &databaseName, QString *error);

/// Runs a schema script (statements ending in ';' at a line end).
bool runScript(QSqlDatabase db, const QString &path, QString *error);

/// Fills an empty shop (schema already created) through db.
bool seed(QSqlDatabase db, QString *error);

/// Writes RegAddress.inf and win.ini into programFolder.
void writeProgramFiles(const QString &programFolder, const QString &serverLine,
                       const QString &database = QStringLiteral("TeyraDryCleaningSystem"),
                       const QString &user = QStringLiteral("sa"), const QString &password = QString());

/// Runs one statement with bound values on a test connection; fails the test on error.
bool exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {}, QString *error = nullptr);

// The orders of the test shop (numbers of the current year unless noted).
inline const QString kOrderWithMobile = QStringLiteral("1001");   // 3 garments, mobile, totals row
inline const QString kOrderNoMobile = QStringLiteral("1002");     // 2 garments, mobile written with blanks
inline const QString kOrderEmpty = QStringLiteral("1003");        // no garments, mobile
inline const QString kOrderAllDone = QStringLiteral("1004");      // 1 garment already done, mobile, no totals row
inline const QString kOrderLastYear = QStringLiteral("1001");     // previous year's 1001, garment 701
inline const QString kOrderBig = QStringLiteral("2000");          // 100 garments, each with 2 services

inline constexpr int kTotal1001 = 1250000;

} // namespace testshop
