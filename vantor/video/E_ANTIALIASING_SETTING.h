#pragma once

#include <cstdint>

namespace vantor::video {

// Antialiasing of a render target: -1 takes the application's setting; 1 asks for two samples, 2 and 3
// for four; anything else none.
enum E_ANTIALIASING_SETTING : int32_t {
    EAAS_APPLICATION = -1,
    EAAS_NONE = 0,
    EAAS_2_SAMPLES = 1,
    EAAS_4_SAMPLES = 2,
};

} // namespace vantor::video
