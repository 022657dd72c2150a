#pragma once

// How the choice names that real drivers use map to the settings block's
// constants, and back. Drivers do not agree on names ("Gray", "grayscale",
// "KGray", "Mono" are all grey; "DuplexNoTumble" and "LongEdge" are the same
// duplex), so every reading and every write goes through these tables.

#include "devmode.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <utility>

namespace plist {

// Driver option keywords for each setting, in the order they are looked
// for: the first one a driver file has is the one used.
const QList<QByteArray> &paperSizeOptions();
const QList<QByteArray> &paperSourceOptions();
const QList<QByteArray> &duplexOptions();
const QList<QByteArray> &colorOptions();
const QList<QByteArray> &resolutionOptions();
const QList<QByteArray> &qualityOptions();

// Paper sizes and sources with a published constant, by driver keyword.
const QHash<QByteArray, qint16> &standardPapers();
const QHash<QByteArray, qint16> &standardBins();

enum class ColorKind { Unknown, Gray, Color };
// Whether a colour choice prints grey or colour; Unknown for choices that
// say neither (a driver's "Default", "Auto"), which are never picked.
ColorKind colorKindOf(const QByteArray &choice);

// DMDUP_ constant of a duplex choice, 0 when the choice is not a duplex mode.
qint16 duplexOf(const QByteArray &choice);

// "300dpi", "300x600dpi", "600DPI" -> (300, 300), (300, 600), (600, 600);
// (0, 0) when the choice names no resolution.
std::pair<qint32, qint32> resolutionOf(const QByteArray &choice);

// DMRES_ constant of a named quality choice, 0 when unknown.
qint16 qualityOf(const QByteArray &choice);
qint16 qualityFromIpp(int ippQuality);
int qualityToIpp(qint16 quality);

qint16 duplexFromSides(const QByteArray &sides);
const char *sidesFromDuplex(qint16 duplex);

} // namespace plist
