// tagprinter number count year: prints the cover label of one order on the
// default printer and ends. Started by the counter station for label model 10.
#include "commandline.h"
#include "coverlabeljob.h"
#include "form1.h"

#include "report/renderer.h"
#include "shared/fonts.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    const QStringList arguments = tagprinter::programArguments(argc, argv);
    // Help, version and wrong argument counts are answered here, before QApplication exists or the
    // registry is read.
    const auto action = tagprinter::commandLineAction(arguments, 3);
    if (action != tagprinter::CommandLineAction::Run)
        return tagprinter::answerCommandLine(action, QStringLiteral("tagprinter"));
    const auto request = tagprinter::parsePrintArguments(arguments);
    // With no arguments there is no request: the program ends with status 0 and prints nothing.
    if (!request)
        return 0;
    tagprinter::useOffscreenWithoutDisplay();
    // QApplication gets only the program name, so an argument like -platform stays an order
    // argument.
    tagprinter::QtArguments qtArguments(argv[0]);
    QApplication app(qtArguments.argc, qtArguments.argv);
    shop::installShopFonts();

    // The lambda's return value becomes the exit status: 1 after reportFailure when the label
    // can't be prepared or the print fails, 0 when it printed.
    return tagprinter::runInForm1([&] {
        QString error;
        const auto label = tagprinter::prepareCoverLabel(*request, QDir::currentPath(),
                                                         QCoreApplication::applicationDirPath(), &error);
        if (!label) {
            tagprinter::reportFailure(error);
            return 1;
        }
        const auto printed = shop::report::print(label->report, &label->data);
        if (!printed.ok) {
            tagprinter::reportFailure(printed.error);
            return 1;
        }
        return 0;
    });
}
