/*
 * Prepares a cover label for printing or design: the command line becomes a CoverLabelRequest, the
 * server and login come from the user's registry setting key, one query fetches the order's rows,
 * and the report comes from a template file in the working folder or from the built-in design.
 * prepareCoverLabel runs these steps in order and stops at the first failure, leaving its text in
 * error; reportFailure then shows that text on stderr and, where a screen is present, in a message
 * box.
 */
#include "coverlabeljob.h"

#include "db/shopconnection.h"
#include "db/shopstatements.h"
#include "report/designs.h"
#include "report/templatefile.h"
#include "shared/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <cstdio>

namespace tagprinter {

using shop::report::DataSet;
using shop::report::Report;

std::optional<CoverLabelRequest> parsePrintArguments(const QStringList &arguments)
{
    // No arguments means nothing to print, as the usage text says.
    if (arguments.isEmpty())
        return std::nullopt;
    // Missing arguments read as empty text rather than failing here.
    auto arg = [&](int i) { return i < arguments.size() ? arguments.at(i) : QString(); };
    CoverLabelRequest r;
    r.selection = OrderSelection::ByFactorId;
    // Arguments NUMBER COUNT YEAR give the key YEAR-NUMBER: 12 3 99 gives 99-12 with count 3; with
    // only 12 the key is -12 and the empty count is refused later by parseCount.
    r.orderKey = arg(2) + QLatin1Char('-') + arg(0);
    r.countText = arg(1);
    return r;
}

CoverLabelRequest parseDesignArguments(const QStringList &arguments)
{
    CoverLabelRequest r;
    r.selection = OrderSelection::ByFactorNumber;
    // Fewer than two arguments fall back to order 1 with count 1; arguments past the second are
    // ignored.
    if (arguments.size() < 2) {
        r.orderKey = QStringLiteral("1");
        r.countText = QStringLiteral("1");
    } else {
        r.orderKey = arguments.at(0);
        r.countText = arguments.at(1);
    }
    return r;
}

QString settingKey()
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\VELTRA5\\System\\Setting");
}

std::optional<ServerSetting> readServerSetting(QString *error)
{
    shop::RegistryStore store = shop::RegistryStore::user();
    // A missing key is created, so a first run gets an empty key and then the missing-server error
    // below.
    if (!store.keyExists(settingKey()) && !store.createKey(settingKey())) {
        *error = QStringLiteral("The registry key %1 cannot be created: %2").arg(settingKey(), store.lastError());
        return std::nullopt;
    }
    // Absent values read as empty, and both values read this way are trimmed.
    auto value = [&](const char *name) { return store.value(settingKey(), QLatin1String(name)).value_or(QString()).trimmed(); };
    ServerSetting s;
    s.server = value("SqlServerName");
    if (s.server.isEmpty()) {
        *error = QStringLiteral("No database server is set: the value SqlServerName of the registry key %1 is empty.")
                     .arg(settingKey());
        return std::nullopt;
    }
    s.database = value("SqlDatabase");
    if (s.database.isEmpty())
        s.database = QStringLiteral("TeyraDryCleaningSystem");
    // Older installations have no login of their own in the registry and
    // rely on the one the program always carried.
    const auto user = store.value(settingKey(), QStringLiteral("SqlUserName"));
    const auto password = store.value(settingKey(), QStringLiteral("SqlPassword"));
    // A present user, even an empty one, is used as given, and its password then defaults to
    // empty; with no user at all, both fall back to the built-in login; a stored password wins in
    // every case.
    s.user = user ? *user : QStringLiteral("sa");
    s.password = password ? *password : (user ? QString() : QStringLiteral("pqmzrtw"));
    return s;
}

std::optional<int> parseCount(const QString &text, QString *error)
{
    // Only digits with an optional sign and surrounding blanks; anything else never reaches toInt.
    static const QRegularExpression integer(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    bool ok = false;
    // toInt also fails on numbers too large for int, so " 99999999999 " matches the pattern yet is
    // refused.
    const int v = integer.match(text).hasMatch() ? text.trimmed().toInt(&ok) : 0;
    if (!ok) {
        *error = QStringLiteral("'%1' is not a valid integer value").arg(text);
        return std::nullopt;
    }
    return v;
}

std::optional<DataSet> loadCoverLabelData(shopdb::ShopConnection &db, const CoverLabelRequest &request, QString *error)
{
    // The count is checked first, so a bad count fails before any query runs.
    const auto count = parseCount(request.countText, error);
    if (!count)
        return std::nullopt;
    shopdb::ShopRows rows;
    if (request.selection == OrderSelection::ByFactorId) {
        // Keys longer than kMaxOrderKeyLength are refused before the query.
        if (request.orderKey.size() > kMaxOrderKeyLength) {
            *error = QStringLiteral("The order key \"%1\" is longer than %2 characters: no order can have it.")
                         .arg(request.orderKey).arg(kMaxOrderKeyLength);
            return std::nullopt;
        }
        rows = shopdb::statements::selectCoverLabelOrder(db, request.orderKey, *count);
    } else {
        // When selecting by number, the order key must itself be an integer.
        const auto number = parseCount(request.orderKey, error);
        if (!number)
            return std::nullopt;
        rows = shopdb::statements::selectCoverLabelOrderByNumber(db, *number, *count);
    }
    if (!rows.ok()) {
        *error = rows.error();
        return std::nullopt;
    }
    QStringList fields;
    for (int c = 0; c < rows.columnCount(); ++c)
        fields << rows.columnName(c);
    DataSet data(shop::report::coverLabelDataSetName(), fields);
    for (int r = 0; r < rows.size(); ++r) {
        QVariantList values;
        for (int c = 0; c < rows.columnCount(); ++c)
            values << rows.text(r, c);
        data.appendRow(values);
    }
    // The calculated field: the count the station passed, on every row.
    data.addField(QStringLiteral("TedadKol"), *count);
    return data;
}

std::optional<Report> loadCoverLabelReport(const QString &workingFolder, bool *fromTemplate, QString *error)
{
    const QString path = QDir(workingFolder).filePath(shop::report::coverLabelTemplateName());
    *fromTemplate = QFileInfo::exists(path);
    if (!*fromTemplate)
        return shop::report::coverLabelDesign();
    return shop::report::loadTemplate(path, error);
}

std::optional<PreparedCoverLabel> prepareCoverLabel(const CoverLabelRequest &request, const QString &workingFolder,
                                                    const QString &programFolder, QString *error)
{
    const auto setting = readServerSetting(error);
    if (!setting)
        return std::nullopt;
    shopdb::WinIni ini;
    ini.server = setting->server;
    ini.database = setting->database;
    ini.user = setting->user;
    ini.password = setting->password;
    shopdb::ShopConnection db(shopdb::ConnectionConfig::fromWinIni(ini, programFolder));
    if (!db.open()) {
        *error = db.lastError();
        return std::nullopt;
    }
    PreparedCoverLabel prepared;
    auto data = loadCoverLabelData(db, request, error);
    // The connection is closed as soon as the data is read, before the report is loaded, whether
    // the read succeeded or not.
    db.close();
    if (!data)
        return std::nullopt;
    prepared.data = std::move(*data);
    auto report = loadCoverLabelReport(workingFolder, &prepared.fromTemplate, error);
    if (!report)
        return std::nullopt;
    prepared.report = std::move(*report);
    // Printing goes ahead without a print dialog.
    prepared.report.printDialog = false;
    return prepared;
}

void reportFailure(const QString &message)
{
    std::fprintf(stderr, "tagprinter: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    const QString platform = QGuiApplication::platformName();
    // The message box appears only with a GUI application on a real platform, so offscreen or
    // minimal runs never wait on a dialog; stderr is always written and flushed first.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("tagprinter"), message);
}

} // namespace tagprinter
