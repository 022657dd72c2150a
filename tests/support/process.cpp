/*
 * Runs a child program to its end, allowing the time limit once for starting and again for
 * finishing, and gathers both output channels into a RunResult whose exitCode stays -1 unless the
 * program exits normally.
 */
#include "process.h"

#include <QProcess>

namespace testsupport {

RunResult run(const QString &program, const QStringList &args, const QProcessEnvironment &env, int timeoutMs)
{
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    p.start(program, args);
    RunResult r;
    if (!p.waitForStarted(timeoutMs)) {
        r.err = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return r;
    }
    // A run past its time is killed and given five more seconds, so whatever it wrote can still be
    // read below.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = QStringLiteral("%1 did not end within %2 ms\n").arg(program).arg(timeoutMs);
    } else if (p.exitStatus() == QProcess::NormalExit) {
        r.exitCode = p.exitCode();
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err += QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace testsupport
