/*
 * Turns a label model number into one of three print actions and carries it out for the order on
 * screen. actionForModel picks the action, and LabelPrinter::print dispatches on it. For a number
 * label, the order's factor numbers are read from the shop database into a data set, the design is
 * filled through numberLabelReport, and the result goes to the configured printer. For a cover
 * label, findProgram locates tagprinter, which is started detached with coverLabelArguments. Each
 * path reports through a LabelPrintResult (ok, sheets, processId, detail), and a model with no
 * action comes back as ok with nothing done.
 */
#include "labelprintaction.h"

#include "db/shopstatements.h"
#include "report/designs.h"
#include "report/renderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace shop::labels {

namespace {
// Line break placed between the two lines of a label text, e.g. between the shop name and the
// phone numbers.
const QString kCrLf = QStringLiteral("\r\n");
}

LabelAction actionForModel(int modelNumber)
{
    // Models 0 to 3 are number labels, 10 starts the cover label program, and every other value
    // does nothing, e.g. 4, 9 and -1 all give Nothing.
    if (modelNumber >= 0 && modelNumber <= 3)
        return LabelAction::NumberLabel;
    if (modelNumber == 10)
        return LabelAction::CoverLabelProgram;
    return LabelAction::Nothing;
}

std::optional<report::Report> numberLabelReport(int modelNumber, const LabelOrder &order, const ShopText &shop)
{
    // A model without a design gives nullopt before any text is built, e.g. model 4.
    auto r = report::numberLabelDesign(modelNumber);
    if (!r)
        return std::nullopt;
    // Used only by models 2 and 3: the customer prefix and name on the first line, then the shop
    // name and phones joined by a space on the second.
    const QString description = QStringLiteral("مشترک : ") + order.customerName + kCrLf + shop.busName
                              + QLatin1Char(' ') + shop.phoneNumbers;
    // Each model fills only the objects its design has: 0 the shop lines, 1 also LblName, 2 the
    // customer description, and 3 also the count, e.g. 5 garments become " 5 عدد ".
    switch (modelNumber) {
    case 0:
        r->setText(QStringLiteral("lblDescription"), shop.busName + kCrLf + shop.phoneNumbers);
        break;
    case 1:
        r->setText(QStringLiteral("lblDescription"), shop.busName + kCrLf + shop.phoneNumbers);
        r->setText(QStringLiteral("LblName"), order.customerName);
        break;
    case 2:
        r->setText(QStringLiteral("lblDescription"), description);
        break;
    case 3:
        r->setText(QStringLiteral("lblDescription"), description);
        r->setText(QStringLiteral("Label7"), QLatin1Char(' ') + QString::number(order.garmentCount) + QStringLiteral(" عدد "));
        break;
    }
    return r;
}

QStringList coverLabelArguments(const LabelOrder &order)
{
    // The order is positional for tagprinter, e.g. factor 1234567, 5 garments and year 03 give
    // {"1234567", "5", "03"}.
    return {order.factorNumber, QString::number(order.garmentCount), order.accountingYear};
}

QString findProgram(const QString &name, const QString &programFolder)
{
    // An empty folder would make this path relative to the current directory, so the isEmpty test
    // sends that case straight to PATH.
    const QFileInfo beside(QDir(programFolder).filePath(name));
    if (!programFolder.isEmpty() && beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    // QStandardPaths::findExecutable returns an empty string when nothing is found, and callers
    // take that as missing.
    return QStandardPaths::findExecutable(name);
}

LabelPrinter::LabelPrinter(shopdb::ShopConnection &db) : m_db(db)
{
}

LabelPrintResult LabelPrinter::print(int modelNumber, const LabelOrder &order, const ShopText &shop)
{
    // The Nothing case falls through to a result that is ok, with no action, zero sheets and no
    // process.
    switch (actionForModel(modelNumber)) {
    case LabelAction::NumberLabel: return printNumberLabel(modelNumber, order, shop);
    case LabelAction::CoverLabelProgram: return startCoverLabelPrinter(order);
    case LabelAction::Nothing: break;
    }
    LabelPrintResult none;
    none.ok = true;
    return none;
}

LabelPrintResult LabelPrinter::printNumberLabel(int modelNumber, const LabelOrder &order, const ShopText &shop)
{
    LabelPrintResult result;
    result.action = LabelAction::NumberLabel;
    // The order key is year, dash, number, e.g. year 03 and number 1234 give "03-1234".
    const auto rows = shopdb::statements::selectOrderNumberForLabel(
            m_db, order.accountingYear + QLatin1Char('-') + order.factorNumber);
    // A failed query comes back as ok false with the database error as detail, and nothing is
    // printed.
    if (!rows.ok()) {
        result.detail = rows.error();
        return result;
    }
    // One text column, FactorNumber, filled with one row per returned row.
    report::DataSet data(QString(), {QStringLiteral("FactorNumber")});
    for (int r = 0; r < rows.size(); ++r)
        data.appendRow({rows.text(r, QStringLiteral("FactorNumber"))});
    const auto label = numberLabelReport(modelNumber, order, shop);
    // An order that is not there has no row, and a section per row prints nothing.
    const auto printed = report::print(*label, &data, m_printerName);
    // The renderer's outcome passes through unchanged, so a refused or stopped printer arrives as
    // ok false with its error.
    result.ok = printed.ok;
    result.sheets = printed.sheets;
    result.detail = printed.error;
    return result;
}

LabelPrintResult LabelPrinter::startCoverLabelPrinter(const LabelOrder &order)
{
    LabelPrintResult result;
    result.action = LabelAction::CoverLabelProgram;
    // With no program folder set, the station's own directory is searched before PATH.
    const QString folder = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    const QString program = findProgram(QStringLiteral("tagprinter"), folder);
    if (program.isEmpty()) {
        // The message names the folder that was searched, so the error line shows where tagprinter
        // was expected.
        result.detail = QStringLiteral("tagprinter was found neither in %1 nor on PATH").arg(folder);
        return result;
    }
    // The label printer finds its template in the station's working folder.
    result.ok = QProcess::startDetached(program, coverLabelArguments(order), QDir::currentPath(), &result.processId);
    if (!result.ok)
        result.detail = QStringLiteral("%1 could not be started").arg(program);
    return result;
}

} // namespace shop::labels
