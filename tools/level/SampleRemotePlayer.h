#pragma once

#include "tools/objects/CObjectLibraryWriter.h"

namespace tools {

// Another participant of a session as the sample bundle shows it: the avatar template the level makes for every
// remote player (CLevel::kRemoteParticipantTemplate), the dummy's figure with its clips, holding the pistol's
// third-person model in its right hand (kSampleRemotePistolTemplate, the pistol's scene with its muzzle flash and
// fire sound); a co-op match's avatars (CLevel::kRemoteCoopParticipantTemplate) are the same.
constexpr int kSampleRemotePistolTemplate = 5106;
// The hand that holds the weapon model, a node of the sample biped.
constexpr const char* kSampleRemoteWeaponNode = "Bip01 R Hand";
// Health regenerates 3 s after the last hit.
constexpr float kSampleRemoteRegenDelayMs = 3000.0f;

CObjectLibraryWriter::STemplate SampleRemotePlayerTemplate();
CObjectLibraryWriter::STemplate SampleRemotePistolTemplate();
void AddSampleRemotePlayerTemplates(CObjectLibraryWriter& library);

} // namespace tools
