#pragma once

#include "queuemodel.h"
#include "spooler.h"

namespace plist {

class CupsSpooler;

// An open CUPS queue: the model read when it was opened (its driver
// options read when first needed, if listing did not have them), checks
// against it, and stores through the spooler.
class CupsPrinter final : public SpoolerPrinter
{
public:
    CupsPrinter(CupsSpooler &spooler, QueueModel model);

    int getPrinter(PrinterInfo *info) override;
    int describe(PrinterInfo *info) override;
    int documentProperties(DevMode *out) override;
    int mergeDocumentProperties(DevMode *block) override;
    int setPrinter(PrinterInfo *info) override;
    int enumForms(QStringList *names) override;

private:
    int ensureDriver();

    CupsSpooler &m_spooler;
    QueueModel m_model;
};

} // namespace plist
