#pragma once
// Timing and reporting for the benchmarks.

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <QWidget>

#include <ctime>

namespace BenchReport {

template <typename Step>
double milliseconds(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}

inline void report(const QString &what, double ms, const QString &detail = QString())
{
    QTextStream out(stdout);
    out << what << ": " << QString::number(ms, 'f', 1) << " ms" << detail << "\n";
}

// Wall-clock and processor time of a step: on a machine shared with other work the
// processor time tells what the step costs with a core to itself.
struct Cost {
    double wall = 0;
    double processor = 0;
};

inline double processorMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <typename Step>
Cost timed(Step step)
{
    const double processorStart = processorMilliseconds();
    const double wall = milliseconds(step);
    return Cost{wall, processorMilliseconds() - processorStart};
}

inline void report(const QString &what, const Cost &cost, const QString &detail = QString())
{
    QTextStream out(stdout);
    out << what << ": " << QString::number(cost.wall, 'f', 1) << " ms (processor "
        << QString::number(cost.processor, 'f', 1) << " ms)" << detail << "\n";
}

// Runs the windows without a screen unless the caller chose a platform, before the
// application is made.
inline void offscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The control named `name` in `window`, as the tests find it.
template <typename T>
T *control(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

} // namespace BenchReport
