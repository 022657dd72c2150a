#pragma once

// A queue's driver options, kept per queue in memory and on disk while the
// queue's configuration time stays the same. Driver files are large and the
// server sends them slowly (about 12 ms for a label printer's); the time
// costs 0.3 ms. Safe to use from the prefetch threads.

#include "queuemodel.h"

namespace plist {

// Fills m's driver options from the cache when they are still current.
bool driverFromCache(QueueModel &m);
void rememberDriver(const QueueModel &m);
void forgetDriver(const QString &queue);

} // namespace plist
