/*
 * Fixed tables and small converters between the printer-driver world and the DevMode numbers. Each
 * list or table is a function-local static, built once on first call and returned by reference;
 * C++ makes that first build thread-safe, so concurrent callers share one copy. The converters
 * lower-case a choice keyword and match it against known words, returning 0 or ColorKind::Unknown
 * when nothing fits. The IPP pairs translate print quality and sides both ways, and nothing here
 * changes after construction.
 */
#include "drivertables.h"

#include <cups/ipp.h>

#include <QRegularExpression>

namespace plist {

const QList<QByteArray> &paperSizeOptions()
{
    static const QList<QByteArray> options{"PageSize"};
    return options;
}

const QList<QByteArray> &paperSourceOptions()
{
    static const QList<QByteArray> options{"InputSlot", "MediaSource", "PaperSource", "Tray"};
    return options;
}

// Vendor drivers put their duplex unit under their own prefix.
const QList<QByteArray> &duplexOptions()
{
    // Every entry is an exact option keyword; a prefix that is not listed here is not recognised.
    static const QList<QByteArray> options{"Duplex", "EFDuplex", "KMDuplex", "JCLDuplex", "BRDuplex",
                                           "ARDuplex", "XRDuplex", "OptionDuplex"};
    return options;
}

const QList<QByteArray> &colorOptions()
{
    static const QList<QByteArray> options{"ColorModel", "ColorMode", "BRMonoColor", "CNColorMode",
                                           "SelectColor", "ARCMode", "EFColorMode", "XRXColor",
                                           "HPColorMode", "Color"};
    return options;
}

const QList<QByteArray> &resolutionOptions()
{
    static const QList<QByteArray> options{"Resolution", "PrinterResolution", "JCLResolution",
                                           "SetResolution"};
    return options;
}

const QList<QByteArray> &qualityOptions()
{
    static const QList<QByteArray> options{"cupsPrintQuality"};
    return options;
}

const QHash<QByteArray, qint16> &standardPapers()
{
    // Keys are case-sensitive driver paper keywords, so "a4" does not find DMPAPER_A4. The ARCH
    // sizes map to the C, D and E sheets.
    static const QHash<QByteArray, qint16> papers{
        {"Letter", DMPAPER_LETTER}, {"LetterSmall", DMPAPER_LETTERSMALL},
        {"Tabloid", DMPAPER_TABLOID}, {"Ledger", DMPAPER_LEDGER},
        {"Legal", DMPAPER_LEGAL}, {"Statement", DMPAPER_STATEMENT},
        {"Executive", DMPAPER_EXECUTIVE}, {"A3", DMPAPER_A3}, {"A4", DMPAPER_A4},
        {"A4Small", DMPAPER_A4SMALL}, {"A5", DMPAPER_A5}, {"B4", DMPAPER_B4},
        {"B5", DMPAPER_B5}, {"Folio", DMPAPER_FOLIO}, {"Quarto", DMPAPER_QUARTO},
        {"10x14", DMPAPER_10X14}, {"11x17", DMPAPER_11X17}, {"Note", DMPAPER_NOTE},
        {"Env9", DMPAPER_ENV_9}, {"Env10", DMPAPER_ENV_10}, {"Env11", DMPAPER_ENV_11},
        {"Env12", DMPAPER_ENV_12}, {"Env14", DMPAPER_ENV_14},
        {"ARCHC", DMPAPER_CSHEET}, {"ARCHD", DMPAPER_DSHEET}, {"ARCHE", DMPAPER_ESHEET},
        {"EnvDL", DMPAPER_ENV_DL}, {"EnvC5", DMPAPER_ENV_C5}, {"EnvC3", DMPAPER_ENV_C3},
        {"EnvC4", DMPAPER_ENV_C4}, {"EnvC6", DMPAPER_ENV_C6}, {"EnvC65", DMPAPER_ENV_C65},
        {"EnvISOB4", DMPAPER_ENV_B4}, {"EnvISOB5", DMPAPER_ENV_B5},
        {"EnvISOB6", DMPAPER_ENV_B6}, {"EnvItalian", DMPAPER_ENV_ITALY},
        {"EnvMonarch", DMPAPER_ENV_MONARCH}, {"EnvPersonal", DMPAPER_ENV_PERSONAL},
        {"FanFoldUS", DMPAPER_FANFOLD_US}, {"FanFoldGerman", DMPAPER_FANFOLD_STD_GERMAN},
        {"FanFoldGermanLegal", DMPAPER_FANFOLD_LGL_GERMAN}, {"ISOB4", DMPAPER_ISO_B4},
        {"Postcard", DMPAPER_JAPANESE_POSTCARD}, {"A2", DMPAPER_A2}, {"A6", DMPAPER_A6},
        {"B6", DMPAPER_B6_JIS},
    };
    return papers;
}

const QHash<QByteArray, qint16> &standardBins()
{
    // Several keywords share one number ("Upper" and "OnlyOne" are both 1, and there are three
    // names for DMBIN_AUTO), so the number alone does not give back a single keyword.
    static const QHash<QByteArray, qint16> bins{
        {"Upper", DMBIN_UPPER}, {"OnlyOne", DMBIN_ONLYONE}, {"Lower", DMBIN_LOWER},
        {"Middle", DMBIN_MIDDLE}, {"Manual", DMBIN_MANUAL}, {"ManualFeed", DMBIN_MANUAL},
        {"Envelope", DMBIN_ENVELOPE}, {"EnvManual", DMBIN_ENVMANUAL},
        {"ManualEnvelope", DMBIN_ENVMANUAL}, {"Auto", DMBIN_AUTO},
        {"AutoSelect", DMBIN_AUTO}, {"Automatic", DMBIN_AUTO}, {"Tractor", DMBIN_TRACTOR},
        {"SmallFormat", DMBIN_SMALLFMT}, {"LargeFormat", DMBIN_LARGEFMT},
        {"LargeCapacity", DMBIN_LARGECAPACITY}, {"Cassette", DMBIN_CASSETTE},
        // "Printer Default": the printer picks the tray that holds the form.
        {"Default", DMBIN_FORMSOURCE}, {"FormSource", DMBIN_FORMSOURCE},
    };
    return bins;
}

ColorKind colorKindOf(const QByteArray &choice)
{
    const QByteArray c = choice.toLower();
    // Grey first: "FloydSteinbergGray" or "GrayColorDither" print grey.
    for (const char *word : {"gray", "grey", "mono", "blackandwhite", "blackwhite", "b&w"}) {
        if (c.contains(word))
            return ColorKind::Gray;
    }
    // The substring passes run before the exact-match passes. For example, "CMYK" lower-cases to
    // "cmyk", contains "cmy" and is Color, so it never reaches the lone "k" below.
    for (const char *word : {"color", "colour", "rgb", "cmy", "bgr"}) {
        if (c.contains(word))
            return ColorKind::Color;
    }
    // Short words such as "k", "on" or "off" are compared whole, because as substrings they would
    // match inside unrelated names. "KOnly" matches none of them and ends as Unknown.
    for (const char *word : {"black", "k", "bw", "blackonly", "false", "off"}) {
        if (c == word)
            return ColorKind::Gray;
    }
    for (const char *word : {"true", "on", "full", "photo"}) {
        if (c == word)
            return ColorKind::Color;
    }
    return ColorKind::Unknown;
}

qint16 duplexOf(const QByteArray &choice)
{
    const QByteArray c = choice.toLower();
    // "Off" and "false" count as simplex here, while "true", "on" and "duplex" count as long-edge
    // below.
    if (c == "none" || c == "simplex" || c == "off" || c == "false" || c == "onesided" || c == "one-sided")
        return DMDUP_SIMPLEX;
    // This test must come before the tumble test, because "notumble" contains "tumble". Traced:
    // "DuplexNoTumble" becomes "duplexnotumble", which gives DMDUP_VERTICAL, while "DuplexTumble"
    // gives DMDUP_HORIZONTAL.
    if (c.contains("notumble") || c.contains("longedge") || c.contains("long-edge") || c == "long"
        || c == "duplexlong" || c == "booklet" || c == "true" || c == "on" || c == "duplex")
        return DMDUP_VERTICAL;
    if (c.contains("tumble") || c.contains("shortedge") || c.contains("short-edge") || c == "short"
        || c == "duplexshort")
        return DMDUP_HORIZONTAL;
    // 0 is not a DMDUP_ value, and it marks a choice whose side cannot be told.
    return 0;
}

std::pair<qint32, qint32> resolutionOf(const QByteArray &choice)
{
    // "600dpi" gives {600,600}, "1200x600DPI" gives {1200,600}, and "600x600" without "dpi" gives
    // {0,0}.
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:x(\\d+))?dpi$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(choice));
    if (!m.hasMatch())
        return {0, 0};
    const qint32 x = m.captured(1).toInt();
    const qint32 y = m.captured(2).isEmpty() ? x : m.captured(2).toInt();
    // Digits too long for an int make toInt return 0, so they are refused here. The 32767 limit
    // keeps both values inside the qint16 DevMode members.
    if (x <= 0 || y <= 0 || x > 32767 || y > 32767)
        return {0, 0};
    return {x, y};
}

qint16 qualityOf(const QByteArray &choice)
{
    static const QHash<QByteArray, qint16> q{
        {"draft", DMRES_DRAFT}, {"fast", DMRES_DRAFT}, {"low", DMRES_LOW},
        {"normal", DMRES_MEDIUM}, {"medium", DMRES_MEDIUM}, {"high", DMRES_HIGH},
        {"best", DMRES_HIGH}, {"photo", DMRES_HIGH},
    };
    // The match is exact after lower-casing; "HighQuality" is not in the table and yields 0.
    return q.value(choice.toLower(), 0);
}

qint16 qualityFromIpp(int ippQuality)
{
    switch (ippQuality) {
    case IPP_QUALITY_DRAFT: return DMRES_DRAFT;
    case IPP_QUALITY_HIGH: return DMRES_HIGH;
    // Every other value, unknown ones included, becomes DMRES_MEDIUM.
    default: return DMRES_MEDIUM;
    }
}

int qualityToIpp(qint16 quality)
{
    switch (quality) {
    case DMRES_DRAFT: return IPP_QUALITY_DRAFT;
    case DMRES_HIGH: return IPP_QUALITY_HIGH;
    // DPI values (positive) also land here. A round trip turns DMRES_LOW into normal and back into
    // DMRES_MEDIUM, so low is not kept.
    default: return IPP_QUALITY_NORMAL; // low and medium share "normal"
    }
}

qint16 duplexFromSides(const QByteArray &sides)
{
    if (sides == "two-sided-long-edge")
        return DMDUP_VERTICAL;
    if (sides == "two-sided-short-edge")
        return DMDUP_HORIZONTAL;
    // Any other string, empty included, reads as simplex.
    return DMDUP_SIMPLEX;
}

const char *sidesFromDuplex(qint16 duplex)
{
    switch (duplex) {
    case DMDUP_VERTICAL: return "two-sided-long-edge";
    case DMDUP_HORIZONTAL: return "two-sided-short-edge";
    // 0 and any unrecognised value are sent as "one-sided". The returned literals have static
    // storage and need no freeing.
    default: return "one-sided";
    }
}

} // namespace plist
