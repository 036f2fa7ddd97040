#include "tools/bundle/SampleSounds.h"

#include "tools/data/CustomPakWriter.h"
#include "tools/level/SampleLevel.h"
#include "tools/level/SamplePlayer.h"
#include "tools/sound/FxbWriter.h"
#include "tools/sound/SqnExamples.h"
#include "tools/sound/SqnWriter.h"
#include "tools/sound/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// A tone that falls from startHz to endHz and dies away over seconds, with some noise for a crack.
std::vector<int16_t> Cue(double seconds, double startHz, double endHz, double noise, double level) {
    const int frames = static_cast<int>(seconds * kRate);
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    double phase = 0.0;
    uint32_t seed = 12345;
    for (int frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / frames;
        phase += 2.0 * kPi * (startHz + (endHz - startHz) * t) / kRate;
        seed = seed * 1664525u + 1013904223u;
        const double random = static_cast<double>(seed >> 8) / 8388608.0 - 1.0;
        const double envelope = std::exp(-4.0 * t);
        const double value = ((1.0 - noise) * std::sin(phase) + noise * random) * envelope * level;
        samples[static_cast<size_t>(frame)] = static_cast<int16_t>(value * 32767.0);
    }
    return samples;
}

// A steady sine of the given length whose first and last 2 ms rise and fall along a half cosine: a cut at full
// level would click, and a click is heard (and measured) at every frequency.
std::vector<int16_t> Tone(double hz, int milliseconds, double level) {
    const int frames = kRate * milliseconds / 1000;
    const int ramp = kRate * 2 / 1000;
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int frame = 0; frame < frames; ++frame) {
        const int edge = std::min(frame, frames - 1 - frame);
        const double envelope = edge >= ramp ? 1.0 : 0.5 - 0.5 * std::cos(kPi * edge / ramp);
        const double value = std::sin(2.0 * kPi * hz * frame / kRate) * envelope * level;
        samples[static_cast<size_t>(frame)] = static_cast<int16_t>(std::lround(value));
    }
    return samples;
}

// A loop of whole periods (44 of 440 Hz make 2205 frames at 22050 Hz): it joins itself without a step.
std::vector<int16_t> ToneLoop(double hz, int periods, double level) {
    const int frames = static_cast<int>(std::lround(periods * kRate / hz));
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int frame = 0; frame < frames; ++frame) {
        samples[static_cast<size_t>(frame)] =
            static_cast<int16_t>(std::lround(std::sin(2.0 * kPi * hz * frame / kRate) * level));
    }
    return samples;
}

// Group 1 holds the level's music (the event the level names plays its one member), group 2 the positioned
// effects, played through the reverb of "AUX1", group 3 the interface's cues, group 4 the streams (the level's
// music stream while it loads); bank 1 lets eight shots overlap.
std::string Description() {
    return std::string(R"(<soundpack>
    <sounds size="18">
        <sound uid="0" label=")") +
           tools::kSamplePistolFireSound +
           R"(" format="pcm" group="2" bank="1" priority="5" loadingflags="load to ram"/>
        <sound uid="1" label="sfx_menu_in_game_select" format="pcm" group="3" loadingflags="load to ram"/>
        <sound uid="2" label="sfx_menu_in_game_back" format="pcm" group="3" loadingflags="load to ram"/>
        <sound uid="3" label="sfx_shield_low" format="pcm" group="3"/>
        <sound uid="4" label="sfx_mc_health_regen_end" format="pcm" group="3"/>
        <sound uid="5" label="sample_music" format="pcm" group="1" loop="yes"/>
        <sound uid="6" label=")" +
           tools::kSampleFootstepSound + R"(" format="pcm" group="2" loadingflags="load to ram"/>
        <sound uid="7" label=")" +
           tools::kSampleAmbienceSound + R"(" format="pcm" group="6" loop="yes" loadingflags="load to ram"/>
        <sound uid="8" label="sfx_menu_browse" format="pcm" group="3" loadingflags="load to ram"/>
        <sound uid="9" label="sfx_hacking_bounce" format="pcm" group="3" loadingflags="load to ram"/>
        <sound uid="10" label="sfx_hacking_failed" format="pcm" group="3" loadingflags="load to ram"/>
        <sound uid="11" label="sfx_hacking_success" format="pcm" group="3" loadingflags="load to ram"/>
        <sound uid="12" label="sfx_hacking_switch_move" format="pcm" group="3" loadingflags="load to ram"/>
        <sound uid="13" label="sample_states" format="sqn" group="1" loop="yes"/>
        <sound uid="14" label="sfx_motion_layer_1" format="pcm" group="3" loop="yes" loadingflags="load to ram"/>
        <sound uid="15" label="sfx_motion_layer_2" format="pcm" group="3" loop="yes" loadingflags="load to ram"/>
        <sound uid="16" label="sfx_motion_layer_3" format="pcm" group="3" loop="yes" loadingflags="load to ram"/>
        <sound uid="17" label="sfx_chopper" format="pcm" group="3" loop="yes" loadingflags="load to ram"/>
    </sounds>
    <groups size="7">
        <group uid="1" pos3d="no" name="music"/>
        <group uid="2" pos3d="yes" name="effects" bus="AUX1"/>
        <group uid="3" pos3d="no" name="interface"/>
        <group uid="4" pos3d="no" name="streams"/>
        <group uid="6" pos3d="yes" name="ambience"/>
    </groups>
    <banks size="2">
        <bank uid="1" maxplaybacks="8" behaviour="steal oldest"/>
    </banks>
    <events size="2">
        <event uid="0" label="sample_music" type="random" value="5"/>
        <event uid="1" label="sample_states" type="random" value="13"/>
    </events>
</soundpack>
)";
}

// The reverb preset the game selects at start-up: a medium-large metal room with a clear, ringing tail
// (2.2 s), parameters normalised as the bank stores them.
std::string ReverbBank() {
    tools::FxbProgram room;
    room.name = "VESK3_MediumLargeMetalRo";
    room.parameters = {1.0f, 0.9f, 0.7f,  0.55f, 2.2f / 8.0f, 0.8f, 1.0f, 0.994f,
                       0.6f, 0.5f, 0.12f, 1.0f,  0.18f,       1.0f, 0.5f};
    tools::FxbBank bank;
    bank.programs.push_back(room);
    return tools::WriteFxb(bank);
}

std::string SampleStatesMusic() {
    return tools::SqnBytes(tools::SqnTwoToneStates(kRate, kRate * kSampleStatesSegmentMs / 1000, kSampleStatesCalmHz,
                                                   kSampleStatesCombatHz, kSampleStatesLevel));
}

} // namespace

std::string WriteSampleSoundPack() {
    tools::CustomPakWriter pack;
    pack.add("VESK3_SONQ_SDD.xml", Description(), true);
    pack.add(std::string(tools::kSamplePistolFireSound) + ".wav",
             tools::PcmWav(Tone(kSamplePistolToneHz, kSamplePistolToneMs, 16000.0), 1, kRate));
    pack.add(std::string(tools::kSampleFootstepSound) + ".wav",
             tools::PcmWav(Tone(kSampleFootstepToneHz, kSampleFootstepToneMs, 12000.0), 1, kRate));
    pack.add(std::string(tools::kSampleAmbienceSound) + ".wav",
             tools::PcmWav(ToneLoop(kSampleAmbienceToneHz, 44, 8000.0), 1, kRate));
    pack.add("sfx_menu_in_game_select.wav", tools::PcmWav(Cue(0.08, 1200.0, 1200.0, 0.0, 0.4), 1, kRate));
    pack.add("sfx_menu_in_game_back.wav", tools::PcmWav(Cue(0.08, 800.0, 800.0, 0.0, 0.4), 1, kRate));
    pack.add("sfx_menu_browse.wav", tools::PcmWav(Cue(0.06, 1600.0, 1400.0, 0.0, 0.4), 1, kRate));
    pack.add("sfx_shield_low.wav", tools::PcmWav(Cue(0.5, 600.0, 300.0, 0.0, 0.5), 1, kRate));
    // The hacking minigame's cues, each a tone of its own.
    pack.add("sfx_hacking_bounce.wav", tools::PcmWav(Cue(0.05, 900.0, 700.0, 0.0, 0.4), 1, kRate));
    pack.add("sfx_hacking_failed.wav", tools::PcmWav(Cue(0.4, 500.0, 200.0, 0.0, 0.5), 1, kRate));
    pack.add("sfx_hacking_success.wav", tools::PcmWav(Cue(0.4, 700.0, 1400.0, 0.0, 0.5), 1, kRate));
    pack.add("sfx_hacking_switch_move.wav",
             tools::PcmWav(Cue(0.04, kSampleSwitchToneHz, kSampleSwitchToneHz, 0.0, 0.3), 1, kRate));
    pack.add("sfx_mc_health_regen_end.wav", tools::PcmWav(Cue(0.4, 400.0, 800.0, 0.0, 0.5), 1, kRate));
    pack.add("vesk3_reverbs.fxb", ReverbBank());
    // The hover-bike's engine: the four motion layers and the nine engine layers, each a hum whose pitch rises
    // with the engine speed it stands for (the engine re-pitches them by the speed over that one).
    const std::pair<const char*, double> bikeLayers[] = {
        {"sfx_motion_layer_1", 70.0}, {"sfx_motion_layer_2", 110.0}, {"sfx_motion_layer_3", 55.0},
        {"sfx_chopper", 30.0},        {"sfx_sb_onidle", 60.0},       {"sfx_sb_onverylow", 80.0},
        {"sfx_sb_onlow", 110.0},      {"sfx_sb_onmid", 170.0},       {"sfx_sb_onhigh", 230.0},
        {"sfx_sb_idle", 25.0},        {"sfx_sb_offidle", 60.0},      {"sfx_sb_offverylow", 80.0},
        {"sfx_sb_offmid", 170.0}};
    for (const auto& [name, hz] : bikeLayers) {
        pack.add(std::string(name) + ".wav", tools::PcmWav(ToneLoop(hz, static_cast<int>(hz), 6000.0), 1, kRate));
    }
    // The jeep's engine: three accelerating and four decelerating layers, hums that rise with their engine speeds.
    const std::pair<const char*, double> jeepLayers[] = {
        {"sfx_jeep_onverylow", 50.0},  {"sfx_jeep_onlow", 75.0},  {"sfx_jeep_onmid", 120.0}, {"sfx_jeep_idle", 30.0},
        {"sfx_jeep_offverylow", 50.0}, {"sfx_jeep_offlow", 70.0}, {"sfx_jeep_offmid", 95.0}};
    for (const auto& [name, hz] : jeepLayers) {
        pack.add(std::string(name) + ".wav", tools::PcmWav(ToneLoop(hz, static_cast<int>(hz), 6000.0), 1, kRate));
    }
    // The level's music: streamed by file name while the level loads, then its event's member while it is played.
    pack.add("sample_music.wav", tools::PcmWav(tools::SineWave(kRate * kSampleMusicToneMs / 1000, 1, kRate,
                                                               kSampleMusicToneHz, kSampleMusicToneLevel),
                                               1, kRate));
    pack.add("sample_states.sqn", SampleStatesMusic());
    return pack.write();
}
