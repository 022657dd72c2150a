#include "db/localfiles.h"
#include "db/shopconnection.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

// "win.ini" and "RegAddress.inf" are edited by hand at the shop. Any content
// must be read or refused with a reason, never crash; what is read must
// survive being written back; and no line may smuggle keywords into the
// ODBC connection string.

namespace {

// Splits an ODBC connection string by the driver manager's rules: key=value
// pairs separated by ';', a value in braces may hold ';' and '}}' is a brace.
bool odbcKeys(const QString &s, QStringList *keys)
{
    qsizetype i = 0;
    while (i < s.size()) {
        const qsizetype eq = s.indexOf(u'=', i);
        if (eq < 0)
            return false;
        keys->append(s.mid(i, eq - i).toUpper());
        i = eq + 1;
        if (i < s.size() && s.at(i) == u'{') {
            ++i;
            for (;;) {
                if (i >= s.size())
                    return false;
                if (s.at(i) == u'}') {
                    if (i + 1 < s.size() && s.at(i + 1) == u'}') {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            if (i < s.size() && s.at(i) != u';')
                return false;
        } else {
            while (i < s.size() && s.at(i) != u';')
                ++i;
        }
        ++i;  // the ';'
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &line : shopdb::splitPlainLines(bytes))
        if (line.contains(u'\r') || line.contains(u'\n'))
            std::abort();

    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("win.ini"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    QString key, error;
    if (!shopdb::readRegAddress(path, &key, &error) && error.isEmpty())
        std::abort();

    shopdb::WinIni ini;
    error.clear();
    if (!shopdb::readWinIni(path, &ini, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    // Written back and read again, the four lines are the same.
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(shopdb::winIniText(ini));
    }
    shopdb::WinIni again;
    if (!shopdb::readWinIni(path, &again, &error) || again.server != ini.server || again.database != ini.database
        || again.user != ini.user || again.password != ini.password)
        std::abort();

    const auto config = shopdb::ConnectionConfig::fromWinIni(ini, dir.path());
    if (config.backend == shopdb::Backend::SqlServer) {
        QStringList keys;
        if (!odbcKeys(shopdb::odbcConnectionString(config), &keys))
            std::abort();
        QStringList expected = {"DRIVER", "SERVER", "DATABASE", "UID", "PWD", "TDS_VERSION", "CLIENTCHARSET"};
        if (config.port > 0)
            expected.insert(2, QStringLiteral("PORT"));
        if (keys != expected)
            std::abort();
    }
    return 0;
}
