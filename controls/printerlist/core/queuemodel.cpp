/*
 * Converts between a queue's driver options and server attributes, held in a QueueModel, and the
 * DevMode blocks and DeviceCapabilities that the printer records use. blockFromModel builds the
 * current settings, and capabilitiesFromModel builds the lists to pick from. The ChoiceFor
 * functions map a constant back to a driver keyword. mergeIntoModel checks a requested block
 * against the model and fills in the rest from blockFromModel. Paper and bin constants are
 * positional: element i of paperConstants or binConstants belongs to choice i of the matching
 * option, and lookups in both directions rely on that.
 */
#include "queuemodel.h"

#include "drivertables.h"
#include "systemerror.h"

#include <cups/ipp.h>

namespace plist {

// Linear search by keyword: returns the first match's position, or -1 when the choice is absent.
int PpdOption::indexOf(const QByteArray &choice) const
{
    for (int i = 0; i < choices.size(); ++i) {
        if (choices[i].keyword == choice)
            return i;
    }
    return -1;
}

namespace {

// Constants of a choice list: published ones where known, then the rest
// numbered from `userBase` in driver order, so they stay the same for as
// long as the driver does.
QList<qint16> choiceConstants(const PpdOption &option, const QHash<QByteArray, qint16> &known, qint16 userBase)
{
    // Yields exactly one constant per choice, so positions line up with option.choices. A known
    // constant already used goes to the numbered range instead: choices X, Y, Z, where X and Z are
    // both known as c and Y is unknown, give c, userBase, userBase + 1.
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

bool canRotate(const QueueModel &m)
{
    return m.orientationsSupported.contains(IPP_ORIENT_LANDSCAPE);
}

bool twoSided(const QueueModel &m)
{
    return m.sidesSupported.contains("two-sided-long-edge") || m.sidesSupported.contains("two-sided-short-edge");
}

bool hasGrayAndColor(const QueueModel &m)
{
    // With a colour option, both kinds need a matching choice; otherwise the server's supported
    // colour modes decide.
    if (m.colorModel.present())
        return !colorChoiceFor(m, DMCOLOR_MONOCHROME).isEmpty() && !colorChoiceFor(m, DMCOLOR_COLOR).isEmpty();
    return m.colorModesSupported.contains("monochrome") && m.colorModesSupported.contains("color");
}

int formIndex(const QueueModel &m, const QByteArray &formName)
{
    // Matches on display text, not keyword, because blockFromModel and mergeIntoModel store that
    // text as the form name.
    const QString form = QString::fromUtf8(formName);
    for (int k = 0; k < m.pageSize.choices.size(); ++k) {
        if (m.pageSize.choices[k].text == form)
            return k;
    }
    return -1;
}

QList<std::pair<qint32, qint32>> resolutions(const QueueModel &m)
{
    QList<std::pair<qint32, qint32>> list;
    // Keeps only pairs with a positive x and drops repeats, so two keywords for one resolution
    // give a single entry.
    for (const PpdChoice &c : m.resolution.choices) {
        const auto r = resolutionOf(c.keyword);
        if (r.first > 0 && !list.contains(r))
            list.append(r);
    }
    return list;
}

} // namespace

QList<qint16> paperConstants(const QueueModel &m)
{
    return choiceConstants(m.pageSize, standardPapers(), DMPAPER_USER);
}

QList<qint16> binConstants(const QueueModel &m)
{
    return choiceConstants(m.inputSlot, standardBins(), DMBIN_USER);
}

DevMode blockFromModel(const QueueModel &m)
{
    DevMode d;
    // Copies are always flagged; the server's default is clamped to 0..32767 so it fits the qint16
    // field.
    d.dmFields = DM_COPIES;
    d.dmCopies = qint16(qBound(0, m.copiesDefault, 32767));

    // The orientation value is filled in either way but flagged only when landscape is offered;
    // reverse landscape reads as landscape.
    if (canRotate(m))
        d.dmFields |= DM_ORIENTATION;
    d.dmOrientation = (m.orientationDefault == IPP_ORIENT_LANDSCAPE
                       || m.orientationDefault == IPP_ORIENT_REVERSE_LANDSCAPE)
                          ? DMORIENT_LANDSCAPE
                          : DMORIENT_PORTRAIT;

    // The paper and form flags follow from the option's presence alone; when the default keyword
    // is not among the choices, both values keep the DevMode defaults.
    if (m.pageSize.present()) {
        d.dmFields |= DM_PAPERSIZE | DM_FORMNAME;
        const int i = m.pageSize.indexOf(m.pageSize.defaultChoice);
        if (i >= 0) {
            d.dmPaperSize = paperConstants(m).at(i);
            d.setFormName(m.pageSize.choices[i].text.toUtf8());
        }
    }
    if (m.inputSlot.present()) {
        d.dmFields |= DM_DEFAULTSOURCE;
        const int i = m.inputSlot.indexOf(m.inputSlot.defaultChoice);
        if (i >= 0)
            d.dmDefaultSource = binConstants(m).at(i);
    }

    d.dmDuplex = DMDUP_SIMPLEX;
    // A nonzero duplex constant from the driver's default wins; otherwise the server's sides
    // default decides. Without two-sided support the value stays simplex.
    if (twoSided(m)) {
        d.dmFields |= DM_DUPLEX;
        const qint16 fromDriver = m.duplex.present() ? duplexOf(m.duplex.defaultChoice) : qint16(0);
        d.dmDuplex = fromDriver ? fromDriver : duplexFromSides(m.sidesDefault);
    }

    if (hasGrayAndColor(m))
        d.dmFields |= DM_COLOR;
    // The server hands every job its colour mode, which outranks the
    // driver's own default (a generic PDF queue is created with colour in
    // its driver file and monochrome for its jobs): report what jobs get.
    const ColorKind kind = m.colorModel.present() ? colorKindOf(m.colorModel.defaultChoice) : ColorKind::Unknown;
    if (!m.colorModeDefault.isEmpty())
        d.dmColor = m.colorModeDefault == "color" ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    else
        d.dmColor = kind == ColorKind::Color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;

    const auto dpi = resolutionOf(m.resolution.defaultChoice);
    // Resolution comes first when its default gives a positive x, with x stored in dmPrintQuality
    // and y in dmYResolution. Next comes a driver quality option, falling back to medium when its
    // default maps to 0. Last comes the server's quality, flagged only when more than one is
    // offered.
    if (m.resolution.present() && dpi.first > 0) {
        d.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
        d.dmPrintQuality = qint16(dpi.first);
        d.dmYResolution = qint16(dpi.second);
    } else if (m.quality.present()) {
        d.dmFields |= DM_PRINTQUALITY;
        const qint16 q = qualityOf(m.quality.defaultChoice);
        d.dmPrintQuality = q ? q : DMRES_MEDIUM;
    } else {
        if (m.qualitySupported.size() > 1)
            d.dmFields |= DM_PRINTQUALITY;
        d.dmPrintQuality = qualityFromIpp(m.qualityDefault);
    }
    return d;
}

DeviceCapabilities capabilitiesFromModel(const QueueModel &m)
{
    DeviceCapabilities caps;
    // Names are appended in choice order, the same order as the constants, so binNames[i] names
    // bins[i] and paperNames[i] names papers[i].
    caps.bins = binConstants(m);
    for (const PpdChoice &c : m.inputSlot.choices)
        caps.binNames.append(c.text);
    caps.papers = paperConstants(m);
    for (const PpdChoice &c : m.pageSize.choices)
        caps.paperNames.append(c.text);
    caps.canRotate = canRotate(m);
    caps.duplex = twoSided(m);
    caps.resolutions = resolutions(m);
    return caps;
}

QByteArray paperChoiceFor(const QueueModel &m, const DevMode &block)
{
    int i = -1;
    // A flagged form name decides over dmPaperSize; an empty result means nothing matched.
    if (block.dmFields & DM_FORMNAME)
        i = formIndex(m, block.formName());
    else
        i = paperConstants(m).indexOf(block.dmPaperSize);
    return i < 0 ? QByteArray() : m.pageSize.choices[i].keyword;
}

QByteArray binChoiceFor(const QueueModel &m, qint16 bin)
{
    const int i = binConstants(m).indexOf(bin);
    return i < 0 ? QByteArray() : m.inputSlot.choices[i].keyword;
}

QByteArray duplexChoiceFor(const QueueModel &m, qint16 duplex)
{
    // The default first: a driver may offer two choices of one kind.
    if (duplexOf(m.duplex.defaultChoice) == duplex)
        return m.duplex.defaultChoice;
    for (const PpdChoice &c : m.duplex.choices) {
        if (duplexOf(c.keyword) == duplex)
            return c.keyword;
    }
    return {};
}

QByteArray colorChoiceFor(const QueueModel &m, qint16 color)
{
    const ColorKind wanted = color == DMCOLOR_COLOR ? ColorKind::Color : ColorKind::Gray;
    // Already of that kind: keep the driver's pick (CMYK stays CMYK).
    if (colorKindOf(m.colorModel.defaultChoice) == wanted)
        return m.colorModel.defaultChoice;
    for (const PpdChoice &c : m.colorModel.choices) {
        if (colorKindOf(c.keyword) == wanted)
            return c.keyword;
    }
    return {};
}

QByteArray resolutionChoiceFor(const QueueModel &m, qint16 x, qint16 y)
{
    const std::pair<qint32, qint32> wanted(x, y);
    if (resolutionOf(m.resolution.defaultChoice) == wanted)
        return m.resolution.defaultChoice;
    for (const PpdChoice &c : m.resolution.choices) {
        if (resolutionOf(c.keyword) == wanted)
            return c.keyword;
    }
    return {};
}

QByteArray qualityChoiceFor(const QueueModel &m, qint16 quality)
{
    if (qualityOf(m.quality.defaultChoice) == quality)
        return m.quality.defaultChoice;
    for (const PpdChoice &c : m.quality.choices) {
        if (qualityOf(c.keyword) == quality)
            return c.keyword;
    }
    return {};
}

int mergeIntoModel(const QueueModel &m, DevMode *block)
{
    // Works on a copy: every check returns before anything is written, so *block changes only on
    // success.
    const DevMode current = blockFromModel(m);
    const qint32 wanted = block->dmFields;
    // Each requested field must be one the queue reports now; asking for DM_COLOR on a queue
    // without both gray and colour fails here.
    if ((wanted & current.dmFields) != wanted)
        return ERROR_INVALID_PARAMETER;
    DevMode merged = current;
    if (wanted & DM_ORIENTATION) {
        if (block->dmOrientation != DMORIENT_PORTRAIT && block->dmOrientation != DMORIENT_LANDSCAPE)
            return ERROR_INVALID_PARAMETER;
        merged.dmOrientation = block->dmOrientation;
    }
    if (wanted & (DM_PAPERSIZE | DM_FORMNAME)) {
        const QByteArray choice = paperChoiceFor(m, *block);
        if (choice.isEmpty())
            return ERROR_INVALID_PARAMETER;
        // The choice came from pageSize.choices, so i is always found, and the block gets that
        // choice's constant and display name.
        const int i = m.pageSize.indexOf(choice);
        merged.dmPaperSize = paperConstants(m).at(i);
        merged.setFormName(m.pageSize.choices[i].text.toUtf8());
    }
    if (wanted & DM_DEFAULTSOURCE) {
        if (binChoiceFor(m, block->dmDefaultSource).isEmpty())
            return ERROR_INVALID_PARAMETER;
        merged.dmDefaultSource = block->dmDefaultSource;
    }
    if (wanted & DM_DUPLEX) {
        if (block->dmDuplex < DMDUP_SIMPLEX || block->dmDuplex > DMDUP_HORIZONTAL
            || !m.sidesSupported.contains(sidesFromDuplex(block->dmDuplex))
            || (m.duplex.present() && duplexChoiceFor(m, block->dmDuplex).isEmpty()))
            return ERROR_INVALID_PARAMETER;
        merged.dmDuplex = block->dmDuplex;
    }
    if (wanted & DM_COLOR) {
        if (block->dmColor != DMCOLOR_MONOCHROME && block->dmColor != DMCOLOR_COLOR)
            return ERROR_INVALID_PARAMETER;
        merged.dmColor = block->dmColor;
    }
    if (wanted & DM_YRESOLUTION) {
        // A resolution pair also needs DM_PRINTQUALITY, since x travels in dmPrintQuality; 600 and
        // 300 pass only if some resolution keyword reads as (600, 300).
        if (!(wanted & DM_PRINTQUALITY)
            || resolutionChoiceFor(m, block->dmPrintQuality, block->dmYResolution).isEmpty())
            return ERROR_INVALID_PARAMETER;
        merged.dmPrintQuality = block->dmPrintQuality;
        merged.dmYResolution = block->dmYResolution;
    } else if (wanted & DM_PRINTQUALITY) {
        const qint16 q = block->dmPrintQuality;
        if (q < DMRES_HIGH || q > DMRES_DRAFT)
            return ERROR_INVALID_PARAMETER;
        // A driver whose quality is its resolution: a named quality would
        // be stored where no job reads it.
        if (current.dmFields & DM_YRESOLUTION)
            return ERROR_INVALID_PARAMETER;
        // With a driver quality option, the named quality needs a matching choice; without one,
        // the server's supported qualities decide.
        if (m.quality.present()) {
            if (qualityChoiceFor(m, q).isEmpty())
                return ERROR_INVALID_PARAMETER;
        } else if (!m.qualitySupported.contains(qualityToIpp(q))) {
            return ERROR_INVALID_PARAMETER;
        }
        merged.dmPrintQuality = q;
    }
    if (wanted & DM_COPIES) {
        if (block->dmCopies < m.copiesMin || block->dmCopies > m.copiesMax)
            return ERROR_INVALID_PARAMETER;
        merged.dmCopies = block->dmCopies;
    }
    // The result carries every field the queue reports, not only the ones requested, with
    // unrequested fields at their current values.
    merged.dmFields = current.dmFields;
    *block = merged;
    return ERROR_SUCCESS;
}

} // namespace plist
