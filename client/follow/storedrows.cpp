/*
 * Reads the stored garment rows of one order, reusing the services column already on screen for
 * each known row key and sending a services statement only for rows new to the screen. Every
 * statement sent is counted; any failed read ends the call with ok left false.
 */
#include "storedrows.h"

#include "db/shopconnection.h"
#include "db/shopstatements.h"

#include <QHash>
#include <optional>

namespace station::follow {

namespace st = shopdb::statements;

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
        const QString key = garments.text(i, st::kGarmentRowKeyOrdinal);
        std::optional<QString> services;
        // A key present on screen is reused even when its services text is empty.
        if (const auto known = knownServices.constFind(key); known != knownServices.cend())
            services = *known;
        if (!services) {
            // An order of five rows with two new to the screen sends three statements in all.
            const auto read = st::selectGarmentServices(db, factorId, garments.value(i, 4));
            ++out.statements;
            // A row that cannot be described in full waits for the next look
            // rather than appear without its services.
            if (!read.ok()) {
                out.error = read.error();
                return out;
            }
            services = serviceNames(read);
        }
        out.rows.append(garmentRowOf(garments, i, *services));
    }
    // Set only after every row was built, so a partial result is never marked ok.
    out.ok = true;
    return out;
}

} // namespace station::follow
