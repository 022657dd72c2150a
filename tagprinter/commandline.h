#pragma once
#include <QStringList>

namespace tagprinter {

/// What a command line asks before anything else happens: the options are
/// looked at only as the first argument, so any other text is an order
/// number or a count, whatever it looks like.
enum class CommandLineAction { Run, Help, Version, Bad };

/// `maxArguments`: more than that is a bad command line (-1: any number,
/// the rest ignored).
CommandLineAction commandLineAction(const QStringList &arguments, int maxArguments);

/// Usage of a build ("tagprinter" or "tagprinternum"), for --help and for
/// a bad command line.
QString usage(const QString &program);

/// Answers --help, --version or a bad command line on stdout/stderr and
/// gives the exit status; nothing for Run, which the caller carries on with.
int answerCommandLine(CommandLineAction action, const QString &program);

} // namespace tagprinter
