#pragma once

#include "tools/bdae/MeshDatabase.h"

#include <array>
#include <string>

namespace tools {

// The sample jeep's model, in the vehicle's frame (x right, y forward, z up, its origin the chassis origin): a
// painted body box, the four wheel nodes where the wheels connect, the empty named nodes a jeep-type vehicle needs
// (seats, gun pivot and platform, gun support, steering wheel, suspension arms and their dummies) and one node
// marked "HIDDEN_" (a box over the body) that the vehicle takes out of its model; and the chase camera ("camera",
// with its target "dummy_camera_target") that the player's seat takes over.
constexpr const char* kSampleJeepModel = "sample_jeep.bdae";
constexpr const char* kSampleJeepPaintTexture = "sample_jeep_paint";
// The paint's colour, a sand khaki that the courtyard shows nowhere else (its texture adds panel seams and noise).
constexpr std::array<float, 3> kSampleJeepPaint = {0.66f, 0.58f, 0.3f};
// The wheel nodes, front left, front right, rear left, rear right, at (±kSampleJeepWheelX, ±kSampleJeepWheelY,
// kSampleJeepWheelZ); the body's half extents and height.
constexpr std::array<const char*, 4> kSampleJeepWheelNodes = {"wheel_front_left", "wheel_front_right",
                                                              "wheel_rear_left", "wheel_rear_right"};
constexpr float kSampleJeepWheelX = 0.7f;
constexpr float kSampleJeepWheelY = 1.1f;
constexpr float kSampleJeepWheelZ = 0.3f;
constexpr float kSampleJeepHalfWidth = 0.7f;
constexpr float kSampleJeepHalfLength = 1.5f;
constexpr float kSampleJeepBodyBottom = 0.3f;
constexpr float kSampleJeepBodyHeight = 0.8f;
constexpr const char* kSampleJeepHiddenNode = "HIDDEN_tarp";

// The scene source; the node named by `without` (if any) is left out.
SMeshDatabaseSource SampleJeepScene(const std::string& paintTexture, const std::string& without = "");
std::string WriteSampleJeepModel(const std::string& paintTexture);

// The model of each wheel object: a dark box round the wheel's centre, its axle along x.
constexpr const char* kSampleJeepWheelModel = "sample_jeep_wheel.bdae";
SMeshDatabaseSource SampleJeepWheelScene(const std::string& paintTexture);
std::string WriteSampleJeepWheelModel(const std::string& paintTexture);

} // namespace tools
