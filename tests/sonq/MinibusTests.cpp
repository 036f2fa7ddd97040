/*
 * Mixes constant inputs and a constant effect through the bus manager, so a level can be read off
 * as a plain sum in a block's samples. Sources feed the master (bus 0) or an auxiliary bus, which
 * scales them by its dry level and its effect's output by the wet level on the way to the master.
 * New levels take hold at an Update, so tests set them, update, then mix. The manager is a shared
 * singleton, rebuilt for each test by the fixture. The last three tests go through a driver, to
 * 16-bit output and two concurrent threads.
 */
#include "sonq/src/MinibusManager.h"
#include "sonq/src/MixState.h"
#include "sonq/src/SonqLog.h"
#include "tests/sonq/SonqTestDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

// An input that adds the same value to every sample.
class ConstantInput : public sonq::MinibusInput {
public:
    ConstantInput(int32_t id, int32_t value) : m_id(id), m_value(value) {}
    void FillMix(int32_t* mix, int32_t frames, int32_t /*rate*/) override {
        // Adds instead of assigning, because inputs on one bus share the buffer; two samples per
        // frame, left and right interleaved.
        for (int32_t i = 0; i < frames * 2; ++i)
            mix[i] += m_value;
    }
    int32_t GetId() override { return m_id; }

private:
    int32_t m_id;
    int32_t m_value;
};

// An effect whose output is a constant while it says it is active.
class ConstantEffect : public sonq::MinibusEffect {
public:
    // Setting accepts to false makes the effect refuse its connection; two channels are required
    // because Process writes frames * 2 samples.
    bool Connect(float /*rate*/, int32_t channels, int32_t /*flags*/) override { return channels == 2 && accepts; }
    void Release() override { ++releases; }
    // Records what the bus reported about its inputs, so a test can tell a tail from an effect
    // that is still being fed.
    bool IsActive(bool hasInput) override {
        sawInput = hasInput;
        return active;
    }
    void Process(const int32_t* /*dry*/, int32_t* wet, int32_t frames) override {
        // Overwrites the wet buffer and ignores the dry one, so what is heard depends on the wet
        // level alone: 1000 at 0.5 gives 500.
        for (int32_t i = 0; i < frames * 2; ++i)
            wet[i] = 1000;
    }
    bool accepts = true;
    bool active = true;
    bool sawInput = false;
    int releases = 0;
};

class MinibusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        sonq::SetLogSink([this](const std::string& line) { lines.push_back(line); });
        buses = sonq::MinibusManager::GetInstance();
        ASSERT_NE(buses, nullptr);
    }
    void TearDown() override {
        // Destroyed while the sink is still set, so anything logged on the way out lands in a live
        // vector. The next test then starts with fresh buses at their default levels.
        sonq::MinibusManager::DestroyInstance();
        sonq::SetLogSink(nullptr);
    }
    // The first sample of one 4-frame master block.
    int32_t MixFirst() {
        int32_t out[8] = {};
        buses->GetMasterBus()->Mix(out, 4);
        return out[0];
    }
    void Route(const char* name, int32_t kind, float dry, float wet, float time) {
        const sonq::RoutingVolume volume{name, nullptr, kind, dry, wet, time};
        buses->SetRoutingVolume(&volume);
    }

    sonq::MinibusManager* buses = nullptr;
    std::vector<std::string> lines;
};

TEST_F(MinibusTest, AuxiliaryBusPassesItsInputsAtItsDryLevel) {
    ConstantInput master(1, 100);
    ConstantInput aux(2, 500);
    buses->AttachSource(0, &master);
    buses->AttachSource(1, &aux);
    EXPECT_EQ(MixFirst(), 600);

    // A routing volume with time 0 waits for the next update.
    Route("aux1", 0, 0.5f, 0.0f, 0.0f);
    // Levels are fixed point with 16384 as unity, so the 0.5 just requested will read 8192 after
    // the update.
    EXPECT_EQ(buses->GetAuxBus(1)->GetDryLevel(), 16384);
    EXPECT_EQ(MixFirst(), 600);
    buses->Update(0.01f);
    EXPECT_EQ(buses->GetAuxBus(1)->GetDryLevel(), 8192);
    // 100 from the master plus 500 at half level.
    EXPECT_EQ(MixFirst(), 350);

    // Dry 0 and no effect: the bus adds nothing.
    Route("AUX1", 2, 0.0f, 1.0f, 0.0f);
    buses->Update(0.01f);
    // The name matches in either case, and a wet level of 1 is worth nothing without an effect to
    // scale.
    EXPECT_EQ(MixFirst(), 100);

    // Re-routing moves the input; detaching removes it.
    buses->AttachSource(0, &aux);
    // The input leaves its silenced auxiliary bus and is heard at full level on the master: 100 +
    // 500.
    EXPECT_EQ(MixFirst(), 600);
    buses->DetachSource(&aux);
    buses->DetachSource(&master);
    EXPECT_EQ(MixFirst(), 0);
}

TEST_F(MinibusTest, FadesRunOverUpdatesAndRestartFromTheValueReached) {
    sonq::MinibusAux* bus = buses->GetAuxBus(2);
    // Fades from the default 1 to 0 over one second, so half a second reaches 0.5, or 8192.
    Route("AUX2", 0, 0.0f, 0.0f, 1.0f);
    buses->Update(0.5f);
    EXPECT_EQ(bus->GetDryLevel(), 8192);
    Route("AUX2", 0, 1.0f, 0.0f, 1.0f); // from 0.5 back up
    buses->Update(0.5f);
    // The new fade covers 0.5 to 1 in its own full second; halfway is 0.75, or 12288.
    EXPECT_EQ(bus->GetDryLevel(), 12288);
    buses->Update(0.5f);
    EXPECT_EQ(bus->GetDryLevel(), 16384);
    buses->Update(0.5f);
    // Time past the end of a fade leaves the level at its target.
    EXPECT_EQ(bus->GetDryLevel(), 16384);

    // Neither call changes a level: one names a bus that does not exist, the other an unsupported
    // kind. Comparing the whole log also shows that the valid routes above logged nothing.
    Route("AUX3", 0, 0.0f, 0.0f, 0.0f);
    Route("AUX2", 7, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(lines, (std::vector<std::string>{"[SONQ W4] Trying to set routing volume to invalid or unused bus",
                                               "[SONQ W4] Minibus system doesn't support property 7"}));
}

TEST_F(MinibusTest, EffectTailIsHeardWhileTheEffectIsActive) {
    ConstantEffect effect;
    sonq::MinibusEffects effects;
    effects.effect1 = &effect;
    effects.dry1 = 0.0f;
    effects.wet1 = 0.5f;
    buses->SetEffects(&effects);
    EXPECT_TRUE(buses->GetAuxBus(1)->HasEffect());
    EXPECT_FALSE(buses->GetAuxBus(2)->HasEffect());
    EXPECT_EQ(MixFirst(), 0); // volumes follow at the next update
    buses->Update(0.01f);
    EXPECT_EQ(MixFirst(), 500); // no input, still the wet output
    EXPECT_FALSE(effect.sawInput);
    effect.active = false;
    // Once the effect reports itself inactive, its constant output no longer reaches the mix.
    EXPECT_EQ(MixFirst(), 0);

    // A refused effect leaves the one installed; a new accepted one releases it.
    ConstantEffect refusing;
    refusing.accepts = false;
    effects.effect1 = &refusing;
    buses->SetEffects(&effects);
    // No release here means that the first effect is still installed after the refusal.
    EXPECT_EQ(effect.releases, 0);
    ConstantEffect next;
    effects.effect1 = &next;
    buses->SetEffects(&effects);
    EXPECT_EQ(effect.releases, 1);
    buses->Update(0.01f);
    EXPECT_EQ(MixFirst(), 500);
}

TEST_F(MinibusTest, DriverRoutesAndMixesThroughTheBuses) {
    sonq::SetMixRate(32000);
    sonq::SetMixPeriod(0.008f);
    sonq_test::TestDriver driver;
    driver.Init();
    const sonq::RoutingVolume volume{"AUX1", nullptr, 0, 0.25f, 0.0f, 0.0f};
    driver.SetDSPProperty(0, &volume);
    driver.Update(0.01f);
    EXPECT_EQ(buses->GetAuxBus(1)->GetDryLevel(), 4096);

    ConstantInput loud(900001, 40000);
    buses->AttachSource(0, &loud);
    int16_t out[8] = {};
    driver.FillBuffer(out, 4);
    // 40000 is beyond the 16-bit range and saturates at 32767 instead of wrapping to a negative
    // sample. The input sits on the master, so the AUX1 level of 0.25 does not reduce it.
    EXPECT_EQ(out[0], 32767);
    // The input is a local, and the buses live on until TearDown, so it must be detached before it
    // goes out of scope.
    buses->DetachSource(&loud);
}

// A voice routed to an auxiliary bus that could not be made is heard through the master.
TEST_F(MinibusTest, VoiceRoutedToAMissingAuxiliaryBusIsHeardThroughTheMaster) {
    // The number of buses made has to be set before the instance is created, hence the rebuild and
    // the refreshed pointer. The count goes back to 2 at once so that later tests get both buses.
    sonq::MinibusManager::DestroyInstance();
    sonq::MinibusManager::SetAuxBusesMadeForTests(1);
    buses = sonq::MinibusManager::GetInstance();
    sonq::MinibusManager::SetAuxBusesMadeForTests(2);
    ASSERT_NE(buses->GetAuxBus(1), nullptr);
    ASSERT_EQ(buses->GetAuxBus(2), nullptr);
    sonq::SetMixRate(32000);
    sonq::SetMixPeriod(0.008f);
    sonq_test::TestDriver driver;
    driver.Init();
    Route("AUX1", 0, 0.0f, 0.0f, 0.0f); // AUX1 silent, so only the master can carry the voice
    driver.Update(0.01f);

    const sonq::DecoderFormat format{1, 32000, 16, 0};
    std::vector<int16_t> pcm(256, 16384);
    sonq::DriverSourceInterface* voice = driver.CreateSource(&format, nullptr, nullptr);
    // The size is in bytes: 256 samples of 2 bytes. The three 8-frame blocks below use 24 frames,
    // so the voice does not run dry.
    voice->UploadBuffer(pcm.data(), 512);
    voice->Play();
    struct Case {
        const char* bus;
        int16_t heard;
    };
    // 11584 is 16384 scaled by about 0.707, equal on both sides. AUX2 must match the master
    // exactly, while AUX1 proves that a bus that exists is still obeyed.
    const Case cases[] = {{"AUX1", 0}, {"AUX2", 11584}, {"master", 11584}};
    for (const Case& c : cases) {
        voice->SetDSPProperty(0, c.bus);
        int16_t out[16] = {};
        driver.FillBuffer(out, 8);
        EXPECT_EQ(out[6], c.heard) << c.bus;
        EXPECT_EQ(out[7], c.heard) << c.bus;
    }
    driver.DestroySource(voice);
}

// Sources created, re-routed and destroyed on one thread while another pulls blocks from the driver.
TEST_F(MinibusTest, ReroutingWhileMixingDoesNotDeadlock) {
    sonq::SetMixRate(32000);
    // 0.008 s at 32000 Hz is 256 frames, the block size the mixer thread asks for.
    sonq::SetMixPeriod(0.008f);
    sonq_test::TestDriver driver;
    driver.Init();
    const sonq::DecoderFormat format{1, 32000, 16, 0};
    static int16_t pcm[4096] = {};
    // Shared by both threads, hence atomic. It starts true so that the engine loop runs even if
    // its thread gets going before the mixer's.
    std::atomic<bool> mixing{true};

    auto mixer = std::async(std::launch::async, [&] {
        int16_t out[512];
        for (int block = 0; block < 10000; ++block)
            driver.FillBuffer(out, 256);
        mixing = false;
    });
    auto engine = std::async(std::launch::async, [&] {
        const char* names[] = {"AUX1", "aux2", "master"};
        // Runs for as long as the mixer has blocks left, so creation, routing and destruction keep
        // overlapping with mixing. Each round destroys its own source, and the names cycle through
        // both auxiliary buses and the master.
        for (int round = 0; mixing; ++round) {
            sonq::DriverSourceInterface* source = driver.CreateSource(&format, nullptr, nullptr);
            source->UploadBuffer(pcm, sizeof(pcm));
            source->Play();
            source->SetDSPProperty(0, names[round % 3]);
            source->SetPitch(1.5f);
            source->GetProcessed(1000, nullptr, nullptr);
            driver.Update(0.001f);
            driver.DestroySource(source);
        }
    });
    // Only a deadlock comes near this bound; it turns a hang into a failure.
    ASSERT_EQ(mixer.wait_for(std::chrono::minutes(5)), std::future_status::ready);
    ASSERT_EQ(engine.wait_for(std::chrono::minutes(5)), std::future_status::ready);
}

} // namespace
