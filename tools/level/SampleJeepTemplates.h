#pragma once

#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentTrigger.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <string>

namespace tools {

// The sample level's jeep: the sample jeep's model and vehicle record, standing in the courtyard right of the start
// (beside the player's line to the dummy) and facing the gate of the back wall, with a use volume along its side
// that faces the start (its door). A trigger at that door waits until the player stands in the use volume, puts the
// player into the driver's seat (Vehicle_Activate(0)) and then prints kSampleJeepMovedLine once the jeep is
// kSampleJeepMoveDistance units from where it stood.
constexpr int kSampleJeepTemplate = 5120;
constexpr int kSampleDoorTriggerTemplate = 5121;
constexpr int kSampleJeepId = 440;
constexpr int kSampleDoorTriggerId = 303;
// Its origin against the start (x right, y ahead, z up); it faces -y.
constexpr float kSampleJeepRight = 2.7f;
constexpr float kSampleJeepAhead = 1.3f;
constexpr float kSampleJeepHeight = 0.7f;
constexpr float kSampleJeepMoveDistance = 20.0f;
constexpr const char* kSampleJeepMovedLine = "sample: jeep moved";

CObjectLibraryWriter::STemplate SampleJeepTemplate();
// The pooled object each of the jeep's wheels shows (kSampleJeepWheelTemplate).
CObjectLibraryWriter::STemplate SampleJeepWheelTemplate();
// A trigger of the door's size (its box its own, 1.0 across, 1.8 along, 4 high).
CObjectLibraryWriter::STemplate SampleDoorTriggerTemplate();
void AddSampleJeepTemplates(CObjectLibraryWriter& library);
// The jeep's placement and the door trigger with its hook.
CComponentBase SampleJeepPlacement();
CComponentTrigger SampleDoorTrigger();
// The door trigger of a co-op match: on each device the hook waits (up to kSampleCoopDoorWaitMs) until that
// device's own player stands at the door, then puts it into a seat once: the host's player at the wheel
// (Vehicle_Activate(0)), the other player beside it as the gunner (Vehicle_Activate(1)). Any player's entry starts
// the hook, and a device's hook sees every player of the match walk in, so it watches its own player itself.
// Once the jeep has gone kSampleCoopWreckDistance from where the host's player took the wheel, the host's hook
// prints kSampleCoopJeepWreckedLine and deals the jeep ten times its health (GiveDamage).
CComponentTrigger SampleCoopDoorTrigger();
constexpr int kSampleCoopDoorWaitMs = 15000;
constexpr float kSampleCoopWreckDistance = 3.0f;
constexpr const char* kSampleCoopJeepWreckedLine = "sample: jeep wrecked";
// The co-op level's jeep (kSampleCoopJeepTemplate): the sample jeep with kSampleJeepHealth of health and a target
// body, so that it can be destroyed and a match shares its damage and its death.
CObjectLibraryWriter::STemplate SampleCoopJeepTemplate();
constexpr int kSampleCoopJeepTemplate = 5123;
constexpr float kSampleJeepHealth = 100.0f;

} // namespace tools
