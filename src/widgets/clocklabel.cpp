/*
 * Shows the local date in the locale's long form and then the 24-hour time, refreshed by a
 * one-second timer that calls tick.
 */
#include "clocklabel.h"

#include <QDateTime>
#include <QLocale>

ClockLabel::ClockLabel(QWidget *parent) : QLabel(parent)
{
    setAccessibleName(QStringLiteral("时钟"));
    connect(&m_timer, &QTimer::timeout, this, &ClockLabel::tick);
    m_timer.start(1000);
    // Fills the text at once, so the label is not blank during the first second.
    tick();
}

QString ClockLabel::textFor(const QDateTime &moment)
{
    const QLocale locale;
    return locale.toString(moment.date(), QLocale::LongFormat) + QLatin1Char(' ')
           + moment.time().toString(QStringLiteral("HH:mm:ss"));
}

void ClockLabel::tick() { setText(textFor(QDateTime::currentDateTime())); }
