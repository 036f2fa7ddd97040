#pragma once

#include "tests/src/Game/SandboxGameFixture.h"
#include "tests/src/Screens/ScreensTestGame.h"
#include "tools/bundle/SampleSaveSealKey.h"

#include <filesystem>

// The game's folders are the sandbox's: set before the game is made, which takes them at its start (and works
// in the sandbox: the test's own folder comes back when this goes, before the sandbox is removed).
class SandboxFolders {
public:
    explicit SandboxFolders(const tests::TempSandbox& sandbox) : m_previousDirectory(std::filesystem::current_path()) {
        platform::app::NSBundle::setSandboxDirectory(sandbox.Root().string());
        platform::device::DeviceSettings settings;
        settings.bundlePath = sandbox.Bundle().string();
        platform::device::SetDeviceSettings(settings);
    }
    ~SandboxFolders() {
        platform::device::ResetDeviceSettings();
        platform::app::NSBundle::setSandboxDirectory("");
        std::filesystem::current_path(m_previousDirectory);
    }
    SandboxFolders(const SandboxFolders&) = delete;
    SandboxFolders& operator=(const SandboxFolders&) = delete;

private:
    std::filesystem::path m_previousDirectory;
};

// Saves go to the sandbox's documents (with the save cipher): a credit purchase counts only once its balance
// is saved.
class SandboxSaves {
public:
    explicit SandboxSaves(ScreensTestGame& game) : m_game(game) {
        m_cipher.Init(*ParseSaveSealKey(tools::kSampleSaveSealKey));
        m_device = new gametest::SandboxDevice(game.Game().GetFs(), 64, 64);
        SetEngineDevice(m_device);
    }
    ~SandboxSaves() { SetEngineDevice(&m_game.Device()); }
    SandboxSaves(const SandboxSaves&) = delete;
    SandboxSaves& operator=(const SandboxSaves&) = delete;

private:
    ScreensTestGame& m_game;
    CSaveCipher m_cipher;
    vantor::Ptr<vantor::CDevice> m_device;
};
