#include "stationtext.h"
#include "stationtexts.h"

#include <cmath>

namespace station {

QString groupThousands(const QString &amountText)
{
    bool ok = false;
    const double value = amountText.trimmed().toDouble(&ok);
    if (!ok)
        return {};
    // Whole units, halves away from zero, as the shop's number format rounds.
    const long long units = std::llround(value);
    if (units == 0)
        return {};
    QString digits = QString::number(units < 0 ? -units : units);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u',');
    return units < 0 ? u'-' + digits : digits;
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
    const double v = t.toDouble(&ok);
    return ok && v != 0.0;
}

} // namespace station
