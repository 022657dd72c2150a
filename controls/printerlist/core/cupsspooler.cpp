// The one place that knows CUPS: queue attributes and PPD options in, the
// settings block and driver lists out, and back again for a change.

#include "cupsspooler.h"

#include "systemerror.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <QUrl>

// The PPD calls are the only way to read and store a queue's driver
// defaults the way lpadmin does; CUPS marks them deprecated in favour of an
// API that cannot store defaults.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/cups.h>
#include <cups/ppd.h>

#include <unistd.h>

#include <ctime>

#include <array>
#include <mutex>
#include <thread>
#include <vector>

namespace plist {

struct PpdChoice
{
    QByteArray keyword;
    QString text;
};

struct PpdOption
{
    QByteArray defaultChoice;
    QList<PpdChoice> choices;

    bool present() const { return !choices.isEmpty(); }
    int indexOf(const QByteArray &keyword) const
    {
        for (int i = 0; i < choices.size(); ++i) {
            if (choices[i].keyword == keyword)
                return i;
        }
        return -1;
    }
};

// Everything read from a queue at one moment.
struct QueueModel
{
    QString name;
    QString makeAndModel;
    QString deviceUri;
    qint64 configChangeTime = 0;
    bool hasPpd = false;
    PpdOption pageSize;
    PpdOption inputSlot;
    PpdOption duplex;
    PpdOption colorModel;
    PpdOption resolution;
    PpdOption quality; // cupsPrintQuality
    QList<QByteArray> sidesSupported;
    QByteArray sidesDefault;
    QList<QByteArray> colorModesSupported;
    QByteArray colorModeDefault;
    QList<int> qualitySupported;
    int qualityDefault = IPP_QUALITY_NORMAL;
    QList<int> orientationsSupported;
    int orientationDefault = 0; // 0: none stored
    int copiesDefault = 1;
    int copiesMin = 1;
    int copiesMax = 9999;
};

namespace {

// Paper sizes with a published constant, by PPD keyword; every other size
// gets a driver-specific constant from DMPAPER_USER in PPD order.
const QHash<QByteArray, qint16> &standardPapers()
{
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
    static const QHash<QByteArray, qint16> bins{
        {"Upper", DMBIN_UPPER}, {"OnlyOne", DMBIN_ONLYONE}, {"Lower", DMBIN_LOWER},
        {"Middle", DMBIN_MIDDLE}, {"Manual", DMBIN_MANUAL}, {"ManualFeed", DMBIN_MANUAL},
        {"Envelope", DMBIN_ENVELOPE}, {"EnvManual", DMBIN_ENVMANUAL},
        {"ManualEnvelope", DMBIN_ENVMANUAL}, {"Auto", DMBIN_AUTO},
        {"AutoSelect", DMBIN_AUTO}, {"Tractor", DMBIN_TRACTOR},
        {"SmallFormat", DMBIN_SMALLFMT}, {"LargeFormat", DMBIN_LARGEFMT},
        {"LargeCapacity", DMBIN_LARGECAPACITY}, {"Cassette", DMBIN_CASSETTE},
        // "Printer Default": the printer picks the tray that holds the form.
        {"Default", DMBIN_FORMSOURCE}, {"FormSource", DMBIN_FORMSOURCE},
    };
    return bins;
}

// Constants of a choice list: published ones where known, then the rest
// numbered from `userBase` in driver order, so they stay the same for as
// long as the driver does.
QList<qint16> choiceConstants(const PpdOption &option, const QHash<QByteArray, qint16> &known, qint16 userBase)
{
    QList<qint16> constants;
    qint16 next = userBase;
    for (const PpdChoice &c : option.choices) {
        auto it = known.constFind(c.keyword);
        if (it != known.constEnd() && !constants.contains(*it))
            constants.append(*it);
        else
            constants.append(next++);
    }
    return constants;
}

bool isGrayChoice(const QByteArray &keyword)
{
    static const QList<QByteArray> gray{"Gray", "Grey", "GrayScale", "Grayscale", "Mono",
                                        "Monochrome", "Black", "KGray", "BlackWhite", "BW"};
    return gray.contains(keyword);
}

// "300dpi", "300x600dpi" -> (300, 300), (300, 600); (0, 0) when not a resolution.
std::pair<qint32, qint32> parseResolution(const QByteArray &keyword)
{
    static const QRegularExpression re(QStringLiteral("^(\\d+)(?:x(\\d+))?dpi$"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(keyword));
    if (!m.hasMatch())
        return {0, 0};
    const qint32 x = m.captured(1).toInt();
    const qint32 y = m.captured(2).isEmpty() ? x : m.captured(2).toInt();
    return {x, y};
}

qint16 qualityFromIpp(int quality)
{
    switch (quality) {
    case IPP_QUALITY_DRAFT: return DMRES_DRAFT;
    case IPP_QUALITY_HIGH: return DMRES_HIGH;
    default: return DMRES_MEDIUM;
    }
}

int qualityToIpp(qint16 quality)
{
    switch (quality) {
    case DMRES_DRAFT: return IPP_QUALITY_DRAFT;
    case DMRES_HIGH: return IPP_QUALITY_HIGH;
    default: return IPP_QUALITY_NORMAL; // low and medium share "normal"
    }
}

const QHash<QByteArray, qint16> &ppdQualities()
{
    static const QHash<QByteArray, qint16> q{
        {"Draft", DMRES_DRAFT}, {"Fast", DMRES_DRAFT}, {"Low", DMRES_LOW},
        {"Normal", DMRES_MEDIUM}, {"Medium", DMRES_MEDIUM}, {"High", DMRES_HIGH},
        {"Best", DMRES_HIGH}, {"Photo", DMRES_HIGH},
    };
    return q;
}

bool twoSided(const QList<QByteArray> &sides)
{
    return sides.contains("two-sided-long-edge") || sides.contains("two-sided-short-edge");
}

qint16 duplexFromSides(const QByteArray &sides)
{
    if (sides == "two-sided-long-edge")
        return DMDUP_VERTICAL;
    if (sides == "two-sided-short-edge")
        return DMDUP_HORIZONTAL;
    return DMDUP_SIMPLEX;
}

const char *sidesFromDuplex(qint16 duplex)
{
    switch (duplex) {
    case DMDUP_VERTICAL: return "two-sided-long-edge";
    case DMDUP_HORIZONTAL: return "two-sided-short-edge";
    default: return "one-sided";
    }
}

const char *ppdDuplexChoice(qint16 duplex)
{
    switch (duplex) {
    case DMDUP_VERTICAL: return "DuplexNoTumble";
    case DMDUP_HORIZONTAL: return "DuplexTumble";
    default: return "None";
    }
}

qint16 duplexFromPpd(const QByteArray &choice)
{
    if (choice == "DuplexNoTumble")
        return DMDUP_VERTICAL;
    if (choice == "DuplexTumble")
        return DMDUP_HORIZONTAL;
    return DMDUP_SIMPLEX;
}

bool canRotate(const QueueModel &m)
{
    return m.orientationsSupported.contains(IPP_ORIENT_LANDSCAPE);
}

bool hasGrayAndColor(const QueueModel &m)
{
    if (m.colorModel.present()) {
        bool gray = false, color = false;
        for (const PpdChoice &c : m.colorModel.choices)
            (isGrayChoice(c.keyword) ? gray : color) = true;
        return gray && color;
    }
    return m.colorModesSupported.contains("monochrome") && m.colorModesSupported.contains("color");
}

// The queue's current settings as a settings block; dmFields names what the
// queue really lets us change.
DevMode blockFromModel(const QueueModel &m)
{
    DevMode d;
    d.dmFields = DM_COPIES;
    d.dmCopies = qint16(qBound(0, m.copiesDefault, 32767));

    if (canRotate(m))
        d.dmFields |= DM_ORIENTATION;
    d.dmOrientation = (m.orientationDefault == IPP_ORIENT_LANDSCAPE
                       || m.orientationDefault == IPP_ORIENT_REVERSE_LANDSCAPE)
                          ? DMORIENT_LANDSCAPE
                          : DMORIENT_PORTRAIT;

    if (m.pageSize.present()) {
        d.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
        const int i = m.pageSize.indexOf(m.pageSize.defaultChoice);
        if (i >= 0) {
            d.dmPaperSize = choiceConstants(m.pageSize, standardPapers(), DMPAPER_USER).at(i);
            d.setFormName(m.pageSize.choices[i].text.toUtf8());
        }
    }
    if (m.inputSlot.present()) {
        d.dmFields |= DM_DEFAULTSOURCE;
        const int i = m.inputSlot.indexOf(m.inputSlot.defaultChoice);
        if (i >= 0)
            d.dmDefaultSource = choiceConstants(m.inputSlot, standardBins(), DMBIN_USER).at(i);
    }

    if (twoSided(m.sidesSupported)) {
        d.dmFields |= DM_DUPLEX;
        d.dmDuplex = m.duplex.present() ? duplexFromPpd(m.duplex.defaultChoice) : duplexFromSides(m.sidesDefault);
    } else {
        d.dmDuplex = DMDUP_SIMPLEX;
    }

    if (hasGrayAndColor(m))
        d.dmFields |= DM_COLOR;
    if (m.colorModel.present())
        d.dmColor = isGrayChoice(m.colorModel.defaultChoice) ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    else
        d.dmColor = m.colorModeDefault == "color" ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;

    if (m.resolution.present()) {
        d.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
        const auto [x, y] = parseResolution(m.resolution.defaultChoice);
        d.dmPrintQuality = qint16(x);
        d.dmYResolution = qint16(y);
    } else if (m.quality.present()) {
        d.dmFields |= DM_PRINTQUALITY;
        d.dmPrintQuality = ppdQualities().value(m.quality.defaultChoice, DMRES_MEDIUM);
    } else {
        if (m.qualitySupported.size() > 1)
            d.dmFields |= DM_PRINTQUALITY;
        d.dmPrintQuality = qualityFromIpp(m.qualityDefault);
    }
    return d;
}

QList<QByteArray> keywords(ipp_attribute_t *attr)
{
    QList<QByteArray> values;
    for (int i = 0; attr && i < ippGetCount(attr); ++i)
        values.append(QByteArray(ippGetString(attr, i, nullptr)));
    return values;
}

QList<int> integers(ipp_attribute_t *attr)
{
    QList<int> values;
    for (int i = 0; attr && i < ippGetCount(attr); ++i)
        values.append(ippGetInteger(attr, i));
    return values;
}

QString uriWithoutCredentials(const char *uri)
{
    if (!uri)
        return {};
    char scheme[64], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user,
                        host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK
        || !user[0]) {
        return QString::fromUtf8(uri);
    }
    // A device URI may carry a password; the port name is shown to anyone.
    char clean[2048];
    httpAssembleURI(HTTP_URI_CODING_ALL, clean, sizeof clean, scheme, nullptr, host, port, resource);
    return QString::fromUtf8(clean);
}

QByteArray printerUri(const QString &name)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", name.toUtf8().constData());
    return QByteArray(uri);
}

PpdOption readOption(ppd_file_t *ppd, const char *keyword)
{
    PpdOption option;
    ppd_option_t *o = ppdFindOption(ppd, keyword);
    if (!o)
        return option;
    option.defaultChoice = QByteArray(o->defchoice);
    for (int i = 0; i < o->num_choices; ++i) {
        const ppd_choice_t &c = o->choices[i];
        // "Custom" stands for a size typed in at print time, not a stored one.
        if (qstrcmp(c.choice, "Custom") == 0)
            continue;
        option.choices.append({QByteArray(c.choice),
                               QString::fromUtf8(c.text[0] ? c.text : c.choice)});
    }
    return option;
}

const char *nullPassword(const char *, http_t *, const char *, const char *, void *)
{
    return nullptr; // never prompt: a refusal is reported as access denied
}

class CupsPrinter final : public SpoolerPrinter
{
public:
    CupsPrinter(CupsSpooler &spooler, QueueModel model)
        : m_spooler(spooler), m_model(std::move(model))
    {
    }

    int getPrinter(PrinterInfo *info) override
    {
        info->printerName = m_model.name;
        info->driverName = m_model.makeAndModel;
        info->portName = m_model.deviceUri;
        info->devMode = blockFromModel(m_model);
        return ERROR_SUCCESS;
    }

    int documentProperties(DevMode *out) override
    {
        *out = blockFromModel(m_model);
        return ERROR_SUCCESS;
    }

    int mergeDocumentProperties(DevMode *block) override
    {
        const DevMode current = blockFromModel(m_model);
        const qint32 wanted = block->dmFields;
        if ((wanted & current.dmFields) != wanted)
            return ERROR_INVALID_PARAMETER;
        DevMode merged = current;
        if (wanted & DM_ORIENTATION) {
            if (block->dmOrientation != DMORIENT_PORTRAIT && block->dmOrientation != DMORIENT_LANDSCAPE)
                return ERROR_INVALID_PARAMETER;
            merged.dmOrientation = block->dmOrientation;
        }
        if (wanted & DM_PAPERSIZE) {
            const QList<qint16> papers = choiceConstants(m_model.pageSize, standardPapers(), DMPAPER_USER);
            const int i = papers.indexOf(block->dmPaperSize);
            if (i < 0)
                return ERROR_INVALID_PARAMETER;
            merged.dmPaperSize = block->dmPaperSize;
            merged.setFormName(m_model.pageSize.choices[i].text.toUtf8());
        }
        if (wanted & DM_FORMNAME) {
            const QString form = QString::fromUtf8(block->formName());
            int i = -1;
            for (int k = 0; k < m_model.pageSize.choices.size() && i < 0; ++k) {
                if (m_model.pageSize.choices[k].text == form)
                    i = k;
            }
            if (i < 0)
                return ERROR_INVALID_PARAMETER;
            merged.setFormName(block->formName());
            merged.dmPaperSize = choiceConstants(m_model.pageSize, standardPapers(), DMPAPER_USER).at(i);
        }
        if (wanted & DM_DEFAULTSOURCE) {
            if (!choiceConstants(m_model.inputSlot, standardBins(), DMBIN_USER).contains(block->dmDefaultSource))
                return ERROR_INVALID_PARAMETER;
            merged.dmDefaultSource = block->dmDefaultSource;
        }
        if (wanted & DM_DUPLEX) {
            if (block->dmDuplex < DMDUP_SIMPLEX || block->dmDuplex > DMDUP_HORIZONTAL
                || !m_model.sidesSupported.contains(sidesFromDuplex(block->dmDuplex)))
                return ERROR_INVALID_PARAMETER;
            merged.dmDuplex = block->dmDuplex;
        }
        if (wanted & DM_COLOR) {
            if (block->dmColor != DMCOLOR_MONOCHROME && block->dmColor != DMCOLOR_COLOR)
                return ERROR_INVALID_PARAMETER;
            merged.dmColor = block->dmColor;
        }
        if (wanted & DM_YRESOLUTION) {
            if (!(wanted & DM_PRINTQUALITY))
                return ERROR_INVALID_PARAMETER;
            bool found = false;
            for (const PpdChoice &c : m_model.resolution.choices)
                found = found || parseResolution(c.keyword) == std::pair<qint32, qint32>(block->dmPrintQuality, block->dmYResolution);
            if (!found)
                return ERROR_INVALID_PARAMETER;
            merged.dmPrintQuality = block->dmPrintQuality;
            merged.dmYResolution = block->dmYResolution;
        } else if (wanted & DM_PRINTQUALITY) {
            const qint16 q = block->dmPrintQuality;
            if (q < DMRES_HIGH || q > DMRES_DRAFT)
                return ERROR_INVALID_PARAMETER;
            if (m_model.resolution.present()) {
                // This driver's quality is its resolution; a named quality
                // would be stored where no job reads it.
                return ERROR_INVALID_PARAMETER;
            }
            if (m_model.quality.present()) {
                bool found = false;
                for (const PpdChoice &c : m_model.quality.choices)
                    found = found || ppdQualities().value(c.keyword, 0) == q;
                if (!found)
                    return ERROR_INVALID_PARAMETER;
            } else if (!m_model.qualitySupported.contains(qualityToIpp(q))) {
                return ERROR_INVALID_PARAMETER;
            }
            merged.dmPrintQuality = q;
        }
        if (wanted & DM_COPIES) {
            if (block->dmCopies < m_model.copiesMin || block->dmCopies > m_model.copiesMax)
                return ERROR_INVALID_PARAMETER;
            merged.dmCopies = block->dmCopies;
        }
        merged.dmFields = current.dmFields;
        *block = merged;
        return ERROR_SUCCESS;
    }

    int setPrinter(PrinterInfo *info) override
    {
        if (!info->devMode)
            return ERROR_INVALID_PARAMETER;
        // Re-check: SetPrinter must never store what the queue cannot do.
        DevMode check = *info->devMode;
        if (int rc = mergeDocumentProperties(&check))
            return rc;
        if (int rc = m_spooler.writeQueue(m_model, *info->devMode))
            return rc;
        QueueModel fresh;
        if (int rc = m_spooler.readQueue(m_model.name, &fresh))
            return rc;
        m_model = std::move(fresh);
        info->devMode = blockFromModel(m_model);
        return ERROR_SUCCESS;
    }

    int enumForms(QStringList *names) override
    {
        names->clear();
        for (const PpdChoice &c : m_model.pageSize.choices)
            names->append(c.text);
        return ERROR_SUCCESS;
    }

private:
    CupsSpooler &m_spooler;
    QueueModel m_model;
};

} // namespace

namespace {

// A queue's driver options, fetched once and kept while the queue's
// configuration time stays the same. The PPD is large and the server hands
// it out slowly (about 12 ms for a label printer); the time costs 0.3 ms.
struct DriverOptions
{
    qint64 configChangeTime = 0;
    bool hasPpd = false;
    PpdOption pageSize, inputSlot, duplex, colorModel, resolution, quality;
};

QHash<QString, DriverOptions> &driverCache()
{
    static QHash<QString, DriverOptions> cache;
    return cache;
}

// The cache is filled by the prefetch threads too.
std::mutex &driverCacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString cacheKey(const QString &queue)
{
    return QString::fromUtf8(cupsServer()) + QLatin1Char('\n') + queue;
}

// The time has whole seconds: a change within the current second may not
// have moved it yet, so options read then are not trusted later.
// A server that does not report the time gets no caching at all.
bool trustworthy(qint64 configChangeTime)
{
    return configChangeTime > 0 && configChangeTime < qint64(time(nullptr)) - 1;
}

// Driver options also outlive the process, so a program that starts and
// lists the printers does not wait for every driver file again.
QString diskCachePath(const QString &key)
{
    static const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                               + QStringLiteral("/drycleaning/plistctl-drivers");
    return dir + QLatin1Char('/')
           + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".drv");
}

constexpr qint32 kDiskCacheVersion = 1;

QDataStream &operator<<(QDataStream &out, const PpdOption &o)
{
    out << o.defaultChoice << qint32(o.choices.size());
    for (const PpdChoice &c : o.choices)
        out << c.keyword << c.text;
    return out;
}

QDataStream &operator>>(QDataStream &in, PpdOption &o)
{
    qint32 count = 0;
    in >> o.defaultChoice >> count;
    o.choices.clear();
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        PpdChoice c;
        in >> c.keyword >> c.text;
        o.choices.append(c);
    }
    return in;
}

bool readDiskCache(const QString &key, DriverOptions *options)
{
    QFile file(diskCachePath(key));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    qint32 version = 0;
    QString storedKey;
    DriverOptions o;
    in >> version;
    if (version != kDiskCacheVersion)
        return false;
    in >> storedKey >> o.configChangeTime >> o.hasPpd >> o.pageSize >> o.inputSlot >> o.duplex >> o.colorModel
        >> o.resolution >> o.quality;
    if (in.status() != QDataStream::Ok || storedKey != key)
        return false;
    *options = std::move(o);
    return true;
}

void writeDiskCache(const QString &key, const DriverOptions &o)
{
    const QString path = diskCachePath(key);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return; // a cache that cannot be written only costs time
    QDataStream out(&file);
    out << kDiskCacheVersion << key << o.configChangeTime << o.hasPpd << o.pageSize << o.inputSlot << o.duplex
        << o.colorModel << o.resolution << o.quality;
    file.commit();
}

bool driverFromCache(QueueModel &m)
{
    if (!trustworthy(m.configChangeTime))
        return false;
    const QString key = cacheKey(m.name);
    DriverOptions o;
    {
        std::lock_guard lock(driverCacheMutex());
        const auto it = driverCache().constFind(key);
        if (it != driverCache().constEnd())
            o = *it;
    }
    if (o.configChangeTime != m.configChangeTime) {
        if (!readDiskCache(key, &o) || o.configChangeTime != m.configChangeTime)
            return false;
        std::lock_guard lock(driverCacheMutex());
        driverCache().insert(key, o);
    }
    m.hasPpd = o.hasPpd;
    m.pageSize = o.pageSize;
    m.inputSlot = o.inputSlot;
    m.duplex = o.duplex;
    m.colorModel = o.colorModel;
    m.resolution = o.resolution;
    m.quality = o.quality;
    return true;
}

void rememberDriver(const QueueModel &m)
{
    const QString key = cacheKey(m.name);
    const DriverOptions o{m.configChangeTime, m.hasPpd, m.pageSize, m.inputSlot, m.duplex,
                          m.colorModel, m.resolution, m.quality};
    {
        std::lock_guard lock(driverCacheMutex());
        driverCache().insert(key, o);
    }
    if (trustworthy(m.configChangeTime))
        writeDiskCache(key, o);
}

int fetchPpdOn(http_t *http, const QString &name, QByteArray *path);
int readQueueOn(http_t *http, const QString &name, QueueModel *model);

void forgetDriver(const QString &queue)
{
    const QString key = cacheKey(queue);
    {
        std::lock_guard lock(driverCacheMutex());
        driverCache().remove(key);
    }
    QFile::remove(diskCachePath(key));
}

} // namespace

CupsSpooler::CupsSpooler()
{
    cupsSetPasswordCB2(nullPassword, nullptr);
}

CupsSpooler::~CupsSpooler()
{
    if (m_http)
        httpClose(m_http);
}

http_t *CupsSpooler::connection(int *error)
{
    if (!m_http) {
        m_http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                              30000, nullptr);
    }
    if (!m_http)
        *error = RPC_S_SERVER_UNAVAILABLE;
    return m_http;
}

int CupsSpooler::enumPrinters(QList<PrinterEntry> *entries)
{
    entries->clear();
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return error;
    static const char *const wanted[] = {"printer-name", "printer-type", "printer-is-shared",
                                         "printer-state", "printer-uri-supported"};
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(wanted)), nullptr, wanted);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = cupsDoRequest(http, request, "/");
    const int status = cupsLastError();
    // An empty server answers "not found": no printers is not a failure.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        ippDelete(response);
        return ERROR_SUCCESS;
    }
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        return systemErrorFromIpp(status ? status : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    }
    const QString defaultName = defaultPrinterName();
    PrinterEntry entry;
    bool inPrinter = false;
    auto finish = [&] {
        if (inPrinter && !entry.name.isEmpty()) {
            if (entry.name == defaultName)
                entry.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
            entries->append(entry);
        }
        entry = PrinterEntry();
        inPrinter = false;
    };
    for (ipp_attribute_t *a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        const char *name = ippGetName(a);
        if (!name) {
            finish();
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_PRINTER)
            continue;
        inPrinter = true;
        if (!qstrcmp(name, "printer-name")) {
            entry.name = QString::fromUtf8(ippGetString(a, 0, nullptr));
        } else if (!qstrcmp(name, "printer-type")) {
            const int type = ippGetInteger(a, 0);
            entry.attributes |= (type & CUPS_PRINTER_REMOTE) ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL;
        } else if (!qstrcmp(name, "printer-is-shared")) {
            if (ippGetBoolean(a, 0))
                entry.attributes |= PRINTER_ATTRIBUTE_SHARED;
        } else if (!qstrcmp(name, "printer-state")) {
            if (ippGetInteger(a, 0) == IPP_PSTATE_STOPPED)
                entry.attributes |= PRINTER_ATTRIBUTE_WORK_OFFLINE;
        } else if (!qstrcmp(name, "printer-uri-supported")) {
            char scheme[32], user[256], host[256], resource[1024];
            int port = 0;
            if (httpSeparateURI(HTTP_URI_CODING_ALL, ippGetString(a, 0, nullptr), scheme, sizeof scheme,
                                user, sizeof user, host, sizeof host, &port, resource,
                                sizeof resource) >= HTTP_URI_STATUS_OK
                && qstrcmp(host, "localhost") != 0) {
                entry.serverName = QString::fromUtf8(host);
            }
        }
    }
    finish();
    ippDelete(response);
    for (PrinterEntry &e : *entries) {
        if (!(e.attributes & PRINTER_ATTRIBUTE_NETWORK))
            e.serverName.clear();
    }
    QStringList names;
    for (const PrinterEntry &e : *entries)
        names << e.name;
    prefetchDrivers(names);
    return ERROR_SUCCESS;
}

void CupsSpooler::prefetchDrivers(const QStringList &names)
{
    // The list opens every printer right after enumerating. The server
    // sends driver files slowly but serves several connections at once, so
    // a few parallel readers take one snapshot of every queue, which the
    // opens of this enumeration then use instead of asking again.
    m_snapshot.clear();
    const int workers = std::min<int>(4, int(names.size()) / 2);
    if (workers < 2)
        return;
    const QByteArray server = cupsServer();
    const QByteArray user = cupsUser();
    std::vector<QueueModel> models(size_t(names.size()));
    std::vector<int> results(size_t(names.size()), ERROR_GEN_FAILURE);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&, w] {
            // libcups keeps its settings per thread: give each the same server.
            cupsSetServer(server.constData());
            cupsSetUser(user.constData());
            cupsSetPasswordCB2(nullPassword, nullptr);
            http_t *http = httpConnect2(server.constData(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                        30000, nullptr);
            if (!http)
                return;
            for (int i = w; i < names.size(); i += workers)
                results[size_t(i)] = readQueueOn(http, names.at(i), &models[size_t(i)]);
            httpClose(http);
        });
    }
    for (std::thread &t : threads)
        t.join();
    // Failures are not kept: the open asks again and reports its own error.
    for (int i = 0; i < names.size(); ++i) {
        if (results[size_t(i)] == ERROR_SUCCESS)
            m_snapshot.insert(names.at(i), std::move(models[size_t(i)]));
    }
    m_snapshotAge.start();
}

void CupsSpooler::enumerationFinished()
{
    m_snapshot.clear();
}

int CupsSpooler::fetchPpd(const QString &name, QByteArray *path)
{
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return error;
    return fetchPpdOn(http, name, path);
}

int CupsSpooler::readQueue(const QString &name, QueueModel *model)
{
    // A safety net: a snapshot is for the enumeration that took it only.
    if (!m_snapshot.isEmpty() && m_snapshotAge.hasExpired(5000))
        m_snapshot.clear();
    if (const auto it = m_snapshot.constFind(name); it != m_snapshot.constEnd()) {
        *model = *it;
        return ERROR_SUCCESS;
    }
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return error;
    return readQueueOn(http, name, model);
}

namespace {

int fetchPpdOn(http_t *http, const QString &name, QByteArray *path)
{
    char file[1024];
    const int fd = cupsTempFd(file, sizeof file);
    if (fd < 0)
        return ERROR_NOT_ENOUGH_MEMORY;
    // Straight from the queue's resource on our connection: cupsGetPPD2
    // first asks where the printer lives, which costs another round trip.
    const QByteArray resource = "/printers/" + QUrl::toPercentEncoding(name) + ".ppd";
    const http_status_t status = cupsGetFd(http, resource.constData(), fd);
    close(fd);
    if (status != HTTP_STATUS_OK) {
        unlink(file);
        // A raw queue has no driver file; that is not an error of the queue.
        if (status == HTTP_STATUS_NOT_FOUND)
            return ERROR_FILE_NOT_FOUND;
        if (status == HTTP_STATUS_FORBIDDEN || status == HTTP_STATUS_UNAUTHORIZED)
            return ERROR_ACCESS_DENIED;
        return RPC_S_SERVER_UNAVAILABLE;
    }
    *path = QByteArray(file);
    return ERROR_SUCCESS;
}

int readQueueOn(http_t *http, const QString &name, QueueModel *model)
{
    static const char *const wanted[] = {
        "printer-name", "printer-make-and-model", "device-uri", "sides-supported", "sides-default",
        "print-color-mode-supported", "print-color-mode-default", "print-quality-supported",
        "print-quality-default", "orientation-requested-supported",
        "orientation-requested-default", "copies-default", "copies-supported", "printer-config-change-time"};
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(name).constData());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(wanted)), nullptr, wanted);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t *response = cupsDoRequest(http, request, "/");
    const int status = cupsLastError();
    if (!response || status > IPP_STATUS_OK_CONFLICTING) {
        ippDelete(response);
        return systemErrorFromIpp(status ? status : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE);
    }
    QueueModel m;
    auto find = [&](const char *attr) { return ippFindAttribute(response, attr, IPP_TAG_ZERO); };
    if (ipp_attribute_t *a = find("printer-name"))
        m.name = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (m.name.isEmpty())
        m.name = name;
    if (ipp_attribute_t *a = find("printer-make-and-model"))
        m.makeAndModel = QString::fromUtf8(ippGetString(a, 0, nullptr));
    if (ipp_attribute_t *a = find("device-uri"))
        m.deviceUri = uriWithoutCredentials(ippGetString(a, 0, nullptr));
    m.sidesSupported = keywords(find("sides-supported"));
    if (ipp_attribute_t *a = find("sides-default"))
        m.sidesDefault = ippGetString(a, 0, nullptr);
    m.colorModesSupported = keywords(find("print-color-mode-supported"));
    if (ipp_attribute_t *a = find("print-color-mode-default"))
        m.colorModeDefault = ippGetString(a, 0, nullptr);
    m.qualitySupported = integers(find("print-quality-supported"));
    if (ipp_attribute_t *a = find("print-quality-default"); a && ippGetValueTag(a) == IPP_TAG_ENUM)
        m.qualityDefault = ippGetInteger(a, 0);
    m.orientationsSupported = integers(find("orientation-requested-supported"));
    if (ipp_attribute_t *a = find("orientation-requested-default"); a && ippGetValueTag(a) == IPP_TAG_ENUM)
        m.orientationDefault = ippGetInteger(a, 0);
    if (ipp_attribute_t *a = find("printer-config-change-time"); a && ippGetValueTag(a) == IPP_TAG_INTEGER)
        m.configChangeTime = ippGetInteger(a, 0);
    if (ipp_attribute_t *a = find("copies-default"); a && ippGetValueTag(a) == IPP_TAG_INTEGER)
        m.copiesDefault = ippGetInteger(a, 0);
    if (ipp_attribute_t *a = find("copies-supported"); a && ippGetValueTag(a) == IPP_TAG_RANGE) {
        int upper = 0;
        m.copiesMin = ippGetRange(a, 0, &upper);
        m.copiesMax = upper;
    }
    ippDelete(response);

    if (!driverFromCache(m)) {
        QByteArray ppdPath;
        const int ppdError = fetchPpdOn(http, m.name, &ppdPath);
        if (ppdError == ERROR_SUCCESS) {
            ppd_file_t *ppd = ppdOpenFile(ppdPath.constData());
            unlink(ppdPath.constData());
            if (!ppd)
                return ERROR_UNKNOWN_PRINTER_DRIVER;
            m.hasPpd = true;
            m.pageSize = readOption(ppd, "PageSize");
            m.inputSlot = readOption(ppd, "InputSlot");
            m.duplex = readOption(ppd, "Duplex");
            m.colorModel = readOption(ppd, "ColorModel");
            m.resolution = readOption(ppd, "Resolution");
            m.quality = readOption(ppd, "cupsPrintQuality");
            ppdClose(ppd);
        } else if (ppdError != ERROR_FILE_NOT_FOUND) {
            return ppdError;
        }
        rememberDriver(m);
    }
    *model = std::move(m);
    return ERROR_SUCCESS;
}

} // namespace

int CupsSpooler::writeQueue(const QueueModel &m, const DevMode &block)
{
    m_snapshot.clear();
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return error;
    const qint32 f = block.dmFields;
    QHash<QByteArray, QByteArray> ppdDefaults; // PPD option -> choice

    ipp_t *request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(m.name).constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());

    // Each setting goes either into the PPD or as a *-default attribute,
    // never both: jobs would take some values from each.
    if (f & DM_ORIENTATION) {
        ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "orientation-requested-default",
                      block.dmOrientation == DMORIENT_LANDSCAPE ? IPP_ORIENT_LANDSCAPE : IPP_ORIENT_PORTRAIT);
    }
    if (f & DM_COPIES)
        ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_INTEGER, "copies-default", block.dmCopies);
    if (f & (DM_PAPERSIZE | DM_FORMNAME)) {
        const QList<qint16> papers = choiceConstants(m.pageSize, standardPapers(), DMPAPER_USER);
        int i = -1;
        if (f & DM_FORMNAME) {
            const QString form = QString::fromUtf8(block.formName());
            for (int k = 0; k < m.pageSize.choices.size() && i < 0; ++k) {
                if (m.pageSize.choices[k].text == form)
                    i = k;
            }
        } else {
            i = papers.indexOf(block.dmPaperSize);
        }
        if (i < 0) {
            ippDelete(request);
            return ERROR_INVALID_PARAMETER;
        }
        ppdDefaults.insert("PageSize", m.pageSize.choices[i].keyword);
    }
    if (f & DM_DEFAULTSOURCE) {
        const int i = choiceConstants(m.inputSlot, standardBins(), DMBIN_USER).indexOf(block.dmDefaultSource);
        if (i < 0) {
            ippDelete(request);
            return ERROR_INVALID_PARAMETER;
        }
        ppdDefaults.insert("InputSlot", m.inputSlot.choices[i].keyword);
    }
    if (f & DM_DUPLEX) {
        if (m.duplex.present())
            ppdDefaults.insert("Duplex", ppdDuplexChoice(block.dmDuplex));
        else
            ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "sides-default", nullptr,
                         sidesFromDuplex(block.dmDuplex));
    }
    if (f & DM_COLOR) {
        if (m.colorModel.present()) {
            QByteArray choice;
            const bool wantGray = block.dmColor == DMCOLOR_MONOCHROME;
            if (isGrayChoice(m.colorModel.defaultChoice) == wantGray)
                choice = m.colorModel.defaultChoice; // already of that kind: keep the driver's pick
            for (const PpdChoice &c : m.colorModel.choices) {
                if (choice.isEmpty() && isGrayChoice(c.keyword) == wantGray)
                    choice = c.keyword;
            }
            ppdDefaults.insert("ColorModel", choice);
        } else {
            ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-color-mode-default", nullptr,
                         block.dmColor == DMCOLOR_COLOR ? "color" : "monochrome");
        }
    }
    if (f & DM_YRESOLUTION) {
        for (const PpdChoice &c : m.resolution.choices) {
            if (parseResolution(c.keyword) == std::pair<qint32, qint32>(block.dmPrintQuality, block.dmYResolution)) {
                ppdDefaults.insert("Resolution", c.keyword);
                break;
            }
        }
    } else if (f & DM_PRINTQUALITY) {
        if (m.quality.present()) {
            for (const PpdChoice &c : m.quality.choices) {
                if (ppdQualities().value(c.keyword, 0) == block.dmPrintQuality) {
                    ppdDefaults.insert("cupsPrintQuality", c.keyword);
                    break;
                }
            }
        } else {
            ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "print-quality-default",
                          qualityToIpp(block.dmPrintQuality));
        }
    }
    if (ppdDefaults.contains("PageSize")) {
        // The page size's companions follow it, as lpadmin does.
        const QByteArray size = ppdDefaults.value("PageSize");
        ppdDefaults.insert("PageRegion", size);
        ppdDefaults.insert("ImageableArea", size);
        ppdDefaults.insert("PaperDimension", size);
    }

    ipp_t *response = nullptr;
    if (ppdDefaults.isEmpty()) {
        response = cupsDoRequest(http, request, "/admin/");
    } else {
        QByteArray original;
        if (int rc = fetchPpd(m.name, &original)) {
            ippDelete(request);
            return rc;
        }
        QFile in(QString::fromLocal8Bit(original));
        if (!in.open(QIODevice::ReadOnly)) {
            unlink(original.constData());
            ippDelete(request);
            return ERROR_FILE_NOT_FOUND;
        }
        QTemporaryFile out;
        if (!out.open()) {
            unlink(original.constData());
            ippDelete(request);
            return ERROR_NOT_ENOUGH_MEMORY;
        }
        QSet<QByteArray> written;
        while (!in.atEnd()) {
            QByteArray line = in.readLine();
            if (line.startsWith("*Default")) {
                const int colon = line.indexOf(':');
                const QByteArray key = colon > 8 ? line.mid(8, colon - 8) : QByteArray();
                if (ppdDefaults.contains(key)) {
                    line = "*Default" + key + ": " + ppdDefaults.value(key) + '\n';
                    written.insert(key);
                }
            }
            out.write(line);
        }
        // A driver file may leave an option's default out; without the line
        // the change would be dropped while the request still succeeds.
        for (const char *key : {"PageSize", "InputSlot", "Duplex", "ColorModel", "Resolution", "cupsPrintQuality"}) {
            if (ppdDefaults.contains(key) && !written.contains(key))
                out.write("*Default" + QByteArray(key) + ": " + ppdDefaults.value(key) + '\n');
        }
        in.close();
        unlink(original.constData());
        out.flush();
        response = cupsDoFileRequest(http, request, "/admin/", out.fileName().toLocal8Bit().constData());
    }
    const int status = cupsLastError();
    ippDelete(response);
    forgetDriver(m.name);
    if (status > IPP_STATUS_OK_CONFLICTING)
        return systemErrorFromIpp(status);
    return ERROR_SUCCESS;
}

int CupsSpooler::openPrinter(const QString &name, quint32, std::unique_ptr<SpoolerPrinter> *printer)
{
    printer->reset();
    if (name.isEmpty())
        return ERROR_INVALID_PRINTER_NAME;
    QueueModel model;
    if (int rc = readQueue(name, &model))
        return rc;
    *printer = std::make_unique<CupsPrinter>(*this, std::move(model));
    return ERROR_SUCCESS;
}

int CupsSpooler::deviceCapabilities(const QString &device, const QString &, DeviceCapabilities *caps)
{
    QueueModel m;
    if (int rc = readQueue(device, &m))
        return rc;
    *caps = DeviceCapabilities();
    caps->bins = choiceConstants(m.inputSlot, standardBins(), DMBIN_USER);
    for (const PpdChoice &c : m.inputSlot.choices)
        caps->binNames.append(c.text);
    caps->papers = choiceConstants(m.pageSize, standardPapers(), DMPAPER_USER);
    for (const PpdChoice &c : m.pageSize.choices)
        caps->paperNames.append(c.text);
    caps->canRotate = canRotate(m);
    caps->duplex = twoSided(m.sidesSupported);
    for (const PpdChoice &c : m.resolution.choices) {
        const auto r = parseResolution(c.keyword);
        if (r.first > 0)
            caps->resolutions.append(r);
    }
    return ERROR_SUCCESS;
}

QString CupsSpooler::defaultPrinterName()
{
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return {};
    cups_dest_t *dest = cupsGetNamedDest(http, nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

int CupsSpooler::setDefaultPrinter(const QString &name)
{
    int error = ERROR_SUCCESS;
    http_t *http = connection(&error);
    if (!http)
        return error;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(http, &dests);
    const QByteArray wanted = name.toUtf8();
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const bool match = !dests[i].instance && wanted == dests[i].name;
        dests[i].is_default = match;
        found = found || match;
    }
    int rc = ERROR_SUCCESS;
    if (!found)
        rc = ERROR_INVALID_PRINTER_NAME;
    else if (cupsSetDests2(http, count, dests) != 0)
        rc = ERROR_ACCESS_DENIED; // the profile file could not be written
    cupsFreeDests(count, dests);
    return rc;
}

std::unique_ptr<PrintSpooler> createSystemSpooler()
{
    return std::make_unique<CupsSpooler>();
}

} // namespace plist
