/*
 * Test helpers that drive the external tools: `lpadmin` and `lpstat` for a throw-away CUPS queue,
 * `pdfinfo`, `pdftotext` and `pdftoppm` for reading what was printed, and the project's SQLite
 * script for a throw-away shop. Every tool call goes through run(), which waits for the process
 * and hands back its merged stdout and stderr. A LabelQueue is meant to be cleared, printed to,
 * and then polled with waitForOutput(). A ShopFolder builds its database in its constructor, and
 * each later call opens a fresh connection on the same folder. Both classes report failure through
 * a non-empty error string instead of throwing.
 */
#include "labeltesting.h"

#include "db/shopconnection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

namespace labeltesting {

namespace {

// stdout and stderr are merged so that a failing tool's message is part of the returned text.
// `*ok` is true only when the process finished within the timeout, was not killed and exited with
// code 0.
QString run(const QString &program, const QStringList &args, bool *ok = nullptr, int timeoutMs = 30000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    const bool finished = p.waitForFinished(timeoutMs);
    if (ok)
        *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAll());
}

QString ppdPath()
{
    // Relies on SHOP_SOURCE_DIR pointing at the source tree; when it is unset the path starts at
    // the root.
    return qEnvironmentVariable("SHOP_SOURCE_DIR") + QStringLiteral("/report/tests/data/label-printer.ppd");
}

} // namespace

bool LabelQueue::cupsRequired()
{
    return qEnvironmentVariable("SHOP_REQUIRE_CUPS") == QLatin1String("1");
}

LabelQueue::LabelQueue(const QString &name, const QString &driver) : m_name(name)
{
    // A socket path (leading '/') is checked for existence here; a host name is left for lpadmin
    // to reach.
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    if (server.isEmpty()) {
        m_error = QStringLiteral("CUPS_SERVER is not set: no test CUPS server");
        return;
    }
    if (server.startsWith(QLatin1Char('/')) && !QFileInfo::exists(server)) {
        m_error = QStringLiteral("the CUPS socket %1 does not exist").arg(server);
        return;
    }
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // The folder is opened to all users so that the print server, which may run as another user,
    // can write the PDF into it.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                             | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    m_output = m_dir.filePath(name + QStringLiteral(".pdf"));
    bool ok = false;
    // An empty driver or an absolute path is a PPD file and goes with -P; anything else is a model
    // name for -m. With no driver the project's PPD is used, and the device is a file URI on the
    // temporary folder.
    const QString out = run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), name, QStringLiteral("-E"),
                                                        QStringLiteral("-v"), QStringLiteral("file://") + m_output,
                                                        driver.isEmpty() || driver.startsWith(QLatin1Char('/')) ? QStringLiteral("-P") : QStringLiteral("-m"),
                                                        driver.isEmpty() ? ppdPath() : driver}, &ok);
    if (!ok)
        m_error = QStringLiteral("lpadmin could not add the queue %1: %2").arg(name, out.trimmed());
}

LabelQueue::~LabelQueue()
{
    // Only a queue that lpadmin added without error is removed, so a failed constructor leaves
    // nothing to delete.
    if (isReady())
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name});
}

void LabelQueue::clear()
{
    // Without this, an earlier print's file would satisfy waitForOutput at once.
    QFile::remove(m_output);
}

QString LabelQueue::waitForOutput(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Polls every 50 ms. The queue is done when `lpstat -o` lists no job for it and the output
    // file has bytes; a missing file has size 0, so an unfinished print keeps the loop going.
    while (!deadline.hasExpired()) {
        const QString jobs = run(QStringLiteral("lpstat"), {QStringLiteral("-o"), m_name});
        if (jobs.trimmed().isEmpty() && QFileInfo(m_output).size() > 0)
            return m_output;
        QThread::msleep(50);
    }
    return {};
}

QSizeF pageSizePoints(const QString &pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // Only the first "Page size" line is matched. When pdfinfo fails or prints nothing like it,
    // the result is an empty size.
    static const QRegularExpression size(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(info);
    if (!m.hasMatch())
        return {};
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

QSizeF pageSizeMm(const QString &pdf)
{
    // 72 points per inch and 25.4 mm per inch; for example, 283.465 pt becomes 100 mm.
    return pageSizePoints(pdf) * (25.4 / 72.0);
}

namespace {
QString oneBlank(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Folding comes first, so the blanks the folding leaves are collapsed too.
    return foldPersian(text).replace(blanks, QStringLiteral(" ")).trimmed();
}
} // namespace

QStringList pdfLines(const QString &pdf)
{
    QStringList lines;
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Blank lines, including those only made of direction marks, drop out after folding.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString l = oneBlank(line);
        if (!l.isEmpty())
            lines << l;
    }
    return lines;
}

int indexOfLine(const QStringList &lines, const QString &text)
{
    // pdftotext puts the blanks around a colon of Persian text on either
    // side; the characters and their order are what counts.
    const QString want = oneBlank(text).remove(QLatin1Char(' '));
    // Returns the first match only, so a test that looks for a text appearing twice sees the
    // earlier line.
    for (int i = 0; i < lines.size(); ++i)
        if (QString(lines.at(i)).remove(QLatin1Char(' ')).contains(want))
            return i;
    return -1;
}

int pageCount(const QString &pdf)
{
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+([0-9]+)"));
    const auto m = pages.match(run(QStringLiteral("pdfinfo"), {pdf}));
    // -1 tells a failed pdfinfo apart from a real page count.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString foldPersian(const QString &text)
{
    // Compatibility decomposition (NFKC) turns Arabic presentation forms back into plain letters
    // before the yeh and kaf replacements.
    QString s = text.normalized(QString::NormalizationForm_KC);
    s.replace(QChar(0x06CC), QChar(0x064A)); // Farsi yeh -> Arabic yeh
    s.replace(QChar(0x0643), QChar(0x06A9)); // Arabic kaf -> Persian kaf
    // Direction marks pdftotext adds around runs.
    s.remove(QRegularExpression(QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}]")));
    return s;
}

QString pdfText(const QString &pdf)
{
    return foldPersian(run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}));
}

QImage pdfPage(const QString &pdf, int dpi)
{
    QTemporaryDir dir;
    // -singlefile renders only the first page and writes "page.png" without a page number suffix.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                     QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf,
                                     dir.filePath(QStringLiteral("page"))});
    // The image is loaded before the temporary folder is removed on return; when pdftoppm fails
    // the image is null.
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

QRectF inkRectMm(const QImage &image, double dpi, const QRectF &withinMm)
{
    const double pxPerMm = dpi / 25.4;
    QRect area = image.rect();
    // QRect built from two corner points includes both corners, hence the -1 on the far edges. At
    // 300 dpi (11.811 px/mm), 7..88 mm becomes pixels 82..1039. A null `withinMm` searches the
    // whole image.
    if (!withinMm.isNull())
        area &= QRect(QPoint(qFloor(withinMm.left() * pxPerMm), qFloor(withinMm.top() * pxPerMm)),
                      QPoint(qCeil(withinMm.right() * pxPerMm) - 1, qCeil(withinMm.bottom() * pxPerMm) - 1));
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // A pixel counts as ink when its grey level is below the midpoint 128.
            if (qGray(image.pixel(x, y)) < 128) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    if (right < 0)
        return {};
    // Adds 1 pixel to the extents because `right` and `bottom` are the last dark pixels
    // themselves, not one past them.
    return QRectF(left / pxPerMm, top / pxPerMm, (right - left + 1) / pxPerMm, (bottom - top + 1) / pxPerMm);
}

double inkDifference(const QImage &a, const QImage &b)
{
    // A difference of more than 2 pixels in width or height counts as wholly different (1.0),
    // without comparing ink.
    if (qAbs(a.width() - b.width()) > 2 || qAbs(a.height() - b.height()) > 2)
        return 1.0;
    // A pixel of ink matches when the other picture has ink within two
    // pixels: rounding of the page size may shift a drawing by one.
    constexpr int kReach = 2;
    auto dark = [](const QImage &img, int x, int y) {
        return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
    };
    auto unmatched = [&](const QImage &from, const QImage &to, qint64 *inkCount) {
        qint64 missing = 0;
        for (int y = 0; y < from.height(); ++y) {
            for (int x = 0; x < from.width(); ++x) {
                if (!dark(from, x, y))
                    continue;
                ++*inkCount;
                bool found = false;
                for (int dy = -kReach; dy <= kReach && !found; ++dy)
                    for (int dx = -kReach; dx <= kReach && !found; ++dx)
                        found = dark(to, x + dx, y + dy);
                missing += !found;
            }
        }
        return missing;
    };
    qint64 ink = 0;
    // Both directions add to the same ink count, so the result is unmatched ink over all ink. For
    // example, 100 dark pixels in each picture with 10 unmatched in each gives 20 / 200 = 0.1. Two
    // blank pictures give 0.
    const qint64 missing = unmatched(a, b, &ink) + unmatched(b, a, &ink);
    return ink ? double(missing) / double(ink) : 0.0;
}

ShopFolder::ShopFolder()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // An empty file is created for each schema name before the script runs.
    for (const QString &schema : shopdb::sqliteSchemaNames()) {
        QFile f(m_dir.filePath(schema + QStringLiteral(".db")));
        if (!f.open(QIODevice::WriteOnly)) {
            m_error = f.errorString();
            return;
        }
    }
    QFile script(qEnvironmentVariable("SHOP_SOURCE_DIR") + QStringLiteral("/db/sqlite.sql"));
    if (!script.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("db/sqlite.sql: %1").arg(script.errorString());
        return;
    }
    QString sql;
    // Lines starting with "--" are skipped. Other lines are collected until one ends in ';', and
    // the collected statement is then run. A final statement without a trailing ';' is never run.
    for (const QString &line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        sql += line + QLatin1Char('\n');
        if (line.trimmed().endsWith(QLatin1Char(';'))) {
            // exec() has already set m_error, so the constructor just stops.
            if (!exec(sql, {}))
                return;
            sql.clear();
        }
    }
}

bool ShopFolder::exec(const QString &sql, const QVariantList &values)
{
    shopdb::WinIni ini;
    ini.server = serverLine();
    // Each call opens its own connection on the folder through the "sqlite:" server line.
    shopdb::ShopConnection db(shopdb::ConnectionConfig::fromWinIni(ini, m_dir.path()));
    if (!db.open()) {
        m_error = db.lastError();
        return false;
    }
    const auto r = db.execute(sql, values);
    // The error names the first 60 characters of the statement so that the failing one can be
    // found.
    if (!r.ok)
        m_error = QStringLiteral("%1: %2").arg(sql.left(60), r.error);
    return r.ok;
}

bool ShopFolder::addOrder(const QString &year, const QString &number, const QString &customerName)
{
    // FactorID is "year-number", for example "03-1234", the same form coverData in the engine
    // tests uses.
    return exec(QStringLiteral("INSERT INTO FTR.FactorSell (FactorID, FactorNumber, FactorYear, CustomerName) "
                               "VALUES (?, ?, ?, ?)"),
                {year + QLatin1Char('-') + number, number, year, customerName});
}

bool ShopFolder::setShop(const QString &busName, const QString &phones, int modelNumber)
{
    // All rows are deleted first, so the table ends with the one row given. A failed delete stops
    // before the insert.
    return exec(QStringLiteral("DELETE FROM Setting.BasicSetting"), {})
        && exec(QStringLiteral("INSERT INTO Setting.BasicSetting (BusName, PhoneNumbers, ModelNumber) VALUES (?, ?, ?)"),
                {busName, phones, modelNumber});
}

} // namespace labeltesting
