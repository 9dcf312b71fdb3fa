// The parallel executor on OpenMP.

#include "parallel.hpp"

#include <omp.h>

#include <cstdint>

namespace pachisim::cli {

int availableThreads() {
    const int n = omp_get_num_procs();
    return n > 0 ? n : 1;
}

void OpenMpExecutor::forEach(std::size_t count, const std::function<void(std::size_t)>& body) {
    const auto n = static_cast<std::int64_t>(count);
#pragma omp parallel for num_threads(threads_) schedule(dynamic, 1)
    for (std::int64_t i = 0; i < n; ++i) body(static_cast<std::size_t>(i));
}

}  // namespace pachisim::cli
