#pragma once

#include <QByteArray>

#include <cstring>

namespace plist {

// A printer's settings block: only the members the printer list reads and
// writes, with the published meanings and constants so that host scripts
// written against the old control keep working with the same numbers.
struct DevMode
{
    qint32 dmFields = 0;          // DM_ bits of what the queue supports (or what a change carries)
    qint16 dmOrientation = 0;     // DMORIENT_
    qint16 dmPaperSize = 0;       // DMPAPER_, driver-specific from DMPAPER_USER
    qint16 dmCopies = 0;
    qint16 dmDefaultSource = 0;   // DMBIN_, driver-specific from DMBIN_USER
    qint16 dmPrintQuality = 0;    // DMRES_ (negative) or horizontal DPI
    qint16 dmColor = 0;           // DMCOLOR_
    qint16 dmDuplex = 0;          // DMDUP_
    qint16 dmYResolution = 0;     // vertical DPI when dmPrintQuality is a DPI value
    char dmFormName[32] = {};     // UTF-8, always terminated

    static constexpr int FormNameCapacity = int(sizeof(dmFormName)) - 1;

    QByteArray formName() const { return QByteArray(dmFormName, int(qstrnlen(dmFormName, sizeof(dmFormName)))); }
    // Refuses (returns false, leaves the member alone) a name that does not
    // fit: a cut name would select another form or none.
    bool setFormName(const QByteArray &name)
    {
        if (name.size() > FormNameCapacity)
            return false;
        std::memset(dmFormName, 0, sizeof(dmFormName));
        std::memcpy(dmFormName, name.constData(), size_t(name.size()));
        return true;
    }
};

// dmFields bits
constexpr qint32 DM_ORIENTATION = 0x00000001;
constexpr qint32 DM_PAPERSIZE = 0x00000002;
constexpr qint32 DM_PAPERLENGTH = 0x00000004;
constexpr qint32 DM_PAPERWIDTH = 0x00000008;
constexpr qint32 DM_SCALE = 0x00000010;
constexpr qint32 DM_COPIES = 0x00000100;
constexpr qint32 DM_DEFAULTSOURCE = 0x00000200;
constexpr qint32 DM_PRINTQUALITY = 0x00000400;
constexpr qint32 DM_COLOR = 0x00000800;
constexpr qint32 DM_DUPLEX = 0x00001000;
constexpr qint32 DM_YRESOLUTION = 0x00002000;
constexpr qint32 DM_TTOPTION = 0x00004000;
constexpr qint32 DM_COLLATE = 0x00008000;
constexpr qint32 DM_FORMNAME = 0x00010000;

constexpr qint16 DMORIENT_PORTRAIT = 1;
constexpr qint16 DMORIENT_LANDSCAPE = 2;

constexpr qint16 DMCOLOR_MONOCHROME = 1;
constexpr qint16 DMCOLOR_COLOR = 2;

constexpr qint16 DMDUP_SIMPLEX = 1;
constexpr qint16 DMDUP_VERTICAL = 2;
constexpr qint16 DMDUP_HORIZONTAL = 3;

constexpr qint16 DMRES_DRAFT = -1;
constexpr qint16 DMRES_LOW = -2;
constexpr qint16 DMRES_MEDIUM = -3;
constexpr qint16 DMRES_HIGH = -4;

constexpr qint16 DMBIN_UPPER = 1;
constexpr qint16 DMBIN_ONLYONE = 1;
constexpr qint16 DMBIN_LOWER = 2;
constexpr qint16 DMBIN_MIDDLE = 3;
constexpr qint16 DMBIN_MANUAL = 4;
constexpr qint16 DMBIN_ENVELOPE = 5;
constexpr qint16 DMBIN_ENVMANUAL = 6;
constexpr qint16 DMBIN_AUTO = 7;
constexpr qint16 DMBIN_TRACTOR = 8;
constexpr qint16 DMBIN_SMALLFMT = 9;
constexpr qint16 DMBIN_LARGEFMT = 10;
constexpr qint16 DMBIN_LARGECAPACITY = 11;
constexpr qint16 DMBIN_CASSETTE = 14;
constexpr qint16 DMBIN_FORMSOURCE = 15;
constexpr qint16 DMBIN_USER = 256;

constexpr qint16 DMPAPER_LETTER = 1;
constexpr qint16 DMPAPER_LETTERSMALL = 2;
constexpr qint16 DMPAPER_TABLOID = 3;
constexpr qint16 DMPAPER_LEDGER = 4;
constexpr qint16 DMPAPER_LEGAL = 5;
constexpr qint16 DMPAPER_STATEMENT = 6;
constexpr qint16 DMPAPER_EXECUTIVE = 7;
constexpr qint16 DMPAPER_A3 = 8;
constexpr qint16 DMPAPER_A4 = 9;
constexpr qint16 DMPAPER_A4SMALL = 10;
constexpr qint16 DMPAPER_A5 = 11;
constexpr qint16 DMPAPER_B4 = 12;
constexpr qint16 DMPAPER_B5 = 13;
constexpr qint16 DMPAPER_FOLIO = 14;
constexpr qint16 DMPAPER_QUARTO = 15;
constexpr qint16 DMPAPER_10X14 = 16;
constexpr qint16 DMPAPER_11X17 = 17;
constexpr qint16 DMPAPER_NOTE = 18;
constexpr qint16 DMPAPER_ENV_9 = 19;
constexpr qint16 DMPAPER_ENV_10 = 20;
constexpr qint16 DMPAPER_ENV_11 = 21;
constexpr qint16 DMPAPER_ENV_12 = 22;
constexpr qint16 DMPAPER_ENV_14 = 23;
constexpr qint16 DMPAPER_CSHEET = 24;
constexpr qint16 DMPAPER_DSHEET = 25;
constexpr qint16 DMPAPER_ESHEET = 26;
constexpr qint16 DMPAPER_ENV_DL = 27;
constexpr qint16 DMPAPER_ENV_C5 = 28;
constexpr qint16 DMPAPER_ENV_C3 = 29;
constexpr qint16 DMPAPER_ENV_C4 = 30;
constexpr qint16 DMPAPER_ENV_C6 = 31;
constexpr qint16 DMPAPER_ENV_C65 = 32;
constexpr qint16 DMPAPER_ENV_B4 = 33;
constexpr qint16 DMPAPER_ENV_B5 = 34;
constexpr qint16 DMPAPER_ENV_B6 = 35;
constexpr qint16 DMPAPER_ENV_ITALY = 36;
constexpr qint16 DMPAPER_ENV_MONARCH = 37;
constexpr qint16 DMPAPER_ENV_PERSONAL = 38;
constexpr qint16 DMPAPER_FANFOLD_US = 39;
constexpr qint16 DMPAPER_FANFOLD_STD_GERMAN = 40;
constexpr qint16 DMPAPER_FANFOLD_LGL_GERMAN = 41;
constexpr qint16 DMPAPER_ISO_B4 = 42;
constexpr qint16 DMPAPER_JAPANESE_POSTCARD = 43;
constexpr qint16 DMPAPER_A2 = 66;
constexpr qint16 DMPAPER_A6 = 70;
constexpr qint16 DMPAPER_B6_JIS = 88;
constexpr qint16 DMPAPER_USER = 256;

// Access asked for when a printer is opened. CUPS has no open-time rights:
// it checks them when a change is sent, so the open never fails for them.
constexpr quint32 PRINTER_ALL_ACCESS = 0x000F000C;

// Attribute bits of an enumerated printer (logged by the collection).
constexpr quint32 PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
constexpr quint32 PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
constexpr quint32 PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
constexpr quint32 PRINTER_ATTRIBUTE_SHARED = 0x00000008;
constexpr quint32 PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
constexpr quint32 PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
constexpr quint32 PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x00000400;
constexpr quint32 PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800;

} // namespace plist
