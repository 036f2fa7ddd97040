#pragma once

#include "bkf/Fs.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CNullDriver.h"

#include "tests/support/QuietDevice.h"

#include <map>
#include <string>

namespace tests {

// An engine file system that serves files from memory by exact name; other names do not open.
class MemoryFileSystem : public vantor::io::CFileSystem {
public:
    MemoryFileSystem() : CFileSystem(frameworkFs()) {}

    vantor::Ptr<vantor::io::IReadFile> createAndOpenFile(const char* fileName) override {
        const auto found = files.find(fileName);
        if (found == files.end()) {
            return nullptr;
        }
        return vantor::io::createMemoryReadFile(found->second.data(), static_cast<int32_t>(found->second.size()),
                                                fileName, false);
    }
    using CFileSystem::fileExists;
    bool fileExists(const char* fileName) override { return files.count(fileName) != 0; }

    std::map<std::string, std::string> files;

private:
    static bkf::Fs& frameworkFs() {
        static bkf::Fs fs;
        return fs;
    }
};

// An engine device whose file system is a MemoryFileSystem.
class MemoryFileDevice : public QuietDevice {
public:
    MemoryFileDevice() : files(new MemoryFileSystem) { m_fileSystem = files; }

    vantor::Ptr<MemoryFileSystem> files;
};

// The null driver over files in memory, on a screen of 64 x 64 pixels unless told otherwise.
class NullDriverDevice : public MemoryFileDevice {
public:
    NullDriverDevice() : NullDriverDevice({64, 64}) {}
    explicit NullDriverDevice(const vantor::core::dimension2d<int>& screenSize) {
        m_videoDriver = new vantor::video::CNullDriver(this, screenSize);
    }
};

} // namespace tests
