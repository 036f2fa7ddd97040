#pragma once

#include "sonq/src/FileSystem.h"

#include "vantor/IReferenceCounted.h"
#include "vantor/io/IReadFile.h"

// A sound file of the game's packs as the audio engine reads it: a pack member held by one reference.
// It has no name and no platform handle of its own.
class CustomSonqFileInterface : public sonq::FileInterface {
public:
    explicit CustomSonqFileInterface(vantor::Ptr<vantor::io::IReadFile> readFile);
    ~CustomSonqFileInterface() override = default;

    // Whole elements read; 0 for a null buffer or an element size or count below 1.
    int Read(void* buffer, int elementSize, int count) override;
    // Origins 0 the start, 1 the current position, 2 the end; 0 on success, -1 for a target before the
    // start, a failed move or another origin.
    int Seek(int offset, int origin) override;
    int Tell() override;
    // Packs are read-only: nothing is written.
    int Write(const void* /*buffer*/, int /*elementSize*/, int /*count*/) override { return 0; }
    const char* GetName() override { return m_name.c_str(); }
    void* GetHandle() override { return m_readFile.get(); }

private:
    vantor::Ptr<vantor::io::IReadFile> m_readFile;
};
