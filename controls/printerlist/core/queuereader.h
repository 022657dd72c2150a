#pragma once

// Reading a queue from the server: its IPP attributes and its driver file.

#include "queuemodel.h"

typedef struct _http_s http_t;

namespace plist {

// ipp://localhost/printers/NAME with the name encoded as IPP wants it.
QByteArray printerUri(const QString &name);

// Fetches the queue's driver file into a temporary file (the caller
// removes it). ERROR_FILE_NOT_FOUND only when the server has none for it.
int fetchDriverFile(http_t *http, const QString &name, QByteArray *path);

// Reads the queue's attributes and, from the cache or the server, its
// driver options. A queue whose driver file cannot be read is an error,
// never a queue without a driver.
int readQueueOn(http_t *http, const QString &name, QueueModel *model);

} // namespace plist
