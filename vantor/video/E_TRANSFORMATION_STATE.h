#pragma once

namespace vantor::video {

// The driver's three transforms, kept in this order.
enum E_TRANSFORMATION_STATE : int {
    ETS_VIEW = 0,
    ETS_PROJECTION = 1,
    ETS_WORLD = 2,
    ETS_COUNT = 3,
};

} // namespace vantor::video
