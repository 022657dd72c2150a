/*
 * Hosts one print run that can also work without a display: the program's arguments are copied out
 * before Qt sees them, Qt's offscreen platform is chosen when no display variable is set, and the
 * job runs inside the event loop of a minimised window.
 */
#include "form1.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace tagprinter {

QStringList programArguments(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

void useOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int runInForm1(const std::function<int()> &formShow)
{
    QWidget form;
    form.setObjectName(QStringLiteral("Form1"));
    form.setWindowTitle(QStringLiteral("Form1"));
    form.setGeometry(192, 122, 1088, 563);
    int status = 0;
    // Zero delay: the job starts only once exec() is looping, and quit() then ends exec().
    QTimer::singleShot(0, &form, [&] {
        status = formShow();
        form.close();
        QCoreApplication::quit();
    });
    form.showMinimized();
    QApplication::exec();
    return status;
}

} // namespace tagprinter
