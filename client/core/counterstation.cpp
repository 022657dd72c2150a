#include "counterstation.h"

#include "mobilenumber.h"
#include "scaninput.h"
#include "stationtext.h"
#include "stationtexts.h"

#include "db/shopconnection.h"
#include "db/shopstatements.h"
#include "shopclock.h"
#include "solarcalendar.h"

#include <QHash>

namespace station {

namespace st = shopdb::statements;

namespace {
const QString kServiceSeparator = QStringLiteral(" , ");
const QString kItemReadyTitle = QStringLiteral("itemReady");

QString numberValue(const QString &text)
{
    const QString digits = leadingNumberDigits(text);
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}
} // namespace

CounterStation::CounterStation(shopdb::ShopConnection &db)
    : CounterStation(db, shop::systemClock())
{
}

CounterStation::CounterStation(shopdb::ShopConnection &db, const shop::Clock &clock)
    : m_db(db), m_clock(clock)
{
}

// One clerk's action is one transaction: its rows reach the disk with one
// flush. Should the commit itself fail, nothing of the action is stored; the
// action's end reads the garments again (settleAfterFailure).
CounterStation::ActionTransaction::ActionTransaction(CounterStation &station)
    : m_station(station), m_open(station.m_db.beginTransaction())
{
}

CounterStation::ActionTransaction::~ActionTransaction() { finish(); }

void CounterStation::ActionTransaction::finish()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_station.m_db.commitTransaction())
        return;
    m_station.reportError(QStringLiteral(u"تغييرات ذخيره نشد"), m_station.m_db.lastError());
}

bool CounterStation::beginAction()
{
    // A statement that failed may have lost the connection (server restart,
    // network); the clerk's next press gets a fresh one instead of the same error.
    if (m_failed || !m_db.isOpen()) {
        m_failed = false;
        m_db.close();
        if (!m_db.open()) {
            reportError(QStringLiteral(u"اتصال به بانک اطلاعات برقرار نشد"), m_db.lastError());
            return false;
        }
        return true;
    }
    // A server restart while the station stood idle leaves a connection that
    // only fails at the next statement: ask the server first, so the clerk's
    // first press after it works instead of showing an error.
    if (!m_db.ensureAlive()) {
        reportError(QStringLiteral(u"اتصال به بانک اطلاعات برقرار نشد"), m_db.lastError());
        return false;
    }
    return true;
}

void CounterStation::reportError(const QString &what, const QString &detail)
{
    m_failed = true;
    m_actionFailed = true;
    if (m_listener)
        m_listener->stationError(what, detail.simplified());
}

QString CounterStation::filterTag(int filter)
{
    switch (filter) {
    case 0: return QStringLiteral("1");
    case 1: return QStringLiteral("0");
    default: return QString::fromLatin1(st::kAllOrdersTag);
    }
}

shopdb::statements::OrderListQuery CounterStation::listQuery(int filter, const std::optional<QString> &date) const
{
    return {filterTag(filter), date};
}

OrderListReader CounterStation::filterListReader(int filter)
{
    m_currentFilter = filter;
    return OrderListReader(m_db, listQuery(filter));
}

OrderListReader CounterStation::dateListReader(const QString &date)
{
    return OrderListReader(m_db, listQuery(m_currentFilter, date));
}

bool CounterStation::readListPage(OrderListReader &reader, shopdb::TextColumn &out)
{
    const bool first = reader.pagesRead() == 0;
    // Later pages come from the event loop between the clerk's actions, on
    // the connection the first page found working.
    if (first)
        beginAction();
    if (reader.readPage(out))
        return true;
    if (!first)
        reportError(QStringLiteral(u"فهرست فاکتورها کامل خوانده نشد"), reader.error());
    else if (reader.query().date)
        reportError(QStringLiteral(u"فهرست فاکتورهاي تاريخ خوانده نشد"), reader.error());
    else
        reportError(QStringLiteral(u"فهرست فاکتورها خوانده نشد"), reader.error());
    return false;
}

std::optional<shopdb::TextColumn> CounterStation::wholeList(OrderListReader reader)
{
    shopdb::TextColumn numbers;
    while (!reader.atEnd()) {
        if (!readListPage(reader, numbers))
            return std::nullopt;
    }
    return numbers;
}

std::optional<shopdb::TextColumn> CounterStation::filterList(int filter)
{
    return wholeList(filterListReader(filter));
}

std::optional<shopdb::TextColumn> CounterStation::dateList(const QString &date)
{
    return wholeList(dateListReader(date));
}

// The list's columns of one garment row; the services column is filled apart.
static QStringList garmentColumns(const shopdb::ShopRows &garments, int i)
{
    return {garments.text(i, 0), garments.text(i, 1), garments.text(i, 7), QString(),
            garments.text(i, 6), garments.text(i, 4), garments.text(i, 3),
            garments.text(i, 11), garments.text(i, 13), garments.text(i, 15),
            garments.text(i, 16)};
}

QString serviceNames(const shopdb::ShopRows &services)
{
    QStringList names;
    for (int k = 0; k < services.size(); ++k)
        names.append(services.text(k, 4));
    return names.join(kServiceSeparator);
}

GarmentRow garmentRowOf(const shopdb::ShopRows &garments, int i, const QString &services)
{
    GarmentRow row;
    row.columns = garmentColumns(garments, i);
    row.columns[ColServices] = services;
    row.caption = row.columns[ColGarmentName] + kServiceSeparator + row.columns[ColServices]
        + kServiceSeparator + row.columns[ColColour] + kServiceSeparator + row.columns[ColDescriptions];
    row.rowPK = row.columns[ColRowPK];
    row.done = readFlag(row.columns[ColDone]);
    row.returned = readFlag(row.columns[ColReturned]);
    row.note = row.columns[ColNote];
    return row;
}

bool CounterStation::loadFactor(const QString &number)
{
    m_rows.clear();
    m_orderShown = false;
    m_currentFactorNumber = number;
    if (m_listener)
        m_listener->orderCleared();
    if (!beginAction())
        return false;

    const QString id = factorId(m_year, number);
    const auto header = st::selectOrderHeader(m_db, id);
    if (!header.ok()) {
        reportError(QStringLiteral(u"فاکتور خوانده نشد"), header.error());
        return false;
    }
    if (header.size() != 1)
        return false;

    // Garment rows that could not be read are not an order without garments:
    // an empty panel with a working all-items row would queue a false ready
    // notice. Nothing of the order is shown.
    const auto garments = st::selectGarmentRows(m_db, id);
    if (!garments.ok()) {
        reportError(QStringLiteral(u"البسه فاکتور خوانده نشد"), garments.error());
        return false;
    }

    QVector<GarmentRow> rows;
    rows.reserve(garments.size());
    bool servicesFailed = false;
    for (int i = 0; i < garments.size(); ++i) {
        // Services only describe a garment: without them the clerk can still
        // mark it, and the error line says what is missing.
        const auto services = st::selectGarmentServices(m_db, id, garments.value(i, 4));
        if (!services.ok() && !servicesFailed) {
            servicesFailed = true;
            reportError(QStringLiteral(u"خدمات البسه خوانده نشد"), services.error());
        }
        rows.append(garmentRowOf(garments, i, serviceNames(services)));
    }

    m_rows = std::move(rows);
    m_orderShown = true;
    m_allDone = false;
    m_allReturned = false;
    m_header = orderHeaderText(header.text(0, 7), header.text(0, 8), number, header.text(0, 3));
    m_currentCustomerName = header.text(0, 8);
    m_phoneText = header.text(0, 9);
    m_currentMobile = findMobileNumber(m_phoneText);
    if (m_listener)
        m_listener->orderLoaded();
    countsValue();
    return true;
}

void CounterStation::dropOrder()
{
    m_rows.clear();
    m_orderShown = false;
    m_allDone = false;
    m_allReturned = false;
    m_countText.clear();
    if (m_listener) {
        m_listener->orderCleared();
        m_listener->countChanged();
    }
}

// After a failed action the working copy may hold what was rolled back (a
// failed commit undoes rows that looked stored) or what the database never
// took. The database is asked again; when it cannot answer, not even on a
// fresh connection (the server went away), the order leaves the screen
// rather than show a state nobody can vouch for.
void CounterStation::settleAfterFailure()
{
    const QString id = factorId(m_year, m_currentFactorNumber);
    auto garments = st::selectGarmentRows(m_db, id);
    if (!garments.ok()) {
        m_db.close();
        if (m_db.open()) {
            m_failed = false;
            garments = st::selectGarmentRows(m_db, id);
        }
    }
    if (!garments.ok()) {
        reportError(QStringLiteral(u"وضعيت البسه خوانده نشد؛ فاکتور را دوباره باز کنيد"), garments.error());
        dropOrder();
        return;
    }
    QHash<QString, std::pair<bool, bool>> stored;
    for (int i = 0; i < garments.size(); ++i) {
        const QStringList columns = garmentColumns(garments, i);
        stored.insert(columns[ColRowPK], {readFlag(columns[ColDone]), readFlag(columns[ColReturned])});
    }
    for (GarmentRow &row : m_rows) {
        // A row deleted meanwhile is neither done nor returned any more.
        const auto flags = stored.value(row.rowPK, {false, false});
        row.done = flags.first;
        row.returned = flags.second;
    }
    takeAllItemsFromRows();
}

// The all-items toggles show what the database holds, so the next press
// stores what the clerk then means, not the opposite.
void CounterStation::takeAllItemsFromRows()
{
    const auto all = [this](bool GarmentRow::*flag) {
        return !m_rows.isEmpty()
            && std::all_of(m_rows.cbegin(), m_rows.cend(), [flag](const GarmentRow &r) { return r.*flag; });
    };
    m_allDone = all(&GarmentRow::done);
    m_allReturned = all(&GarmentRow::returned);
}

void CounterStation::adoptFollowedRows(QVector<GarmentRow> rows)
{
    if (!m_orderShown)
        return;
    const auto flagsOf = [](const QVector<GarmentRow> &list) {
        QVector<std::pair<bool, bool>> flags;
        flags.reserve(list.size());
        for (const GarmentRow &r : list)
            flags.append({r.done, r.returned});
        return flags;
    };
    const bool flagsMoved = flagsOf(rows) != flagsOf(m_rows);
    m_rows = std::move(rows);
    if (flagsMoved)
        takeAllItemsFromRows();
    countsValue();
}

void CounterStation::setNote(int index, const QString &note)
{
    if (index >= 1 && index <= m_rows.size())
        m_rows[index - 1].note = note;
}

bool CounterStation::updateFactor(const GarmentRow &row, bool done, bool returned)
{
    const auto stored = st::updateGarmentStatus(m_db, row.rowPK, done, returned, row.note);
    if (!stored.ok) {
        reportError(QStringLiteral(u"وضعيت رديف %1 ذخيره نشد").arg(row.rowPK), stored.error);
        return false;
    }
    if (stored.rowsAffected == 0) {
        reportError(QStringLiteral(u"وضعيت رديف %1 ذخيره نشد").arg(row.rowPK),
                    QStringLiteral("the row is no longer in the database"));
        return false;
    }
    const auto logged = st::appendStatusLog(m_db, row.rowPK, done, returned, row.note);
    if (!logged.ok)
        reportError(QStringLiteral(u"رديف %1 ذخيره شد ولي در گزارش ثبت نشد").arg(row.rowPK), logged.error);
    return true;
}

bool CounterStation::updateFactorAll(const GarmentRow &row, bool done, bool returned)
{
    const auto stored = st::updateGarmentFlags(m_db, row.rowPK, done, returned);
    if (!stored.ok) {
        reportError(QStringLiteral(u"وضعيت رديف %1 ذخيره نشد").arg(row.rowPK), stored.error);
        return false;
    }
    if (stored.rowsAffected == 0) {
        reportError(QStringLiteral(u"وضعيت رديف %1 ذخيره نشد").arg(row.rowPK),
                    QStringLiteral("the row is no longer in the database"));
        return false;
    }
    return true;
}

// Actions work only on rows the last load read in full; an order that was
// not read, or that a failed action left unreadable, takes no presses.
bool CounterStation::beginOrderAction(int index)
{
    if (!m_orderShown || index < 0 || index > m_rows.size())
        return false;
    m_actionFailed = false;
    return beginAction();
}

void CounterStation::endOrderAction()
{
    const bool failed = m_actionFailed;
    if (failed)
        settleAfterFailure();
    if (!m_orderShown)
        return;
    if (m_listener)
        m_listener->rowsChanged();
    if (failed)
        countsValue();
}

void CounterStation::pressStatus(int index)
{
    if (!beginOrderAction(index))
        return;
    {
        ActionTransaction tx(*this);
        bool anyStored = false;
        if (index >= 1) {
            GarmentRow &row = m_rows[index - 1];
            const bool done = !row.done;
            const bool returned = done ? false : row.returned;
            if (updateFactor(row, done, returned)) {
                row.done = done;
                row.returned = returned;
                anyStored = true;
            }
        } else {
            m_allDone = !m_allDone;
            for (GarmentRow &row : m_rows) {
                if (updateFactorAll(row, m_allDone, row.returned)) {
                    row.done = m_allDone;
                    anyStored = true;
                }
            }
            // An order without garments has nothing to store; its notice still goes.
            anyStored = anyStored || m_rows.isEmpty();
        }
        // Nothing changed in the database: no notice is queued or withdrawn for it.
        if (anyStored)
            readyNoticeCheck();
        tx.finish();
    }
    endOrderAction();
    if (m_orderShown)
        countsValue();
}

void CounterStation::pressReturned(int index)
{
    if (!beginOrderAction(index))
        return;
    {
        ActionTransaction tx(*this);
        if (index >= 1) {
            GarmentRow &row = m_rows[index - 1];
            const bool returned = !row.returned;
            const bool done = returned ? false : row.done;
            if (updateFactor(row, done, returned)) {
                row.done = done;
                row.returned = returned;
            }
        } else {
            m_allReturned = !m_allReturned;
            for (GarmentRow &row : m_rows) {
                if (updateFactorAll(row, row.done, m_allReturned))
                    row.returned = m_allReturned;
            }
        }
        tx.finish();
    }
    // The count line and queued notices are left to the next status action,
    // unless a failure made the screen read back what is stored.
    endOrderAction();
}

void CounterStation::readyNoticeCheck()
{
    if (m_currentMobile.isEmpty())
        return;
    const bool allDone = std::all_of(m_rows.cbegin(), m_rows.cend(), [](const GarmentRow &r) { return r.done; });
    if (allDone)
        queueReadyNotice();
    else
        withdrawNotices();
}

std::optional<QString> CounterStation::readSetting(const QString &table, const QString &column)
{
    QString error;
    auto value = shopdb::ReadSetting(m_db, table, column, {}, {}, false, &error);
    if (!value)
        reportError(QStringLiteral(u"تنظيم %1 خوانده نشد؛ پيامک ثبت نشد").arg(column), error);
    return value;
}

void CounterStation::queueReadyNotice()
{
    // A notice is only queued with the text the shop set; a failed read must
    // not send the customer "0" or a notice without its total.
    const auto smsText = readSetting(QStringLiteral("Setting.SMSIDCaller"), QStringLiteral("SMSText"));
    const auto detailFlag = readSetting(QStringLiteral("Setting.SMSIDCaller"), QStringLiteral("SMSTextDetailFlag"));
    if (!smsText || !detailFlag)
        return;
    bool numeric = false;
    const bool withDetails = detailFlag->trimmed().toDouble(&numeric) == 1.0 && numeric;
    QString total;
    if (withDetails) {
        const auto sum = st::selectOrderTotal(m_db, factorId(m_year, m_currentFactorNumber));
        if (!sum) {
            reportError(QStringLiteral(u"جمع فاکتور خوانده نشد؛ پيامک ثبت نشد"), m_db.lastError());
            return;
        }
        // A total shown wrong (cut to 64 bits, rounded by a float) is worse
        // than no notice: the customer would be asked for the wrong amount.
        if (!formatTotal(*sum)) {
            reportError(QStringLiteral(u"جمع فاکتور قابل نمايش نيست؛ پيامک ثبت نشد"),
                        QStringLiteral("order total \"%1\" cannot be shown exactly").arg(*sum));
            return;
        }
        total = *sum;
    }
    const QString text = readyNoticeText(*smsText, withDetails, m_currentFactorNumber, total);
    const QDateTime now = m_clock.now();
    const auto queued = st::appendNoticeRequest(m_db, m_currentMobile, text, modCalendar::ToSolarDate(now.date()),
                                                requestTimeText(now.time()), m_currentFactorNumber);
    if (!queued.ok) {
        reportError(QStringLiteral(u"پيامک آماده بودن ثبت نشد"), queued.error);
        return;
    }
    saveSms(factorId(m_year, m_currentFactorNumber), kItemReadyTitle, m_currentMobile);
}

bool CounterStation::saveSms(const QString &id, const QString &title, const QString &mobile)
{
    if (mobile.isEmpty())
        return false;
    const auto saved = st::appendMessageEvent(m_db, id, title, mobile);
    if (!saved.ok)
        reportError(QStringLiteral(u"رويداد پيامک ثبت نشد"), saved.error);
    return saved.ok;
}

void CounterStation::withdrawNotices()
{
    const auto withdrawn = st::deletePendingNotices(m_db, m_currentFactorNumber);
    if (!withdrawn.ok)
        reportError(QStringLiteral(u"پيامک هاي قبلي حذف نشد"), withdrawn.error);
}

void CounterStation::countsValue()
{
    const auto ready = std::count_if(m_rows.cbegin(), m_rows.cend(), [](const GarmentRow &r) { return r.done; });
    m_countText = readyCountText(int(ready), int(m_rows.size()));
    if (m_listener)
        m_listener->countChanged();
}

std::optional<QString> CounterStation::findFacNumber(const QString &scanned)
{
    const auto rows = st::selectGarmentByRowKey(m_db, scanned);
    if (!rows.ok())
        reportError(QStringLiteral(u"بارکد جستجو نشد"), rows.error());
    if (rows.size() != 1)
        return std::nullopt;
    return rows.text(0, 9);
}

ScanOutcome CounterStation::scan(const QString &scannedText)
{
    ScanOutcome outcome;
    const QString key = normalizeScan(scannedText);
    if (!beginAction())
        return outcome;
    const auto id = findFacNumber(key);
    if (!id)
        return outcome;

    const qsizetype dash = id->indexOf(u'-');
    const QString scannedYear = dash > 0 ? id->left(dash) : QString();
    const QString number = numberValue(id->mid(3));
    // A garment of last year's order scanned early in the new year belongs to
    // a different order than the same number of this year: the year counts too.
    const bool otherYear = !scannedYear.isEmpty() && scannedYear != m_year;
    if (number != numberValue(m_currentFactorNumber) || otherYear || !m_orderShown) {
        if (otherYear) {
            m_year = scannedYear;
            if (m_listener)
                m_listener->yearChanged(m_year);
        }
        outcome.loadedOtherOrder = true;
        if (!loadFactor(number)) {
            outcome.kind = ScanOutcome::NotRead;
            return outcome;
        }
    }

    outcome.kind = ScanOutcome::NoMatchingRow;
    const QString wanted = canonicalKey(key);
    for (int i = 1; i <= m_rows.size(); ++i) {
        if (canonicalKey(m_rows.at(i - 1).rowPK) != wanted)
            continue;
        outcome.row = i;
        if (!m_rows.at(i - 1).done) {
            pressStatus(i);
            // A failure that left the order unreadable leaves no row to look at.
            if (!m_orderShown) {
                outcome.kind = ScanOutcome::NotStored;
                return outcome;
            }
            outcome.kind = m_rows.at(i - 1).done ? ScanOutcome::Marked : ScanOutcome::NotStored;
        } else {
            outcome.kind = ScanOutcome::AlreadyDone;
        }
        if (m_rows.at(i - 1).done && m_settings.PrintNumber) {
            print();
            outcome.printed = true;
        }
        break;
    }
    return outcome;
}

void CounterStation::print()
{
    // A label for an order that was not read would carry a count nobody checked.
    if (!m_print || !m_orderShown)
        return;
    m_print(PrintRequest{m_currentFactorNumber, m_year, int(m_rows.size()), m_currentCustomerName});
}

} // namespace station
