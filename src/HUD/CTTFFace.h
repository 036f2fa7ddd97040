#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/io/IReadFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

// The FreeType library of the process. Faces share it: the first face made creates it, each face holds one
// reference, and the last face to go takes it down.
class CTTFLibrary : public vantor::IReferenceCounted {
public:
    ~CTTFLibrary() override;

    // The current library with one more reference for the caller; a new one when there is none. Null when
    // FreeType cannot start (the next call tries again).
    static vantor::Ptr<CTTFLibrary> Acquire();
    // The current library, if any (no reference taken).
    static CTTFLibrary* Current() { return s_current; }

    FT_Library GetHandle() const { return m_library; }

private:
    CTTFLibrary();

    static CTTFLibrary* s_current;

    FT_Library m_library = nullptr;
    bool m_ready = false;
};

// One TrueType face, read by FreeType through the engine's file: face 0 of the file, its bytes read on
// demand through a FreeType stream over the file.
class CTTFFace : public vantor::IReferenceCounted {
public:
    CTTFFace();
    ~CTTFFace() override;

    // Opens face 0 of the file; false on any FreeType error (the face stays closed).
    bool Open(const vantor::Ptr<vantor::io::IReadFile>& file);

    FT_Face GetFace() const { return m_face; }
    FT_Library GetLibrary() const { return m_library != nullptr ? m_library->GetHandle() : nullptr; }

    // FreeType's reading of the stream over a file: a seek to the offset when the file is elsewhere, then
    // the bytes. A failed seek or read gives 0 bytes (and a failed pure seek reports an error), never a count
    // the file did not deliver.
    static unsigned long ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                    unsigned long count);
    static void CloseStream(FT_Stream stream);

private:
    vantor::Ptr<CTTFLibrary> m_library;
    FT_Face m_face = nullptr;
    std::unique_ptr<FT_StreamRec> m_stream;
};
