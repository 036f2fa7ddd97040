#pragma once

#include "sonq/src/FileSystem.h"

#include <cstdint>

namespace sonq {

// The file system the engine makes when nobody installed one: plain files through the framework's file
// stream, bound into the file operations table.
class DefaultFileSystem : public FileSystem {
public:
    DefaultFileSystem() = default;
    ~DefaultFileSystem() override = default;
};

// A new default file system (null when it cannot be allocated); binds the file operations table to the
// framework's file stream.
DefaultFileSystem* CreateDefaultFileSystem();

// Binds the file operations table to the framework's file stream (the handle is a bkf::FileStream*).
void BindFileCallbacksToFramework();

// The framework open flags of an engine open mode; 0 for the modes that open nothing (2, 5, 8, 11 and any
// value outside 0..11).
uint32_t FrameworkOpenFlags(int mode);

} // namespace sonq
