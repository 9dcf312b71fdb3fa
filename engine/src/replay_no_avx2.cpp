// Builds for processors without AVX2 replay with the scalar kernels.

#include "replay_kernels.hpp"

namespace pachisim::replay {

const ReplayKernels* avx2ReplayKernels() { return nullptr; }

}  // namespace pachisim::replay
