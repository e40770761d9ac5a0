#include "Bench.h"

std::vector<BenchRow> reportRows()
{
    return {};
}
