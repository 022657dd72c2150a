// tagprinternum [number count]: opens the label designer on the cover label
// ("CoverLabel.fr3" in the working folder, else the built-in design) with
// the data of one order, and ends when the designer is closed.
#include "commandline.h"
#include "coverlabeljob.h"
#include "designerwindow.h"
#include "form1.h"

#include "report/templatefile.h"
#include "shared/fonts.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    const QStringList arguments = tagprinter::programArguments(argc, argv);
    const auto action = tagprinter::commandLineAction(arguments, -1);
    if (action != tagprinter::CommandLineAction::Run)
        return tagprinter::answerCommandLine(action, QStringLiteral("tagprinternum"));
    const auto request = tagprinter::parseDesignArguments(arguments);
    tagprinter::QtArguments qtArguments(argv[0]);
    QApplication app(qtArguments.argc, qtArguments.argv);
    shop::installShopFonts();

    return tagprinter::runInForm1([&] {
        QString error;
        auto label = tagprinter::prepareCoverLabel(request, QDir::currentPath(),
                                                   QCoreApplication::applicationDirPath(), &error);
        if (!label) {
            tagprinter::reportFailure(error);
            return 1;
        }
        tagprinter::designer::DesignerWindow designer(
            std::move(label->report), std::move(label->data),
            QDir::current().filePath(shop::report::coverLabelTemplateName()));
        designer.execModal();
        return 0;
    });
}
