#include "storedrows.h"

#include "stationtext.h"

#include "db/shopconnection.h"
#include "db/shopstatements.h"

#include <QHash>

namespace station::follow {

namespace st = shopdb::statements;

namespace {
const QString kServiceSeparator = QStringLiteral(" , ");

// The list columns of one stored garment row, at the positions the order
// load puts them; the services column is filled apart.
QStringList columnsOf(const shopdb::ShopRows &garments, int i)
{
    return {garments.text(i, 0), garments.text(i, 1), garments.text(i, 7), QString(),
            garments.text(i, 6), garments.text(i, 4), garments.text(i, 3),
            garments.text(i, 11), garments.text(i, 13), garments.text(i, 15),
            garments.text(i, 16)};
}
} // namespace

StoredRows readStoredRows(shopdb::ShopConnection &db, const QString &factorId,
                          const QVector<GarmentRow> &onScreen)
{
    StoredRows out;
    const auto garments = st::selectGarmentRows(db, factorId);
    ++out.statements;
    if (!garments.ok()) {
        out.error = garments.error();
        return out;
    }
    QHash<QString, QString> knownServices;
    for (const GarmentRow &row : onScreen)
        knownServices.insert(row.rowPK, row.columns.value(ColServices));

    out.rows.reserve(garments.size());
    for (int i = 0; i < garments.size(); ++i) {
        GarmentRow row;
        row.columns = columnsOf(garments, i);
        row.rowPK = row.columns[ColRowPK];
        const auto known = knownServices.constFind(row.rowPK);
        if (known != knownServices.cend()) {
            row.columns[ColServices] = *known;
        } else {
            const auto services = st::selectGarmentServices(db, factorId, garments.value(i, 4));
            ++out.statements;
            // A row that cannot be described in full waits for the next look
            // rather than appear without its services.
            if (!services.ok()) {
                out.error = services.error();
                return out;
            }
            QStringList names;
            for (int k = 0; k < services.size(); ++k)
                names.append(services.text(k, 4));
            row.columns[ColServices] = names.join(kServiceSeparator);
        }
        row.caption = row.columns[ColGarmentName] + kServiceSeparator + row.columns[ColServices]
            + kServiceSeparator + row.columns[ColColour] + kServiceSeparator + row.columns[ColDescriptions];
        row.done = readFlag(row.columns[ColDone]);
        row.returned = readFlag(row.columns[ColReturned]);
        row.note = row.columns[ColNote];
        out.rows.append(std::move(row));
    }
    out.ok = true;
    return out;
}

} // namespace station::follow
