// Must not compile: the engine makes its output driver with sonq::New and ends it with sonq::Delete, so a
// plain delete would free memory the heap never gave (tests/sonq/CMakeLists.txt expects the refusal).
#include "sonq/src/DriverCallback.h"

void ReleaseWithPlainDelete(sonq::DriverCallback* driver) {
    delete driver;
}
