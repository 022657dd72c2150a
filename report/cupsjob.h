#pragma once
#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

// Sending a finished PDF to a CUPS queue and finding out what became of it.
// Qt's own print engine hands the job to CUPS and never says whether it was
// taken, so a refused label looked printed.
namespace shop::report::cupsjob {

/// The default queue of CUPS (lpoptions, then the server's); empty when none.
QString defaultDestination();

/// Why the queue cannot take a job now (missing, not accepting, stopped);
/// empty when it can.
QString queueProblem(const QString &printer);

/// The `media` value that gives a sheet of `sizeMm` on the queue: a paper
/// the driver has at that size, else a custom size when the driver takes
/// free sizes, else a paper within a point of it. Nothing when the driver
/// has neither.
std::optional<QString> mediaFor(const QString &printer, const QSizeF &sizeMm);

struct Outcome
{
    bool ok = false;
    int jobId = 0;
    QString error;
};

/// Submits the PDF and waits a moment for the job to complete, fail or
/// stay queued. Refused (no job), cancelled or aborted jobs and a queue that
/// stopped on the job are failures; a job still waiting or printing when
/// the moment is over counts as accepted.
Outcome submitPdf(const QString &printer, const QString &pdfPath, const QString &title, const QString &media,
                  int copies, int waitMs = 1500);

} // namespace shop::report::cupsjob
