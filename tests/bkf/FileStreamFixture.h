#pragma once

#include "bkf/CrcRegistry.h"
#include "bkf/DebugOutput.h"
#include "bkf/FileStream.h"
#include "bkf/Fs.h"
#include "bkf/Globals.h"

#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <string>

namespace tests {

// A sandbox with the file service's directories pointing into it; the checksum registry starts
// empty and the debug channel is on, so tests can read what the streams print.
class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs.SetDataPath((sandbox.Bundle().string() + "/").c_str());
        fs.SetSavePath((sandbox.Documents().string() + "/").c_str());
        fs.SetTempPath((sandbox.Temp().string() + "/").c_str());
        bkf::CrcRegistry::Clear();
        debugWasOn = bkf::SetDebugOutputEnabled(true);
    }
    void TearDown() override {
        bkf::SetDebugOutputEnabled(debugWasOn);
        bkf::CrcRegistry::Clear();
        // Every stream of the test is gone: the manager knows none.
        EXPECT_EQ(bkf::GetGlobals()->fileStreamMgr.GetOpenCount(), 0u);
        EXPECT_EQ(bkf::GetGlobals()->fileStreamMgr.GetSuspendedCount(), 0u);
    }

    // Bytes that differ from one position to the next.
    static std::string Pattern(std::size_t size, int seed = 1) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed) * 7) % 251);
        }
        return bytes;
    }

    TempSandbox sandbox;
    bkf::Fs fs;
    bool debugWasOn = false;
};

} // namespace tests
