#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct RunResult
{
    /// -1 when the program did not start, crashed or ran past its time.
    int exitCode = -1;
    QString out;
    QString err;
    bool ok() const { return exitCode == 0; }
    /// Both channels, for a failure message.
    QString output() const { return out + err; }
};

/// Runs a program to its end (lpadmin, lpoptions, a probe, a script).
/// An empty environment means this process's own.
RunResult run(const QString &program, const QStringList &args, const QProcessEnvironment &env = {},
              int timeoutMs = 60000);

} // namespace testsupport
