#pragma once
#include "report/dataset.h"
#include "report/reportmodel.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace shopdb { class ShopConnection; }

namespace tagprinter {

/// How the two builds find the order: the print build by FactorID
/// (year-number), the designer build by the order number alone.
enum class OrderSelection { ByFactorId, ByFactorNumber };

/// What the command line asked for.
struct CoverLabelRequest
{
    OrderSelection selection = OrderSelection::ByFactorId;
    QString orderKey;   ///< "03-1234", or "1234" for the designer build
    QString countText;  ///< the garment count as typed
};

/// `tagprinter number count year`: nothing at all without arguments;
/// missing arguments are empty, so "1234" alone gives the key "-1234".
std::optional<CoverLabelRequest> parsePrintArguments(const QStringList &arguments);
/// `tagprinternum [number count]`: "1" and "1" with fewer than two.
CoverLabelRequest parseDesignArguments(const QStringList &arguments);

/// The registry key of the cover label printer, under HKEY_CURRENT_USER.
QString settingKey();
inline constexpr int kMaxOrderKeyLength = 10;

/// Where the shop database is and how to log in, from the registry key
/// (created when missing): "SqlServerName" as the station's "win.ini" server
/// line reads it (sqlite:<folder>, postgresql://host[:port], or a SQL Server
/// host), "SqlDatabase", "SqlUserName" and "SqlPassword" when present. The
/// built-in login is only the fallback older installations rely on.
struct ServerSetting
{
    QString server;
    QString database;
    QString user;
    QString password;
};
std::optional<ServerSetting> readServerSetting(QString *error);

/// A report ready to print or design: the template (or the built-in design)
/// and the data set "frxDBDataset1" with the order's row, if any, and the
/// calculated field TedadKol.
struct PreparedCoverLabel
{
    shop::report::Report report;
    shop::report::DataSet data;
    bool fromTemplate = false;
};

/// The garment count as an integer; refuses text that is not one with the
/// message the shop knows ("'x' is not a valid integer value").
std::optional<int> parseCount(const QString &text, QString *error);

/// Runs the order query and builds the data set.
std::optional<shop::report::DataSet> loadCoverLabelData(shopdb::ShopConnection &db, const CoverLabelRequest &request,
                                                        QString *error);

/// "CoverLabel.fr3" from the folder when it is there, else the built-in design.
/// A template that cannot be read is an error: printing something other than
/// what the shop designed would go unnoticed.
std::optional<shop::report::Report> loadCoverLabelReport(const QString &workingFolder, bool *fromTemplate,
                                                         QString *error);

/// Everything up to printing: registry, connection, query, template. The
/// connection is closed again before returning.
std::optional<PreparedCoverLabel> prepareCoverLabel(const CoverLabelRequest &request, const QString &workingFolder,
                                                    const QString &programFolder, QString *error);

/// Shows a failure: always on stderr, and in a message box when the program
/// runs on a real display.
void reportFailure(const QString &message);

} // namespace tagprinter
