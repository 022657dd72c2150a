#pragma once

// Storing a change as the queue's defaults, so that every later job sees it.

#include "queuemodel.h"

typedef struct _http_s http_t;

namespace plist {

// Stores the members of `block` named by its dmFields (checked against the
// queue beforehand) as the queue's defaults.
int writeQueueOn(http_t *http, const QueueModel &m, const DevMode &block);

} // namespace plist
