#pragma once

#include "tools/objects/CObjectLibraryWriter.h"

#include <string>

namespace tools {

// A loose crate of the sample level: a metal box that the player's shots push about (a physics object, its body
// the stand-in round the model's box). It sits on the courtyard's crate behind the start on the right, at the
// height of the player's eye, out of the start's view.
constexpr int kSampleCrateTemplate = 5007;
constexpr int kSampleCrateId = 430;
constexpr const char* kSampleCrateModel = "sample_crate.bdae";
// Its edge (units) and the place of its centre against the start (x right, y ahead, z up).
constexpr float kSampleCrateSize = 0.8f;
constexpr float kSampleCrateRight = 4.2f;
constexpr float kSampleCrateAhead = -4.2f;
constexpr float kSampleCrateHeight = 1.2f + kSampleCrateSize * 0.5f;

CObjectLibraryWriter::STemplate SampleCrateTemplate();
// The model: the box centred on its node's origin (where the body stands), in the level's metal texture.
std::string WriteSampleCrateModel(const std::string& texture);

} // namespace tools
