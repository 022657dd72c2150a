/*
 * Runs a benchmark child process and measures it from outside. runChild starts the program with
 * its standard output on a pipe and times how long it takes to print its ready line. It takes the
 * peak memory the child reports on that line, then waits for the child to finish. peakKb reads the
 * same kind of figure for the current process from /proc.
 */
#include "childrun.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

// Reads the VmHWM line of /proc/self/status, and returns 0 when the file cannot be opened or the
// line is missing.
long peakKb()
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "VmHWM: %ld", &kb) == 1)
            break;
    }
    std::fclose(f);
    return kb;
}

// Uses the monotonic clock, so wall-clock changes cannot distort a measured start-up.
static double nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

ChildRun runChild(const std::vector<std::string> &argv)
{
    ChildRun run;
    int out[2];
    if (pipe(out) != 0) {
        run.error = std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end becomes standard output and the read end is closed, so the
    // child holds no read end of its own.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    const double start = nowMs();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end at once; otherwise read would never see end of file after the
    // child exits.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        run.error = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return run;
    }
    std::string buffer;
    char chunk[4096];
    bool ready = false;
    // Reading goes on past the ready line until end of file, so the child never blocks on a full
    // pipe. The ready time is taken the first time "ready" followed by a newline has arrived.
    for (;;) {
        const ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        buffer.append(chunk, size_t(n));
        const size_t at = buffer.find("ready");
        if (!ready && at != std::string::npos && buffer.find('\n', at) != std::string::npos) {
            run.readyMs = nowMs() - start;
            run.line = buffer.substr(at, buffer.find('\n', at) - at);
            ready = true;
        }
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    long rows = 0, kb = 0;
    // A line "ready 1200 51200" gives 51200 kB, reported as 50 MB. A line that does not parse
    // leaves peakMb at 0.
    if (std::sscanf(run.line.c_str(), "ready %ld %ld", &rows, &kb) == 2)
        run.peakMb = double(kb) / 1024.0;
    if (!ready)
        run.error = argv[0] + std::string(" ended without reporting ready: ") + buffer;
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.error = argv[0] + std::string(" failed after ready");
    run.ok = run.error.empty();
    return run;
}

} // namespace bench
