#include "cupsjob.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cups/cups.h>
// The PPD is still where a queue says which paper sizes and free sizes its
// driver takes; CUPS marks that API deprecated without a replacement that
// reports custom size ranges reliably (cupsGetDestMediaBySize misses them).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <cups/ppd.h>

namespace shop::report::cupsjob {

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
// A paper the driver names at the label's size, give or take rounding to
// its own unit (the PPD's 283 x 142 pt for 100 x 50 mm).
constexpr double kExactPoints = 0.15;
constexpr double kNearPoints = 1.0;

struct Dest
{
    cups_dest_t *dest = nullptr;
    explicit Dest(const QString &name)
        : dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.isEmpty() ? nullptr : name.toUtf8().constData(), nullptr))
    {
    }
    ~Dest() { cupsFreeDests(dest ? 1 : 0, dest); }
    Dest(const Dest &) = delete;
    Dest &operator=(const Dest &) = delete;
    QString option(const char *key) const
    {
        return dest ? QString::fromUtf8(cupsGetOption(key, dest->num_options, dest->options)) : QString();
    }
};

struct Ppd
{
    ppd_file_t *ppd = nullptr;
    explicit Ppd(const QString &printer)
    {
        const char *file = cupsGetPPD2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData());
        if (!file)
            return;
        ppd = ppdOpenFile(file);
        QFile::remove(QString::fromLocal8Bit(file));
    }
    ~Ppd()
    {
        if (ppd)
            ppdClose(ppd);
    }
    Ppd(const Ppd &) = delete;
    Ppd &operator=(const Ppd &) = delete;
};

QString number(double v)
{
    QString s = QString::number(v, 'f', 3);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s;
}

const ppd_size_t *presetWithin(const ppd_file_t *ppd, double widthPt, double heightPt, double tolerance)
{
    for (int i = 0; i < ppd->num_sizes; ++i) {
        const ppd_size_t &s = ppd->sizes[i];
        if (qstrcmp(s.name, "Custom") != 0 && qAbs(s.width - widthPt) <= tolerance
            && qAbs(s.length - heightPt) <= tolerance)
            return &s;
    }
    return nullptr;
}

struct JobState
{
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    QString reasons;
    QString message;
};

std::optional<JobState> jobState(int jobId)
{
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    static const char *const wanted[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response)
        return std::nullopt;
    std::optional<JobState> result;
    if (ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        JobState s;
        if (ipp_attribute_t *a = ippFindAttribute(response, "job-state", IPP_TAG_ENUM))
            s.state = ipp_jstate_t(ippGetInteger(a, 0));
        if (ipp_attribute_t *a = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD)) {
            QStringList reasons;
            for (int i = 0; i < ippGetCount(a); ++i)
                reasons << QString::fromUtf8(ippGetString(a, i, nullptr));
            s.reasons = reasons.join(QLatin1String(", "));
        }
        if (ipp_attribute_t *a = ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
            s.message = QString::fromUtf8(ippGetString(a, 0, nullptr));
        result = s;
    }
    ippDelete(response);
    return result;
}

QString why(const JobState &s)
{
    const QString detail = !s.message.isEmpty() ? s.message : s.reasons;
    return detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail);
}

} // namespace

QString defaultDestination()
{
    const Dest d{QString()};
    return d.dest ? QString::fromUtf8(d.dest->name) : QString();
}

QString queueProblem(const QString &printer)
{
    const Dest d(printer);
    if (!d.dest)
        return QStringLiteral("The printer \"%1\" does not exist.").arg(printer);
    if (d.option("printer-is-accepting-jobs") == QLatin1String("false"))
        return QStringLiteral("The printer \"%1\" is not accepting jobs.").arg(printer);
    // A stopped queue would take the label and hold it: the clerk would
    // print it again, and both would come out once the queue is started.
    if (d.option("printer-state").toInt() == IPP_PSTATE_STOPPED) {
        const QString reasons = d.option("printer-state-reasons");
        return QStringLiteral("The printer \"%1\" is stopped%2.")
                .arg(printer, reasons.isEmpty() || reasons == QLatin1String("none")
                                      ? QString() : QStringLiteral(" (%1)").arg(reasons));
    }
    return {};
}

std::optional<QString> mediaFor(const QString &printer, const QSizeF &sizeMm)
{
    const double w = sizeMm.width() * kPointsPerMm;
    const double h = sizeMm.height() * kPointsPerMm;
    // In points, the unit of the driver: CUPS' filters cut a custom size to
    // whole points, and 98.425 mm (5580 twips) would come out as 278.99 and
    // so 278 pt instead of 279.
    const QString custom = QStringLiteral("Custom.%1x%2").arg(number(w), number(h));
    const Ppd p(printer);
    // A queue without a driver file (a raw or driverless queue) is told the
    // size and decides itself.
    if (!p.ppd)
        return custom;
    if (const ppd_size_t *s = presetWithin(p.ppd, w, h, kExactPoints))
        return QString::fromUtf8(s->name);
    if (p.ppd->variable_sizes && w >= p.ppd->custom_min[0] && w <= p.ppd->custom_max[0]
        && h >= p.ppd->custom_min[1] && h <= p.ppd->custom_max[1])
        return custom;
    if (const ppd_size_t *s = presetWithin(p.ppd, w, h, kNearPoints))
        return QString::fromUtf8(s->name);
    return std::nullopt;
}

Outcome submitPdf(const QString &printer, const QString &pdfPath, const QString &title, const QString &media,
                  int copies, int waitMs)
{
    Outcome out;
    cups_option_t *options = nullptr;
    int count = 0;
    count = cupsAddOption("media", media.toUtf8().constData(), count, &options);
    count = cupsAddOption("copies", QByteArray::number(copies).constData(), count, &options);
    // A label printed smaller "to fit" is a wasted label.
    count = cupsAddOption("print-scaling", "none", count, &options);
    count = cupsAddOption("fit-to-page", "false", count, &options);
    out.jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, printer.toUtf8().constData(), pdfPath.toLocal8Bit().constData(),
                               title.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (out.jobId <= 0) {
        out.error = QStringLiteral("The printer \"%1\" refused the job: %2")
                            .arg(printer, QString::fromUtf8(cupsLastErrorString()));
        return out;
    }
    QDeadlineTimer deadline(waitMs);
    for (;;) {
        const auto s = jobState(out.jobId);
        if (s && s->state == IPP_JSTATE_COMPLETED)
            break;
        // A stopped job waits for someone to restart it at the server: for
        // the clerk it did not print, as much as an aborted one.
        if (s && (s->state == IPP_JSTATE_CANCELED || s->state == IPP_JSTATE_ABORTED || s->state == IPP_JSTATE_STOPPED)) {
            const QString what = s->state == IPP_JSTATE_ABORTED   ? QStringLiteral("aborted")
                               : s->state == IPP_JSTATE_STOPPED   ? QStringLiteral("stopped")
                                                                  : QStringLiteral("cancelled");
            out.error = QStringLiteral("The printer \"%1\" %2 the job%3.").arg(printer, what, why(*s));
            return out;
        }
        if (deadline.hasExpired()) {
            // Still queued or printing: fine, unless the queue stopped on it.
            const QString problem = queueProblem(printer);
            if (!problem.isEmpty()) {
                out.error = problem;
                return out;
            }
            break;
        }
        QThread::msleep(40);
    }
    out.ok = true;
    return out;
}

} // namespace shop::report::cupsjob

#pragma GCC diagnostic pop
