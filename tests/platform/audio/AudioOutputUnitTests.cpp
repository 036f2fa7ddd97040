/*
 * Runs an output unit against each kind of sink and checks the samples that come out. The fixture
 * configures the output, makes the unit, sets its properties, then initialises and starts it, with
 * a ramp as the render callback. Because the ramp numbers its frames, a lost, repeated or
 * misplaced frame shows up as a wrong value. Under virtual time the tests ask for buffers
 * themselves; in real time another thread pulls them, so the ramp's counters are shared under its
 * lock.
 */
#include "platform/app/RunLoopClock.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioToolbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace audio = platform::audio;

// A render callback that counts its frames into a rising ramp: frame n is (n, -n).
struct Ramp {
    int16_t next = 0;
    int calls = 0;
    std::mutex lock;
    std::condition_variable called;

    // Takes its frame count from the buffer's size, not from the frames argument: a frame is two
    // 16-bit samples, 4 bytes, so a 64-byte buffer holds 16 frames. The ramp carries on from call
    // to call, so frame numbers run across buffers.
    static audio::OSStatus Render(void* refCon, uint32_t* /*flags*/, const audio::AudioTimeStamp* /*time*/,
                                  uint32_t /*bus*/, uint32_t /*frames*/, audio::AudioBufferList* data) {
        auto* ramp = static_cast<Ramp*>(refCon);
        // The test thread waits on calls while a render thread may be in here, so both counters
        // change under the lock.
        std::lock_guard<std::mutex> hold(ramp->lock);
        auto* out = static_cast<int16_t*>(data->buffers[0].data);
        for (uint32_t i = 0; i < data->buffers[0].byteSize / 4; ++i) {
            out[2 * i] = ramp->next;
            out[2 * i + 1] = static_cast<int16_t>(-ramp->next);
            ++ramp->next;
        }
        ++ramp->calls;
        ramp->called.notify_all();
        return audio::kAudioNoError;
    }
};

class AudioOutputUnitTest : public ::testing::Test {
protected:
    void SetUp() override { audio::ResetAudioOutputForTests(); }
    void TearDown() override {
        // A test that disposes of the unit itself sets it to null, so it is not disposed of twice.
        if (unit != nullptr)
            audio::AudioComponentInstanceDispose(unit);
        audio::ResetAudioOutputForTests();
    }
    // Makes, configures and starts the output unit as the engine's driver does.
    void StartUnit(const audio::AudioOutputSettings& settings) {
        audio::ConfigureAudioOutput(settings);
        audio::AudioComponentDescription description;
        description.type = audio::kComponentTypeOutput;
        description.subType = audio::kComponentSubTypeRemoteIO;
        description.manufacturer = audio::kComponentManufacturerApple;
        ASSERT_EQ(audio::AudioComponentInstanceNew(audio::AudioComponentFindNext(nullptr, &description), &unit), 0);
        const uint32_t enable = 1;
        ASSERT_EQ(audio::AudioUnitSetProperty(unit, audio::kPropertyEnableIO, audio::kScopeOutput, 0, &enable, 4), 0);
        const audio::AudioStreamDescription format = audio::Stereo16BitDescription(settings.rate);
        ASSERT_EQ(audio::AudioUnitSetProperty(unit, audio::kPropertyStreamFormat, audio::kScopeInput, 0, &format,
                                              sizeof(format)),
                  0);
        // The ramp's address comes back to Render as refCon. The ramp is a fixture member, so it
        // is still there when TearDown disposes of the unit.
        const audio::AudioRenderCallbackRecord callback{&Ramp::Render, &ramp};
        ASSERT_EQ(audio::AudioUnitSetProperty(unit, audio::kPropertySetRenderCallback, audio::kScopeGlobal, 0,
                                              &callback, sizeof(callback)),
                  0);
        ASSERT_EQ(audio::AudioUnitInitialize(unit), 0);
        ASSERT_EQ(audio::AudioOutputUnitStart(unit), 0);
    }

    audio::AudioUnit unit = nullptr;
    Ramp ramp;
};

// A file that cannot be opened gives an empty vector, which the callers' size check then catches.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(AudioOutputUnitTest, WavFileHasItsSizesWrittenAtTheEnd) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("vesk-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                               std::to_string(reinterpret_cast<uintptr_t>(this)) + ".wav"))
                                 .string();
    audio::AudioOutputSettings settings;
    settings.sink = audio::AudioSinkKind::WavFile;
    settings.path = path;
    settings.bufferFrames = 16;
    settings.virtualTime = true;
    StartUnit(settings);
    ASSERT_TRUE(audio::RenderNow());
    ASSERT_TRUE(audio::RenderNow());
    // The file is read only after the unit is disposed of, because the sizes in the header are
    // written at the end.
    ASSERT_EQ(audio::AudioComponentInstanceDispose(unit), 0);
    unit = nullptr;

    const std::vector<uint8_t> file = ReadFile(path);
    // Removed before the first check, so a failing one leaves no file behind.
    std::filesystem::remove(path);
    // Two buffers of 16 frames make 32 frames of 4 bytes, 128 bytes after the 44-byte header.
    ASSERT_EQ(file.size(), 44u + 32 * 4);
    // RIFF size 164 (the file less 8), PCM, 2 channels, 44100 Hz, 176400 bytes a second, 4-byte frames, 16 bits, 128
    // data bytes.
    const std::vector<uint8_t> header = {'R', 'I', 'F', 'F', 164, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                                         ' ', 16,  0,   0,   0,   1, 0,   2,   0,   0x44, 0xAC, 0,   0,   0x10, 0xB1,
                                         2,   0,   4,   0,   16,  0, 'd', 'a', 't', 'a',  128,  0,   0,   0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 44), header);
    // Frame 17 little-endian: 17, then -17.
    const std::vector<uint8_t> frame17 = {17, 0, 0xEF, 0xFF};
    // Frame 17 lies in the second buffer (frames 16 to 31), so it also proves that the second
    // render was appended to the first.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 44 + 17 * 4, file.begin() + 44 + 18 * 4), frame17);
}

TEST_F(AudioOutputUnitTest, VirtualTimeRendersTheBuffersThatStartedBeforeTheClock) {
    // Set before the unit starts, because the unit's start time, here 10.0, is what the buffer
    // times count from.
    platform::app::RunLoopClock::useVirtualTime(10.0);
    audio::AudioOutputSettings settings;
    settings.sink = audio::AudioSinkKind::Memory;
    settings.rate = 1000.0; // buffers of 100 frames start every 0.1 s from the unit's start
    settings.bufferFrames = 100;
    settings.virtualTime = true;
    StartUnit(settings);
    struct Step {
        double now;
        size_t frames; // rendered in all
    };
    // At 9.0 no buffer has begun. At 10.0 the one starting right then counts, giving 100. By 10.25
    // those at 10.0, 10.1 and 10.2 have begun, giving 300, and asking again adds nothing. At 11.0
    // eleven have begun, giving 1100.
    const Step steps[] = {{9.0, 0}, {10.0, 100}, {10.25, 300}, {10.25, 300}, {10.3, 400}, {11.0, 1100}};
    size_t total = 0;
    for (const Step& step : steps) {
        audio::RenderOutputUntil(step.now);
        // Taking the output empties it, so the test adds up the pieces; halving turns samples into
        // stereo frames.
        total += audio::TakeMemoryOutput().size() / 2;
        EXPECT_EQ(total, step.frames) << step.now;
    }
    platform::app::RunLoopClock::useSystemTime();
}

TEST_F(AudioOutputUnitTest, RealTimeThreadPullsBuffersUntilStopped) {
    audio::AudioOutputSettings settings;
    settings.sink = audio::AudioSinkKind::Memory;
    settings.rate = 48000.0;
    settings.bufferFrames = 64;
    StartUnit(settings);
    {
        std::unique_lock<std::mutex> hold(ramp.lock);
        // Three calls guarantee at least 192 frames, enough for the sample checked below. The 30
        // seconds are only a ceiling for a slow machine.
        ASSERT_TRUE(ramp.called.wait_for(hold, std::chrono::seconds(30), [&] { return ramp.calls >= 3; }));
    }
    // The lock was let go at the brace above: Render needs it, and a stop that waits for the
    // render thread would hang if it were still held.
    ASSERT_EQ(audio::AudioOutputUnitStop(unit), 0);
    // Read without the lock, as nothing calls Render once the unit has stopped.
    const int calls = ramp.calls;
    const std::vector<int16_t> written = audio::TakeMemoryOutput();
    EXPECT_EQ(written.size(), static_cast<size_t>(calls) * 64 * 2);
    // Index 140 is the left sample of frame 70, which is in the second buffer (frames 64 to 127).
    EXPECT_EQ(written[2 * 70], 70);
    EXPECT_FALSE(audio::RenderNow()); // stopped: nothing pulls
}

// The device sink on SDL's dummy audio driver, which pulls its callback in real time as a device would; with no
// device at all the run falls back to no output.
TEST_F(AudioOutputUnitTest, DevicePullsTheCallbackAtItsOwnRate) {
    // Set before the output is configured, since SDL picks its driver when its audio starts.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio::AudioOutputSettings settings;
    settings.sink = audio::AudioSinkKind::Device;
    settings.bufferFrames = 256;
    audio::ConfigureAudioOutput(settings);
    const audio::AudioOutputSettings chosen = audio::GetAudioOutputSettings();
    if (chosen.sink != audio::AudioSinkKind::Device) {
        unsetenv("SDL_AUDIODRIVER");
        GTEST_SKIP() << "SDL has no dummy audio driver here";
    }
    EXPECT_GT(chosen.rate, 0.0);
    // The device may settle on another rate than the one asked for, so the unit's stream format
    // has to use the rate it chose.
    settings.rate = chosen.rate;
    StartUnit(settings);
    std::unique_lock<std::mutex> hold(ramp.lock);
    EXPECT_TRUE(ramp.called.wait_for(hold, std::chrono::seconds(30), [&] { return ramp.calls >= 2; }));
    // Render takes this lock, so it is let go before the unit is disposed of; otherwise a callback
    // in progress could not finish.
    hold.unlock();
    audio::AudioComponentInstanceDispose(unit);
    unit = nullptr;
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioOutputUnitTest, FailingCallAnswersItsStatus) {
    // Planted before the unit exists; the first AudioUnitInitialize below hands back this very
    // number.
    audio::FailAudioCall("AudioUnitInitialize", -66, 1);
    audio::AudioComponentDescription description;
    description.type = audio::kComponentTypeOutput;
    description.subType = audio::kComponentSubTypeRemoteIO;
    description.manufacturer = audio::kComponentManufacturerApple;
    ASSERT_EQ(audio::AudioComponentInstanceNew(audio::AudioComponentFindNext(nullptr, &description), &unit), 0);
    EXPECT_EQ(audio::AudioUnitInitialize(unit), -66);
    // Without output enabled and a callback the unit cannot initialise.
    EXPECT_NE(audio::AudioUnitInitialize(unit), 0);
    double rate = 0.0;
    uint32_t size = sizeof(rate);
    EXPECT_EQ(audio::AudioSessionGetProperty(audio::kSessionHardwareSampleRate, &size, &rate), 0);
    EXPECT_EQ(rate, 44100.0);
}

} // namespace
