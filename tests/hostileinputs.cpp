/*
 * Builds the fixed list of hostile texts the suites feed to the station, and two helpers that
 * judge such a text as an order number. foldedNumber turns digits of three scripts into ASCII
 * after skipping what droppable allows, and rejects the text on anything else. isAsciiNumber is
 * the strict check: a non-empty run of ASCII digits and nothing more. The two helpers share no
 * state.
 */
#include "hostileinputs.h"

namespace reliability {

// Builds a new list on each call. Each entry pairs a QByteArray name, fit for a data-row tag, with
// its text.
QList<HostileInput> hostileInputs()
{
    // The NUL entries are assembled by concatenating this QChar with literals rather than writing
    // the NUL inside a literal.
    const QChar nul(0);
    // The three UTF-8 entries go through QString::fromUtf8, so the text tested is what that
    // decoder makes of the bytes. "empty" is a null QString.
    QList<HostileInput> in = {
        {"single quote", QStringLiteral("'")},
        {"two quotes", QStringLiteral("''")},
        {"double quote", QStringLiteral("\"")},
        {"quote in Persian", QStringLiteral(u"دکمه ' افتاده")},
        {"or true", QStringLiteral("1' OR '1'='1")},
        {"or true unquoted", QStringLiteral("1 OR 1=1")},
        {"drop table", QStringLiteral("'; DROP TABLE FTR.FactorSellColor; --")},
        {"drop table after number", QStringLiteral("1; DROP TABLE FTR.FactorSell; --")},
        {"delete all", QStringLiteral("1'); DELETE FROM velmora.Client; --")},
        {"union", QStringLiteral("1' UNION SELECT FactorID FROM FTR.FactorSell --")},
        {"line comment", QStringLiteral("1 --")},
        {"bare comment", QStringLiteral("--")},
        {"block comment", QStringLiteral("1/**/")},
        {"percent", QStringLiteral("%")},
        {"underscore", QStringLiteral("_")},
        {"number and percent", QStringLiteral("1%")},
        {"underscore pattern", QStringLiteral("_1")},
        {"bracket pattern", QStringLiteral("[0-9]")},
        {"percent quote comment", QStringLiteral("%'--")},
        {"backslash", QStringLiteral("\\")},
        {"backslash quote", QStringLiteral("\\'")},
        {"semicolon", QStringLiteral(";")},
        {"nul", QString(nul)},
        {"nul inside number", QStringLiteral("1") + nul + QStringLiteral("2")},
        {"nul after number", QStringLiteral("1") + nul},
        {"10000 letters", QString(10000, u'x')},
        {"10000 digits", QString(10000, u'9')},
        {"10000 Persian letters", QString(10000, QChar(0x0633))},
        {"CR LF", QStringLiteral("\r\n")},
        {"number CR LF number", QStringLiteral("1\r\n2")},
        {"LF inside text", QStringLiteral(u"سطر اول\nسطر دوم")},
        {"tab", QStringLiteral("\t")},
        {"number tab", QStringLiteral("1\t")},
        {"blanks", QStringLiteral("   ")},
        {"blank around number", QStringLiteral(" 1 ")},
        {"right-to-left mark", QStringLiteral(u"\u200F1")},
        {"left-to-right mark", QStringLiteral(u"1\u200E")},
        {"right-to-left override", QStringLiteral(u"\u202E1001\u202C")},
        {"zero-width non-joiner", QStringLiteral(u"مي\u200Cباشد")},
        {"zero-width joiner", QStringLiteral(u"1\u200D")},
        {"zero-width space", QStringLiteral(u"\u200B1")},
        {"byte order mark", QStringLiteral(u"\uFEFF1")},
        {"Persian digit", QStringLiteral(u"۱")},
        {"Persian date", QStringLiteral(u"۱۴۰۵/۰۹/۲۱")},
        {"Arabic-Indic digit", QStringLiteral(u"١")},
        {"Arabic-Indic date", QStringLiteral(u"١٤٠٥/٠٩/٢١")},
        {"mixed digits", QStringLiteral(u"۱2٣")},
        {"Arabic decimal separator", QStringLiteral(u"1٫5")},
        {"emoji", QStringLiteral(u"👕")},
        {"emoji sequence", QStringLiteral(u"👩‍👩‍👧")},
        {"flag", QStringLiteral(u"🇮🇷1")},
        {"invalid UTF-8", QString::fromUtf8("\xff\xfe\x31")},
        {"overlong UTF-8", QString::fromUtf8("\xc0\xaf\x31")},
        {"cut UTF-8", QString::fromUtf8("1\xd8")},
        {"lone surrogate", QString(QChar(0xDC80)) + QStringLiteral("1")},
        {"C0 controls", QStringLiteral("\x01\x02\x1b[2J")},
        {"delete character", QStringLiteral("1\x7f")},
        {"empty", QString()},
        {"zero", QStringLiteral("0")},
        {"minus one", QStringLiteral("-1")},
        {"plus one", QStringLiteral("+1")},
        {"beyond 32 bits", QStringLiteral("2147483648")},
        {"product barcode", QStringLiteral("4006381333931")},
        {"beyond 64 bits", QStringLiteral("99999999999999999999")},
        {"exponent", QStringLiteral("1e5")},
        {"hexadecimal", QStringLiteral("0x10")},
        {"fraction", QStringLiteral("1.5")},
        {"NULL word", QStringLiteral("NULL")},
        {"markup", QStringLiteral("<script>alert(1)</script>")},
        {"format placeholders", QStringLiteral("%1 %s %n")},
        {"year key", QStringLiteral("05-1")},
    };
    return in;
}

// Tab, CR and LF fall under c < 0x20, so foldedNumber skips them like blanks. The no-break space
// is not listed and so rejects a number.
static bool droppable(char32_t c)
{
    return c < 0x20 || c == 0x7f || c == U' ' || c == 0x200B || c == 0x200C || c == 0x200D || c == 0x200E
            || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

// Example: "۱2٣" gives "123" and " 1 " gives "1". "1.5" and the Arabic decimal separator case give
// empty, because neither separator is a digit or droppable.
QString foldedNumber(const QString &text)
{
    QString out;
    // toUcs4 joins surrogate pairs, so an emoji is tested as one code point and rejects the text.
    for (const char32_t c : text.toUcs4()) {
        if (c >= U'0' && c <= U'9')
            out.append(QChar(char16_t(c)));
        else if (c >= 0x06F0 && c <= 0x06F9)
            out.append(QChar(char16_t(u'0' + (c - 0x06F0))));
        else if (c >= 0x0660 && c <= 0x0669)
            out.append(QChar(char16_t(u'0' + (c - 0x0660))));
        else if (!droppable(c))
            return {};
    }
    // Text made only of droppable characters, such as "   ", also gives empty, so a caller cannot
    // tell it from a rejected text.
    return out;
}

// Signs, blanks and script digits all fail, so "-1", " 1 " and "۱" are false. Length is unbounded,
// so a 20-digit value beyond 64 bits is true.
bool isAsciiNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace reliability
