/*
 * Turns system error codes into message texts, and IPP statuses from the print server into those
 * codes. systemMessage looks a code up in a fixed table. systemErrorFromIpp sorts IPP statuses
 * into a few families, and any status it does not list becomes a general device failure.
 */
#include "systemerror.h"

#include <cups/ipp.h>

#include <array>
#include <utility>

namespace plist {

namespace {

// One row of the message table: a system error code and its text, stored without the line break
// that systemMessage adds.
struct Message
{
    int code;
    const char *text;
};

// The texts hosts have always seen for these codes.
constexpr std::array<Message, 15> kMessages{{
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_NOT_SUPPORTED, "The request is not supported."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INTERNAL_ERROR, "An internal error occurred."},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired."},
    {RPC_S_SERVER_UNAVAILABLE, "The RPC server is unavailable."},
    {ERROR_UNKNOWN_PRINTER_DRIVER, "The printer driver is unknown."},
    {ERROR_INVALID_PRINTER_NAME, "The printer name is invalid."},
    {ERROR_INVALID_PRINTER_STATE, "The state of the printer is invalid."},
}};

} // namespace

// Scans the table in order and returns the first matching row's text with CRLF appended, so
// ERROR_ACCESS_DENIED gives "Access is denied.\r\n".
QString systemMessage(int code)
{
    for (const Message &m : kMessages) {
        if (m.code == code)
            return QString::fromLatin1(m.text) + QStringLiteral("\r\n");
    }
    // A code missing from the table gives an empty string, not a generic text.
    return {};
}

// Takes a plain int so callers can pass cupsLastError() as it is. The three success statuses map
// to ERROR_SUCCESS, so a caller may convert without checking first.
int systemErrorFromIpp(int ippStatus)
{
    switch (ipp_status_t(ippStatus)) {
    case IPP_STATUS_OK:
    case IPP_STATUS_OK_IGNORED_OR_SUBSTITUTED:
    case IPP_STATUS_OK_CONFLICTING:
        return ERROR_SUCCESS;
    // Authentication, authorization and account refusals all read as access denied.
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
    case IPP_STATUS_ERROR_CUPS_PKI:
    case IPP_STATUS_ERROR_CUPS_UPGRADE_REQUIRED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_INFO_NEEDED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_CLOSED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_LIMIT_REACHED:
    case IPP_STATUS_ERROR_CUPS_ACCOUNT_AUTHORIZATION_FAILED:
        return ERROR_ACCESS_DENIED;
    // A queue the server does not know, or no longer has, reads as an invalid printer name.
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_GONE:
        return ERROR_INVALID_PRINTER_NAME;
    case IPP_STATUS_ERROR_BAD_REQUEST:
    case IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES:
    case IPP_STATUS_ERROR_CONFLICTING:
    case IPP_STATUS_ERROR_REQUEST_VALUE:
    case IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED:
        return ERROR_INVALID_PARAMETER;
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
    case IPP_STATUS_ERROR_OPERATION_NOT_SUPPORTED:
    case IPP_STATUS_ERROR_VERSION_NOT_SUPPORTED:
        return ERROR_NOT_SUPPORTED;
    case IPP_STATUS_ERROR_TIMEOUT:
        return ERROR_TIMEOUT;
    // Unavailable service and device errors read as an unreachable server, the same code fileError
    // gives for HTTP failures.
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_DEVICE:
        return RPC_S_SERVER_UNAVAILABLE;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return ERROR_INVALID_PRINTER_STATE;
    case IPP_STATUS_ERROR_INTERNAL:
        return ERROR_INTERNAL_ERROR;
    // Every other status becomes ERROR_GEN_FAILURE.
    default:
        return ERROR_GEN_FAILURE;
    }
}

} // namespace plist
