/*
 * Each thread has its own pair, constant-initialized to none pending.
 */
#include "textio/io_error.h"

namespace gauss {

thread_local constinit std::int32_t pendingIoError = 0;
thread_local constinit IoCodeOrigin pendingIoErrorOrigin = IoCodeOrigin::Program;

} // namespace gauss
