#pragma once

#include <string>

// The sample bundle's sound pack "sounds_hi.bka": the description "VESK3_SONQ_SDD.xml", the reverb's preset bank
// "vesk3_reverbs.fxb" and the WAV files of the sounds the sample level plays: the HUD's and the menus' clicks, the shield and
// health cues, and four plain tones a signal analysis of the game's sound tells apart: the pistol's shot, the
// player's footstep, the hum of a machine near the start (a seamless loop) and the level's music
// "sample_music.wav", streamed while the level loads and played as its music event "sample_music" while it runs.
std::string WriteSampleSoundPack();

// The tones: frequency in Hz and length in milliseconds (the hum loops, the music runs ten seconds), and the
// sample value each peaks at.
constexpr double kSamplePistolToneHz = 1000.0;
constexpr int kSamplePistolToneMs = 60;
constexpr double kSampleFootstepToneHz = 2500.0;
constexpr int kSampleFootstepToneMs = 40;
constexpr double kSampleAmbienceToneHz = 440.0;
constexpr double kSampleMusicToneHz = 220.0;
constexpr int kSampleMusicToneMs = 10000;
constexpr double kSampleMusicToneLevel = 6000.0;
// The hacking minigame's switch: a tone no other sound of the pack uses.
constexpr double kSampleSwitchToneHz = 2000.0;
