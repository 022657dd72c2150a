/*
 * Builds the station's money, notice, count and header texts and reads yes/no flags. formatTotal
 * reads the server's money text by hand. It accepts currency signs, one minus sign, groups of
 * three and digits of any script. It rounds half up to whole units and prints them with comma
 * groups. groupThousands and readyNoticeText build on it.
 */
#include "stationtext.h"
#include "stationtexts.h"

#include <QLocale>

#include <limits>

namespace station {

namespace {

bool isCurrencySign(QChar c)
{
    return c.category() == QChar::Symbol_Currency;
}

// Digits of any script (the money type prints in the server's locale).
bool appendDigit(QString &out, QChar c)
{
    const int d = c.digitValue();
    if (d < 0 || d > 9)
        return false;
    out.append(QChar(u'0' + d));
    return true;
}

} // namespace

std::optional<QString> formatTotal(const QString &amountText)
{
    const QString t = amountText.trimmed();
    qsizetype i = 0;
    const qsizetype end = t.size();
    bool negative = false;
    // "-$1,234.50", "$-1,234.50" and "1,234.50 $" are all the money type's.
    while (i < end && (isCurrencySign(t.at(i)) || t.at(i) == u'-' || t.at(i).isSpace())) {
        if (t.at(i) == u'-') {
            if (negative)
                return std::nullopt;
            negative = true;
        }
        ++i;
    }
    qsizetype stop = end;
    // Trailing signs and blanks are trimmed, so only the number lies between i and stop.
    while (stop > i && (isCurrencySign(t.at(stop - 1)) || t.at(stop - 1).isSpace()))
        --stop;

    QString whole, fraction;
    int groupDigits = 0;
    bool grouped = false;
    for (; i < stop && t.at(i) != u'.'; ++i) {
        if (t.at(i) == u',') {
            // A group separator only where groups of three follow.
            if (groupDigits == 0 || (grouped && groupDigits != 3) || groupDigits > 3)
                return std::nullopt;
            grouped = true;
            groupDigits = 0;
            continue;
        }
        if (!appendDigit(whole, t.at(i)))
            return std::nullopt;
        ++groupDigits;
    }
    // The last group must also have three digits: "1,23" fails while "1,234" passes.
    if (grouped && groupDigits != 3)
        return std::nullopt;
    if (i < stop) {
        for (++i; i < stop; ++i) {
            if (!appendDigit(fraction, t.at(i)))
                return std::nullopt;
        }
    }
    if (whole.isEmpty() && fraction.isEmpty()) {
        // No total at all (a NULL sum) reads as nothing to show, as 0 does.
        return negative ? std::nullopt : std::optional<QString>(QString());
    }

    // Leading zeros are dropped before the conversion; a whole part beyond 64 bits fails it and
    // rejects the text.
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    bool ok = true;
    qulonglong units = whole.isEmpty() ? 0 : whole.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Only the first fraction digit decides the rounding: "12.49" gives 12 and "12.5" gives 13.
    if (!fraction.isEmpty() && fraction.at(0) >= u'5') {
        if (units == std::numeric_limits<qulonglong>::max())
            return std::nullopt;
        ++units;
    }
    // A total that rounds to zero shows as empty, as a missing sum does: "0.4" gives "".
    if (units == 0)
        return QString();
    QLocale grouping = QLocale::c();
    grouping.setNumberOptions({});
    // "-$1,234.50" has whole part "1234" and fraction "50", so it rounds up to 1235 and prints as
    // "-1,235".
    const QString digits = grouping.toString(units);
    return negative ? u'-' + digits : digits;
}

QString groupThousands(const QString &amountText)
{
    // A total that fails to read also shows as empty.
    return formatTotal(amountText).value_or(QString());
}

QString readyNoticeText(const QString &smsText, bool withDetails,
                        const QString &factorNumber, const QString &totalText)
{
    if (!withDetails)
        return smsText;
    return smsText + QStringLiteral("\r\n") + texts::kNoticeNumber + factorNumber + QStringLiteral("\r\n")
        + texts::kNoticeTotal + groupThousands(totalText) + texts::kNoticeRial;
}

QString readyCountText(int ready, int total)
{
    return QString::number(ready) + texts::kCountOf + QString::number(total) + texts::kCountReady;
}

QString orderHeaderText(const QString &customerId, const QString &customerName,
                        const QString &factorNumber, const QString &dateIn)
{
    return customerId + u'-' + customerName + texts::kHeaderNumber + factorNumber + texts::kHeaderDate + dateIn;
}

QString requestTimeText(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm:ss"));
}

bool readFlag(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // Other text counts as set only when it reads as a nonzero number: "-1" is true, while "0" and
    // "abc" are false.
    const double v = t.toDouble(&ok);
    return ok && v != 0.0;
}

} // namespace station
