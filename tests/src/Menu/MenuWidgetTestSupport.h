#pragma once

#include "Data/CDataStream.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "Menu/CMenuManager.h"
#include "Menu/RegisterMenuObjects.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include "RecordingMenuObjects.h"
#include "tests/src/HUD/HudTestSupport.h"
#include "tests/support/Recording2DDriver.h"
#include "tools/bsprite/SpriteSheetWriter.h"
#include "tools/menus/CMenusWriter.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace menutest {

// Records the sounds played, by id and by name; knows one sound, "click" (id 4).
class PlayedMenuSounds : public CSoundManager {
public:
    int32_t GetSoundId(const std::string& name) const override { return name == "click" ? 4 : -1; }
    int64_t PlaySound(int32_t& soundId, int /*loop*/, int /*fadeInMs*/, bool /*pitchExempt*/) override {
        played.push_back(std::to_string(soundId));
        return CSoundManager::kNoEmitter;
    }
    int64_t PlaySoundByName(const std::string& name, int /*loop*/, int /*fadeInMs*/) override {
        played.push_back(name);
        return 0;
    }
    std::vector<std::string> played;
};

// The product's widgets registered, a sprite sheet cached as the menus' sprite 2 and the played sounds
// recorded; widgets load from the menus writer's records on screen 1.
class MenuWidgetTest : public MenuObjectTest {
protected:
    static constexpr const char* kMenuSpriteName = "menu_elements_vesk3.bsprite";
    static constexpr int32_t kMenuSpriteId = 2;

    void SetUp() override {
        MenuObjectTest::SetUp();
        RegisterMenuObjects();
    }
    void TearDown() override {
        manager.reset();
        CScriptManager::DestroyInstance();
        MenuObjectTest::TearDown();
        if (device != nullptr) {
            if (CSprite* sheet = sprites.GetSprite(kMenuSpriteName)) {
                sheet->SetTextures({});
            }
            m_sheetTexture = nullptr;
            SetEngineDevice(nullptr);
        }
    }

    // The fixture owns the sheet: the manager unloads the menus' sheets with the menus, so each load of
    // menus caches it again.
    void UseSheet(const tools::SpriteSheet& sheet) {
        m_sheetBytes = tools::WriteSpriteSheet(sheet);
        CacheSheet();
    }

    // Sprite paints and textured rectangles are recorded (device->recorder->draws); call after UseSheet.
    void RecordDraws() {
        device = new tests::Recording2DDevice;
        SetEngineDevice(device);
        vantor::video::STextureDesc description;
        description.format = vantor::video::EPF_R8G8B8A8;
        description.width = 64;
        description.height = 64;
        m_sheetTexture = device->recorder->createTexture("menu", description);
        sprites.GetSprite(kMenuSpriteName)->SetTextures({m_sheetTexture});
    }

    // Loads the menus through a fresh manager's steps (and a fresh script host).
    void LoadMenus(CMenusWriter& writer) { EXPECT_TRUE(LoadMenuBytes(writer.Build())); }

    // The same for a menu file's bytes: false when its header is refused or loading does not finish.
    bool LoadMenuBytes(const std::string& bytes) {
        m_bytes = bytes;
        manager.reset();
        CScriptManager::DestroyInstance();
        CacheSheet();
        manager = std::make_unique<CMenuManager>();
        CDataStream stream(m_bytes.data(), static_cast<int>(m_bytes.size()), false);
        if (!CMenuManager::ReadContainerHeader(stream)) {
            return false;
        }
        manager->RestartLoading();
        for (int call = 0; call < 100 && manager->LoadStep(stream) == 0; ++call) {
        }
        return manager->IsLoaded();
    }

    // The loaded widget of that id, resolved (a screen without sprites of its own resolves no children).
    template <class Widget> Widget* ResolvedWidget(int32_t id) {
        auto* widget = static_cast<Widget*>(manager->FindWidget(id));
        if (widget != nullptr) {
            widget->PostLoad();
        }
        return widget;
    }

    // Loads screen 1 holding the widget of the record; null when the record was refused.
    template <class Widget, class Template> Widget* LoadWidget(const Template& record) {
        CMenusWriter writer;
        writer.AddScreen(1);
        writer.AddWidget(Widget::kKind, record);
        LoadMenus(writer);
        return ResolvedWidget<Widget>(record.id);
    }

    // A number global of the menu scripts (0 when unset).
    static int LuaNumber(const char* name) {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, name);
        const int number = static_cast<int>(lua_tonumber(state, -1));
        lua_pop(state, 1);
        return number;
    }

    // The fixture's sheet cached as the menus' sprite 2 (with its recorded texture) unless it is there.
    void CacheSheet() {
        if (m_sheetBytes.empty() || sprites.GetSprite(kMenuSpriteName) != nullptr) {
            return;
        }
        auto sprite = std::make_unique<CSprite>();
        ASSERT_TRUE(sprite->Load(ReadBytes(m_sheetBytes).get()));
        if (m_sheetTexture != nullptr) {
            sprite->SetTextures({m_sheetTexture});
        }
        sprites.AdoptSprite(kMenuSpriteName, std::move(sprite));
    }

    CSpriteManager sprites;
    PlayedMenuSounds sounds;
    vantor::Ptr<tests::Recording2DDevice> device;
    std::string m_bytes;
    std::string m_sheetBytes;
    vantor::Ptr<vantor::video::ITexture> m_sheetTexture;
};

} // namespace menutest
