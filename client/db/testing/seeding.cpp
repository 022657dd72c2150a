// Demo and generated shop content.
#include "db/testing/shopbuilder.h"

#include "solarcalendar.h"

#include <QRandomGenerator>
#include <algorithm>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>

namespace shopdb::builder {

namespace {

// Turns a UTF-8 literal into a QString; the Persian names, notes and settings in this file pass
// through it.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Inserts many rows with one multi-row INSERT per batch: the round trips,
// not the rows, are what a large shop costs to write.
class BulkInserter
{
public:
    // The batch size is 1800 values divided by the column count, and at least one row. For
    // example, the 16 garment columns give 112 rows, the 21 order columns give 85, and the 6
    // service or payment columns give 300.
    BulkInserter(ShopConnection &db, const QString &table, const QStringList &columns)
        : m_db(db), m_table(table), m_columns(columns),
          m_batchRows(qMax(1, 1800 / int(columns.size())))
    {
    }

    // Queues one row as a flat run of values and writes a batch once a full one is waiting. It
    // returns false with *error set only when that write fails. Values must come in the
    // constructor's column order.
    bool add(const QVariantList &row, QString *error)
    {
        Q_ASSERT(row.size() == m_columns.size());
        // A null QString binds as SQL NULL; the shop's columns hold '' instead.
        for (const QVariant &v : row) {
            // Only a null QString becomes ''. An empty but non-null string, and every other type,
            // is queued unchanged.
            if (v.typeId() == QMetaType::QString && v.toString().isNull())
                m_pending.append(QStringLiteral(""));
            else
                m_pending.append(v);
        }
        // The pending list counts values, not rows, so a full batch is m_batchRows times the
        // column count. For example, 112 × 16 = 1792 values for the garment table.
        if (m_pending.size() >= m_batchRows * m_columns.size())
            return flush(error);
        return true;
    }

    // Sends every pending row as one INSERT. A full batch reuses a statement prepared on the first
    // full flush. A shorter tail is prepared anew each time, since its row count can differ.
    // Nothing pending is a no-op that succeeds.
    bool flush(QString *error)
    {
        if (m_pending.isEmpty())
            return true;
        const int rows = int(m_pending.size() / m_columns.size());
        QSqlQuery *query = &m_tail;
        // Only an exact full batch may use m_full, whose prepared text has exactly m_batchRows row
        // groups; any other count needs its own placeholder text.
        if (rows == m_batchRows) {
            query = &m_full;
            if (!m_fullPrepared) {
                m_full = QSqlQuery(m_db.database());
                if (!m_full.prepare(statement(rows))) {
                    *error = m_table + QStringLiteral(": ") + m_full.lastError().text();
                    return false;
                }
                m_fullPrepared = true;
            }
        } else {
            // The tail statement is rebuilt for this row count, so a reused tail query never
            // carries placeholders for a different number of rows.
            m_tail = QSqlQuery(m_db.database());
            if (!m_tail.prepare(statement(rows))) {
                *error = m_table + QStringLiteral(": ") + m_tail.lastError().text();
                return false;
            }
        }
        // Positions run row after row, column after column. This is the order both of m_pending
        // and of the placeholder groups that statement() writes.
        for (int i = 0; i < m_pending.size(); ++i)
            query->bindValue(i, m_pending.at(i));
        if (!query->exec()) {
            *error = m_table + QStringLiteral(": ") + query->lastError().text();
            return false;
        }
        // The queue is cleared only after a successful exec; on failure the rows stay pending and
        // the error names the table.
        m_pending.clear();
        return true;
    }

private:
    // Builds one placeholder group per row. For example, columns a,b and 3 rows give "INSERT INTO
    // T (a,b) VALUES (?,?),(?,?),(?,?)".
    QString statement(int rows) const
    {
        QStringList marks(m_columns.size(), QStringLiteral("?"));
        const QString one = u'(' + marks.join(u',') + u')';
        QStringList all(rows, one);
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                .arg(m_table, m_columns.join(u','), all.join(u','));
    }

    ShopConnection &m_db;
    QString m_table;
    QStringList m_columns;
    int m_batchRows;
    // Values of all queued rows, flattened; its size is always a multiple of the column count
    // between calls.
    QVariantList m_pending;
    QSqlQuery m_full;
    QSqlQuery m_tail;
    // Set once m_full has been prepared, so later full batches skip prepare().
    bool m_fullPrepared = false;
};

// A customer as copied into each order row: id, name, phone and address.
struct Customer {
    int id = 0;
    QString name;
    QString phone;
    QString address;
};

// A garment to write. Each entry in services indexes kServices and kServicePrices. A price of 0
// means the price is the sum of those services' prices.
struct Garment {
    QString cloth;
    QString colour;
    QString description;
    int done = 0;
    int returned = 0;
    QString note;
    QVector<int> services;
    qint64 price = 0;
};

// An order to write. Its FactorID is year + "-" + number, and its intake day is daysAgo days
// before the seeding date.
struct Order {
    QString year;    // two digits
    QString number;
    int customer = 0;  // index into the customer list
    int daysAgo = 0;
    bool paid = true;
    bool delivered = false;
    QVector<Garment> garments;
};

// Service names and prices are parallel arrays, matched by index. The written ServiceID is the
// index plus one.
const char *const kServices[] = {"خشکشویی", "اتو", "لکه گیری", "رفوگری", "شستشو", "پرس"};
const qint64 kServicePrices[] = {120000, 40000, 60000, 150000, 80000, 50000};
// Cloth and colour IDs are written as the name's index in these arrays plus one.
const char *const kClothes[] = {"کت", "شلوار", "پیراهن", "پالتو", "مانتو", "کت و شلوار", "پتو",
                                "پرده", "روسری", "کراوات", "چادر", "کاپشن", "ژاکت", "دامن"};
const char *const kColours[] = {"مشکی", "سفید", "سرمه ای", "طوسی", "قهوه ای", "آبی", "قرمز", "کرم", "سبز"};
const char *const kFirstNames[] = {"علی", "مریم", "حسین", "زهرا", "رضا", "فاطمه", "محمد", "سارا",
                                   "امیر", "نرگس", "مهدی", "لیلا", "حمید", "شیرین", "کاوه", "نسرین",
                                   "بهرام", "پریسا", "سعید", "الهام"};
const char *const kLastNames[] = {"رضایی", "احمدی", "محمدی", "کریمی", "حسینی", "موسوی", "جعفری",
                                  "نوری", "قاسمی", "صادقی", "رحیمی", "کاظمی", "اکبری", "مرادی",
                                  "عباسی", "طاهری", "یزدانی", "شریفی", "فرهادی", "نجفی"};
// The last entry is empty, so a customer drawn from it has no address.
const char *const kStreets[] = {"تهران، خیابان ولیعصر، کوچه لاله، پلاک ۱۲",
                                "تهران، سعادت آباد، خیابان سرو، پلاک ۴",
                                "تهران، نارمک، خیابان گلبرگ، پلاک ۷۳", ""};

// Converted once: a large shop names a garment and a colour a million times.
template <std::size_t N>
QStringList toList(const char *const (&names)[N])
{
    // Converts each UTF-8 literal in array order, keeping the indexes that the IDs are derived
    // from.
    QStringList l;
    for (const char *n : names)
        l << QString::fromUtf8(n);
    return l;
}

// Each list is built on the first call and shared by every later call.
const QStringList &clothes()
{
    static const QStringList list = toList(kClothes);
    return list;
}

const QStringList &colours()
{
    static const QStringList list = toList(kColours);
    return list;
}

const QStringList &serviceNames()
{
    static const QStringList list = toList(kServices);
    return list;
}

QString solarDate(const QDate &day)
{
    return modCalendar::ToSolarDate(day);
}

// Takes the two characters after the first two of the solar date. For example, "1403/05/12" gives
// "03", which is the year half of every FactorID.
QString accountingYear(const QDate &day)
{
    return solarDate(day).mid(2, 2);
}

// Where each value goes. The own and the foreign shops hold the same data
// under other column and table names; the value order here is fixed.
struct Layout {
    // Each table name comes with its column list. Both layouts take the values in the same order,
    // so Writer fills either one with the same value lists.
    QString color;
    QStringList colorColumns;
    QString service;
    QStringList serviceColumns;
    QString payment;
    QStringList paymentColumns;
};

// Splits on single spaces; the literal lists must not hold doubled or trailing spaces.
QStringList columnList(const char *list)
{
    return QString::fromLatin1(list).split(u' ');
}

// Names::Foreign selects the foreign names; every other value selects the own shop's names. Both
// layouts are built once on first use.
const Layout &layout(Names kind)
{
    static const Layout own{
            QStringLiteral("FTR.FactorSellColor"),
            columnList("RowPK RowID ClothingID ClothingName RowIDColor ColorID ColorName Descriptions FactorNumber "
                  "FactorID Price Discount StatusDo StatusDoBack StatusDoDescription DeliveryDate"),
            QStringLiteral("FTR.FactorSellService"),
            columnList("RowPK FactorID RowIDColor ServiceID ServiceName Price"),
            QStringLiteral("FTR.FactorSellPayment"),
            columnList("RowPK FactorID PayDate PayTime Amount PayType")};
    static const Layout foreign{
            QStringLiteral("FTR.FactorSellColor"),
            columnList("RowPK LineSeq ItemRef ItemTitle ShadeLine ShadeRef ShadeTitle Remark InvoiceNo "
                  "InvoiceKey Tariff Rebate StatusDo StatusDoBack StatusDoDescription PromisedOn"),
            QStringLiteral("FTR.ItemTreatment"),
            columnList("TreatmentNo InvoiceKey ShadeLine TreatmentRef TreatmentTitle Fee"),
            QStringLiteral("FTR.CashReceipt"),
            columnList("ReceiptNo InvoiceKey PaidOn PaidAt PaidAmount Method")};
    return kind == Names::Foreign ? foreign : own;
}

// Writes orders through four batch inserters, one per table. The key counters are incremented
// before each use, so keys start one above their starting value. flush() must follow the last
// write() or the last partial batches are never written.
struct Writer {
    Writer(ShopConnection &db, Names kind)
        : sell(db, QStringLiteral("FTR.FactorSell"),
               columnList("FactorID FactorNumber FactorYear DateIN TimeIN DateOut TimeOuts CustomerID CustomerName "
                     "CustomerPhone CustomerAddress FactorItem FactorSum FactorOff Descriptions Clothings "
                     "AccountID StatusOut StatusDo Prints OWOFish")),
          color(db, layout(kind).color, layout(kind).colorColumns),
          service(db, layout(kind).service, layout(kind).serviceColumns),
          payment(db, layout(kind).payment, layout(kind).paymentColumns)
    {
    }

    // Writes the garment rows and their service rows first, then the order row, then a payment row
    // if the order is paid. Each goes into its own inserter, so tables reach the database batch by
    // batch, not order by order. o.customer must be a valid index into customers.
    bool write(const Order &o, const QVector<Customer> &customers, const QDate &today, QString *error)
    {
        const Customer &c = customers.at(o.customer);
        const QString factorId = o.year + u'-' + o.number;
        const QDate in = today.addDays(-o.daysAgo);
        const QString dateIn = solarDate(in);
        const QString deliveryDate = solarDate(in.addDays(3));
        qint64 sum = 0;
        QStringList clothing;
        // An order with no garments never counts as all done, so its StatusDo is written as 0.
        bool allDone = !o.garments.isEmpty();
        // One-based garment position, written both as RowID and as RowIDColor, which links each
        // service row to its garment.
        int colourRow = 0;
        for (const Garment &g : o.garments) {
            ++colourRow;
            // Without an explicit price, the services are summed. For example, services {0,1,2}
            // give 120000 + 40000 + 60000 = 220000.
            const qint64 price = g.price > 0 ? g.price : [&] {
                qint64 p = 0;
                for (int s : g.services)
                    p += kServicePrices[s];
                return p;
            }();
            sum += price;
            clothing << g.cloth;
            allDone = allDone && g.done;
            // A cloth or colour missing from its list gives indexOf -1, so the written ID is 0.
            const int clothIndex = int(clothes().indexOf(g.cloth));
            const int colourIndex = int(colours().indexOf(g.colour));
            if (!color.add({++rowPk, colourRow, clothIndex + 1, g.cloth, colourRow, colourIndex + 1, g.colour,
                            g.description, o.number, factorId, price, 0, g.done, g.returned, g.note,
                            deliveryDate},
                           error))
                return false;
            for (int s : g.services) {
                if (!service.add({++servicePk, factorId, colourRow, s + 1, serviceNames().at(s), kServicePrices[s]},
                                 error))
                    return false;
            }
        }
        // Sums of one million or more get a tenth off, rounded down to a thousand. For example,
        // 1234000 / 10 = 123400, which becomes 123000; a sum of 999000 gets 0.
        const qint64 off = (sum >= 1000000) ? (sum / 10 / 1000) * 1000 : 0;
        // The intake time is derived from the order number. For example, number 12 gives hour 9 +
        // 84 % 10 = 13 and minute 156 % 60 = 36, so "13:36". Hours run from 09 to 18.
        const QString time = QStringLiteral("%1:%2").arg(9 + (o.number.toInt() * 7) % 10, 2, 10, QChar(u'0'))
                                     .arg((o.number.toInt() * 13) % 60, 2, 10, QChar(u'0'));
        // FactorItem is the garment count plus a suffix. StatusOut and Prints follow delivered,
        // and StatusDo is 1 only when every garment is done.
        if (!sell.add({factorId, o.number, o.year, dateIn, time, deliveryDate, QStringLiteral("18:00"), c.id,
                       c.name, c.phone, c.address,
                       QString::number(o.garments.size()) + QStringLiteral(" قلم"), sum, off, QString(),
                       clothing.join(QStringLiteral("، ")), 0, o.delivered ? 1 : 0, allDone ? 1 : 0,
                       o.delivered ? 1 : 0, 0},
                      error))
            return false;
        // An unpaid order gets no payment row. A paid one gets one row for the sum minus the
        // discount, dated at intake.
        if (o.paid) {
            if (!payment.add({++paymentPk, factorId, dateIn, time, sum - off, 1}, error))
                return false;
        }
        return true;
    }

    // Flushes the tables in order and stops at the first failure, leaving the later tables
    // unflushed.
    bool flush(QString *error)
    {
        return sell.flush(error) && color.flush(error) && service.flush(error) && payment.flush(error);
    }

    BulkInserter sell, color, service, payment;
    // Last key used in each keyed table. seedExtraOrder moves them before writing so its rows
    // start elsewhere.
    qint64 rowPk = 0, servicePk = 0, paymentPk = 0;
};

// Writes one row into each of three settings tables, each with its own INSERT. The key and some
// column names depend on the layout kind, and the value order matches the column list.
bool seedSettings(ShopConnection &db, QString *error, Names kind)
{
    const bool foreign = kind == Names::Foreign;
    const QString key = foreign ? QStringLiteral("SettingNo") : QStringLiteral("ID");
    const struct {
        QString table;
        QStringList columns;
        QVariantList values;
    } rows[] = {
        {QStringLiteral("Setting.BasicSetting"),
         {key, QStringLiteral("BusName"), QStringLiteral("PhoneNumbers"), QStringLiteral("ModelNumber"),
          foreign ? QStringLiteral("Slogan") : QStringLiteral("Address")},
         {1, u8("خشکشویی مهتاب"), u8("۰۲۱-۲۲۳۳۴۴۵۵ ، ۰۹۱۲۳۴۵۶۷۸۹"), 10,
          u8("تهران، خیابان شریعتی، روبروی پارک، پلاک ۲۱۰")}},
        {QStringLiteral("Setting.Factor"),
         {key, QStringLiteral("PrintNumber"), foreign ? QStringLiteral("PaperSize") : QStringLiteral("FactorFooter")},
         {1, false, foreign ? QStringLiteral("A6") : u8("از انتخاب شما سپاسگزاریم")}},
        {QStringLiteral("Setting.SMSIDCaller"),
         {key, QStringLiteral("SMSText"), QStringLiteral("SMSTextDetailFlag"),
          foreign ? QStringLiteral("LineNumber") : QStringLiteral("SenderNumber")},
         {1, u8("مشتری گرامی، لباس های شما آماده تحویل می باشد. خشکشویی مهتاب"), 1,
          QStringLiteral("3000123456")}},
    };
    for (const auto &row : rows) {
        QStringList marks(row.columns.size(), QStringLiteral("?"));
        const ExecResult r = db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(row.table, row.columns.join(u','), marks.join(u',')),
                                        row.values);
        if (!r.ok) {
            *error = r.error;
            return false;
        }
    }
    return true;
}

// Builds a garment from UTF-8 literals and leaves its price 0, so Writer::write derives the price
// from the services.
Garment garment(const char *cloth, const char *colour, int done, int returned, QVector<int> services,
                const char *description = "", const char *note = "")
{
    Garment g;
    g.cloth = u8(cloth);
    g.colour = u8(colour);
    g.done = done;
    g.returned = returned;
    g.services = std::move(services);
    g.description = u8(description);
    g.note = u8(note);
    return g;
}

// Fresh statistics, so the first lists on a large shop already use the
// indexes: without them SQLite reads the "ready" list in table order through
// the status index and sorts all of it before the first row is shown.
// (A bare ANALYZE covers every attached shop file.)
bool analyze(ShopConnection &db, QString *error)
{
    // Runs unconditionally after seeding; a failure copies the driver's message into *error.
    const ExecResult r = db.execute(QStringLiteral("ANALYZE"));
    if (!r.ok)
        *error = r.error;
    return r.ok;
}

// Runs work inside one transaction. When work fails, the work's own error is kept and the
// transaction is rolled back. A failed begin or commit reports the driver's message.
bool inTransaction(ShopConnection &db, const std::function<bool(QString *)> &work, QString *error)
{
    QSqlDatabase sql = db.database();
    if (!sql.transaction()) {
        *error = QStringLiteral("cannot begin a transaction: ") + sql.lastError().text();
        return false;
    }
    if (!work(error)) {
        sql.rollback();
        return false;
    }
    if (!sql.commit()) {
        *error = QStringLiteral("cannot commit: ") + sql.lastError().text();
        return false;
    }
    return true;
}

} // namespace

// Writes the settings, twelve hand-written orders, eighteen generated ones and three from the year
// before, all in one transaction. ANALYZE runs only if that transaction commits. The generator has
// a fixed seed, so every run writes the same shop.
bool seedDemo(ShopConnection &db, const QDate &today, QString *error, Names names)
{
    const QVector<Customer> customers = {
        {101, u8("علی رضایی"), QStringLiteral("09121234567"), u8(kStreets[0])},
        {102, u8("مریم احمدی"), QStringLiteral("021-44556677 - 09351234567"), u8(kStreets[1])},
        {103, u8("حسین محمدی"), QStringLiteral("021-88776655"), u8(kStreets[2])},
        {104, u8("زهرا کریمی"), QStringLiteral("0912 345 6789"), QString()},
        {105, u8("رضا حسینی"), QStringLiteral("09123"), QString()},
        {106, u8("فاطمه موسوی"), QStringLiteral("09198765432"), u8(kStreets[0])},
        {107, u8("محمد جعفری"), QString(), QString()},
        {108, u8("سارا نوری"), u8("همراه: 09361112233"), u8(kStreets[1])},
        {109, u8("امیر قاسمی"), QStringLiteral("02122334455"), QString()},
        {110, u8("نرگس صادقی"), QStringLiteral("09127778899 / 09350001122"), u8(kStreets[2])},
        {111, u8("مهدی رحیمی"), QStringLiteral("09131112222"), QString()},
        {112, u8("لیلا کاظمی"), QStringLiteral("026-32145678"), QString()},
    };
    // The previous year's two-digit year, so the numbers reused below get a different FactorID.
    const QString year = accountingYear(today);
    const QString lastYear = accountingYear(today.addYears(-1));

    QVector<Order> orders;
    // Collects an order; customer indexes the customers vector and must stay below its size.
    auto add = [&](const QString &y, const char *number, int customer, int daysAgo, bool paid,
                   QVector<Garment> garments, bool delivered = false) {
        Order o;
        o.year = y;
        o.number = QString::fromLatin1(number);
        o.customer = customer;
        o.daysAgo = daysAgo;
        o.paid = paid;
        o.delivered = delivered;
        o.garments = std::move(garments);
        orders << o;
    };
    add(year, "1", 0, 0, true,
        {garment("کت", "مشکی", 0, 0, {0, 1, 2}), garment("شلوار", "مشکی", 0, 0, {0, 1}),
         garment("پیراهن", "سفید", 0, 0, {4, 1}, "یقه لک دارد")});
    add(year, "2", 1, 0, true, {garment("پالتو", "طوسی", 1, 0, {0}), garment("روسری", "قرمز", 1, 0, {0})});
    add(year, "3", 2, 1, true,
        {garment("کت و شلوار", "سرمه ای", 1, 0, {0, 1}), garment("پیراهن", "آبی", 1, 0, {4, 1}),
         garment("کراوات", "قرمز", 0, 1, {0}, "", "پارگی دارد، تحویل نشد"),
         garment("شلوار", "کرم", 0, 0, {0, 1})});
    add(year, "4", 3, 1, true, {garment("مانتو", "مشکی", 0, 1, {2}, "", "لکه پاک نشد")});
    // An order without garments, unpaid, with sum 0 and StatusDo 0.
    add(year, "5", 4, 2, false, {});
    add(year, "6", 5, 2, false, {garment("چادر", "مشکی", 1, 0, {0}), garment("روسری", "سبز", 0, 0, {4})});
    add(year, "7", 6, 3, true,
        {garment("کت", "قهوه ای", 1, 0, {0}), garment("شلوار", "قهوه ای", 1, 0, {0, 5}),
         garment("پیراهن", "سفید", 1, 0, {4, 1}), garment("پیراهن", "آبی", 1, 0, {4, 1}),
         garment("کراوات", "سرمه ای", 1, 0, {0})});
    add(year, "8", 7, 3, true,
        {garment("پتو", "کرم", 0, 0, {4}), garment("پرده", "سفید", 0, 0, {4, 5}),
         garment("کاپشن", "مشکی", 0, 0, {0}, "", "دکمه افتاده")});
    add(year, "9", 8, 0, true, {garment("ژاکت", "طوسی", 0, 0, {0}), garment("دامن", "مشکی", 0, 0, {0, 1})});
    add(year, "10", 9, 0, true, {garment("کت", "سرمه ای", 1, 0, {0, 1})});
    add(year, "11", 10, 4, true,
        {garment("مانتو", "کرم", 1, 0, {0, 1}), garment("شلوار", "مشکی", 0, 0, {0, 1}),
         garment("روسری", "آبی", 1, 0, {4})});
    add(year, "12", 11, 5, true,
        {garment("پالتو", "مشکی", 1, 0, {0, 2}), garment("کت و شلوار", "طوسی", 1, 0, {0, 1})}, true);

    // A steady run of ordinary orders so lists and dates have some body.
    QRandomGenerator rng(1405);
    // Orders 13 to 30 have one to four garments, each with service 0 or 4 and maybe 1. Numbers
    // divisible by 3 have every garment done. The customer is n % 12; daysAgo runs from 6 for n =
    // 13 to 11 for n = 30; every fifth number is unpaid.
    for (int n = 13; n <= 30; ++n) {
        QVector<Garment> garments;
        const int count = 1 + int(rng.bounded(4));
        for (int i = 0; i < count; ++i) {
            Garment g;
            g.cloth = clothes().at(rng.bounded(int(clothes().size())));
            g.colour = colours().at(rng.bounded(int(colours().size())));
            g.services = {int(rng.bounded(2)) == 0 ? 0 : 4};
            if (rng.bounded(2))
                g.services << 1;
            g.done = n % 3 == 0 ? 1 : int(rng.bounded(2));
            garments << g;
        }
        const QByteArray number = QByteArray::number(n);
        add(year, number.constData(), n % customers.size(), 6 + (n - 13) / 3, n % 5 != 0, garments);
    }
    // The year before: the same numbers again, so only FactorID tells them apart.
    add(lastYear, "1", 5, 380, true, {garment("پتو", "سفید", 1, 0, {4})}, true);
    add(lastYear, "2", 9, 370, true,
        {garment("کت", "مشکی", 1, 0, {0}), garment("شلوار", "مشکی", 1, 0, {0})}, true);
    // A last-year order that is not delivered and whose garments are not done.
    add(lastYear, "100", 1, 365, true, {garment("پرده", "کرم", 0, 0, {4, 5})});

    return inTransaction(
            db,
            [&](QString *err) {
                if (!seedSettings(db, err, names))
                    return false;
                Writer writer(db, names);
                for (const Order &o : orders) {
                    if (!writer.write(o, customers, today, err))
                        return false;
                }
                return writer.flush(err);
            },
            error)
           && analyze(db, error);
}

// Writes orders numbered 1 to orders, all in the current year, with generated customers, in one
// transaction followed by ANALYZE. A count outside 0 to 9999999 is refused before anything is
// written; 0 writes only the settings.
bool seedOrders(ShopConnection &db, int orders, const QDate &today, const Progress &progress,
                QString *error, Names names)
{
    if (orders < 0 || orders > 9999999) {
        *error = QStringLiteral("the number of orders must be between 0 and 9999999");
        return false;
    }
    QRandomGenerator rng(20260101);
    QVector<Customer> customers;
    // For example, 1000 orders give 250 customers, 10 orders give the minimum of 20, and a million
    // give the cap of 50000.
    const int customerCount = qBound(20, orders / 4, 50000);
    customers.reserve(customerCount);
    for (int i = 0; i < customerCount; ++i) {
        Customer c;
        c.id = 1000 + i;
        c.name = u8(kFirstNames[rng.bounded(int(std::size(kFirstNames)))]) + u' '
                 + u8(kLastNames[rng.bounded(int(std::size(kLastNames)))]);
        // Draws 0 to 5 for a mobile only, 6 or 7 for a landline and a mobile, 8 or 9 for a
        // landline only.
        const quint32 kind = rng.bounded(10);
        // "09", then two digits from 10 to 39, then seven digits padded with zeros.
        const QString mobile = QStringLiteral("09%1%2")
                                       .arg(rng.bounded(10, 40))
                                       .arg(rng.bounded(10000000), 7, 10, QChar(u'0'));
        const QString landline = QStringLiteral("021-%1").arg(rng.bounded(20000000, 99999999));
        c.phone = kind < 6 ? mobile : kind < 8 ? landline + QStringLiteral(" - ") + mobile : landline;
        c.address = u8(kStreets[rng.bounded(int(std::size(kStreets)))]);
        customers << c;
    }
    const QString year = accountingYear(today);
    // About three hundred orders a working day, the newest today.
    const int perDay = 300;
    // For example, 1000 orders give 4 days. Orders 1 to 100 are 3 days old, then each later group
    // of 300 is a day newer, and orders 701 to 1000 are from today.
    const int days = orders / perDay + 1;

    return inTransaction(
            db,
            [&](QString *err) {
                if (!seedSettings(db, err, names))
                    return false;
                Writer writer(db, names);
                for (int n = 1; n <= orders; ++n) {
                    Order o;
                    o.year = year;
                    o.number = QString::number(n);
                    o.customer = int(rng.bounded(customerCount));
                    o.daysAgo = days - 1 - (n - 1) / perDay;
                    // Old orders are done and fetched; the last two weeks are in the works.
                    const bool old = o.daysAgo > 14;
                    o.paid = rng.bounded(10) < 8;
                    const int count = 1 + int(rng.bounded(5));
                    bool all = true;
                    for (int i = 0; i < count; ++i) {
                        Garment g;
                        g.cloth = clothes().at(rng.bounded(int(clothes().size())));
                        g.colour = colours().at(rng.bounded(int(colours().size())));
                        g.services = {rng.bounded(3) == 0 ? 4 : 0};
                        if (rng.bounded(2))
                            g.services << 1;
                        // Orders older than 14 days are done 49 times in 50; newer ones are done 1
                        // time in 3.
                        g.done = old ? (rng.bounded(50) != 0) : (rng.bounded(3) == 0);
                        // Only a garment that is not done can be marked returned, 1 time in 20.
                        g.returned = !g.done && rng.bounded(20) == 0;
                        all = all && g.done;
                        o.garments << g;
                    }
                    // An old order counts as delivered only when every garment is done.
                    o.delivered = old && all;
                    if (!writer.write(o, customers, today, err))
                        return false;
                    // Reports every thousandth order and the last one; an empty progress callback
                    // is skipped.
                    if (progress && (n % 1000 == 0 || n == orders))
                        progress(n, orders);
                }
                return writer.flush(err);
            },
            error)
           && analyze(db, error);
}

namespace {

// One extra order, written with its keys from `firstKey` on so that it never
// meets the keys of the demo or generated orders.
bool seedExtraOrder(ShopConnection &db, const QDate &today, const Order &order, const Customer &customer,
                    qint64 firstKey, QString *error, Names names)
{
    // Runs its own transaction without settings or ANALYZE. The first garment key is firstKey. The
    // service keys start after 900000000 + (firstKey % 1000) × 100000, and the payment key after
    // 900000000 + firstKey % 1000. For example, firstKey 800000001 gives garment key 800000001,
    // service keys from 900100001 and payment key 900000002.
    return inTransaction(
            db,
            [&](QString *err) {
                Writer writer(db, names);
                writer.rowPk = firstKey - 1;
                writer.servicePk = 900000000;
                writer.paymentPk = 900000000 + firstKey % 1000;
                // Two extra orders in one shop must not share service keys.
                writer.servicePk += (firstKey % 1000) * 100000;
                return writer.write(order, {customer}, today, err) && writer.flush(err);
            },
            error);
}

} // namespace

// Writes one current-year order with 1 to 9999 garments; any other count is refused before
// writing. The two cloth names alternate by odd and even position, every third garment is done,
// and each description is "#" plus the position. These cloths are not in the cloth list, so their
// ClothingID is 0. The order is paid, undelivered and taken in today.
bool seedLargeOrder(ShopConnection &db, const QDate &today, int garments, QString *error, Names names)
{
    if (garments < 1 || garments > 9999) {
        *error = QStringLiteral("a large order has 1 to 9999 garments");
        return false;
    }
    Order o;
    o.year = accountingYear(today);
    o.number = QString::fromLatin1(kLargeOrderNumber);
    for (int i = 1; i <= garments; ++i) {
        Garment g = garment(i % 2 ? "حوله" : "ملحفه", "سفید", i % 3 == 0 ? 1 : 0, 0, {4, 1});
        g.description = QStringLiteral("#%1").arg(i);
        o.garments << g;
    }
    const Customer hotel{700, u8("هتل پارس"), QStringLiteral("09350000000"), u8(kStreets[0])};
    return seedExtraOrder(db, today, o, hotel, 800000001, error, names);
}

// Writes one current-year order with a single garment, whose row key is kWideGarmentKey.
bool seedWideKeyOrder(ShopConnection &db, const QDate &today, QString *error, Names names)
{
    Order o;
    o.year = accountingYear(today);
    o.number = QString::fromLatin1(kWideKeyOrderNumber);
    o.garments << garment("کت", "مشکی", 0, 0, {0, 1});
    const Customer customer{701, u8("کاوه یزدانی"), QStringLiteral("09129990011"), QString()};
    return seedExtraOrder(db, today, o, customer, kWideGarmentKey, error, names);
}

} // namespace shopdb::builder
