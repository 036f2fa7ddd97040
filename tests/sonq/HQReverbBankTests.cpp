/*
 * Checks the reader of reverb preset banks against real files, one spelled out byte by byte and
 * the rest serialised by tools::WriteFxb from a description the test can alter first. Program and
 * Bank build that description, the fixture's Load writes the bytes into the sandbox and gives the
 * path to the bank under test, and FindPreset then shows what was read. Log lines arrive in the
 * fixture's vector in order, so comparing the whole vector also catches an extra message. A test
 * that loads more than once reuses the same bank, so anything left from an earlier load would
 * show.
 */
#include "sonq/src/HQReverbBank.h"
#include "sonq/src/SonqLog.h"

#include "tests/support/TempSandbox.h"
#include "tools/sound/FxbWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// A bank of one program "Hall" whose parameters have short bit patterns, worked out byte by byte.
std::string HandWorkedBank() {
    std::string bytes;
    // The list holds ints because values such as 0x80 do not fit a signed char and would be
    // refused as a narrowing conversion inside braces; the cast below makes the byte.
    const auto add = [&bytes](std::initializer_list<int> values) {
        for (int value : values) {
            bytes += static_cast<char>(value);
        }
    };
    add({'C', 'c', 'n', 'K'});
    // Big-endian: 0x108 is 264. The 272 bytes are 28 of bank fields, 128 of zeros and one program
    // of 116.
    add({0x00, 0x00, 0x01, 0x08}); // 272 bytes in all, less the first 8
    add({'F', 'x', 'B', 'k'});
    add({0x00, 0x00, 0x00, 0x01}); // format version
    add({'h', 'r', '1', 'V'});
    add({0x00, 0x00, 0x00, 0x01}); // plug-in version
    add({0x00, 0x00, 0x00, 0x01}); // one program
    bytes += std::string(128, '\0');
    add({'C', 'c', 'n', 'K'});
    // A program is 28 bytes of fields, 28 of name and 15 · 4 of parameters, 116 together; 0x6C is
    // 108.
    add({0x00, 0x00, 0x00, 0x6C}); // 116 − 8
    add({'F', 'x', 'C', 'k'});
    add({0x00, 0x00, 0x00, 0x01});
    add({'h', 'r', '1', 'V'});
    add({0x00, 0x00, 0x00, 0x01});
    add({0x00, 0x00, 0x00, 0x0F}); // 15 parameters
    // The name field has a fixed 28 bytes, so the four letters are padded with 24 zeros. The count
    // constructor is needed because a literal would end at its first zero.
    bytes += std::string("Hall") + std::string(24, '\0');
    // 1, 0.5, 0.25, 0, 0.25, 0.75, 1, 0.5, 0.5, 0.25, 0.5, 1, 0.25, 1, 0.5
    const int exponents[15][2] = {{0x3F, 0x80}, {0x3F, 0x00}, {0x3E, 0x80}, {0x00, 0x00}, {0x3E, 0x80},
                                  {0x3F, 0x40}, {0x3F, 0x80}, {0x3F, 0x00}, {0x3F, 0x00}, {0x3E, 0x80},
                                  {0x3F, 0x00}, {0x3F, 0x80}, {0x3E, 0x80}, {0x3F, 0x80}, {0x3F, 0x00}};
    for (const auto& pair : exponents) {
        // The values need only the upper half of a big-endian IEEE float. For example 0x3F400000
        // has exponent 126 and fraction one half, which is 1.5 · 2^-1 = 0.75.
        add({pair[0], pair[1], 0x00, 0x00});
    }
    return bytes;
}

tools::FxbProgram Program(const std::string& name, std::vector<float> parameters = tools::DefaultReverbParameters()) {
    tools::FxbProgram program;
    program.name = name;
    program.parameters = std::move(parameters);
    return program;
}

tools::FxbBank Bank(std::vector<tools::FxbProgram> programs) {
    tools::FxbBank bank;
    bank.programs = std::move(programs);
    return bank;
}

class HQReverbBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so it must not stay installed after the fixture is
        // destroyed; TearDown replaces it with an empty one.
        sonq::SetLogSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override { sonq::SetLogSink({}); }

    bool Load(const std::string& bytes) {
        const std::string path = sandbox.Write("reverbs.fxb", bytes).string();
        return bank.Load(path.c_str());
    }
    // Damage done to the description reaches the reader as bytes, by the same route as a hand-made
    // string.
    bool Load(const tools::FxbBank& written) { return Load(tools::WriteFxb(written)); }

    tests::TempSandbox sandbox;
    sonq::HQReverbBank bank;
    std::vector<std::string> log;
};

TEST_F(HQReverbBankTest, WriterAndReaderAgreeWithAHandWorkedBank) {
    tools::FxbBank written =
        Bank({Program("Hall", {1, 0.5f, 0.25f, 0, 0.25f, 0.75f, 1, 0.5f, 0.5f, 0.25f, 0.5f, 1, 0.25f, 1, 0.5f})});
    // Writer and reader are each compared with the hand-worked bytes, not with each other, so a
    // mistake they share, such as a swapped byte order, cannot cancel out.
    EXPECT_EQ(tools::WriteFxb(written), HandWorkedBank());

    ASSERT_TRUE(Load(HandWorkedBank()));
    ASSERT_EQ(bank.GetCount(), 1);
    sonq::HQReverbPreset hall;
    ASSERT_TRUE(bank.FindPreset("Hall", hall));
    EXPECT_STREQ(hall.name, "Hall");
    EXPECT_EQ(hall.density, 1.0f);
    EXPECT_EQ(hall.diffusion, 0.5f);
    EXPECT_EQ(hall.gainHF, 0.25f);
    // The fourth parameter is 0. The range runs from 750 to 750 · 2^5 = 24000, the top value
    // checked in the next test.
    EXPECT_EQ(hall.hfReference, 750.0f); // the bottom of its five octaves
    EXPECT_EQ(hall.decayTime, 2.0f);
    EXPECT_EQ(hall.decayHfRatio, 0.75f);
    EXPECT_EQ(hall.decayHfLimit, 1);
    EXPECT_EQ(hall.airAbsorptionGainHF, 0.5f);
    EXPECT_EQ(hall.gain, 0.5f);
    EXPECT_EQ(hall.reflectionsGain, 0.25f);
    // Delays scale by a tenth of a second: 0.5 gives 0.05 here, and 0.25 gives 0.025 for the late
    // reverb.
    EXPECT_EQ(hall.reflectionsDelay, 0.05f);
    EXPECT_EQ(hall.lateReverbGain, 1.0f);
    EXPECT_EQ(hall.lateReverbDelay, 0.025f);
    EXPECT_EQ(hall.dryGain, 1.0f);
    EXPECT_EQ(hall.wetGain, 0.5f);
    EXPECT_TRUE(log.empty());
}

TEST_F(HQReverbBankTest, NormalisedValuesMapToTheirUnitsAndOutOfRangeOnesAreClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> values = tools::DefaultReverbParameters();
    values[0] = 1.5f;  // density above 1
    values[3] = 1.0f;  // hfReference at the top
    // Ordered comparisons with NaN are false, so a clamp written as two plain comparisons could
    // let it through; the expected result is the bottom of the range, 0.
    values[4] = nan;   // decayTime
    // The limit is a switch stored as a float: 0.49 must read as 0, while the hand-worked bank's 1
    // reads as 1.
    values[6] = 0.49f; // decayHfLimit just below one half
    values[10] = -0.5f;
    values[12] = 7.0f;
    ASSERT_TRUE(Load(Bank({Program("Edge", values)})));
    sonq::HQReverbPreset edge;
    ASSERT_TRUE(bank.FindPreset("Edge", edge));
    EXPECT_EQ(edge.density, 1.0f);
    EXPECT_EQ(edge.hfReference, 24000.0f);
    EXPECT_EQ(edge.decayTime, 0.0f);
    EXPECT_EQ(edge.decayHfLimit, 0);
    EXPECT_EQ(edge.reflectionsDelay, 0.0f);
    // 7.0 is clamped to 1 before scaling, giving 0.1 and not 0.7.
    EXPECT_EQ(edge.lateReverbDelay, 0.1f);
    // The defaults written normalised come back as the defaults.
    sonq::HQReverbPreset defaults;
    ASSERT_TRUE(Load(Bank({Program("Defaults")})));
    ASSERT_TRUE(bank.FindPreset("defaults", defaults));
    // Compared with a tolerance because the value goes to a normalised float and back through the
    // octave scale: 5000 lies about 2.74 octaves above 750, so it is stored near 0.547.
    EXPECT_NEAR(defaults.hfReference, 5000.0f, 0.5f);
    EXPECT_NEAR(defaults.decayTime, 1.49f, 1e-6f);
    EXPECT_NEAR(defaults.reflectionsDelay, 0.007f, 1e-7f);
}

TEST_F(HQReverbBankTest, NamesAreFoundWithoutCaseAndKeptWhole) {
    // Fills the 28-byte name field completely, leaving no terminating zero in the file; the reader
    // has to supply one.
    const std::string longName = "VESK3_MediumLargeMetalRoom_X"; // 28 characters
    ASSERT_EQ(longName.size(), 28u);
    // The 24-character name is a prefix of the 28-character one and comes before it, so a lookup
    // that compared only the first 24 characters would stop at the wrong program.
    ASSERT_TRUE(Load(Bank({Program("Hall"), Program("VESK3_MediumLargeMetalRo"), Program(longName)})));
    sonq::HQReverbPreset found;
    ASSERT_TRUE(bank.FindPreset("vesk3_mediumlargemetalro", found));
    EXPECT_STREQ(found.name, "VESK3_MediumLargeMetalRo");
    ASSERT_TRUE(bank.FindPreset(longName.c_str(), found));
    EXPECT_EQ(std::string(found.name), longName);
    EXPECT_TRUE(log.empty());

    // Set away from the default so that the check below proves a failed lookup overwrites the
    // caller's preset.
    found.density = 0.25f;
    EXPECT_FALSE(bank.FindPreset("Cave", found));
    EXPECT_EQ(found.density, 1.0f); // the default preset
    EXPECT_STREQ(found.name, "");
    EXPECT_EQ(log, std::vector<std::string>{"[SONQ W3] HQReverb: cannot find preset with the name Cave"});
}

// Every damaged bank is refused whole: nothing of it stays, and later lookups give the default preset.
TEST_F(HQReverbBankTest, DamagedBanksAreRefusedAndLeaveTheBankEmpty) {
    const std::string readError = "[SONQ W2] HQReverb fxb bank read error!";
    struct Case {
        const char* name;
        std::function<void(tools::FxbBank&)> damage;
        std::string message;
    };
    // Faults in the bank header or in its size against the program count give the general read
    // error; a fault inside a program names that program's index, counted from 0.
    const std::vector<Case> cases = {
        {"version 3", [](tools::FxbBank& b) { b.version = 3; }, readError},
        {"program-chunk bank", [](tools::FxbBank& b) { b.bankMagic = "FxCh"; }, readError},
        {"a million programs in a small file", [](tools::FxbBank& b) { b.programCount = 1000000; }, readError},
        {"two programs announced, one written", [](tools::FxbBank& b) { b.programCount = 2; }, readError},
        {"no programs", [](tools::FxbBank& b) { b.programCount = 0; }, readError},
        {"negative count", [](tools::FxbBank& b) { b.programCount = 0xFFFFFFFFu; }, readError},
        {"plug-in version 2", [](tools::FxbBank& b) { b.programs[0].pluginVersion = 2; },
         "[SONQ W2] HQReverb patch 0 invalid! Aborting bank load"},
        {"16 parameters", [](tools::FxbBank& b) { b.programs[0].parameters.push_back(0.5f); },
         "[SONQ W2] HQReverb patch 0 invalid! Aborting bank load"},
        {"another plug-in's second program",
         [](tools::FxbBank& b) {
             // The first program stays valid, so this case shows that programs already read are
             // dropped when a later one fails.
             b.programs.push_back(Program("Other"));
             b.programs[1].pluginId = "abcd";
         },
         "[SONQ W2] HQReverb patch 1 invalid! Aborting bank load"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A good bank goes in first: the refused load must remove its "Hall" as well, not merely
        // add nothing.
        ASSERT_TRUE(Load(Bank({Program("Hall")})));
        tools::FxbBank damaged = Bank({Program("Hall")});
        test.damage(damaged);
        // Drops the lines of earlier cases, so the comparison at the end sees just the refused
        // load and the lookup after it.
        log.clear();
        EXPECT_FALSE(Load(damaged));
        EXPECT_EQ(bank.GetCount(), 0);
        sonq::HQReverbPreset preset;
        // A value other than the default 0.427, so that the default can be seen to be written.
        preset.gain = 0.0f;
        EXPECT_FALSE(bank.FindPreset("Hall", preset));
        EXPECT_EQ(preset.gain, 0.427f);
        // A lookup in an empty bank reports the bank as invalid, not the name as missing, and its
        // line follows that of the load.
        EXPECT_EQ(log, (std::vector<std::string>{test.message,
                                                 "[SONQ W3] HQReverb bank invalid, cannot change patch by name"}));
    }
}

TEST_F(HQReverbBankTest, ShortAndMissingFilesAreRefused) {
    const std::string whole = tools::WriteFxb(Bank({Program("Hall")}));
    // Twenty bytes end before the program count at offset 24; the next cut loses just the last
    // byte of the last parameter. Both must give the same read error.
    EXPECT_FALSE(Load(whole.substr(0, 20)));
    EXPECT_FALSE(Load(whole.substr(0, whole.size() - 1)));
    EXPECT_EQ(log, (std::vector<std::string>{"[SONQ W2] HQReverb fxb bank read error!",
                                             "[SONQ W2] HQReverb fxb bank read error!"}));
    log.clear();
    const std::string missing = (sandbox.Root() / "none.fxb").string();
    EXPECT_FALSE(bank.Load(missing.c_str()));
    EXPECT_EQ(log, std::vector<std::string>{"[SONQ W2] Could not open HQReverb bank file " + missing});
    EXPECT_EQ(bank.GetCount(), 0);
}

} // namespace
