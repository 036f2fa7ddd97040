#pragma once

#include "platform/audio/AudioToolbox.h"

#include <cstdint>
#include <string>
#include <vector>

// The run's sound output: which sink the output unit plays into, at which rate, and the controls tests use.
namespace platform::audio {

enum class AudioSinkKind {
    None,    // headless default: the frames are pulled and dropped
    WavFile, // --audio-output FILE.wav
    Memory,  // tests: kept in memory
    Device,  // the desktop's audio device (with --window)
};

struct AudioOutputSettings {
    AudioSinkKind sink = AudioSinkKind::None;
    std::string path;            // the WAV file
    double rate = 44100.0;       // the hardware rate the session reports; 0 stands for an unusable one
    int32_t bufferFrames = 1024; // frames per render callback
    bool virtualTime = false;    // no output thread: the owner renders with RenderOutputUntil
};

// Set before the output unit is made (the engine's start); a device sink opens the device here and takes
// its rate, or falls back to no output with one log line.
void ConfigureAudioOutput(const AudioOutputSettings& settings);
AudioOutputSettings GetAudioOutputSettings();

// The output clock under virtual time: renders, on the calling thread, every buffer that starts at or before
// now (run-loop clock seconds) since the unit started. Nothing when no unit runs.
void RenderOutputUntil(double now);
// Renders one buffer of the running unit now; false when none runs.
bool RenderNow();

// Test controls: the named call (an AudioToolbox function name, "AudioUnitSetProperty 2003" for one property)
// answers status for its next times calls (-1: every call).
void FailAudioCall(const std::string& call, OSStatus status, int times = -1);
// The frames the memory sink received since the last take.
std::vector<int16_t> TakeMemoryOutput();
// Back to the defaults: no sink, 44100 Hz, 1024 frames, no failures, the memory sink emptied, the session
// never initialised.
void ResetAudioOutputForTests();

// Used by the unit: whether the named call is to fail now, and with which status.
bool TakeAudioFailure(const std::string& call, OSStatus& status);

} // namespace platform::audio
