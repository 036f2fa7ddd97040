#pragma once

// The menu-script commands of the setup, campaign and options screens, run from Lua as menu hooks run them:
// a sandbox game whose text table names string ids by the keys "K<id>" (texts "S<id>"), a level catalogue
// built from the designer records, the menus loaded from a small container of one screen and the widgets a
// test adds, a multiplayer manager, the online hub with a recording lobby client and a recording sound manager.

#include "Data/CDataStream.h"
#include "Game/CGame.h"
#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuManager.h"
#include "Menu/CMenuScreen.h"
#include "Menu/CMenuSwitch.h"
#include "Menu/CMenuText.h"
#include "Menu/RegisterMenuObjects.h"
#include "Multiplayer/COnlineHub.h"
#include "Objects/Records/CComponentGameLevels.h"
#include "Objects/Records/CComponentMPLevels.h"
#include "Progress/CLevelCatalogue.h"
#include "Screens/MenuScriptApi.h"
#include "Script/CScriptManager.h"
#include "Script/LevelScriptApi.h"
#include "Sound/CSoundManager.h"
#include "tests/src/Progress/ProgressFixture.h"
#include "tools/menus/CMenusWriter.h"
#include "tools/strtab/StringTableWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace menucommandstest {

// Keeps what the commands ask of the lobby server.
class RecordingLobby : public CLobbySkin {
public:
    void RequestFriendRooms(bool flag) override { requests.push_back(flag ? "friend rooms 1" : "friend rooms 0"); }
    void RequestRoomList() override { requests.emplace_back("room list"); }
    std::vector<std::string> requests;
};

// Keeps the gains asked for, then does what the sound manager does without an audio engine.
class RecordingSoundManager : public CSoundManager {
public:
    struct SGain {
        int32_t mask;
        float gain;
        float fadeSeconds;
    };
    void SetGroupGain(int32_t mask, float gain, float fadeSeconds) override {
        groupGains.push_back({mask, gain, fadeSeconds});
        CSoundManager::SetGroupGain(mask, gain, fadeSeconds);
    }
    void SetMasterGain(float gain, float fadeSeconds) override {
        masterGains.push_back({-1, gain, fadeSeconds});
        CSoundManager::SetMasterGain(gain, fadeSeconds);
    }
    std::vector<SGain> groupGains;
    std::vector<SGain> masterGains;
};

class MenuCommandsTest : public progresstest::ProgressTest {
protected:
    static constexpr int32_t kScreenId = 1;
    // Texts 0 to kTextCount - 1, so that every string id the commands use has one.
    static constexpr int32_t kTextCount = 1800;

    void SetUp() override {
        ProgressTest::SetUp();
        std::filesystem::current_path(sandbox.Bundle());
        hub.SetLobby(std::unique_ptr<CLobbySkin>(lobby));
        WriteTextTable("EN", "S");
        game->CreateStringTables();
        game->SetLanguage(0);
        game->LoadLanguageTable("MAIN", false, false);
        SetMenuScriptApiRegistration(&RegisterMenuScriptApi);
        ASSERT_NE(CScriptManager::CreateInstance(), nullptr);
        RegisterMenuObjects();
    }
    void TearDown() override {
        menus.reset();
        catalogue.reset();
        CScriptManager::DestroyInstance();
        SetMenuScriptApiRegistration(nullptr);
        ProgressTest::TearDown();
    }

    // "MAIN" in a language: text i is prefix + i, key i "STR_K<i>".
    void WriteTextTable(const std::string& code, const std::string& prefix) {
        std::vector<std::string> texts;
        std::vector<std::string> keys;
        for (int32_t id = 0; id < kTextCount; ++id) {
            texts.push_back(prefix + std::to_string(id));
            keys.push_back("STR_K" + std::to_string(id));
        }
        const tools::StringTableFiles table = tools::WriteStringTable(texts, keys);
        sandbox.Write("Vesk3.app/MAIN_" + code + ".bin", table.texts);
        sandbox.Write("Vesk3.app/MAIN_" + code + ".off", table.offsets);
        sandbox.Write("Vesk3.app/MAIN_map.bin", table.keys);
    }

    // A campaign level of level file n ("level<n>.lvc") whose texts are ids from firstId on.
    static CContainerLevel CampaignLevel(int32_t fileIndex, int32_t firstId, bool locked) {
        CContainerLevel level;
        level.levelFileIndex = fileIndex;
        level.spriteName = "sprite" + std::to_string(fileIndex);
        level.nameKey = "K" + std::to_string(firstId);
        level.locationKey = "K" + std::to_string(firstId + 2);
        level.climateKey = "K" + std::to_string(firstId + 3);
        level.allianceKey = "K" + std::to_string(firstId + 4);
        level.imageFrames = {firstId + 5, firstId + 6, firstId + 7};
        level.flag0 = locked;
        level.listed = true;
        return level;
    }
    static CContainerMPLevel MultiplayerLevel(const std::string& file, int32_t nameId, int32_t modeFlags) {
        CContainerMPLevel level;
        level.fileName = file;
        level.spriteName = file + "_menu";
        level.nameKey = "K" + std::to_string(nameId);
        level.listed = true;
        level.multiplayerMask = modeFlags;
        return level;
    }
    // The catalogue of these records (made again when called again).
    void BuildCatalogue(const CComponentGameLevels& campaign, const CComponentMPLevels& multiplayer) {
        catalogue.reset();
        catalogue = std::make_unique<CLevelCatalogue>();
        catalogue->Build(&campaign, &multiplayer);
    }

    // An option button on the screen whose options are the texts of those string ids.
    static CTemplateMenuAnimatedButton OptionButton(int32_t id, const std::vector<int32_t>& optionIds) {
        CTemplateMenuAnimatedButton record;
        record.fonts.fonts.push_back({0});
        for (const int32_t option : optionIds) {
            record.options.texts.push_back({("K" + std::to_string(option)).c_str()});
        }
        record.visible = true;
        record.enabled = true;
        record.id = id;
        record.parentId = kScreenId;
        return record;
    }
    // A button whose own label is that string id.
    static CTemplateMenuAnimatedButton LabelButton(int32_t id, int32_t stringId) {
        CTemplateMenuAnimatedButton record = OptionButton(id, {});
        record.textKey = ("K" + std::to_string(stringId)).c_str();
        return record;
    }
    static CTemplateMenuSwitch SwitchWidget(int32_t id) {
        CTemplateMenuSwitch record;
        record.fonts.fonts = {{0}, {1}, {2}};
        record.id = id;
        record.parentId = kScreenId;
        return record;
    }
    static CTemplateMenuText TextWidget(int32_t id) {
        CTemplateMenuText record;
        record.fonts.fonts.push_back({0});
        record.id = id;
        record.parentId = kScreenId;
        return record;
    }

    // The menus of screen 1 holding the widgets the writer was given (a fresh manager).
    void LoadMenus(CMenusWriter& writer) {
        m_bytes = writer.Build();
        menus.reset();
        menus = std::make_unique<CMenuManager>();
        ReloadMenus();
    }
    // The same menus read again by the same manager, as when the front end comes back to them.
    void ReloadMenus() {
        menus->Unload();
        menus->RestartLoading();
        CDataStream stream(m_bytes.data(), static_cast<int>(m_bytes.size()), false);
        ASSERT_TRUE(CMenuManager::ReadContainerHeader(stream));
        for (int call = 0; call < 100 && menus->LoadStep(stream) == 0; ++call) {
        }
        ASSERT_TRUE(menus->IsLoaded());
        // Widgets resolve their labels once their screen is shown; the tests read them at once.
        for (const std::unique_ptr<CMenuScreen>& screen : menus->GetScreens()) {
            for (IMenuObject* child : screen->GetChildren()) {
                if (auto* button = dynamic_cast<CMenuAnimatedButton*>(child)) {
                    button->PostLoad();
                }
            }
        }
    }
    void LoadEmptyScreen() {
        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        LoadMenus(writer);
    }

    void Run(const std::string& script) {
        ASSERT_EQ(CScriptManager::GetInstance()->LoadChunk(script.c_str(), script.size(), "test", true), 0) << script;
    }
    lua_State* Lua() const { return CScriptManager::GetInstance()->GetState(); }
    // The value of a global after a script set it: a number (booleans as 0 and 1) or a text.
    lua_Number Number(const char* name) {
        lua_getglobal(Lua(), name);
        const lua_Number value = lua_isboolean(Lua(), -1) ? lua_toboolean(Lua(), -1) : lua_tonumber(Lua(), -1);
        lua_pop(Lua(), 1);
        return value;
    }
    std::string Text(const char* name) {
        lua_getglobal(Lua(), name);
        const char* text = lua_tostring(Lua(), -1);
        std::string value = text != nullptr ? text : "<not a text>";
        lua_pop(Lua(), 1);
        return value;
    }
    template <class Widget> Widget& Get(int32_t id) {
        auto* widget = dynamic_cast<Widget*>(menus->FindWidget(id));
        EXPECT_NE(widget, nullptr) << id;
        return *widget;
    }
    CMenuManager::SMatchSelection& Selection() { return menus->GetMatchSelection(); }

    RecordingSoundManager sound;
    COnlineHub hub;
    RecordingLobby* lobby = new RecordingLobby;
    std::unique_ptr<CLevelCatalogue> catalogue;
    std::unique_ptr<CMenuManager> menus;

private:
    std::string m_bytes;
};

} // namespace menucommandstest
