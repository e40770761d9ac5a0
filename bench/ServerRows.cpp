// The rows measured on a register on a PostgreSQL server: Kivaro's own work there, beside the
// same work of Kivaro's on the register file as the floor, so that the ratio is the server's
// cost over the file's.

#include "Bench.h"

#include "RegisterLocation.h"
#include "uDataModule.h"
#include "uLib.h"

namespace {
// Rows that write are left out: the register put back before each run is the file only.
const QStringList measuredOnServer{"list-fill", "member-load", "pdf-firstname"};

// The side as it stands, once the settings it was started with are seen to name the register
// kind it is meant for: a side that measured the wrong register would say nothing of it.
BenchSide on(bool server, const BenchSide& side)
{
    return {[server, work = side.work](const BenchRegister& reg) {
                const QString dataPath = GetRegistryValue(TDM::KeyPath, QStringLiteral("DataPath"));
                if (RegisterLocation(dataPath).isServer() != server)
                    qFatal("meant for a register %s, the settings name %s",
                           server ? "on a server" : "file",
                           qPrintable(RegisterLocation(dataPath).displayName()));
                return work(reg);
            },
            {}};
}
} // namespace

std::vector<BenchRow> serverRows()
{
    std::vector<BenchRow> rows;
    for (auto part : {listRows, reportRows})
        for (const BenchRow& row : part()) {
            if (!measuredOnServer.contains(row.name) || row.writes)
                continue;
            BenchRow onServer{QStringLiteral("server-") + row.name,
                              QStringLiteral("server: ") + row.what,
                              on(true, row.kivaro),
                              on(false, row.kivaro),
                              false,
                              true};
            rows.push_back(std::move(onServer));
        }
    return rows;
}
