#pragma once
#include <QStringList>
#include <functional>

namespace tagprinter {

/// The arguments after the program name, taken before Qt reads its own
/// options, so an order number can never be mistaken for one.
QStringList programArguments(int argc, char **argv);

/// Qt's own options (-platform, -style, ...) must never be read from an
/// order number or a count: the application gets the program name only.
struct QtArguments
{
    explicit QtArguments(char *program) : argv{program, nullptr} {}
    int argc = 1;
    char *argv[2];
};

/// Without a display (started from a service or a terminal) the program
/// still prints: Qt then runs on its offscreen platform and failures go to
/// stderr only.
void useOffscreenWithoutDisplay();

/// Shows the blank window "Form1" (minimised, as the station starts it),
/// runs `formShow` once the window is up, closes the window and returns the
/// exit status `formShow` gave. Needs a QApplication.
int runInForm1(const std::function<int()> &formShow);

} // namespace tagprinter
