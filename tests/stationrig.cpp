/*
 * Creates a demo shop on the chosen backend and a temporary program folder whose files lead the
 * station to it, starts real station windows on that folder, and reads or resets garment rows
 * through the rig's own connection. create must succeed before startStation. The garment snapshot
 * taken at the end of create is what restoreGarments later writes back. The free helpers drive a
 * window with synthetic key and mouse events.
 */
#include "stationrig.h"

#include "frmclient.h"
#include "shared/registry.h"
#include "solarcalendar.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace reliability {

QString registryKey()
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\RELIABILITY\\System\\Setting");
}

QString demoYear()
{
    // mid(2, 2) keeps characters 2 and 3 of the solar date text; the test joins this with "-9" to
    // form an order key.
    return modCalendar::ToSolarDate(shopdb::testing::demoToday()).mid(2, 2);
}

std::unique_ptr<StationRig> StationRig::create(shopdb::Backend backend, QString *error, shopdb::testing::Names names)
{
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<StationRig> rig(new StationRig);
    shopdb::testing::ShopOptions options;
    options.backend = backend;
    options.names = names;
    rig->m_shop = shopdb::testing::createShop(options, error);
    if (!rig->m_shop)
        return nullptr;
    // On every early return the rig is destroyed, taking the shop already made with it.
    if (!rig->m_program.isValid()) {
        *error = QStringLiteral("no temporary program folder");
        return nullptr;
    }
    QFile reg(QDir(rig->programFolder()).filePath(QStringLiteral("RegAddress.inf")));
    // write returns -1 on failure; the file holds the key's root name followed by CRLF.
    if (!reg.open(QIODevice::WriteOnly) || reg.write("RELIABILITY\r\n") < 0) {
        *error = reg.errorString();
        return nullptr;
    }
    reg.close();
    if (!rig->m_shop->writeWinIni(rig->programFolder(), error))
        return nullptr;
    auto store = shop::RegistryStore::user();
    // Deleting first keeps values from an earlier run out of the fresh key. Its result is ignored,
    // since the key may not exist.
    store.deleteKey(registryKey());
    if (!store.createKey(registryKey()) || !store.setValue(registryKey(), QStringLiteral("Barcode"), QStringLiteral("0"))) {
        *error = QStringLiteral("the registry key cannot be written");
        return nullptr;
    }
    // The snapshot is taken after setup. An empty map means either a failed query or a shop
    // without rows, and both are refused.
    rig->m_original = rig->garments();
    if (rig->m_original.isEmpty()) {
        *error = QStringLiteral("the demo shop has no garments: ") + rig->db().lastError();
        return nullptr;
    }
    return rig;
}

StationRig::~StationRig() = default;

std::unique_ptr<station::frmClient> StationRig::startStation(QString *error)
{
    auto w = std::make_unique<station::frmClient>(programFolder(), m_clock);
    if (!w->startUp(error))
        return nullptr;
    // The override is set before resize and show, so the layout sees 1024 x 768 whatever the
    // offscreen screen reports.
    w->setScreenSizeOverride(QSize(1024, 768));
    w->resize(1024, 768);
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get())) {
        *error = QStringLiteral("the window was not shown");
        return nullptr;
    }
    // The newest station ends up as the active window.
    w->activateWindow();
    return w;
}

QMap<QString, QByteArray> StationRig::checksums()
{
    return shopdb::testing::tableChecksums(db(), m_shop->names());
}

QList<QVariantList> StationRig::rows(const QString &sql, const QVariantList &values)
{
    const auto result = db().select(sql, values);
    QList<QVariantList> out;
    // Returns an empty list, so a caller's value(0).value(0).toInt() reads 0.
    if (!result.ok()) {
        qWarning("query failed: %s: %s", qPrintable(sql), qPrintable(result.error()));
        return out;
    }
    for (int r = 0; r < result.size(); ++r) {
        QVariantList row;
        for (int c = 0; c < result.columns().count(); ++c)
            row << result.value(r, c);
        out << row;
    }
    return out;
}

QMap<int, GarmentState> StationRig::garments()
{
    QMap<int, GarmentState> out;
    const auto result = db().select(QStringLiteral(
            "SELECT RowPK, StatusDo, StatusDoBack, StatusDoDescription FROM FTR.FactorSellColor"));
    // Returns an empty map, which create reports as a shop without garments.
    if (!result.ok())
        return out;
    for (int r = 0; r < result.size(); ++r)
        out.insert(result.value(r, 0).toInt(),
                   {result.value(r, 1).toInt(), result.value(r, 2).toInt(), result.text(r, 3)});
    return out;
}

bool StationRig::restoreGarments(QString *error)
{
    const auto now = garments();
    for (auto it = m_original.cbegin(); it != m_original.cend(); ++it) {
        // Only rows that differ are written. The loop stops at the first failed update, leaving
        // earlier rows already restored.
        if (now.value(it.key()) == it.value())
            continue;
        const auto done = db().execute(
                QStringLiteral("UPDATE FTR.FactorSellColor SET StatusDo = ?, StatusDoBack = ?, "
                               "StatusDoDescription = ? WHERE RowPK = ?"),
                {it->done, it->returned, it->note, it.key()});
        if (!done.ok) {
            *error = done.error;
            return false;
        }
    }
    return true;
}

void typeText(QWidget *w, const QString &text)
{
    const auto points = text.toUcs4();
    for (const char32_t cp : points) {
        // "\r\n" presses Return twice, once per code point.
        if (cp == U'\r' || cp == U'\n') {
            QTest::keyClick(w, Qt::Key_Return);
        } else if (cp == U'\t') {
            QTest::keyClick(w, Qt::Key_Tab);
        } else {
            const QString s = QString::fromUcs4(&cp, 1);
            // Non-ASCII characters such as Persian letters keep Key_unknown and travel only in the
            // event text. Both cases of a letter map to the same key with no Shift.
            Qt::Key key = Qt::Key_unknown;
            if (cp >= U'0' && cp <= U'9')
                key = Qt::Key(Qt::Key_0 + int(cp - U'0'));
            else if (cp >= U'a' && cp <= U'z')
                key = Qt::Key(Qt::Key_A + int(cp - U'a'));
            else if (cp >= U'A' && cp <= U'Z')
                key = Qt::Key(Qt::Key_A + int(cp - U'A'));
            else if (cp > 0x20 && cp < 0x7f)
                key = Qt::Key(cp);
            QTest::sendKeyEvent(QTest::Click, w, key, s, Qt::NoModifier);
        }
    }
}

void showNumber(station::frmClient &w, const QString &number)
{
    // The station hears keys only while its window is the active one.
    if (!w.isActiveWindow()) {
        w.activateWindow();
        // Only warns: the keys are still sent, so a failed activation shows up in the test's own
        // checks.
        if (!QTest::qWaitForWindowActive(&w))
            qWarning("the station window did not become active");
    }
    numberEdit(w)->setFocus();
    // Selecting all makes the typed number replace the previous one instead of appending to it.
    numberEdit(w)->selectAll();
    typeText(numberEdit(w), number);
    QTest::keyClick(numberEdit(w), Qt::Key_Return);
}

void click(QWidget *w)
{
    // Clicks at the centre point, integer-halved: a 75 x 30 widget is clicked at (37, 15).
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

} // namespace reliability
