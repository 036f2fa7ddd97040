/*
 * Runs the output driver on a simulated audio unit and examines both the sound it renders and the
 * way it handles failing system calls. Start configures the output and creates the driver, Play
 * queues one buffer on a new voice, and RenderLeft pulls buffers and returns the left channel.
 * Sine and MeasureFrequency supply and verify a known tone. Tests with several cases call TearDown
 * and SetUp between them, so each case begins with a new driver, an empty log and a reset output.
 */
#include "sonq/src/DriverRemoteIO.h"
#include "sonq/src/MinibusManager.h"
#include "sonq/src/SonqLog.h"
#include "sonq/src/SonqMemory.h"

#include "platform/audio/AudioOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace audio = platform::audio;

// The driver on an output unit that plays into memory; no thread pulls, the test renders each buffer.
class DriverRemoteIOTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        sonq::SetLogSink([this](const std::string& line) { lines.push_back(line); });
        audio::ResetAudioOutputForTests();
    }
    // The driver destroys its own sources, so they go before it. Clearing the list and the pointer
    // lets this run in the middle of a test and again at its end without destroying anything
    // twice.
    void TearDown() override {
        for (sonq::DriverSourceInterface* source : sources)
            driver->DestroySource(source);
        sources.clear();
        sonq::Delete(driver);
        driver = nullptr;
        lines.clear();
        sonq::MinibusManager::DestroyInstance();
        audio::ResetAudioOutputForTests();
        sonq::SetLogSink(nullptr);
    }
    void Start(double rate) {
        audio::AudioOutputSettings settings;
        settings.sink = audio::AudioSinkKind::Memory;
        settings.rate = rate;
        settings.bufferFrames = 1024;
        settings.virtualTime = true;
        // The settings must be in place before the driver is created, because creation already
        // sets up the audio unit.
        audio::ConfigureAudioOutput(settings);
        driver = static_cast<sonq::DriverRemoteIO*>(sonq::CreateHardwareDriver());
        ASSERT_NE(driver, nullptr);
    }
    sonq::DriverSourceInterface* Play(int channels, int rate, const std::vector<int16_t>& pcm) {
        const sonq::DecoderFormat format{channels, rate, 16, 0};
        sonq::DriverSourceInterface* source = driver->CreateSource(&format, nullptr, nullptr);
        sources.push_back(source);
        // The size is in bytes, two per sample. The queue keeps the caller's pointer and not a
        // copy, so pcm must stay alive while buffers are being rendered.
        source->UploadBuffer(pcm.data(), static_cast<int32_t>(pcm.size() * 2));
        source->Play();
        return source;
    }
    // The left channel of the next buffers rendered.
    std::vector<int16_t> RenderLeft(int buffers) {
        for (int i = 0; i < buffers; ++i)
            audio::RenderNow();
        // Hands over only what was rendered since the last take, so index 0 is the start of this
        // call's first buffer.
        const std::vector<int16_t> frames = audio::TakeMemoryOutput();
        std::vector<int16_t> left;
        // Output frames are interleaved left and right, so the even positions are the left
        // channel.
        for (size_t i = 0; i < frames.size(); i += 2)
            left.push_back(frames[i]);
        return left;
    }
    int Count(const std::string& text) const {
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }

    sonq::DriverRemoteIO* driver = nullptr;
    std::vector<sonq::DriverSourceInterface*> sources;
    std::vector<std::string> lines;
};

// The phase starts at zero, and the amplitude is in sample units, so it must stay within 32767.
std::vector<int16_t> Sine(double frequency, int rate, int frames, double amplitude) {
    std::vector<int16_t> pcm(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        pcm[static_cast<size_t>(i)] =
            static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * frequency * i / rate)));
    return pcm;
}

// Frequency from the rising zero crossings, each placed between its two samples.
double MeasureFrequency(const std::vector<int16_t>& samples, size_t from, size_t to, double rate) {
    // A negative value marks that no crossing has been found yet; real positions are never below
    // zero.
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            // Linear interpolation: samples -100 and 300 at positions 10 and 11 cross at 10 + 100
            // / 400 = 10.25. The divisor is positive because the first sample is below zero and
            // the second is not.
            const double at =
                static_cast<double>(i - 1) + -samples[i - 1] / static_cast<double>(samples[i] - samples[i - 1]);
            if (first < 0.0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    // A run of n crossings spans n - 1 periods: 101 crossings over 4410 samples at 44100 Hz give
    // 100 * 44100 / 4410 = 1000 Hz. Fewer than two crossings give 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}

TEST_F(DriverRemoteIOTest, MixIsResampledToTheHardwareRate) {
    struct Case {
        double rate;
        // Mix frames per output frame in units of 1/16384, rounded down: 32000 * 16384 / 44100 =
        // 11888.6 gives 11888, and 16384 means one to one.
        int32_t step;
        bool resampled;
        double playedRate; // the rate the output's frames stand for
    };
    const Case cases[] = {
        {44100.0, 11888, true, 44100.0},
        {48000.0, 10922, true, 48000.0},
        {0.0, 16384, false, 32000.0}, // an unusable rate: the mix goes straight to the unit
    };
    for (const Case& c : cases) {
        Start(c.rate);
        EXPECT_EQ(driver->IsHardwareRateKnown(), c.resampled) << c.rate;
        EXPECT_EQ(driver->GetResampleStep(), c.step) << c.rate;
        // Two seconds of sound, while 40 buffers of 1024 frames last at most 1.28 seconds, at
        // 32000 Hz, so the voice never runs dry.
        const std::vector<int16_t> pcm = Sine(1000.0, 22050, 44100, 30000.0);
        Play(1, 22050, pcm);
        const std::vector<int16_t> left = RenderLeft(40);
        // Skips the first tenth of a second, so that the start of playback affects neither the
        // frequency nor the peak.
        const size_t settled = static_cast<size_t>(c.playedRate * 0.1);
        EXPECT_NEAR(MeasureFrequency(left, settled, settled + static_cast<size_t>(c.playedRate * 0.5), c.playedRate),
                    1000.0, 1.0)
            << c.rate;
        // A centred voice at full gain: -3 dB of 30000.
        const int16_t peak = *std::max_element(left.begin() + static_cast<ptrdiff_t>(settled), left.end());
        // The expected peak is 30000 * 11584 / 16384 = 21210; the tolerance leaves room for
        // resampling and rounding.
        EXPECT_NEAR(peak, 30000 * 11584 / 16384, 150) << c.rate;
        // Also destroys the voice while the pcm it points to is still alive.
        TearDown();
        SetUp();
    }
}

// The known voice reaches a WAV file as a person would hear it: the file reads back as a 1000 Hz tone at the
// voice's level. VESK_AUDIO_TEST_OUTPUT names a folder to keep the file in for listening.
TEST_F(DriverRemoteIOTest, SineIsHeardInTheWavFile) {
    const char* keep = std::getenv("VESK_AUDIO_TEST_OUTPUT");
    const std::filesystem::path folder = keep != nullptr ? keep : std::filesystem::temp_directory_path();
    const std::filesystem::path path =
        folder / ("vesk-sine-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".wav");
    // Start is not used because it selects the memory sink. Rate and buffer size keep their
    // defaults, and the checks below count on 44100 Hz and 1024 frames.
    audio::AudioOutputSettings settings;
    settings.sink = audio::AudioSinkKind::WavFile;
    settings.path = path.string();
    settings.virtualTime = true;
    audio::ConfigureAudioOutput(settings);
    driver = static_cast<sonq::DriverRemoteIO*>(sonq::CreateHardwareDriver());
    const std::vector<int16_t> pcm = Sine(1000.0, 22050, 44100, 30000.0);
    Play(1, 22050, pcm);
    // 43 buffers are 44032 frames, just under a second at 44100 Hz and well within the two seconds
    // queued.
    for (int i = 0; i < 43; ++i)
        audio::RenderNow();
    TearDown(); // the unit is disposed and the file gets its sizes
    SetUp();

    std::ifstream in(path, std::ios::binary);
    const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Removed before the first assertion, so a failing check leaves no temporary file behind.
    if (keep == nullptr)
        std::filesystem::remove(path);
    // A 44-byte header and 43 * 1024 stereo frames of 4 bytes: 176172 bytes in all.
    ASSERT_EQ(file.size(), 44u + 43 * 1024 * 4);
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(file.substr(36, 4), "data");
    std::vector<int16_t> left;
    // Each sample is stored low byte first. The casts to uint8_t stop a low byte of 0x80 or more
    // from extending its sign over the high byte; the step of 4 skips the right channel.
    for (size_t at = 44; at + 4 <= file.size(); at += 4)
        left.push_back(static_cast<int16_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8));
    EXPECT_NEAR(MeasureFrequency(left, 4410, 4410 + 22050, 44100.0), 1000.0, 1.0);
    const int16_t peak = *std::max_element(left.begin() + 4410, left.end());
    EXPECT_NEAR(peak, 30000 * 11584 / 16384, 150);
}

TEST_F(DriverRemoteIOTest, FadeOutGoesSilentUntilAFadeInRampsTheNextCallback) {
    Start(44100.0);
    // A constant signal, so each output sample shows the gain directly. It holds 32000 stereo
    // frames, far more than the eight buffers rendered here consume.
    const std::vector<int16_t> dc(64000, 16384);
    Play(2, 32000, dc);
    // The first buffer is discarded and the steady level is read from the second.
    RenderLeft(1);
    const int32_t level = 16383; // stereo gain held below 1.0 on the vector unit
    ASSERT_EQ(RenderLeft(1)[100], level);

    driver->FadeOut();
    std::vector<int16_t> fading = RenderLeft(1);
    // The ramp falls over exactly one buffer: sample 0 still has the full level, sample 512 has
    // 16383 * 512 / 1024 = 8191, and sample 1023 has 15.
    for (int j : {0, 1, 512, 1023})
        EXPECT_EQ(fading[static_cast<size_t>(j)], level * (1024 - j) / 1024) << j;
    // Silence lasts beyond the faded buffer until a fade-in is asked for.
    const std::vector<int16_t> silent = RenderLeft(2);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));

    driver->FadeIn();
    const std::vector<int16_t> cleared = RenderLeft(1); // clears the silence, still silent itself
    EXPECT_TRUE(std::all_of(cleared.begin(), cleared.end(), [](int16_t s) { return s == 0; }));
    // The ramp starts one buffer after the request and mirrors the fade-out: sample 2 is 31,
    // sample 512 is 8191 and sample 1023 is 16367.
    const std::vector<int16_t> rising = RenderLeft(1);
    for (int j : {2, 512, 1023})
        EXPECT_EQ(rising[static_cast<size_t>(j)], level * j / 1024) << j;
    EXPECT_EQ(RenderLeft(1)[10], level);
}

// The call under test fails with -7 and a clean-up call with -8, so the log shows which of the two
// each line came from. A unit that failed part way must end up neither created nor running, even
// if the clean-up fails as well.
TEST_F(DriverRemoteIOTest, EachFailingCallIsLoggedWithItsNumberAndCleanedUp) {
    struct Case {
        const char* call;
        const char* alsoFailing; // a clean-up call that fails too
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"AudioComponentInstanceNew", nullptr, {"208 : Error in driver : -7"}},
        {"AudioUnitSetProperty 2003", nullptr, {"227 : Error in driver : -7"}},
        {"AudioUnitSetProperty 8",
         "AudioComponentInstanceDispose",
         {"260 : Error in driver : -7", "291 : Error in driver : -8"}},
        {"AudioUnitSetProperty 23", nullptr, {"276 : Error in driver : -7"}},
        {"AudioUnitInitialize", nullptr, {"284 : Error in driver : -7"}},
        {"AudioOutputUnitStart", "AudioUnitUninitialize", {"299 : Error in driver : -7", "306 : Error in driver : -8"}},
        {"AudioOutputUnitStart",
         "AudioComponentInstanceDispose",
         {"299 : Error in driver : -7", "308 : Error in driver : -8"}},
    };
    for (const Case& c : cases) {
        // Set up before Start, since the calls are made while the driver is being created. The
        // last argument limits the failure to one call.
        audio::FailAudioCall(c.call, -7, 1);
        if (c.alsoFailing != nullptr)
            audio::FailAudioCall(c.alsoFailing, -8, 1);
        Start(44100.0);
        EXPECT_FALSE(driver->IsCreated()) << c.call;
        EXPECT_FALSE(driver->IsRunning()) << c.call;
        std::vector<std::string> expected;
        for (const std::string& tail : c.expected)
            expected.push_back("[SONQ W1] _InitializeAudioUnit:" + tail);
        // Comparing the whole list also catches extra lines and a clean-up error logged ahead of
        // its cause.
        EXPECT_EQ(lines, expected) << c.call;
        TearDown();
        SetUp();
    }
}

TEST_F(DriverRemoteIOTest, FailedStartIsRetriedOncePerSecondFiveTimesAtMost) {
    // Without a count the call goes on failing, so each retry fails too.
    audio::FailAudioCall("AudioOutputUnitStart", -1);
    Start(44100.0);
    driver->Update(0.6f);
    EXPECT_EQ(Count("reactivation attempt"), 0); // not yet more than a second
    // The time adds up across updates: 0.6 + 0.6 passes one second and triggers the first attempt.
    driver->Update(0.6f);
    EXPECT_EQ(Count("[SONQ W2] Audio unit reactivation attempt no 1 failed"), 1);
    // Each step is longer than a second. The first four bring attempts 2 to 5, and the other six
    // must do nothing.
    for (int i = 0; i < 10; ++i)
        driver->Update(1.1f);
    EXPECT_EQ(Count("reactivation attempt no"), 5);
    EXPECT_EQ(Count("[SONQ W2] Audio unit reactivation attempt no 5 failed"), 1);
    EXPECT_EQ(Count("[SONQ W1] Audio unit reactivation failed, no further attemp will be done"), 1);
    // Once the limit is reached nothing tries again, even when the unit would start.
    audio::FailAudioCall("AudioOutputUnitStart", 0, 0);
    driver->Update(5.0f);
    EXPECT_FALSE(driver->IsCreated());
}

TEST_F(DriverRemoteIOTest, NoAttemptWhileSuspendedAndTheUnitComesBackAfterResume) {
    // Only the first start fails, so a later attempt can succeed.
    audio::FailAudioCall("AudioOutputUnitStart", -1, 1);
    Start(44100.0);
    ASSERT_FALSE(driver->IsCreated());
    driver->Suspend();
    // Three seconds pass while suspended, which would be enough for a retry if time counted here.
    driver->Update(1.5f);
    driver->Update(1.5f);
    EXPECT_EQ(Count("reactivation attempt"), 0);
    EXPECT_FALSE(driver->IsCreated());
    driver->Resume();
    driver->Update(1.5f);
    EXPECT_TRUE(driver->IsCreated());
    EXPECT_TRUE(driver->IsRunning());
    // A successful attempt logs none of the retry messages.
    EXPECT_EQ(Count("reactivation attempt"), 0);

    // Suspend stops the unit; Resume starts it again with a fade-in.
    driver->Suspend();
    EXPECT_FALSE(driver->IsRunning());
    // A stopped unit renders nothing, and RenderNow reports that by returning false.
    EXPECT_FALSE(audio::RenderNow());
    driver->Resume();
    EXPECT_TRUE(driver->IsRunning());
    EXPECT_TRUE(audio::RenderNow());
}

} // namespace
