#pragma once

// Reading a queue from the server: its IPP attributes and its driver file.

#include "queuemodel.h"

typedef struct _http_s http_t;
typedef struct _ipp_attribute_s ipp_attribute_t;

namespace plist {

// ipp://localhost/printers/NAME with the name encoded as IPP wants it.
QByteArray printerUri(const QString &name);

// Fetches the queue's driver file into a temporary file (the caller
// removes it). ERROR_FILE_NOT_FOUND only when the server has none for it.
int fetchDriverFile(http_t *http, const QString &name, QByteArray *path);

// The printer attributes a queue model is made of, for a request's
// requested-attributes.
const char *const *queueAttributeNames(int *count);
// Takes one printer attribute into the model (others are ignored).
void applyQueueAttribute(ipp_attribute_t *attr, QueueModel &m);

// Fills the model's driver options from the cache or the server, unless
// it has them. A queue whose driver file cannot be read is an error, never
// a queue without a driver.
int loadDriverOptions(http_t *http, QueueModel &m);
// Whether the server would hand out the queue's driver file, without
// transferring it: 0, or the error reading it would give.
int checkDriverFile(http_t *http, const QueueModel &m);

// Reads the queue's attributes and its driver options.
int readQueueOn(http_t *http, const QString &name, QueueModel *model);

} // namespace plist
