#pragma once

// The scripting methods' result codes belong to the control's public
// interface; the data layer reports with the same ones.
#include "plresult.h"
