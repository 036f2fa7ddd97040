// The sample level heard: the whole program plays the walk, aim and shoot into a WAV file, and the file is
// listened to by measurement, each of the bundle's tones at its own frequency (tools/bundle/SampleSounds.h).

#include "SandboxGameFixture.h"
#include "Screens/CGameSettings.h"
#include "ToneAnalysis.h"
#include "tests/support/ProgramRun.h"
#include "tools/bundle/SampleBundle.h"
#include "tools/bundle/SampleSounds.h"
#include "tools/level/SampleJeepTemplates.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SamplePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gametest {
namespace {

// A non-positional voice is mixed at the centre, at the square root of one half in each channel.
constexpr double kCentrePan = 0.70710678;
// What a person hears as the same loudness: within one decibel.
constexpr double kSameLevelDb = 1.0;
// A burst of a tone: its level above this share of the loudest the file holds of that tone. The reverb's tail of
// a burst stays below half of the burst.
constexpr double kBurstShare = 0.6;

// The walk, aim and shoot with its fire steps at the given frames (each released on the next): the script's other
// steps as they stand, then the fire steps, which come after them.
std::string WalkAimShootFiringAt(const std::vector<int>& fireFrames) {
    std::ifstream in(SAMPLE_WALK_AIM_SHOOT_INPUT);
    std::string script;
    for (std::string line; std::getline(in, line);) {
        if (line.find(" control fire") == std::string::npos) {
            script += line + "\n";
        }
    }
    for (const int frame : fireFrames) {
        script += std::to_string(frame) + " control fire\n" + std::to_string(frame + 1) + " control fire-release\n";
    }
    return script;
}

// The walk, aim and shoot with more steps, each "FRAME ACTION ...", put among the script's steps in frame order.
std::string WalkAimShootWith(const std::vector<std::string>& steps) {
    std::ifstream in(SAMPLE_WALK_AIM_SHOOT_INPUT);
    std::vector<std::pair<long, std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            lines.emplace_back(std::atol(line.c_str()), line);
        }
    }
    for (const std::string& step : steps) {
        lines.emplace_back(std::atol(step.c_str()), step);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string script;
    for (const auto& [frame, line] : lines) {
        script += line + "\n";
    }
    return script;
}

// The smallest and the largest value of a measure over the windows [first, last), and the times of their windows:
// a check over a stretch reports its worst window once.
struct Extremes {
    double least = 0.0;
    double leastAt = 0.0;
    double most = 0.0;
    double mostAt = 0.0;
};
template <class Measure> Extremes ExtremesOf(const ToneLevels& levels, size_t first, size_t last, Measure measure) {
    Extremes extremes{1e300, 0.0, -1e300, 0.0};
    for (size_t w = first; w < last && w < levels.at.size(); ++w) {
        const double value = measure(w);
        if (value < extremes.least) {
            extremes.least = value;
            extremes.leastAt = levels.at[w];
        }
        if (value > extremes.most) {
            extremes.most = value;
            extremes.mostAt = levels.at[w];
        }
    }
    return extremes;
}

// The worst window of each channel against a level, in decibels: within kSameLevelDb of it.
void ExpectAtLevel(const ToneLevels& levels, size_t first, size_t last, double level, const char* what) {
    for (const std::vector<double>* channel : {&levels.left, &levels.right}) {
        const Extremes db = ExtremesOf(levels, first, last, [&](size_t w) { return Decibels((*channel)[w] / level); });
        EXPECT_GE(db.least, -kSameLevelDb) << what << " at " << db.leastAt;
        EXPECT_LE(db.most, kSameLevelDb) << what << " at " << db.mostAt;
    }
}

struct HeardRun {
    tests::ProgramRun run;
    std::string bytes;
    StereoSound sound;
    // The frame at which the file starts (the log's "[audio] output started at frame N").
    int startFrame = 0;

    // The time in the file at which a frame begins.
    double TimeOfFrame(int frame) const { return (frame - startFrame) / 60.0; }
};

class SampleSoundRunTest : public SandboxGameTest {
protected:
    // The sample level's frames (400 unless told) under virtual time with the input script, on a small screen (the
    // sound does not depend on it), from a fresh bundle; the sound goes to a file of the given name. The
    // environment's "NAME=VALUE" entries are added to the program's. A level file given replaces the sample level's.
    HeardRun Play(const std::string& input, const std::string& name, const std::vector<std::string>& environment = {},
                  const std::string& levelFile = {}, int frames = 400) {
        for (const char* folder : {"Documents", "Library", "temp"}) {
            std::filesystem::remove_all(sandbox.Root() / folder);
        }
        std::filesystem::create_directories(sandbox.Documents());
        std::filesystem::create_directories(sandbox.Temp());
        tools::SampleBundle bundle(sandbox.Root());
        EXPECT_TRUE(bundle.WriteAll());
        if (!levelFile.empty()) {
            EXPECT_TRUE(tools::WriteSampleLocation(bundle, levelFile));
        }
        const std::filesystem::path wav = sandbox.Temp() / (name + ".wav");
        HeardRun heard;
        heard.run = tests::RunProgram(VESK3_PROGRAM,
                                      {"--sandbox", sandbox.Root().string(), "--screen", "160x240@1", "--level",
                                       "sample", "--input", input, "--frames", std::to_string(frames), "--virtual-time",
                                       "--audio-output", wav.string()},
                                      sandbox.Temp() / (name + ".log"), false, environment);
        EXPECT_EQ(heard.run.status, 0) << name << "\n" << heard.run.output;
        constexpr const char* kStartLine = "[audio] output started at frame ";
        const size_t started = heard.run.output.find(kStartLine);
        EXPECT_NE(started, std::string::npos) << heard.run.output;
        if (started != std::string::npos) {
            heard.startFrame = std::atoi(heard.run.output.c_str() + started + std::string(kStartLine).size());
        }
        std::ifstream in(wav, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        heard.bytes = std::move(bytes).str();
        heard.sound = ParseStereoWav(heard.bytes);
        EXPECT_EQ(heard.sound.rate, 44100) << name;
        std::filesystem::remove(wav);
        return heard;
    }

    // A script written by the test.
    std::string WriteInput(const std::string& name, const std::string& script) {
        const std::filesystem::path path = sandbox.Root() / name;
        std::ofstream(path) << script;
        return path.string();
    }

    // The bursts of a tone measured over 5 ms windows every millisecond; none when nothing of the tone is heard.
    static std::vector<ToneBurst> Bursts(const ToneLevels& levels) {
        double loudest = 0.0;
        for (size_t i = 0; i < levels.at.size(); ++i) {
            loudest = std::max(loudest, levels.Mean(i));
        }
        return loudest > kSilentLevel ? FindBursts(levels, kBurstShare * loudest) : std::vector<ToneBurst>{};
    }

    // The pistol's shots: one burst per fire step, each starting on its frame or up to one audio pass, one output
    // buffer and one frame later, its direct sound as long as the sound and then the reverb's tail, which is heard
    // for at least 100 ms and dies away. Before the first shot nothing of the tone is heard.
    static void ExpectShotsAt(const HeardRun& heard, const std::vector<int>& fireFrames) {
        const ToneLevels levels = MeasureTone(heard.sound, kSamplePistolToneHz, 0.005, 0.001);
        const std::vector<ToneBurst> bursts = Bursts(levels);
        ASSERT_EQ(bursts.size(), fireFrames.size());
        for (size_t shot = 0; shot < bursts.size(); ++shot) {
            const ToneBurst& burst = bursts[shot];
            const double fired = heard.TimeOfFrame(fireFrames[shot]);
            EXPECT_GE(burst.start, fired - 0.002) << "shot " << shot;
            EXPECT_LE(burst.start, fired + kLatestStartSeconds) << "shot " << shot;
            EXPECT_NEAR(burst.end - burst.start, kSamplePistolToneMs / 1000.0, 0.005) << "shot " << shot;
            // Every 20 ms of the 100 ms after the direct sound holds the tail, above what other tones leak.
            for (double from = burst.end + 0.005; from < burst.end + 0.1; from += 0.02) {
                EXPECT_GT(levels.MeanOver(from, from + 0.02), 0.02 * burst.peak) << "shot " << shot << " at " << from;
            }
            EXPECT_LT(levels.MeanOver(burst.end + 0.1, burst.end + 0.15),
                      levels.MeanOver(burst.end + 0.005, burst.end + 0.055))
                << "shot " << shot;
        }
        if (!bursts.empty()) {
            const double firstShot = heard.TimeOfFrame(fireFrames.front());
            const size_t before = static_cast<size_t>(std::lower_bound(levels.at.begin(), levels.at.end(), firstShot) -
                                                      levels.at.begin());
            const Extremes early = ExtremesOf(levels, 0, before, [&](size_t w) { return levels.Mean(w); });
            EXPECT_LT(early.most, 0.1 * bursts.front().peak) << "the tone before the first shot at " << early.mostAt;
        }
    }
};

// The walk, aim and shoot as a player hears it, the same in every run:
// - the level's music stream plays while the level loads, at the stream groups' gain (the effects volume of the
//   settings); the loading's end stops every sound;
// - from the level's start the machine's hum plays on the left, at least 12 dB above the right all through the run;
// - the level's music event fades in from the level's start over its four seconds to the music volume of the
//   settings, and holds it to the end;
// - the player's footsteps: one as the player settles onto the floor at the level's start (the mover reports
//   that frame's move to the ground), the others while the player walks (frames 120 to 135 and the latency);
// - three shots at the fire frames 180, 210 and 240, each with its reverb;
// - nothing clips.
// A second run, with every pool of the game and the audio engine handing its blocks out in another order of
// addresses (VESK_POOL_SHUFFLE), writes the same file byte for byte.
TEST_F(SampleSoundRunTest, TheWalkAimAndShootIsHeardWithItsShotsStepsHumAndMusicTheSameInEveryRun) {
    const HeardRun heard = Play(SAMPLE_WALK_AIM_SHOOT_INPUT, "first");
    EXPECT_NE(heard.run.output.find(tools::kSampleTargetDownLine), std::string::npos) << heard.run.output;
    ASSERT_GT(heard.sound.left.size(), 44100u * 6) << heard.run.output;
    ExpectShotsAt(heard, {180, 210, 240});

    const CGameSettings& settings = game->GetSettings();
    const ToneLevels music = MeasureTone(heard.sound, kSampleMusicToneHz, 0.05, 0.01);
    const ToneLevels hum = MeasureTone(heard.sound, kSampleAmbienceToneHz, 0.05, 0.01);
    const size_t count = music.at.size();

    // The stream: from its first full window to its last one, at its level.
    const double streamLevel = kSampleMusicToneLevel * settings.GetEffectsVolume() * kCentrePan;
    size_t i = 0;
    while (i < count && music.Mean(i) < streamLevel / 2.0) {
        ++i;
    }
    ASSERT_LT(i, count) << "no music stream";
    const size_t streamStart = i;
    while (i < count && music.Mean(i) > streamLevel / 2.0) {
        ++i;
    }
    const size_t streamEnd = i;
    ASSERT_GT(streamEnd - streamStart, 10u) << "a stream of at least 100 ms";
    // A window is wholly in the stream five hops (its length) from the stream's edges.
    ExpectAtLevel(music, streamStart + 5, streamEnd - 5, streamLevel, "the stream");

    // The level's start: the hum begins within a few frames of the loading's end.
    size_t levelStart = streamEnd;
    while (levelStart < count && hum.left[levelStart] < kSilentLevel) {
        ++levelStart;
    }
    ASSERT_LT(levelStart, count) << "no hum";
    ASSERT_LT(hum.at[levelStart] - music.at[streamEnd], 0.1) << "the hum starts with the level";
    const Extremes leftOverRight =
        ExtremesOf(hum, levelStart + 5, count, [&](size_t w) { return Decibels(hum.left[w] / hum.right[w]); });
    EXPECT_GE(leftOverRight.least, 12.0) << "the hum on the left at " << leftOverRight.leastAt;
    const Extremes humLeft = ExtremesOf(hum, levelStart + 5, count, [&](size_t w) { return hum.left[w]; });
    EXPECT_LT(Decibels(humLeft.most / humLeft.least), kSameLevelDb) << "the hum goes on; least at " << humLeft.leastAt;

    // The music: rising from the level's start, at its level four seconds later and from then to the end.
    const double musicLevel = kSampleMusicToneLevel * settings.GetMusicVolume() * kCentrePan;
    size_t faded = levelStart + 6;
    while (faded < count && music.Mean(faded) < musicLevel * 0.99) {
        ++faded;
    }
    ASSERT_LT(faded, count) << "the music never reaches its level";
    const Extremes rise =
        ExtremesOf(music, levelStart + 6, faded, [&](size_t w) { return music.Mean(w) - music.Mean(w - 1) * 0.98; });
    EXPECT_GE(rise.least, 0.0) << "the music falls at " << rise.leastAt;
    EXPECT_NEAR(music.at[faded] - music.at[levelStart], 4.0, 0.15) << "a fade-in of four seconds";
    ExpectAtLevel(music, faded, count, musicLevel, "the music");

    const std::vector<ToneBurst> steps = Bursts(MeasureTone(heard.sound, kSampleFootstepToneHz, 0.005, 0.001));
    ASSERT_GE(steps.size(), 2u);
    EXPECT_LT(steps.front().start - hum.at[levelStart], 0.1) << "the step onto the floor";
    for (size_t step = 1; step < steps.size(); ++step) {
        EXPECT_GE(steps[step].start, heard.TimeOfFrame(120)) << "step " << step;
        EXPECT_LE(steps[step].start, heard.TimeOfFrame(135) + kLatestStartSeconds) << "step " << step;
        EXPECT_NEAR(steps[step].end - steps[step].start, kSampleFootstepToneMs / 1000.0, 0.005) << "step " << step;
    }

    // No run of more than three samples at full scale in either channel.
    for (const std::vector<int16_t>* channel : {&heard.sound.left, &heard.sound.right}) {
        int run = 0;
        for (const int16_t sample : *channel) {
            run = sample >= 32767 || sample <= -32767 ? run + 1 : 0;
            ASSERT_LE(run, 3) << "clipped";
        }
    }

    EXPECT_TRUE(Play(SAMPLE_WALK_AIM_SHOOT_INPUT, "shuffled", {"VESK_POOL_SHUFFLE=37"}).bytes == heard.bytes)
        << "the same file in every run, whatever order the pools hand their blocks out in";
}

// The shots follow the script's fire steps: moved to other frames they are heard at those frames, and a run that
// never fires has no shot and leaves the dummy standing.
TEST_F(SampleSoundRunTest, TheShotsAreHeardAtTheFireStepsOfTheScript) {
    const struct {
        const char* name;
        std::vector<int> fireFrames;
    } cases[] = {{"moved", {200, 260, 300}}, {"never", {}}};
    for (const auto& [name, fireFrames] : cases) {
        SCOPED_TRACE(name);
        const HeardRun heard = Play(WriteInput(std::string(name) + ".input", WalkAimShootFiringAt(fireFrames)), name);
        ExpectShotsAt(heard, fireFrames);
        EXPECT_EQ(heard.run.output.find(tools::kSampleTargetDownLine) != std::string::npos, !fireFrames.empty())
            << heard.run.output;
    }
}

// The sample level with the bundle's interactive music of two states as its music: the player start's hook, whose
// thread starts with play, waits 1.25 s and asks for "combat" while the looping "calm" segment plays (its exit cue
// every 0.5 s from the music's start with the level). The request falls midway between two exit cues, so the tone
// changes from calm to combat at the next one, 1.5 s after the level's start, without a gap; a second run writes
// the same file byte for byte. The music fades in over its first four seconds, so the tones are weighed against
// each other.
TEST_F(SampleSoundRunTest, InteractiveMusicChangesStateAtTheExitCueAfterTheScriptAsks) {
    constexpr int kAskAfterMs = 1250;
    const std::string ask = "  Wait(" + std::to_string(kAskAfterMs) +
                            ")\n  SetInteractiveMusicState(\"sample_states\", \"combat\")\n"
                            "  print(\"music state: combat\")\n";
    const std::string level = tools::WriteSampleLevel(tools::SampleLevelScript(false), nullptr, false,
                                                      "sample_states.sqn", "sample_states", false, ask);
    const HeardRun heard = Play(SAMPLE_WALK_AIM_SHOOT_INPUT, "states", {}, level);
    EXPECT_NE(heard.run.output.find("music state: combat"), std::string::npos) << heard.run.output;

    const ToneLevels hum = MeasureTone(heard.sound, kSampleAmbienceToneHz, 0.05, 0.01);
    const ToneLevels calm = MeasureTone(heard.sound, kSampleStatesCalmHz, 0.05, 0.01);
    const ToneLevels combat = MeasureTone(heard.sound, kSampleStatesCombatHz, 0.05, 0.01);
    const size_t count = hum.at.size();
    // The level's start: the hum's first window after the loading (the loading's stream is calm too).
    size_t levelStart = count;
    for (size_t w = count; w-- > 0;) {
        if (hum.left[w] < kSilentLevel) {
            levelStart = w + 1;
            break;
        }
    }
    ASSERT_LT(levelStart, count) << "no hum";
    const double started = hum.at[levelStart];
    const double segment = kSampleStatesSegmentMs / 1000.0;
    // The request 1.25 s into play, 2.5 segments: the next exit cue is the third.
    const double nextCue = started + std::ceil(kAskAfterMs / 1000.0 / segment) * segment;
    ASSERT_GT(hum.at.back(), nextCue + 1.0) << "the run ends too early";
    // The change: where combat first outweighs calm after the level's start.
    size_t change = levelStart;
    while (change < count && combat.Mean(change) <= calm.Mean(change)) {
        ++change;
    }
    ASSERT_LT(change, count) << "no change";
    const double changed = combat.at[change];
    RecordProperty("change_after_level_start_ms", static_cast<int>(std::lround((changed - started) * 1000.0)));
    // At the exit cue after the request (windows of 50 ms centred every 10 ms, and the music starting within an
    // audio pass of the hum), neither at the request nor a cue later.
    EXPECT_NEAR(changed, nextCue, 0.06) << "changed " << changed - started << " s after the start";
    EXPECT_GT(calm.MeanOver(started + 0.5, changed - 0.05), 10.0 * combat.MeanOver(started + 0.5, changed - 0.05))
        << "calm before the change";
    EXPECT_GT(combat.MeanOver(changed + 0.05, changed + 1.0), 10.0 * calm.MeanOver(changed + 0.05, changed + 1.0))
        << "combat after it";
    // No gap: within 40 ms of the change the combat tone is at half its level of the next 200 ms.
    const double steady = combat.MeanOver(changed + 0.1, changed + 0.3);
    EXPECT_GT(steady, kSilentLevel);
    EXPECT_GT(combat.MeanOver(changed + 0.03, changed + 0.05), 0.5 * steady);

    EXPECT_TRUE(Play(SAMPLE_WALK_AIM_SHOOT_INPUT, "states-again", {}, level).bytes == heard.bytes)
        << "the same file in every run";
}

// A call takes the audio session at frame 200 and gives it back at frame 260, while the interruption is still
// pending: the engine leaves that end to its update pass, which brings the output back after three periods of more
// than 0.5 s of update time (the time since the call began counting towards the first), logging each step and no
// other error. The file is silent from the interruption until
// then, and the music and the machine's hum are heard again after it; a second run writes the same file.
TEST_F(SampleSoundRunTest, AnInterruptionSilencesTheOutputUntilTheEngineRestartsIt) {
    const std::string input = WriteInput(
        "interruption.input", WalkAimShootWith({"200 audio-interruption begin", "260 audio-interruption end"}));
    const HeardRun heard = Play(input, "interruption");
    size_t after = 0;
    for (const char* line :
         {"[SONQ W2] Begin AudioSession Interruption\n", "[SONQ W2] Bypass end AudioSession Interruption\n",
          "[SONQ W2] End AudioSession Interruption\n", "[SONQ W2] ForceEndAudioInterruption\n",
          "[SONQ W2] Interrupt level : -1\n", "[SONQ W1] Forced end AudioSession Interruption\n"}) {
        const size_t found = heard.run.output.find(line, after);
        ASSERT_NE(found, std::string::npos) << line << "\n" << heard.run.output;
        after = found;
    }
    const size_t firstError = heard.run.output.find("[SONQ W1]");
    EXPECT_EQ(heard.run.output.find("[SONQ W1]", firstError + 1), std::string::npos)
        << "no error but the forced end's\n"
        << heard.run.output;

    const ToneLevels hum = MeasureTone(heard.sound, kSampleAmbienceToneHz, 0.05, 0.01);
    const ToneLevels music = MeasureTone(heard.sound, kSampleMusicToneHz, 0.05, 0.01);
    const double begun = heard.TimeOfFrame(200);
    const double ended = heard.TimeOfFrame(260);
    ASSERT_GT(hum.MeanOver(begun - 0.5, begun - 0.05), kSilentLevel) << "the hum before the call";
    // The restart: the first sample heard after the interruption's silence began.
    const size_t silentFrom = static_cast<size_t>((begun + kLatestStartSeconds) * heard.sound.rate);
    size_t heardAgain = silentFrom;
    while (heardAgain < heard.sound.left.size() && heard.sound.left[heardAgain] == 0 &&
           heard.sound.right[heardAgain] == 0) {
        ++heardAgain;
    }
    ASSERT_LT(heardAgain, heard.sound.left.size()) << "the output never came back";
    const double restarted = static_cast<double>(heardAgain) / heard.sound.rate;
    RecordProperty("restart_after_end_ms", static_cast<int>(std::lround((restarted - ended) * 1000.0)));
    // The second of update time before the end fills the first period, so two more follow the end.
    EXPECT_GT(restarted, ended + 2 * 0.5) << "three periods of more than 0.5 s";
    EXPECT_LT(restarted, ended + 2 * 0.5 + 0.2);
    ASSERT_GT(hum.at.back(), restarted + 0.4) << "the run ends too early";
    EXPECT_GT(hum.MeanOver(restarted + 0.1, restarted + 0.4), kSilentLevel) << "the hum after the restart";
    EXPECT_GT(music.MeanOver(restarted + 0.1, restarted + 0.4), kSilentLevel) << "the music after the restart";

    EXPECT_TRUE(Play(input, "interruption-again").bytes == heard.bytes) << "the same file in every run";
}

// The user's own music starts playing at frame 200: the game's music (its group) fades to silence within 0.5 s,
// while the hum and the shots at frames 210 and 240 go on; a second run writes the same file.
TEST_F(SampleSoundRunTest, TheUsersOwnMusicSilencesTheGamesMusicAndTheEffectsGoOn) {
    const std::string input = WriteInput("users-music.input", WalkAimShootWith({"200 music playing"}));
    const HeardRun heard = Play(input, "users-music");
    const ToneLevels hum = MeasureTone(heard.sound, kSampleAmbienceToneHz, 0.05, 0.01);
    const ToneLevels music = MeasureTone(heard.sound, kSampleMusicToneHz, 0.05, 0.01);
    const ToneLevels pistol = MeasureTone(heard.sound, kSamplePistolToneHz, 0.005, 0.001);
    const double started = heard.TimeOfFrame(200);
    EXPECT_GT(music.MeanOver(started - 0.3, started - 0.05), kSilentLevel) << "the music before";
    // The report reaches the engine at its next pass, and the fade takes 0.5 s from the pass after.
    const double silentBy = started + 2 * 0.033 + 0.5 + kLatestStartSeconds + 0.025;
    ASSERT_GT(music.at.back(), silentBy + 0.5);
    EXPECT_LT(music.MeanOver(silentBy, silentBy + 0.5), kSilentLevel) << "the music silent within 0.5 s";
    EXPECT_GT(hum.MeanOver(silentBy, silentBy + 0.5), kSilentLevel) << "the hum goes on";
    for (const int shot : {210, 240}) {
        const double fired = heard.TimeOfFrame(shot);
        EXPECT_GT(pistol.MeanOver(fired, fired + 0.1), kSilentLevel) << "the shot at frame " << shot;
    }
    EXPECT_TRUE(Play(input, "users-music-again").bytes == heard.bytes) << "the same file in every run";
}

// The sample jeep heard: while it stands empty nothing of its engine sounds; once the player sits at the wheel and
// drives it away (drive-ragdoll.input), its engine layers are heard, hums below every other tone of the sample.
TEST_F(SampleSoundRunTest, TheJeepsEngineIsHeardOnceThePlayerDrivesIt) {
    const HeardRun heard = Play(SAMPLE_DRIVE_RAGDOLL_INPUT, "jeep", {}, {}, 900);
    ASSERT_NE(heard.run.output.find(tools::kSampleJeepMovedLine), std::string::npos) << heard.run.output;
    double standing = 0.0;
    double driving = 0.0;
    for (const double hz : {40.0, 60.0, 80.0, 100.0, 120.0, 140.0}) {
        const ToneLevels levels = MeasureTone(heard.sound, hz, 0.1, 0.05);
        standing = std::max(standing, levels.MeanOver(heard.TimeOfFrame(300), heard.TimeOfFrame(480)));
        driving = std::max(driving, levels.MeanOver(heard.TimeOfFrame(620), heard.TimeOfFrame(850)));
    }
    EXPECT_LT(standing, kSilentLevel) << "the empty jeep";
    EXPECT_GT(driving, kSilentLevel) << "the driven jeep";
    EXPECT_GT(driving, 100.0 * standing) << "the driven jeep, 40 dB and more above the standing one";
}

} // namespace
} // namespace gametest
