/*
 * Decides what a tagprinter command line asks for and answers the requests that need no work. Help
 * and version are recognised only as the first argument, before the argument count is checked;
 * answerCommandLine prints the matching text and gives the exit status, leaving Run to the caller.
 */
#include "commandline.h"

#include <cstdio>

namespace tagprinter {

CommandLineAction commandLineAction(const QStringList &arguments, int maxArguments)
{
    if (!arguments.isEmpty()) {
        const QString &first = arguments.first();
        if (first == QLatin1String("--help") || first == QLatin1String("-h"))
            return CommandLineAction::Help;
        if (first == QLatin1String("--version"))
            return CommandLineAction::Version;
    }
    // A negative limit allows any number; with a limit of 3, four arguments are Bad, while --help
    // followed by anything is still Help.
    if (maxArguments >= 0 && arguments.size() > maxArguments)
        return CommandLineAction::Bad;
    return CommandLineAction::Run;
}

QString usage(const QString &program)
{
    // Any program name other than tagprinternum gets the tagprinter text.
    if (program == QLatin1String("tagprinternum"))
        return QStringLiteral(
                "usage: tagprinternum [NUMBER COUNT]\n"
                "Opens the cover label designer on order NUMBER with the garment count COUNT\n"
                "(order 1, count 1 when either is missing) and saves CoverLabel.fr3 in the\n"
                "working folder.\n"
                "  -h, --help   show this text\n"
                "  --version    show the version\n");
    return QStringLiteral(
            "usage: tagprinter NUMBER COUNT YEAR\n"
            "Prints the cover label of order YEAR-NUMBER with the garment count COUNT on\n"
            "the default printer, from CoverLabel.fr3 in the working folder or the\n"
            "built-in design. Without arguments it does nothing.\n"
            "  -h, --help   show this text\n"
            "  --version    show the version\n");
}

int answerCommandLine(CommandLineAction action, const QString &program)
{
    switch (action) {
    case CommandLineAction::Run:
        return 0;
    case CommandLineAction::Help:
        std::fputs(usage(program).toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLineAction::Version:
        std::printf("%s %s\n", program.toLocal8Bit().constData(), SHOP_VERSION);
        return 0;
    case CommandLineAction::Bad:
        // Exit status 2 with the usage on stderr, so a script sees the failure.
        std::fprintf(stderr, "%s: too many arguments\n%s", program.toLocal8Bit().constData(),
                     usage(program).toLocal8Bit().constData());
        return 2;
    }
    // Reached only for a value outside the enum's four cases.
    return 2;
}

} // namespace tagprinter
