// The bike's engine sound: the layered engine recordings and the four looping motion layers.
#include "Physics/CPlayerBikeComponent.h"

#include "Objects/CGameObject.h"
#include "Sound/CMotionSoundLayers.h"
#include "Sound/CSoundManager.h"

#include "sonq/src/SonqEngine.h"

#include <cfloat>

namespace {

// The engine layers are RIFF wave files read whole into memory, heard in the effects group.
constexpr int kBikeLayerDecoder = 1;
constexpr int kBikeLayerGroup = 3;
// The effects categories (mask 204: 2, 3, 6 and 7) share one gain; category 3 stands for them.
constexpr int32_t kBikeEffectsGroup = 3;

// One recording with its rpm range. In both tables below, neighbouring ranges overlap, so at 2400
// rpm the first two throttle-on rows (0 to 2689 and 2089 to 3680) both apply. Keep such an overlap
// when changing a row, and keep pitchRpm inside its range.
struct BikeSEngineLayer {
    const char* fileName;
    int32_t pitchRpm;
    int32_t startRpm;
    int32_t endRpm;
};

// While the throttle is on.
constexpr std::array<BikeSEngineLayer, 5> kBikeOnLayers = {{{"sfx_sb_onidle.wav", 2100, 0, 2689},
                                                            {"sfx_sb_onverylow.wav", 2800, 2089, 3680},
                                                            {"sfx_sb_onlow.wav", 3850, 3134, 5432},
                                                            {"sfx_sb_onmid.wav", 5950, 4596, 7275},
                                                            {"sfx_sb_onhigh.wav", 8050, 6376, 10500}}};
// While it is off.
constexpr std::array<BikeSEngineLayer, 4> kBikeOffLayers = {{{"sfx_sb_idle.wav", 875, 0, 1462},
                                                             {"sfx_sb_offidle.wav", 2100, 1080, 2720},
                                                             {"sfx_sb_offverylow.wav", 2800, 2245, 5432},
                                                             {"sfx_sb_offmid.wav", 5950, 4649, 10500}}};

// Copies a table into a layer set row by row. The set must already have room for Count entries;
// CreateEngineSound sizes both sets from these same tables.
template <size_t Count>
void BikeFillLayerSet(const std::array<BikeSEngineLayer, Count>& layers, SMotionLayerSetDesc& set) {
    sonq::SonqEngine* engine = sonq::GetSonqEngine();
    set.gain = 1.0f;
    for (size_t i = 0; i < Count; ++i) {
        // Without a sound engine the sources stay as the description made them, while the rpm
        // values are still filled in.
        if (engine != nullptr) {
            set.sources[i] =
                engine->LoadDataSourceFromFileToRAM(layers[i].fileName, kBikeLayerDecoder, kBikeLayerGroup);
        }
        set.pitchRpm[i] = layers[i].pitchRpm;
        set.startRpm[i] = layers[i].startRpm;
        set.endRpm[i] = layers[i].endRpm;
    }
}

} // namespace

void CPlayerBikeComponent::LoadEngineLayers(SMotionSoundDesc& desc) {
    BikeFillLayerSet(kBikeOnLayers, desc.on);
    BikeFillLayerSet(kBikeOffLayers, desc.off);
}

// Builds the layered engine sound and looks up the ids of the motion layers. It starts none of the
// motion loops: StartEngineSound does that with the ids found here, so this has to run first.
void CPlayerBikeComponent::CreateEngineSound() {
    m_engineLayers = std::make_unique<CMotionSoundLayers>();
    m_soundCommand = SMotionSoundCommand();
    SMotionSoundDesc desc(static_cast<int32_t>(kBikeOnLayers.size()), static_cast<int32_t>(kBikeOffLayers.size()));
    desc.emitter3D = {0.0f, 5000.0f, 1.0f, 1.0f, 360.0f, 360.0f, 0.0f, FLT_MAX};
    desc.minRpm = 0;
    desc.maxRpm = CPlayerBikeEngine::kMaxRpm;
    desc.rpm = m_engine.GetRpm();
    desc.gear = m_engine.GetGear();
    // The layers have to be in the description before Init receives it.
    LoadEngineLayers(desc);
    desc.smoothRpm = true;
    desc.smoothCutoff = 0.1f;
    m_engineLayers->Init(desc);
    m_soundMode = SMotionSoundCommand::kUpdate;
    if (const CSoundManager* sound = CSoundManager::Get()) {
        for (size_t i = 0; i < kMotionLayerFiles.size(); ++i) {
            m_motionSoundIds[i] = sound->GetSoundId(kMotionLayerFiles[i]);
        }
    }
}

// Starts each motion layer that has a valid id and remembers its emitter, which the update and the
// stop need to address that one playing sound.
void CPlayerBikeComponent::StartEngineSound() {
    m_soundMode = SMotionSoundCommand::kUpdate;
    CSoundManager* sound = CSoundManager::Get();
    for (size_t i = 0; i < m_motionSoundIds.size(); ++i) {
        // The slot is emptied first, so a layer that cannot play is skipped later instead of being
        // addressed through an old emitter.
        m_motionEmitters[i] = CSoundManager::kNoEmitter;
        if (sound == nullptr || m_motionSoundIds[i] < 0) {
            continue;
        }
        int32_t id = m_motionSoundIds[i];
        m_motionEmitters[i] = sound->PlaySound(id, 1, 0, false);
        // Each loop starts silent; UpdateEngineSound then sets its gain from the rpm.
        sound->SetSoundGain(m_motionSoundIds[i], m_motionEmitters[i], 0.0f, 0.0f);
    }
}

// Sends the stop command at once rather than waiting for the next update. The mode is set as well,
// so a later UpdateEngineSound repeats the stop instead of sending kUpdate again.
void CPlayerBikeComponent::StopEngineSound() {
    m_soundMode = SMotionSoundCommand::kStop;
    if (m_engineLayers != nullptr) {
        m_soundCommand.kind = SMotionSoundCommand::kStop;
        m_engineLayers->ApplyCommand(m_soundCommand);
    }
    CSoundManager* sound = CSoundManager::Get();
    for (size_t i = 0; i < m_motionSoundIds.size(); ++i) {
        if (sound != nullptr && m_motionSoundIds[i] >= 0 && m_motionEmitters[i] != CSoundManager::kNoEmitter) {
            sound->StopSound(m_motionSoundIds[i], m_motionEmitters[i], 0);
        }
        // Forgetting the emitter makes a second stop harmless and keeps UpdateEngineSound off a
        // stopped sound.
        m_motionEmitters[i] = CSoundManager::kNoEmitter;
    }
}

// StepSpeed calls this only while the bike rides on the ground without spinning, so in the air or
// in a spin the engine gets no update from there and the sound works from its last state.
void CPlayerBikeComponent::UpdateEngine(float speed, int elapsedMs) {
    m_engine.Update(speed, m_steer, m_maxSpeed, elapsedMs);
}

// Passes the engine's state on to both sounds: the layered engine gets a command with rpm, gear
// and place, then each motion loop gets its own gain and pitch. The command uses GetCommandRpm,
// while the loops follow GetRpm.
void CPlayerBikeComponent::UpdateEngineSound() {
    m_soundCommand.kind = m_soundMode;
    m_soundCommand.rpm = m_engine.GetCommandRpm();
    m_soundCommand.gear = m_engine.GetGear();
    m_soundCommand.position = m_owner->GetPosition();
    if (m_engineLayers != nullptr) {
        m_engineLayers->ApplyCommand(m_soundCommand);
    }
    CSoundManager* sound = CSoundManager::Get();
    if (sound == nullptr) {
        return;
    }
    // Both volume settings are folded into the gain handed to each loop: a master gain of 0.5 and
    // a group gain of 0.8 give 0.4. Reading them on each call lets a changed setting reach loops
    // that are already playing.
    const float g = sound->GetMasterGain() * sound->GetGroupGain(kBikeEffectsGroup);
    const int32_t rpm = m_engine.GetRpm();
    for (size_t i = 0; i < m_motionSoundIds.size(); ++i) {
        if (m_motionSoundIds[i] < 0 || m_motionEmitters[i] == CSoundManager::kNoEmitter) {
            continue;
        }
        const auto layer = static_cast<int32_t>(i);
        sound->SetSoundGain(m_motionSoundIds[i], m_motionEmitters[i], CPlayerBikeEngine::MotionLayerGain(layer, rpm, g),
                            0.0f);
        sound->SetSoundPitch(m_motionSoundIds[i], m_motionEmitters[i], CPlayerBikeEngine::MotionLayerPitch(layer, rpm));
    }
}
