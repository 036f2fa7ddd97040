#pragma once

// The online and local rooms' screens over the menu-command fixture: the menus hold the widgets of the hub,
// the room list, the server list and the rooms, and the screens they switch to, the catalogue six multiplayer levels whose names
// are texts 300 to 305, and the session is the fixture's (a client or host transport the test shapes).
#include "Menu/CMenuTable.h"
#include "Menu/CMenuTexturePreview.h"
#include "Multiplayer/Comms.h"
#include "tests/src/Screens/MenuCommandsFixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <initializer_list>

namespace waitingroomtest {

class WaitingRoomTest : public menucommandstest::MenuCommandsTest {
protected:
    static constexpr int32_t kLevelNameBase = 300;

    void SetUp() override {
        MenuCommandsTest::SetUp();
        CComponentMPLevels multiplayer;
        for (int32_t level = 0; level < 6; ++level) {
            multiplayer.levels.push_back(MultiplayerLevel("mp" + std::to_string(level), kLevelNameBase + level, 0xFF));
        }
        BuildCatalogue(CComponentGameLevels{}, multiplayer);

        CMenusWriter writer;
        writer.AddScreen(kScreenId);
        for (const int32_t tableId : {150611, 150619, 150409, 150381}) {
            writer.AddWidget(CMenuTable::kKind, Table(tableId));
        }
        for (const int32_t buttonId :
             {150612, 150613, 150620, 150625, 150410, 150415, 150416, 150382, 150383, 150384, 150099}) {
            writer.AddWidget(CMenuAnimatedButton::kKind, LabelButton(buttonId, 1));
        }
        for (const int32_t textId :
             {150614, 150622, 150624, 150626, 150627, 150412, 150414, 150417, 150418, 150385, 245189}) {
            writer.AddWidget(CMenuText::kKind, TextWidget(textId));
        }
        // The hub's avatar picture.
        CTemplateMenuTexturePreview picture;
        picture.id = 150095;
        picture.parentId = kScreenId;
        writer.AddWidget(CMenuTexturePreview::kKind, picture);
        writer.AddWidget(CMenuSwitch::kKind, SwitchWidget(150391));
        for (const int32_t screenId :
             {150618, 8132, 150178, 8533, 8560, 8564, 8687, 150408, 8118, 150750, 150778, 8006, 150108, 8525}) {
            writer.AddScreen(screenId);
        }
        LoadMenus(writer);
        game->GetStateStack().Clear();
    }
    void TearDown() override {
        game->GetStateStack().Clear();
        session.EndSession();
        MenuCommandsTest::TearDown();
    }

    // A table of four columns without pictures.
    static CTemplateMenuTable Table(int32_t id) {
        CTemplateMenuTable record;
        record.fonts.fonts = {{0}, {1}};
        for (int column = 0; column < 4; ++column) {
            CContainerColumn entry;
            entry.values = {60, 0, 0, 0, -1, -1};
            record.columns.columns.push_back(entry);
        }
        record.id = id;
        record.parentId = kScreenId;
        return record;
    }

    CMenuTable& TableOf(int32_t id) { return Get<CMenuTable>(id); }
    IMenuObject& Widget(int32_t id) { return *menus->FindWidget(id); }
    std::string LevelText(int32_t level) { return "S" + std::to_string(kLevelNameBase + level); }

    // Runs the top state's update `frames` times, the menus' own commands with it.
    void Frames(int frames = 1) {
        for (int frame = 0; frame < frames; ++frame) {
            game->GetStateStack().UpdateTop();
        }
    }
    void Command(const char* command) {
        game->GetStateStack().GetTop()->OnCommand(command);
        Frames();
    }
    int32_t TopScreen() const {
        menus->Update(0);
        const CMenuScreen* screen = menus->GetTopScreen();
        return screen != nullptr ? screen->GetId() : -1;
    }
    template <class State> State* Top() { return dynamic_cast<State*>(game->GetStateStack().GetTop()); }

    // A device on the transport at a loopback address nobody answers.
    static int32_t AddPeer(Comms& comms, const char* name, int32_t state, uint16_t port = 9) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return comms.AddDevice(name, address, state);
    }

    // The tracked events of the type, each with its values up to the one given.
    std::vector<std::vector<int32_t>> Events(int32_t type, int values = 12) const { return TrackedEvents(type, values); }
};

} // namespace waitingroomtest
