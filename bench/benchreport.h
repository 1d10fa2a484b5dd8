#pragma once
// Timing and reporting for the benchmarks.

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <QWidget>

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

// The control named `name` in `window`, as the tests find it.
template <typename T>
T *control(QWidget *window, const char *name)
{
    return window->findChild<T *>(QLatin1String(name));
}

} // namespace BenchReport
