#pragma once

#include "Data/CCustomPakReader.h"

#include "sonq/src/FileSystem.h"

#include <vector>

class CGameFileSystem;

// The audio engine's file system in the game: every sound file, the sound-pack description and the
// reverb banks are members of the game's pack archives, searched in the order the packs were added.
// Pushed prefixes, the engine's own archives and open modes play no part.
class CustomSonqFileSystem : public sonq::FileSystem {
public:
    // Packs are opened through this game file system; null: the engine device's, when it has one.
    explicit CustomSonqFileSystem(CGameFileSystem* gameFileSystem = nullptr);
    ~CustomSonqFileSystem() override;

    // The member of that name from the first pack that has it, or null.
    sonq::FileInterface* OpenFile(const char* name, int mode) override;
    // 0 in every case.
    int CloseFile(sonq::FileInterface* file) override;
    // As AddArchive: earlier packs stay.
    int SetArchive(const char* path, bool ignoreCase, bool ignorePaths, bool archivesFirst) override;
    // Appends the pack of that path to the search order; 0 when added, 1 when it cannot be opened.
    int AddArchive(const char* path, bool ignoreCase, bool ignorePaths, bool archivesFirst) override;

    size_t GetPackCount() const { return m_readers.size(); }

private:
    CGameFileSystem* m_gameFileSystem;
    std::vector<vantor::Ptr<CCustomPakReader>> m_readers; // in search order
};

// Makes the game's audio file system and hands it to the audio engine, which owns it from then on; the
// sound manager calls it before it creates the engine. False when the engine has a file system already.
bool InstallCustomSonqFileSystem();
