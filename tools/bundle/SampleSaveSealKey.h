#pragma once

namespace tools {

// The key that seals the game's saves, as the sample bundle's "SaveSealKey" setting gives it: four 32-bit
// words, each as eight hex digits. Saves move between devices and builds, so it never changes; tests that
// read or write the sample program's saves seal with it too.
inline constexpr const char* kSampleSaveSealKey = "CAAAEA3DBE5314F57424633A129C86AC";

} // namespace tools
