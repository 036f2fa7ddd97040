/*
 * Opens a font held in memory with FreeType and keeps the library alive while faces use it. A face
 * takes its library reference on construction, then load reads the file into Bytes and openBytes
 * hands that buffer to FreeType. Bytes must stay unchanged while Face is open, because FreeType
 * reads from it in place.
 */
#include "vantor/gui/CGUITTFace.h"

#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"

namespace vantor::gui {

CGUITTLibrary* CGUITTLibrary::Current = nullptr;

CGUITTLibrary::CGUITTLibrary() {
    Initialized = FT_Init_FreeType(&Library) == 0;
    if (!Initialized) {
        Library = nullptr;
    }
}

CGUITTLibrary::~CGUITTLibrary() {
    if (Current == this) {
        Current = nullptr;
    }
    if (Library != nullptr) {
        FT_Done_FreeType(Library);
    }
}

Ptr<CGUITTLibrary> CGUITTLibrary::acquire() {
    if (Current != nullptr) {
        return Ptr<CGUITTLibrary>(Current);
    }
    Ptr<CGUITTLibrary> library(new CGUITTLibrary);
    if (!library->Initialized) {
        return nullptr;
    }
    // The slot holds no reference of its own: the library lives exactly as long as its faces.
    Current = library.get();
    return library;
}

CGUITTFace::CGUITTFace() : Library(CGUITTLibrary::acquire()) {}

CGUITTFace::~CGUITTFace() {
    if (Face != nullptr) {
        FT_Done_Face(Face);
    }
    // The face is closed above before this reference goes: dropping the last one runs
    // FT_Done_FreeType, which must not come first.
    Library = nullptr;
}

bool CGUITTFace::load(io::IFileSystem* fileSystem, const char* fileName) {
    if (fileSystem == nullptr || fileName == nullptr) {
        return false;
    }
    const Ptr<io::IReadFile> file = fileSystem->createAndOpenFile(fileName);
    return load(file.get());
}

bool CGUITTFace::load(io::IReadFile* file) {
    // A face loads once. A second load would resize Bytes under the open Face, so it is refused;
    // after a failed load another try is allowed.
    if (Library == nullptr || Face != nullptr || file == nullptr) {
        return false;
    }
    const int32_t size = file->getSize();
    if (size <= 0 || !file->seek(0)) {
        return false;
    }
    Bytes.resize(static_cast<size_t>(size));
    if (file->read(Bytes.data(), size) != size) {
        Bytes.clear();
        return false;
    }
    return openBytes();
}

bool CGUITTFace::openBytes() {
    if (FT_New_Memory_Face(Library->handle(), Bytes.data(), static_cast<FT_Long>(Bytes.size()), 0, &Face) != 0) {
        Face = nullptr;
        Bytes.clear();
        return false;
    }
    return true;
}

} // namespace vantor::gui
