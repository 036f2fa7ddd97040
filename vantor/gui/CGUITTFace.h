#pragma once

#include "vantor/IReferenceCounted.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

namespace vantor::io {
class IFileSystem;
class IReadFile;
} // namespace vantor::io

namespace vantor::gui {

// The process's FreeType library. Every face holds one reference; the first face creates it and the last one
// to go takes it down, so the count equals the number of live faces.
class CGUITTLibrary : public IReferenceCounted {
public:
    ~CGUITTLibrary() override;

    // The current library with a reference for the caller, created when there is none; null when FreeType
    // cannot start (the slot stays empty and the next call tries again).
    static Ptr<CGUITTLibrary> acquire();
    static CGUITTLibrary* current() { return Current; }

    FT_Library handle() const { return Library; }
    bool isInitialized() const { return Initialized; }

private:
    CGUITTLibrary();

    static CGUITTLibrary* Current;

    FT_Library Library = nullptr;
    bool Initialized = false;
};

// One TrueType face (face 0 of a font file), shared by every pixel size made from it. The file's bytes are read
// through the engine's file system into memory the face owns for its whole life, so FreeType never reads a file
// the caller may have dropped.
class CGUITTFace : public IReferenceCounted {
public:
    CGUITTFace();
    ~CGUITTFace() override;

    // False when FreeType cannot start, the file cannot be read whole, or FreeType rejects it.
    bool load(io::IFileSystem* fileSystem, const char* fileName);
    bool load(io::IReadFile* file);

    FT_Face face() const { return Face; }
    FT_Library library() const { return Library != nullptr ? Library->handle() : nullptr; }

private:
    bool openBytes();

    Ptr<CGUITTLibrary> Library;
    std::vector<unsigned char> Bytes;
    FT_Face Face = nullptr;
};

} // namespace vantor::gui
