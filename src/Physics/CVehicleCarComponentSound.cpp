// What the car sounds like: its engine, the gravel under the player's wheels and the skid in a hard turn.
#include "Physics/CVehicleCarComponent.h"

#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CVehicleCarEngineSound.h"
#include "Sound/CSoundManager.h"

#include "bkf/DebugOutput.h"

#include <cmath>

namespace {

constexpr const char* kJeepGravelLoopName = "sfx_jeep_offroad_gravel_loop";
constexpr const char* kJeepSkidName = "sfx_jeep_skid";
constexpr float kJeepGravelKmH = 5.0f;
constexpr int kJeepGravelFadeInMs = 3000;
constexpr int kJeepGravelFadeOutMs = 2000;
constexpr float kJeepSkidKmH = 30.0f;
constexpr float kJeepSkidSteering = 0.2f;

// The pause screen's kind: a top screen that answers it silences the engine.
constexpr int32_t kJeepPauseScreenKind = 3;

// A pause screen on top of the game, or the sound option off, silences the engine.
bool IsJeepSoundSilenced() {
    // Neither a missing level host nor a missing sound manager counts as silence; the engine is
    // muted only by a definite answer.
    const ILevelHost* host = GetLevelHost();
    if (host != nullptr && host->IsTopStateOfKind(kJeepPauseScreenKind)) {
        return true;
    }
    const CSoundManager* sounds = CSoundManager::Get();
    return sounds != nullptr && !sounds->IsEnabled();
}

} // namespace

// A second call does nothing while an engine sound exists. If the layers cannot be created the
// pointer is reset, and UpdateEngineSound takes that as a silent car.
void CVehicleCarComponent::CreateEngineSound() {
    const CComponentVehicleCar* data = GetCarData();
    if (data == nullptr || m_engineSound) {
        return;
    }
    m_engineSound = std::make_unique<CVehicleCarEngineSound>();
    // Data without a scale sounds at the recordings' own engine speeds.
    if (!m_engineSound->Create(data->rpmScale > 0.0f ? data->rpmScale : 1.0f)) {
        // Without its layers the car runs silent.
        bkf::Printf("[vehicle] vehicle %d has no engine sound", GetOwner()->GetId());
        m_engineSound.reset();
        return;
    }
    m_soundMode = CVehicleCarEngineSound::MODE_RUNNING;
}

// Picks the mode even without an engine sound, so that the member stays current, but gravel and
// skid are then left alone too. Silence outranks the seats: an occupied car under the pause screen
// is silent, while an empty car otherwise gets the nobody mode.
void CVehicleCarComponent::UpdateEngineSound(int elapsedMs) {
    const bool seatTaken = GetDriver() != nullptr || GetGunner() != nullptr || GetOccupant() != nullptr;
    m_soundMode = IsJeepSoundSilenced() ? CVehicleCarEngineSound::MODE_SILENT
                  : seatTaken           ? CVehicleCarEngineSound::MODE_RUNNING
                                        : CVehicleCarEngineSound::MODE_NOBODY;
    if (!m_engineSound) {
        return;
    }
    const CComponentVehicleCar* data = GetCarData();
    const CPlayerJeepComponent* player = GetOccupant();
    CVehicleCarEngineSound::SFrame frame;
    frame.speedKmH = m_speedKmH;
    // Only a player's own throttle counts; for other drivers it reads zero.
    frame.throttle = player != nullptr ? player->GetThrottle() : 0.0f;
    frame.steeringAtFrameStart = m_frameStartSteering;
    frame.frameMs = elapsedMs;
    frame.playerDriven = player != nullptr;
    frame.multiplayer = GameMpManager::IsMultiplayerGame();
    frame.wrecked = GetState() == STATE_WRECKED;
    if (frame.playerDriven && !frame.wrecked) {
        UpdateDrivingSounds();
    }
    // Stands in for the gears when the car has no data; static, so it is built once.
    static const std::vector<CContainerGear_> kNoGears;
    m_engineSound->Simulate(frame, data != nullptr ? data->gears : kNoGears);
    m_engineSound->Send(m_soundMode, GetOwner()->GetPosition());
}

// UpdateEngineSound calls this only while a player drives an unwrecked car. Gravel is a loop whose
// emitter id also records that it plays, so it starts once on passing 5 km/h and fades out at 5 or
// below.
void CVehicleCarComponent::UpdateDrivingSounds() {
    CSoundManager* sounds = CSoundManager::Get();
    if (sounds == nullptr) {
        return;
    }
    // Reversing counts as well: -35 km/h is past the skid speed.
    const float speed = std::fabs(m_speedKmH);
    const bool gravelPlays = m_gravelEmitter != CSoundManager::kNoEmitter;
    if (speed > kJeepGravelKmH && !gravelPlays) {
        m_gravelSoundId = sounds->GetSoundId(kJeepGravelLoopName);
        m_gravelEmitter = sounds->PlaySound(m_gravelSoundId, 1, kJeepGravelFadeInMs, false);
    } else if (speed <= kJeepGravelKmH && gravelPlays) {
        sounds->StopSound(m_gravelSoundId, m_gravelEmitter, kJeepGravelFadeOutMs);
        m_gravelEmitter = CSoundManager::kNoEmitter;
    }
    if (speed > kJeepSkidKmH && std::fabs(m_frameStartSteering) > kJeepSkidSteering) {
        m_skidSoundId = sounds->GetSoundId(kJeepSkidName);
        // A skid still sounding is left to finish, so a long turn does not stack one per frame.
        if (!sounds->IsSoundPlaying(m_skidSoundId, m_skidEmitter)) {
            m_skidEmitter =
                sounds->PlaySound3D(m_skidSoundId, GetOwner()->GetPosition(), 0, 0, GetOwner()->GetSceneNode().get());
        }
    }
}

// Ends the gravel loop with its fade. The emitter is forgotten even without a sound manager, so a
// later drive starts a fresh loop. The skid is not touched.
void CVehicleCarComponent::StopDrivingSounds() {
    CSoundManager* sounds = CSoundManager::Get();
    if (sounds != nullptr && m_gravelEmitter != CSoundManager::kNoEmitter) {
        sounds->StopSound(m_gravelSoundId, m_gravelEmitter, kJeepGravelFadeOutMs);
    }
    m_gravelEmitter = CSoundManager::kNoEmitter;
}
