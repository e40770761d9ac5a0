#pragma once

#include <QDateTime>

// Every reading of "now" goes through here so that tests can fix the moment.
namespace Clock {
QDateTime now();
void setFixed(const QDateTime& moment);
void release();
} // namespace Clock
