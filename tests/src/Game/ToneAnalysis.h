#pragma once

// Listening to a sound file by measurement: the level of one tone over time in each channel (a Goertzel
// filter over short Hann-weighted windows), and the bursts of a tone found in such levels.

#include <cstdint>
#include <string>
#include <vector>

namespace gametest {

// A 16-bit stereo PCM file as the program's audio output writes it; empty channels when the bytes are not one.
struct StereoSound {
    int rate = 0;
    std::vector<int16_t> left;
    std::vector<int16_t> right;
};
StereoSound ParseStereoWav(const std::string& bytes);

// The level of one frequency over time: every hop, the peak amplitude a sine of that frequency would need to
// give the window's energy at it, for each channel; at[i] is the time of window i's centre in seconds.
struct ToneLevels {
    std::vector<double> at;
    std::vector<double> left;
    std::vector<double> right;

    // Both channels' power, averaged: the level one number describes.
    double Mean(size_t i) const;
    // The mean of Mean over the windows whose centres lie in [from, to); 0 for none.
    double MeanOver(double from, double to) const;
};
ToneLevels MeasureTone(const StereoSound& sound, double hz, double windowSeconds, double hopSeconds);

// A stretch where Mean stays above a threshold: where it rose above half of the stretch's own peak
// and where it fell below that again (seconds), and the peak.
struct ToneBurst {
    double start = 0.0;
    double end = 0.0;
    double peak = 0.0;
};
std::vector<ToneBurst> FindBursts(const ToneLevels& levels, double threshold);

// The latest a sound started on a frame of a run can start in the run's sound file: the audio engine's update pass
// that takes it up (every 33 ms), the output buffer being written then (1024 frames at 44100 Hz) and one frame of
// the game.
constexpr double kLatestStartSeconds = 0.033 + 1024.0 / 44100.0 + 1.0 / 60.0;
// Below this level (of MeasureTone) nothing of a sample sound's tone is heard: what the other tones leak into its
// measure stays under it.
constexpr double kSilentLevel = 1000.0;

// Decibels of a ratio of amplitudes.
double Decibels(double ratio);

} // namespace gametest
