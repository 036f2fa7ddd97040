/*
 * Lets FreeType read a font through an IReadFile and shares one FreeType library among the faces
 * alive at the same time. Each face takes its reference to the library on construction; Open then
 * wraps the file in a stream, and FreeType calls back into ReadStream and CloseStream as it needs
 * data or is done. The face owns the stream record, while the file reference sits in a heap cell
 * that CloseStream deletes.
 */
#include "HUD/CTTFFace.h"

#include "bkf/DebugOutput.h"

#include <cstring>

namespace {

// What the stream's descriptor points at: the file FreeType reads.
struct SStreamFile {
    vantor::Ptr<vantor::io::IReadFile> file;
};

} // namespace

CTTFLibrary* CTTFLibrary::s_current = nullptr;

CTTFLibrary::CTTFLibrary() {
    m_ready = FT_Init_FreeType(&m_library) == 0;
    if (!m_ready) {
        m_library = nullptr;
    }
}

CTTFLibrary::~CTTFLibrary() {
    if (s_current == this) {
        s_current = nullptr;
    }
    if (m_library != nullptr) {
        FT_Done_FreeType(m_library);
    }
}

vantor::Ptr<CTTFLibrary> CTTFLibrary::Acquire() {
    if (s_current != nullptr) {
        return vantor::Ptr<CTTFLibrary>(s_current);
    }
    vantor::Ptr<CTTFLibrary> library(new CTTFLibrary);
    if (!library->m_ready) {
        bkf::Printf("FreeType cannot start");
        return nullptr;
    }
    // The pointer holds no reference of its own: the library lives as long as its faces.
    s_current = library.get();
    return library;
}

CTTFFace::CTTFFace() : m_library(CTTFLibrary::Acquire()) {}

CTTFFace::~CTTFFace() {
    // FT_Done_Face still calls CloseStream through the stream record, so the record is freed after
    // the face, and the library, which the face needs, is let go last.
    if (m_face != nullptr) {
        FT_Done_Face(m_face);
    }
    m_stream.reset();
    m_library = nullptr;
}

bool CTTFFace::Open(const vantor::Ptr<vantor::io::IReadFile>& file) {
    if (m_library == nullptr || file == nullptr || m_face != nullptr) {
        return false;
    }
    auto stream = std::make_unique<FT_StreamRec>();
    std::memset(stream.get(), 0, sizeof(FT_StreamRec));
    stream->size = static_cast<unsigned long>(file->getSize());
    stream->pos = static_cast<unsigned long>(file->getPos());
    stream->descriptor.pointer = new SStreamFile{file};
    stream->read = &CTTFFace::ReadStream;
    stream->close = &CTTFFace::CloseStream;
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = stream.get();
    // On failure FreeType has closed the stream already (releasing the file).
    const FT_Error error = FT_Open_Face(m_library->GetHandle(), &arguments, 0, &m_face);
    if (error != 0) {
        m_face = nullptr;
        return false;
    }
    // The open face keeps the record's raw address, which moving the unique_ptr does not change.
    m_stream = std::move(stream);
    return true;
}

// FreeType uses a count of 0 as a plain seek, where 0 means success and any other result an error.
// For other counts the result is the number of bytes read, and 0 reports a failure. The seek is
// skipped when the file already stands at the offset.
unsigned long CTTFFace::ReadStream(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                                   unsigned long count) {
    auto* cell = static_cast<SStreamFile*>(stream->descriptor.pointer);
    if (cell == nullptr || cell->file == nullptr) {
        return count == 0 ? 1 : 0;
    }
    vantor::io::IReadFile& file = *cell->file;
    const bool placed = static_cast<unsigned long>(file.getPos()) == offset ||
                        (offset <= 0x7FFFFFFFul && file.seek(static_cast<int32_t>(offset), false));
    if (count == 0) {
        return placed ? 0 : 1;
    }
    if (!placed || count > 0x7FFFFFFFul) {
        return 0;
    }
    const int32_t read = file.read(buffer, static_cast<int32_t>(count));
    return read > 0 ? static_cast<unsigned long>(read) : 0;
}

void CTTFFace::CloseStream(FT_Stream stream) {
    delete static_cast<SStreamFile*>(stream->descriptor.pointer);
    // A later read then finds no cell and fails, and a second close deletes null, which does
    // nothing.
    stream->descriptor.pointer = nullptr;
}
