#pragma once

#include "vantor/collada/CResFile.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/video/CNullDriver.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tests/support/QuietDevice.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tests {

// An engine device over the sandbox's bundle: its file system and its scene database cache.
class DatabaseDevice : public QuietDevice {
public:
    explicit DatabaseDevice(bkf::Fs& fs) { m_fileSystem = new vantor::io::CFileSystem(fs); }
};

// The same with a null video driver, for building scenes.
class DriverDatabaseDevice : public DatabaseDevice {
public:
    explicit DriverDatabaseDevice(bkf::Fs& fs) : DatabaseDevice(fs) {
        m_videoDriver = new vantor::video::CNullDriver(this, {64, 64});
    }
};

// A sandbox, a device with its cache, and a logger that keeps the engine's messages.
class DatabaseTest : public FileStreamTest {
protected:
    void SetUp() override {
        FileStreamTest::SetUp();
        device = new DatabaseDevice(fs);
        cache = device->getResFileManager();
        log->messages.clear();
    }
    void TearDown() override {
        device = nullptr;
        FileStreamTest::TearDown();
    }

    void WriteData(const std::string& name, const std::string& bytes) { sandbox.Write("Vesk3.app/" + name, bytes); }
    vantor::Ptr<vantor::collada::CResFile> Load(const char* name, int32_t variant = -1) {
        return cache->loadFile(name, true, variant);
    }
    bool Logged(const std::string& text, int level) const {
        return std::any_of(log->messages.begin(), log->messages.end(),
                           [&](const auto& message) { return message.level == level && message.text == text; });
    }
    int CountLogged(const std::string& part) const {
        return static_cast<int>(std::count_if(log->messages.begin(), log->messages.end(), [&](const auto& message) {
            return message.text.find(part) != std::string::npos;
        }));
    }

    vantor::testing::ScopedCapturingLogSink log;
    vantor::Ptr<DatabaseDevice> device;
    vantor::collada::CResFileManager* cache = nullptr;
};

} // namespace tests
