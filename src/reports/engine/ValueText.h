#pragma once

#include <QString>
#include <QVariant>

namespace report {

// The plain text form in which every value prints: dates as MM/DD/YYYY (a date with a time of day
// also shows the time), "True"/"False", numbers in decimal, nothing for no value.
QString textOf(const QVariant& value);

} // namespace report
