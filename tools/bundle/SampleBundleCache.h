#pragma once

#include <filesystem>
#include <functional>

namespace tools {

// Whole-program tests write the whole sample bundle into dozens of fresh sandboxes, the same bytes each time
// (about 4 CPU-s a write under the sanitizers). With the environment variable VESK_SAMPLE_BUNDLE_CACHE naming
// a folder, the first write of a program goes there once and later writes copy it.
//
// A cached copy belongs to the program file that wrote it (its name, size and modification time): a rebuilt
// program, whose writers may have changed, writes afresh and removes the copies of its earlier builds.

// The cached bundle folder of this program, or an empty path when the variable is unset or this program's file
// cannot be identified.
std::filesystem::path SampleBundleCacheFolder();

// Copies the cached folder (a sandbox holding only the bundle) into `sandbox`, writing the cache first through
// `writeInto` (which writes the bundle into the sandbox folder it is given) when this program has none yet.
// False when the cache cannot be used; the caller then writes the bundle itself.
bool CopyCachedSampleBundle(const std::filesystem::path& cacheFolder, const std::filesystem::path& sandbox,
                            const std::function<bool(const std::filesystem::path&)>& writeInto);

} // namespace tools
