#pragma once

#include <QString>

namespace plist {

// System error codes with their usual texts. The control's hosts compare
// these numbers (a failed change comes back as 0x80040000 + code), so CUPS
// and IPP failures are translated to them here and nowhere else.
enum SystemError : int {
    ERROR_SUCCESS = 0,
    ERROR_FILE_NOT_FOUND = 2,
    ERROR_ACCESS_DENIED = 5,
    ERROR_INVALID_HANDLE = 6,
    ERROR_NOT_ENOUGH_MEMORY = 8,
    ERROR_GEN_FAILURE = 31,
    ERROR_NOT_SUPPORTED = 50,
    ERROR_INVALID_PARAMETER = 87,
    ERROR_INSUFFICIENT_BUFFER = 122,
    ERROR_INTERNAL_ERROR = 1359,
    ERROR_TIMEOUT = 1460,
    RPC_S_SERVER_UNAVAILABLE = 1722,
    ERROR_UNKNOWN_PRINTER_DRIVER = 1797,
    ERROR_INVALID_PRINTER_NAME = 1801,
    ERROR_INVALID_PRINTER_STATE = 1906,
};

// The system's message for a code, ending in "\r\n" as system messages do;
// empty when the code has none.
QString systemMessage(int code);

// An IPP / CUPS status (ipp_status_t value) as a system error code.
int systemErrorFromIpp(int ippStatus);

} // namespace plist
