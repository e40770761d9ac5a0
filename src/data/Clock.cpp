/*
 * Keeps one process-wide moment that now() returns while it is valid; otherwise now() returns the
 * current time, and release() clears it.
 */
#include "Clock.h"

namespace {
QDateTime& fixedMoment()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime Clock::now()
{
    return fixedMoment().isValid() ? fixedMoment() : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime& moment)
{
    fixedMoment() = moment;
}

void Clock::release()
{
    fixedMoment() = QDateTime();
}
