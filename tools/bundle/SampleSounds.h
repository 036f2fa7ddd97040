#pragma once

#include <string>

// The sample bundle's sound pack "sounds_hi.bka": the description "VESK3_SONQ_SDD.xml" and the WAV files of
// the sounds the sample level plays (the pistol, the HUD's menu clicks, the shield and health cues) and
// its music "sample_music.wav", a quiet 220 Hz tone streamed while the level loads and played as the level's
// music event "sample_music" while it runs, and the reverb's preset bank "vesk3_reverbs.fxb".
std::string WriteSampleSoundPack();
