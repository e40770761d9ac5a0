#include "Bench.h"

std::vector<BenchRow> adminRows()
{
    return {};
}
