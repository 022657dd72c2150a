/*
 * Picks a mobile number out of free phone text: it tries each place where "09" starts and takes
 * the first 11-character stretch whose leading number reads as exactly ten digits.
 */
#include "mobilenumber.h"

namespace station {

QString leadingNumberDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t')
            continue;
        if (c < u'0' || c > u'9')
            break;
        if (digits.isEmpty() && c == u'0')
            continue;
        digits.append(c);
    }
    return digits;
}

QString findMobileNumber(const QString &phoneText)
{
    for (qsizetype p = 0; p + 1 < phoneText.size(); ++p) {
        if (phoneText.at(p) != u'0' || phoneText.at(p + 1) != u'9')
            continue;
        // mid() stops at the end of the text, so a short tail such as "0912" reads as "912" and is
        // passed over.
        const QString candidate = phoneText.mid(p, 11);
        if (leadingNumberDigits(candidate).size() == 10)
            return candidate;
    }
    return {};
}

} // namespace station
