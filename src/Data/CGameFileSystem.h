#pragma once

#include "Data/CCustomPakReader.h"
#include "Data/CScrambledZipReader.h"
#include "vantor/io/CFileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

// The file system of the engine device, through which the engine and the game open every file by
// name. Before the engine's archives and the disk it searches the game's pack archives and then its
// scrambled ZIP archives, each in registration order; and it first maps a requested asset name to
// the variant this device uses (texture format, dropped normal maps, batch and shader variants,
// "_low" geometry). The disk is reached only below the data directory and in the framework's save
// and temporary directories.
class CGameFileSystem : public vantor::io::CFileSystem {
public:
    // Scrambled ZIP archives are numbered from here by GetArchiveIndex.
    static constexpr int32_t kScrambledArchiveIndexBase = 1024;
    // Numbered parts of an archive run from 1 to this.
    static constexpr int kMaxArchivePart = 99;
    static constexpr uint32_t kTextureFormatPvx = 2;
    static constexpr uint32_t kTextureFormatPvr = 3;
    static constexpr uint32_t kTextureFormatEtc = 4;

    // No game archives, texture names as requested, the game's archives consulted.
    explicit CGameFileSystem(bkf::Fs& fs);
    ~CGameFileSystem() override;

    // --- The engine's operations ----------------------------------------------------------------------

    // ResolveAssetName.
    vantor::Ptr<vantor::io::IReadFile> createAndOpenFile(const char* fileName) override;
    // The game's pack archives first, then its scrambled ZIP archives (each from the latest), then the
    // engine's: the first whose archive file name equals the name is removed.
    bool removeArchive(const char* name) override;
    // The engine's answer, lower-cased.
    vantor::core::stringc resolvePath(const char* fileName) override;
    // With the game's archives consulted, a texture name is mapped to the texture format and looked
    // for in the game's archives first; otherwise the engine answers for the requested name, inside
    // the data root only (as opens reach the engine).
    bool fileExists(const char* fileName) override;
    using CFileSystem::fileExists;

    // Mounts a scrambled ZIP archive (and its numbered parts) when the file on disk has the
    // signature; false when it has not or cannot be opened.
    virtual bool AddScrambledZipArchive(const char* name, bool ignoreCase, bool ignorePaths, bool thirdFlag);

    // --- The game's operations ------------------------------------------------------------------------

    // Nothing to prepare; the application calls it before its second set of registrations.
    void Prepare() {}
    // Textures are asked for as ".pvr" from now on.
    void UsePvrTextures() { m_textureFormat = kTextureFormatPvr; }
    uint32_t GetTextureFormat() const { return m_textureFormat; }

    // Registers the archive (unless skipPlainName) as a scrambled ZIP archive, else as a pack, then the
    // variants asked for: the texture format's number, 5 and 6 between stem and extension. False when
    // the archive or a variant can be added neither way; what was added before stays.
    bool RegisterArchive(const char* name, bool formatVariant, bool variant5, bool variant6, bool skipPlainName,
                         bool ownHandles);
    // Mounts a pack archive (and its numbered parts) found in the engine's archives or on disk.
    bool AddPackArchive(const char* name, bool ignoreCase, bool ignorePaths, bool ownHandles);
    // Mounts "<stem>_p1<extension>", "_p2" ... while they can be added, each with its own parts.
    void AddArchiveParts(const char* name, bool ignoreCase, bool ignorePaths, bool ownHandles, bool scrambled);

    // The variant of the name that suits this device, or null. Texture names (".psd", ".tga", ".TGA",
    // ".pvx", ".dds") open only in the texture format (".pvr2", then ".pvr", with texture compression),
    // and above shader level 1 a normal map only when the profile keeps it. Batch, shader, mesh and
    // collision names try their variants ("_gl2" or "_gl1", "_very_low", "_low", "_medium", "_low")
    // before the name itself. "GLSL/file.map" and "glsl.config" are never found.
    vantor::Ptr<vantor::io::IReadFile> ResolveAssetName(const char* name);
    // The game's pack archives, then its scrambled ZIP archives, then the engine's archives and the
    // disk; only the engine's while the game's are not consulted.
    vantor::Ptr<vantor::io::IReadFile> OpenFromArchives(const char* name);
    // The engine's archives and the disk with the name as it is (the save-file reader uses it).
    vantor::Ptr<vantor::io::IReadFile> OpenFile(const char* name);

    // The index of the registered archive of that file name (with formatVariant, its texture-format
    // variant): 0, 1 ... for packs, kScrambledArchiveIndexBase + i for scrambled ZIP archives, else -1.
    int32_t GetArchiveIndex(const char* name, bool formatVariant) const;
    // Appends the names of archived files that carry the pattern's extension (for a texture extension
    // also the texture format's) and begin with its stem, packs first.
    void ListArchivedFiles(const char* pattern, std::vector<vantor::core::stringc>& names) const;

    bool IsCustomLookup() const { return m_customLookup; }
    int32_t GetPackArchiveCount() const { return static_cast<int32_t>(m_packReaders.size()); }
    CCustomPakReader* GetPackArchive(int32_t index) const {
        return m_packReaders[static_cast<std::size_t>(index)].get();
    }
    int32_t GetScrambledZipArchiveCount() const { return static_cast<int32_t>(m_scrambledZipReaders.size()); }
    CScrambledZipReader* GetScrambledZipArchive(int32_t index) const {
        return m_scrambledZipReaders[static_cast<std::size_t>(index)].get();
    }

    // True when the name, opened from disk, stays below the data directory or within the framework's
    // save or temporary directory: not absolute, and climbing with ".." only into those directories.
    bool IsInsideDataRoot(const char* name) const;

protected:
    // The engine's open for a name that stays inside the data root; null otherwise.
    vantor::Ptr<vantor::io::IReadFile> OpenFromEngine(const char* name);
    // Adds the archive as a scrambled ZIP archive, else as a pack.
    bool AddEitherArchive(const std::string& name, bool ownHandles);

    std::vector<vantor::Ptr<CCustomPakReader>> m_packReaders;
    std::vector<vantor::Ptr<CScrambledZipReader>> m_scrambledZipReaders;
    uint32_t m_textureFormat = 0;
    bool m_customLookup = true;
};

// The file name without its folder and extension, lower-cased ("Textures/Wall.TGA" gives "wall").
std::string GetLowerBaseName(const char* path);
