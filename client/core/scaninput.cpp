#include "scaninput.h"

#include <QHash>
#include <Qt>

namespace station {

namespace {

// Decimal digits of any script (Persian, Arabic-Indic and the rest) as ASCII;
// superscripts and other "digit-like" signs stay what they are.
QChar asciiDigit(QChar c)
{
    if (c.category() != QChar::Number_DecimalDigit || c.unicode() < 0x80)
        return c;
    return QChar(u'0' + c.digitValue());
}

// Unshifted keys of the Persian layouts as the key caps read in Latin. Both
// the legacy layout and the standard one are covered where they differ
// (yeh U+064A / U+06CC on "d"; peh on "\" or "m"; the legacy layout has
// yeh with hamza on "m"), so a code scanned under either maps back.
const QHash<char16_t, char16_t> &persianKeys()
{
    static const QHash<char16_t, char16_t> map = {
        {u'ض', u'q'}, {u'ص', u'w'}, {u'ث', u'e'}, {u'ق', u'r'}, {u'ف', u't'},
        {u'غ', u'y'}, {u'ع', u'u'}, {u'ه', u'i'}, {u'خ', u'o'}, {u'ح', u'p'},
        {u'ج', u'['}, {u'چ', u']'}, {u'ش', u'a'}, {u'س', u's'}, {u'ي', u'd'},
        {u'ی', u'd'}, {u'ب', u'f'}, {u'ل', u'g'}, {u'ا', u'h'}, {u'ت', u'j'},
        {u'ن', u'k'}, {u'م', u'l'}, {u'ک', u';'}, {u'گ', u'\''}, {u'ظ', u'z'},
        {u'ط', u'x'}, {u'ز', u'c'}, {u'ر', u'v'}, {u'ذ', u'b'}, {u'د', u'n'},
        {u'ئ', u'm'}, {u'پ', u'm'}, {u'و', u','},
        // Arabic decimal and thousands separators, Persian comma.
        {u'\u066B', u'.'}, {u'\u066C', u','}, {u'\u060C', u','},
    };
    return map;
}

bool isWrapping(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

} // namespace

QString normalizeDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = asciiDigit(c);
    return out;
}

QString normalizeScan(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && isWrapping(text.at(begin)))
        ++begin;
    while (end > begin && isWrapping(text.at(end - 1)))
        --end;

    QString out;
    out.reserve(end - begin);
    const auto &keys = persianKeys();
    for (qsizetype i = begin; i < end; ++i) {
        const QChar c = asciiDigit(text.at(i));
        // Controls inside the code (a scanner's group separator) are not part of the key.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        const auto it = keys.constFind(c.unicode());
        out.append(it == keys.cend() ? c : QChar(*it));
    }
    return out;
}

bool isScanTerminatorKey(int qtKey)
{
    return qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter || qtKey == Qt::Key_Tab;
}

QString canonicalKey(const QString &text)
{
    if (text.isEmpty())
        return text;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return text;
    }
    qsizetype i = 0;
    while (i < text.size() - 1 && text.at(i) == u'0')
        ++i;
    return text.mid(i);
}

} // namespace station
