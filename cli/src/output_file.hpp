// What the commands write: standard output through a buffer that keeps the
// first write error (standard_output.hpp), files besides it (plots,
// plot_file.hpp), and the texts of their failures (write_errors.hpp).
#pragma once

#include "plot_file.hpp"
#include "standard_output.hpp"
#include "write_errors.hpp"
