#pragma once

#include "Device/ScreenSize.h"
#include "HUD/CSprite.h"
#include "Level/ILevelHost.h"
#include "Sound/CSoundManager.h"
#include "tools/vantor/StringWriteFile.h"

#include "vantor/io/CMemoryReadFile.h"

#include <map>
#include <string>
#include <vector>

// The screen size the controls are laid out on, put back afterwards.
class ScreenSizeScope {
public:
    ScreenSizeScope(int32_t width, int32_t height) : m_width(ScreenWidth), m_height(ScreenHeight) {
        ScreenWidth = width;
        ScreenHeight = height;
    }
    ~ScreenSizeScope() {
        ScreenWidth = m_width;
        ScreenHeight = m_height;
    }

private:
    int32_t m_width;
    int32_t m_height;
};

// A readable file over the bytes.
inline vantor::Ptr<vantor::io::IReadFile> ReadBytes(const std::string& bytes) {
    return vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "memory", false);
}

// Notes the sounds played by name.
class SoundLog : public CSoundManager {
public:
    int64_t PlaySoundByName(const std::string& name, int /*loop*/, int /*fadeInMs*/) override {
        played.push_back(name);
        return 1;
    }
    std::vector<std::string> played;
};

// A sheet whose frames the test gives, noting every frame painted and the tint it was painted with.
class RecordingSprite : public CSprite {
public:
    struct SPaint {
        int32_t frame;
        int32_t x;
        int32_t y;
        int32_t alpha;
        uint32_t tint;
    };
    void PaintFrame(int32_t frame, int32_t x, int32_t y, int32_t alpha) override {
        paints.push_back({frame, x, y, alpha, GetTint()});
    }
    std::vector<SPaint> paints;
};

// Texts by key and id in the level's tables (table 2 holds the speakers), noting the tables selected.
class LevelTextHost : public ILevelHost {
public:
    LevelTextHost() { SetLevelHost(this); }
    ~LevelTextHost() override { SetLevelHost(nullptr); }

    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
    void SelectTextTable(int index) override {
        table = index;
        tables.push_back(index);
    }
    std::string GetText(int32_t textId) const override {
        const auto found = texts.find({table, textId});
        return found != texts.end() ? found->second : std::string();
    }
    int32_t GetTextIdByKey(const char* key) const override {
        const auto found = ids.find(key);
        return table == kLevelTextTable && found != ids.end() ? found->second : -1;
    }

    std::map<std::string, int32_t> ids;
    std::map<std::pair<int, int32_t>, std::string> texts;
    int table = kMainTextTable;
    std::vector<int> tables;
};
