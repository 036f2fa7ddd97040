#pragma once

#include <cstdint>

// The audio calls the engine's output driver makes: the audio session's hardware properties and an output
// unit found as a component, configured with properties, initialised and started. The unit pulls 16-bit
// stereo frames from its render callback into the sink the run chose (AudioOutput.h).
namespace platform::audio {

using OSStatus = int32_t;
constexpr OSStatus kAudioNoError = 0;
constexpr OSStatus kAudioParameterError = -50;
constexpr OSStatus kAudioUninitializedError = -10867;
constexpr OSStatus kAudioFormatNotSupportedError = -10868;

// Session properties.
constexpr uint32_t kSessionHardwareSampleRate = 1;       // 64-bit float, Hz
constexpr uint32_t kSessionHardwareIOBufferDuration = 2; // 32-bit float, seconds
OSStatus AudioSessionGetProperty(uint32_t property, uint32_t* size, void* data);

// Components. Only the output unit exists.
constexpr uint32_t kComponentTypeOutput = 1;
constexpr uint32_t kComponentSubTypeRemoteIO = 1;
constexpr uint32_t kComponentManufacturerApple = 1;
struct AudioComponentDescription {
    uint32_t type = 0;
    uint32_t subType = 0;
    uint32_t manufacturer = 0;
    uint32_t flags = 0;
    uint32_t flagsMask = 0;
};
using AudioComponent = const AudioComponentDescription*;

class AudioOutputUnit;
using AudioUnit = AudioOutputUnit*;

// Unit properties and scopes.
constexpr uint32_t kPropertyEnableIO = 2003;
constexpr uint32_t kPropertyStreamFormat = 8;
constexpr uint32_t kPropertySetRenderCallback = 23;
constexpr uint32_t kScopeGlobal = 0;
constexpr uint32_t kScopeInput = 1;
constexpr uint32_t kScopeOutput = 2;

// The 40-byte stream description of property 8.
constexpr uint32_t kFormatLinearPCM = 1;
constexpr uint32_t kFormatFlagsSignedPacked = 12;
struct AudioStreamDescription {
    double sampleRate = 0.0;
    uint32_t format = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(AudioStreamDescription) == 40);

// Signed, packed 16-bit stereo interleaved linear PCM at rate: the one format the output unit plays.
inline AudioStreamDescription Stereo16BitDescription(double rate) {
    AudioStreamDescription format;
    format.sampleRate = rate;
    format.format = kFormatLinearPCM;
    format.formatFlags = kFormatFlagsSignedPacked;
    format.bytesPerPacket = 4;
    format.framesPerPacket = 1;
    format.bytesPerFrame = 4;
    format.channelsPerFrame = 2;
    format.bitsPerChannel = 16;
    return format;
}

// What the render callback fills.
struct AudioBuffer {
    uint32_t channels = 0;
    uint32_t byteSize = 0;
    void* data = nullptr;
};
struct AudioBufferList {
    uint32_t count = 0;
    AudioBuffer buffers[1];
};
struct AudioTimeStamp {
    double sampleTime = 0.0; // frames rendered before this buffer
};
using AudioRenderCallback = OSStatus (*)(void* refCon, uint32_t* flags, const AudioTimeStamp* time, uint32_t bus,
                                         uint32_t frames, AudioBufferList* data);
// Property 23's value.
struct AudioRenderCallbackRecord {
    AudioRenderCallback callback = nullptr;
    void* refCon = nullptr;
};

AudioComponent AudioComponentFindNext(AudioComponent previous, const AudioComponentDescription* description);
OSStatus AudioComponentInstanceNew(AudioComponent component, AudioUnit* unit);
OSStatus AudioUnitSetProperty(AudioUnit unit, uint32_t property, uint32_t scope, uint32_t element, const void* data,
                              uint32_t size);
OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioOutputUnitStart(AudioUnit unit);
OSStatus AudioOutputUnitStop(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
OSStatus AudioComponentInstanceDispose(AudioUnit unit);

} // namespace platform::audio
