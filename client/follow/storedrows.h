#pragma once
#include "counterstation.h"

#include <QString>
#include <QVector>

namespace shopdb { class ShopConnection; }

namespace station::follow {

/// The garment rows of one order as the shop holds them now.
struct StoredRows
{
    bool ok = false;
    QString error;
    QVector<GarmentRow> rows;
    int statements = 0;  ///< sent to read them
};

/// Reads an order's garment rows with the catalogue's keyed garment
/// statement, shaped as the station loads them. Services rarely change
/// after intake, so a row already on screen keeps the services it shows;
/// only a row new to the screen has its services read (one statement each).
StoredRows readStoredRows(shopdb::ShopConnection &db, const QString &factorId,
                          const QVector<GarmentRow> &onScreen);

} // namespace station::follow
