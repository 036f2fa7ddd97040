#pragma once

// A game in a temporary sandbox: the application object made over SANDBOX/Vesk3.app, an engine
// device whose file system is the game's and whose screen is 960 x 640, and the save cipher.

#include "Data/CGameFileSystem.h"
#include "Data/CSaveCipher.h"
#include "Device/ScreenSize.h"
#include "Game/CGame.h"
#include "Game/GameDelegateServices.h"
#include "Game/GameSaves.h"
#include "Game/MoviePlayback.h"
#include "GameThread/GameThreadState.h"
#include "tests/support/QuietDevice.h"
#include "tests/support/TempSandbox.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/device/DeviceSettings.h"
#include "tools/bundle/SampleSaveSealKey.h"
#include "vantor/CDevice.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace gametest {

// What the game writes to the debug output while the function runs.
template <class Function> std::string LogOf(Function&& function) {
    const bool enabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    function();
    std::fflush(stdout);
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(enabled);
    return log;
}

class SandboxDriver : public vantor::video::CNullDriver {
public:
    // The device's file system gives the driver its images.
    SandboxDriver(vantor::CDevice* device, int32_t width, int32_t height) : CNullDriver(device, {width, height}) {}
};

class SandboxDevice : public tests::QuietDevice {
public:
    SandboxDevice(bkf::Fs& fs, int32_t width, int32_t height) {
        m_fileSystem = new CGameFileSystem(fs);
        m_videoDriver = new SandboxDriver(this, width, height);
    }
};

class SandboxGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousDirectory = std::filesystem::current_path();
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        platform::device::DeviceSettings settings;
        settings.bundlePath = sandbox.Bundle().string();
        platform::device::SetDeviceSettings(settings);
        cipher.Init(*ParseSaveSealKey(tools::kSampleSaveSealKey));
        MakeGame();
    }

    // A game and its engine device, as at the start of a run.
    void MakeGame() {
        game = GetGame();
        device = new SandboxDevice(game->GetFs(), 960, 640);
        SetEngineDevice(device);
    }

    void TearDown() override {
        // The game releases the engine device last when it is destroyed, after its final saves.
        device = nullptr;
        DestroyGame();
        SetEngineDevice(nullptr);
        SetGameRunning(false);
        SetGamePaused(false);
        SetProfileActive(false);
        ResetGameDelegateServices();
        ResetMoviePlayback();
        ScreenWidth = -1;
        ScreenHeight = -1;
        platform::device::ResetDeviceSettings();
        platform::app::NSBundle::setSandboxDirectory("");
        std::filesystem::current_path(m_previousDirectory);
    }

    std::string ReadDocument(const std::string& name) const { return sandbox.Read("Documents/" + name); }
    bool DocumentExists(const std::string& name) const { return std::filesystem::exists(sandbox.Documents() / name); }

    tests::TempSandbox sandbox;
    CSaveCipher cipher;
    CGame* game = nullptr;
    vantor::Ptr<vantor::CDevice> device;

private:
    std::filesystem::path m_previousDirectory;
};

} // namespace gametest
