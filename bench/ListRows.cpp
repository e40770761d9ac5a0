#include "Bench.h"

std::vector<BenchRow> listRows()
{
    return {};
}
