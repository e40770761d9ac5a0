#pragma once

#include "Clock.h"
#include "TestRegister.h"
#include "uDataModule.h"

#include <optional>

// A throw-away register opened by the data module DM, with "now" fixed at
// 12/14/2025 9:05:00 AM. The Reports setting names the folder given, or the register's own.
struct OpenRegister
{
    TestRegister reg;
    TDM dm;

    explicit OpenRegister(const std::optional<QString>& reports = std::nullopt)
    {
        dm.OnCreate([this, reports](const QString&, const QString& name) {
            if (name == QLatin1String("DataPath"))
                return reg.databasePath();
            if (name == QLatin1String("Documents"))
                return reg.documentsPath();
            if (name == QLatin1String("Reports") && reports)
                return *reports;
            return reg.root();
        });
        DM = &dm;
        Clock::setFixed(QDateTime(QDate(2025, 12, 14), QTime(9, 5, 0)));
    }

    ~OpenRegister()
    {
        DM = nullptr;
        Clock::release();
    }
};
