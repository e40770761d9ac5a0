#pragma once

#include "uDataModule.h"

#include <QPair>
#include <QVector>

// Writes each of the six tables of the register named by the settings to folder/<table>.csv: UTF-8
// with a byte-order mark (so that spreadsheets read it as such), RFC 4180 quoting, a header row,
// dates as stored (ISO), texts always in quotes so that an empty text and no value differ.
// Replaces existing files only when force is set. Returns the rows written per table.
QVector<QPair<QString, int>> exportRegister(const TPermissions& settings, const QString& folder,
                                            bool force);
