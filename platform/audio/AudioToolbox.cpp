/*
 * Offers the C-style audio calls as thin wrappers over the output unit and the run's output
 * settings. Each call that returns a status first asks for a failure set by a test, then checks
 * its arguments, and only then acts. A caller finds the component, makes a unit from it, and
 * passes that unit to the remaining calls, which forward to the unit's own methods.
 */
#include "platform/audio/AudioToolbox.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioOutputUnit.h"

#include <cmath>
#include <cstring>
#include <string>

namespace platform::audio {

namespace {

// Its address serves as the component handle: AudioComponentFindNext returns it and
// AudioComponentInstanceNew accepts no other pointer, so a copy with equal fields is refused.
const AudioComponentDescription kOutputComponent{kComponentTypeOutput, kComponentSubTypeRemoteIO,
                                                 kComponentManufacturerApple, 0, 0};

// A test's failure for the call, when one is set.
bool Failing(const std::string& call, OSStatus& status) {
    return TakeAudioFailure(call, status);
}

} // namespace

OSStatus AudioSessionGetProperty(uint32_t property, uint32_t* size, void* data) {
    OSStatus failure = 0;
    if (Failing("AudioSessionGetProperty", failure))
        return failure;
    if (size == nullptr || data == nullptr)
        return kAudioParameterError;
    const AudioOutputSettings settings = GetAudioOutputSettings();
    // The caller's size must match the value's type exactly, 8 bytes for this rate and 4 for the
    // duration below. It is only read, never written back.
    if (property == kSessionHardwareSampleRate && *size == sizeof(double)) {
        const double rate = settings.rate;
        std::memcpy(data, &rate, sizeof(rate));
        return kAudioNoError;
    }
    if (property == kSessionHardwareIOBufferDuration && *size == sizeof(float)) {
        // One buffer's length at the unit's rate (its fallback rate when the session's is unusable).
        const double rate = settings.rate >= 1.0 && std::isfinite(settings.rate) ? settings.rate : 44100.0;
        // For example, 1024 frames at 44100 Hz last about 0.0232 seconds.
        const float duration = static_cast<float>(settings.bufferFrames / rate);
        std::memcpy(data, &duration, sizeof(duration));
        return kAudioNoError;
    }
    return kAudioParameterError;
}

AudioComponent AudioComponentFindNext(AudioComponent previous, const AudioComponentDescription* description) {
    // There is a single component, so a search continuing from a previous one ends here with null.
    if (previous != nullptr || description == nullptr)
        return nullptr;
    // The description's flags and flagsMask take no part in the match.
    const bool matches = description->type == kOutputComponent.type &&
                         description->subType == kOutputComponent.subType &&
                         description->manufacturer == kOutputComponent.manufacturer;
    return matches ? &kOutputComponent : nullptr;
}

OSStatus AudioComponentInstanceNew(AudioComponent component, AudioUnit* unit) {
    OSStatus failure = 0;
    if (Failing("AudioComponentInstanceNew", failure))
        return failure;
    if (component != &kOutputComponent || unit == nullptr)
        return kAudioParameterError;
    *unit = MakeOutputUnit();
    return kAudioNoError;
}

OSStatus AudioUnitSetProperty(AudioUnit unit, uint32_t property, uint32_t scope, uint32_t element, const void* data,
                              uint32_t size) {
    OSStatus failure = 0;
    // The property number is part of the failure's name, so a test can fail one property alone:
    // the render callback's is "AudioUnitSetProperty 23".
    if (Failing("AudioUnitSetProperty " + std::to_string(property), failure))
        return failure;
    // The unit is looked up among the live ones before it is used, so a disposed handle gives
    // kAudioParameterError instead of a call through a stale pointer. The calls below do the same.
    if (!IsOutputUnit(unit))
        return kAudioParameterError;
    return unit->SetProperty(property, scope, element, data, size);
}

OSStatus AudioUnitInitialize(AudioUnit unit) {
    OSStatus failure = 0;
    if (Failing("AudioUnitInitialize", failure))
        return failure;
    return IsOutputUnit(unit) ? unit->Initialize() : kAudioParameterError;
}

OSStatus AudioOutputUnitStart(AudioUnit unit) {
    OSStatus failure = 0;
    if (Failing("AudioOutputUnitStart", failure))
        return failure;
    return IsOutputUnit(unit) ? unit->Start() : kAudioParameterError;
}

OSStatus AudioOutputUnitStop(AudioUnit unit) {
    OSStatus failure = 0;
    if (Failing("AudioOutputUnitStop", failure))
        return failure;
    return IsOutputUnit(unit) ? unit->Stop() : kAudioParameterError;
}

OSStatus AudioUnitUninitialize(AudioUnit unit) {
    OSStatus failure = 0;
    if (Failing("AudioUnitUninitialize", failure))
        return failure;
    return IsOutputUnit(unit) ? unit->Uninitialize() : kAudioParameterError;
}

OSStatus AudioComponentInstanceDispose(AudioUnit unit) {
    OSStatus failure = 0;
    if (Failing("AudioComponentInstanceDispose", failure))
        return failure;
    return DisposeOutputUnit(unit) ? kAudioNoError : kAudioParameterError;
}

} // namespace platform::audio
