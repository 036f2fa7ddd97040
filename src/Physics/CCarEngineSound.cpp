/*
 * Turns two fixed tables of recordings into one sound description, hands it to the sound layers at
 * the start, and afterwards forwards the car's engine speed, gear and position to them as
 * commands. Start has to come before Apply, since the layers receive their recordings only through
 * the description.
 */
#include "Physics/CCarEngineSound.h"

#include "sonq/src/SonqEngine.h"

#include <cfloat>

namespace {

// The recordings are RIFF wave files of the sound manager's effects group.
constexpr int kEngineWaveDecoder = 1;
constexpr int kEngineEffectsGroup = 3;

template <size_t Count>
void FillEngineLayerSet(const std::array<CCarEngineSound::SLayer, Count>& layers, SMotionLayerSetDesc& set) {
    sonq::SonqEngine* engine = sonq::GetSonqEngine();
    set.gain = 1.0f;
    for (size_t i = 0; i < Count; ++i) {
        const CCarEngineSound::SLayer& layer = layers[i];
        // Without a sound engine no recording is loaded, but the gain and the speeds are still
        // filled in.
        if (engine != nullptr) {
            set.sources[i] = engine->LoadDataSourceFromFileToRAM(layer.fileName, kEngineWaveDecoder, kEngineEffectsGroup);
        }
        set.startRpm[i] = layer.startRpm;
        set.pitchRpm[i] = layer.fullRpm;
        set.endRpm[i] = layer.endRpm;
    }
}

} // namespace

SMotionSoundDesc CCarEngineSound::MakeDescription(int32_t maxRpm, int32_t rpm, int32_t gear) {
    // The layer counts, 3 and 4, come from the same arrays that FillEngineLayerSet walks, so each
    // layer index has its slot in the set.
    SMotionSoundDesc desc(static_cast<int32_t>(kOnLayers.size()), static_cast<int32_t>(kOffLayers.size()));
    desc.emitter3D = {0.0f, 5000.0f, 1.0f, 1.0f, 360.0f, 360.0f, 0.0f, FLT_MAX};
    desc.minRpm = kLowestRpm;
    desc.maxRpm = maxRpm;
    desc.rpm = rpm;
    desc.gear = gear;
    FillEngineLayerSet(kOnLayers, desc.on);
    FillEngineLayerSet(kOffLayers, desc.off);
    // The engine speed reaches the layers through a gentle low-pass.
    desc.smoothRpm = true;
    desc.smoothCutoff = 0.1f;
    return desc;
}

bool CCarEngineSound::Start(int32_t maxRpm, int32_t rpm, int32_t gear) {
    return m_layers.Init(MakeDescription(maxRpm, rpm, gear));
}

void CCarEngineSound::Apply(int32_t kind, int32_t rpm, int32_t gear, const vantor::core::vector3df& position) {
    if (kind != SMotionSoundCommand::kUpdate) {
        return;
    }
    SMotionSoundCommand command;
    command.kind = kind;
    command.rpm = rpm;
    command.gear = gear;
    command.position = position;
    m_layers.ApplyCommand(command);
}
