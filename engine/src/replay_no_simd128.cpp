// The engine without SIMD128 replays with the scalar kernels at that level.
// The page's SIMD module links replay_simd128.cpp in place of this file.

#include "replay_kernels.hpp"

namespace pachisim::replay {

const ReplayKernels* simd128ReplayKernels() { return nullptr; }

}  // namespace pachisim::replay
