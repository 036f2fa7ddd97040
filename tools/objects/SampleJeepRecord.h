#pragma once

#include "Objects/Records/CComponentVehicleCar.h"

// The sample jeep's vehicle record: an 800 kg jeep on four wheels at its model's wheel nodes (tools/bdae/SampleJeep.h),
// a chassis box as large as its body, 1200 of engine force, 15 km/h at most, steering up to 0.5 rad at 90 degrees
// a second. Each wheel shows an object of kSampleJeepWheelTemplate; it names no gun or seat models.
CComponentVehicleCar SampleJeepData();

constexpr int32_t kSampleJeepWheelTemplate = 5122;
