#pragma once

#include "uDataModule.h"

#include <functional>
#include <QStringList>

// The register the settings name, open for the dues ledger's reads and writes.
class Ledger
{
public:
    Ledger();
    TDM& dm() { return m_dm; }

private:
    TDM m_dm;
};

// A member's identifier as typed; throws Dues::DuesError when it is no member's number.
int memberIdOf(const QString& text);

// What an import of dues payments wrote.
struct DuesImport
{
    qint64 imported = 0;
    // The first payments that count towards later years, each "line N: notice.", then how many
    // more there were.
    QStringList notices;
};

// Records the payments a CSV file lists in the register the settings name: the file is read one
// row at a time, and each row written as it comes, all in one transaction that is rolled back
// when any row is refused, so that a file of any size takes the memory of a row. linesRead is told
// how many lines have been read as the reading goes on. Throws CommandError naming the first
// refused rows with their lines (nothing was written then), or a header it cannot use.
DuesImport importDuesPayments(const QString& path, const std::function<void(qint64)>& linesRead);
