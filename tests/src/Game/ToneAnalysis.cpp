/*
 * Turns the bytes of a stereo WAV file into samples, then into the level of one frequency over
 * time, then into the stretches where that level is high. ParseStereoWav feeds MeasureTone, whose
 * levels go to FindBursts or are averaged by MeanOver. Bytes it does not accept give an empty
 * sound, which passes through the later steps as empty results, not as an error. Nothing is kept
 * between calls.
 */
#include "ToneAnalysis.h"

#include <algorithm>
#include <cmath>

namespace gametest {

namespace {

// Reads a little-endian number by taking the highest byte first: 44 AC 00 00 in hex gives 0xAC44,
// 44100. The caller must make sure that the bytes are there.
uint32_t ToneAnalysisWord(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

// The amplitude of hz in the window starting at first: a Goertzel filter over the Hann-weighted samples. The
// weights keep a strong tone a few hundred hertz away from leaking into the measure of a weak one.
double WindowAmplitude(const std::vector<int16_t>& samples, size_t first, const std::vector<double>& weights,
                       double weightSum, double coefficient) {
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double s0 = samples[first + i] * weights[i] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The squared magnitude comes from the last two states alone; rounding can take it just below
    // zero, hence the clamp before the root.
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    // A sine of amplitude A sums to about A * weightSum / 2, so this scales back to A.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / weightSum;
}

} // namespace

StereoSound ParseStereoWav(const std::string& bytes) {
    StereoSound sound;
    constexpr size_t kHeader = 44;
    // The length test comes first so that the header reads below it stay in bounds.
    if (bytes.size() < kHeader || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
        bytes.compare(36, 4, "data") != 0 || ToneAnalysisWord(bytes, 22, 2) != 2 ||
        ToneAnalysisWord(bytes, 34, 2) != 16) {
        return sound;
    }
    // A declared length beyond the real bytes is cut to them, and the loop drops a last incomplete
    // frame.
    const size_t dataBytes = std::min<size_t>(ToneAnalysisWord(bytes, 40, 4), bytes.size() - kHeader);
    sound.rate = static_cast<int>(ToneAnalysisWord(bytes, 24, 4));
    for (size_t at = kHeader; at + 4 <= kHeader + dataBytes; at += 4) {
        sound.left.push_back(static_cast<int16_t>(ToneAnalysisWord(bytes, at, 2)));
        sound.right.push_back(static_cast<int16_t>(ToneAnalysisWord(bytes, at + 2, 2)));
    }
    return sound;
}

double ToneLevels::Mean(size_t i) const {
    return std::sqrt((left[i] * left[i] + right[i] * right[i]) / 2.0);
}

double ToneLevels::MeanOver(double from, double to) const {
    double sum = 0.0;
    int count = 0;
    for (size_t i = 0; i < at.size(); ++i) {
        if (at[i] >= from && at[i] < to) {
            sum += Mean(i);
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

ToneLevels MeasureTone(const StereoSound& sound, double hz, double windowSeconds, double hopSeconds) {
    ToneLevels levels;
    const auto window = static_cast<size_t>(std::lround(windowSeconds * sound.rate));
    // A hop of 0 would never end the loop below.
    const auto hop = static_cast<size_t>(std::max(1L, std::lround(hopSeconds * sound.rate)));
    // A rate of 0 also gives window 0, so it returns before the divisions by the rate.
    if (window == 0 || sound.left.size() < window) {
        return levels;
    }
    std::vector<double> weights(window);
    double weightSum = 0.0;
    for (size_t i = 0; i < window; ++i) {
        // The half-sample shift keeps the weights symmetric: about 0.15, 0.85, 0.85, 0.15 for a
        // window of 4.
        weights[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * (static_cast<double>(i) + 0.5) / static_cast<double>(window));
        weightSum += weights[i];
    }
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / sound.rate);
    for (size_t first = 0; first + window <= sound.left.size(); first += hop) {
        levels.at.push_back((static_cast<double>(first) + static_cast<double>(window) / 2.0) / sound.rate);
        levels.left.push_back(WindowAmplitude(sound.left, first, weights, weightSum, coefficient));
        levels.right.push_back(WindowAmplitude(sound.right, first, weights, weightSum, coefficient));
    }
    return levels;
}

std::vector<ToneBurst> FindBursts(const ToneLevels& levels, double threshold) {
    std::vector<ToneBurst> bursts;
    const size_t count = levels.at.size();
    size_t i = 0;
    while (i < count) {
        if (levels.Mean(i) <= threshold) {
            ++i;
            continue;
        }
        size_t end = i;
        double peak = 0.0;
        while (end < count && levels.Mean(end) > threshold) {
            peak = std::max(peak, levels.Mean(end));
            ++end;
        }
        // The edges at half the peak: for a steady tone, where the window's centre crosses the tone's own edges.
        size_t first = i;
        // The walks only widen the stretch: with threshold 4000, a peak of 6000 moves the edges
        // out to 3000, while one of 10000 leaves them at the threshold.
        while (first > 0 && levels.Mean(first - 1) > peak / 2.0) {
            --first;
        }
        size_t last = end;
        while (last < count && levels.Mean(last) > peak / 2.0) {
            ++last;
        }
        bursts.push_back({levels.at[first], levels.at[last - 1], peak});
        // Resuming at last keeps windows taken in by the widening from starting another burst.
        i = last;
    }
    return bursts;
}

double Decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

} // namespace gametest
