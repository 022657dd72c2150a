#pragma once
#include "report/reportmodel.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace shopdb { class ShopConnection; }

namespace shop::labels {

/// The order on the station's screen, as the print action needs it.
struct LabelOrder
{
    QString factorNumber;    ///< CurrentFactorNumber, as on screen
    QString accountingYear;  ///< the year box, as typed
    int garmentCount = 0;    ///< garment rows on screen
    QString customerName;    ///< CurrentCustomerName
};

/// The shop's own lines on every number label.
struct ShopText
{
    QString busName;
    QString phoneNumbers;
};

/// What a `ModelNumber` makes the print action do.
enum class LabelAction { Nothing, NumberLabel, CoverLabelProgram };
LabelAction actionForModel(int modelNumber);

/// The number label of a model (0 to 3) with its texts filled for the
/// order: the shop lines, the customer and, for model 3, the count.
std::optional<shop::report::Report> numberLabelReport(int modelNumber, const LabelOrder &order, const ShopText &shop);

/// "number count year", the command line of the cover label printer.
QStringList coverLabelArguments(const LabelOrder &order);

/// A program next to `programFolder` first, then on PATH; empty when neither.
QString findProgram(const QString &name, const QString &programFolder);

struct LabelPrintResult
{
    LabelAction action = LabelAction::Nothing;
    bool ok = false;
    int sheets = 0;        ///< number labels printed (0 for an unknown order)
    qint64 processId = 0;  ///< the cover label printer that was started
    QString detail;        ///< why it failed: a refused, stopped or missing printer, for the error line
};

/// The station's print action. A label that did not print (the printer is
/// missing, stopped or refused the job) comes back as a failure with its
/// reason, for the station's error line: a clerk who sees nothing assumes
/// the label is on the bag.
class LabelPrinter
{
public:
    explicit LabelPrinter(shopdb::ShopConnection &db);

    /// Empty (the default): the default printer.
    void setPrinterName(const QString &name) { m_printerName = name; }
    /// Where "tagprinter" is looked for first; the station's own folder by default.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    LabelPrintResult print(int modelNumber, const LabelOrder &order, const ShopText &shop);

private:
    LabelPrintResult printNumberLabel(int modelNumber, const LabelOrder &order, const ShopText &shop);
    LabelPrintResult startCoverLabelPrinter(const LabelOrder &order);

    shopdb::ShopConnection &m_db;
    QString m_printerName;
    QString m_programFolder;
};

} // namespace shop::labels
