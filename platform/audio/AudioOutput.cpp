/*
 * Holds the run's audio settings, the failures planted by tests and the registry of output units,
 * all behind one mutex. A unit copies the settings when it is made, so they have to be configured
 * before that. Rendering takes shared references to the running units under the lock and pulls
 * from them after releasing it, so disposal on another thread cannot free a unit in mid-pull.
 */
#include "platform/audio/AudioOutput.h"

#include "platform/audio/AudioOutputUnit.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/DeviceOutput.h"
#include "platform/audio/MemorySink.h"

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace platform::audio {

namespace {

struct Failure {
    OSStatus status = 0;
    // Negative fails every call, a positive number counts down, and 0 means the failure is used
    // up.
    int times = -1;
};

struct OutputState {
    std::mutex lock;
    AudioOutputSettings settings;
    std::map<std::string, Failure> failures;
    // The units made and not yet disposed; a pull from the clock's owner holds its unit alive.
    std::map<AudioOutputUnit*, std::shared_ptr<AudioOutputUnit>> units;
};

OutputState& State() {
    static OutputState state;
    return state;
}

// The running units, each held for the caller. A fixed set, so that rendering from the game thread takes nothing
// from the heap; there is one unit in practice.
constexpr size_t kMostUnits = 4;
using RunningSet = std::array<std::shared_ptr<AudioOutputUnit>, kMostUnits>;

RunningSet RunningUnits() {
    OutputState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    RunningSet running;
    size_t count = 0;
    // The set is filled in the map's order, by unit address, and running units beyond the fourth
    // are left out. Unused places stay null, which is why the callers test each entry.
    for (const auto& entry : state.units) {
        if (count < kMostUnits && entry.second->IsRunning())
            running[count++] = entry.second;
    }
    return running;
}

} // namespace

void ConfigureAudioOutput(const AudioOutputSettings& settings) {
    AudioOutputSettings chosen = settings;
    if (chosen.sink == AudioSinkKind::Device) {
        // The probe runs before the lock is taken, so other audio calls do not wait for the
        // device. Its rate replaces the requested one.
        const int32_t rate = DeviceOutput::ProbeRate(44100);
        if (rate > 0) {
            chosen.rate = rate;
        } else {
            chosen.sink = AudioSinkKind::None;
        }
    }
    OutputState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.settings = chosen;
}

AudioOutputSettings GetAudioOutputSettings() {
    OutputState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.settings;
}

void RenderOutputUntil(double now) {
    // The returned set lives until the loop ends, and with it the references that keep the units
    // alive.
    for (const std::shared_ptr<AudioOutputUnit>& unit : RunningUnits()) {
        if (unit)
            unit->RenderUntil(now);
    }
}

bool RenderNow() {
    bool rendered = false;
    for (const std::shared_ptr<AudioOutputUnit>& unit : RunningUnits()) {
        if (unit) {
            unit->RenderBuffer();
            rendered = true;
        }
    }
    return rendered;
}

void FailAudioCall(const std::string& call, OSStatus status, int times) {
    OutputState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    // Planting a failure again for the same call replaces both its status and its remaining count.
    state.failures[call] = Failure{status, times};
}

bool TakeAudioFailure(const std::string& call, OSStatus& status) {
    OutputState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    const auto found = state.failures.find(call);
    // A failure planted for 2 calls answers true twice, then stays in the map at 0 and answers
    // false. On false the caller's status is left unchanged.
    if (found == state.failures.end() || found->second.times == 0)
        return false;
    status = found->second.status;
    if (found->second.times > 0)
        --found->second.times;
    return true;
}

std::vector<int16_t> TakeMemoryOutput() {
    return MemorySink::Take();
}

void ResetAudioOutputForTests() {
    OutputState& state = State();
    {
        std::lock_guard<std::mutex> hold(state.lock);
        state.settings = AudioOutputSettings{};
        state.failures.clear();
    }
    // The frames are taken just to empty the sink. Units already made stay registered and keep
    // their own settings.
    MemorySink::Take();
    ResetAudioSessionForTests();
}

// The unit registry, for the calls of AudioToolbox.cpp.
AudioOutputUnit* MakeOutputUnit() {
    OutputState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    auto unit = std::make_shared<AudioOutputUnit>(state.settings);
    AudioOutputUnit* raw = unit.get();
    // The raw pointer is both the caller's handle and the key, so a handle can be looked up
    // without being dereferenced.
    state.units[raw] = std::move(unit);
    return raw;
}

bool DisposeOutputUnit(AudioOutputUnit* unit) {
    std::shared_ptr<AudioOutputUnit> held;
    {
        OutputState& state = State();
        std::lock_guard<std::mutex> hold(state.lock);
        const auto found = state.units.find(unit);
        if (found == state.units.end())
            return false;
        // The reference is moved out so that the stop below runs without the registry lock.
        // Stopping waits for a pull in flight, and a render callback that needed this lock would
        // otherwise block it for good.
        held = std::move(found->second);
        state.units.erase(found);
    }
    held->Stop();
    return true;
}

bool IsOutputUnit(AudioOutputUnit* unit) {
    OutputState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.units.count(unit) != 0;
}

} // namespace platform::audio
