#pragma once

#include "Objects/Records/CComponentCarPhysics.h"

// Car data for tests, fuzz seeds and benchmarks: a four-wheel-drive jeep of 1,400 kg on six forward gears with
// a full torque curve (gear ratios exact in binary, so thresholds come out whole), whose values are all in the
// ranges the car model runs with.
CComponentCarPhysics MakeTestCarRecord();
