// Must not compile: a stream made with plain new would be ended by sonq::Delete, which gives its memory to
// the engine's allocator (tests/sonq/CMakeLists.txt expects the refusal).
#include "sonq/src/StreamMemory.h"

sonq::Stream* MakeWithPlainNew(const sonq::StreamMemoryParams& params) {
    return new sonq::StreamMemory(&params);
}
