#include "tools/menus/SampleMainMenu.h"

#include "Menu/CMenuAnimatedButton.h"
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuList.h"
#include "Menu/CMenuSlide.h"
#include "Menu/CMenuSlideShow.h"
#include "Menu/CMenuSlider.h"
#include "Menu/CMenuTable.h"
#include "Menu/CMenuText.h"
#include "Menu/CMenuTextBox.h"
#include "Menu/CMenuTexturePreview.h"
#include "Screens/CConnectionLostState.h"
#include "Screens/CFriendsListState.h"
#include "Screens/COnlineSignInState.h"
#include "Screens/CStoreState.h"
#include "tools/menus/CMenusWriter.h"
#include "tools/menus/MenuRowLists.h"

#include <array>

namespace tools {

namespace {

// Menu sprite id of "menu_elements_vesk3.bsprite".
constexpr int32_t kMenuElementsSprite = 2;
constexpr int32_t kScriptId = 1;
constexpr int32_t kFirstPlacementId = 150800;
constexpr int32_t kBackdropId = 150810;
constexpr int32_t kCameraId = 150811;
// The bundle's scene frames its panels in the middle of a landscape screen. As the menus' backdrop it is
// stretched across its camera's view (the camera looks along the scene's +z, which the stretch leaves alone), so
// that the panels reach past the screen's edges, and it stands 20 units ahead of the scene the program loads at
// start, which so lies behind the backdrop's camera.
constexpr float kBackdropStretch = 4.0f;
constexpr float kBackdropAhead = 20.0f;
constexpr int32_t kCardMoveMs = 300;
// Menu font index 2: the medium font.
constexpr int32_t kButtonFont = 2;
// The sheet's layout frame and the button animations (SampleMenus.cpp).
constexpr int32_t kButtonLayoutFrame = 4;
constexpr int32_t kEnterAnim = 1;
constexpr int32_t kIdleAnim = 2;
constexpr int32_t kActiveAnim = 3;
constexpr int32_t kPressedAnim = 4;
// The slider's layout frame and animations.
constexpr int32_t kSliderLayoutFrame = 7;
constexpr int32_t kSliderBarAnim = 5;
constexpr int32_t kSliderKnobAnim = 6;
constexpr int32_t kSliderHeldKnobAnim = 7;

// A button of the screen's layout slot, labelled by the key, whose click runs the script's lines.
CTemplateMenuAnimatedButton SampleButton(int32_t id, int32_t parentId, int32_t slot, const char* textKey,
                                         const std::string& onClick) {
    CTemplateMenuAnimatedButton button;
    button.fonts.fonts.push_back({kButtonFont});
    button.sprites.value1 = kMenuElementsSprite;
    button.sprites.value2 = kMenuElementsSprite;
    button.vAlign = 1;
    button.hAlign = 1;
    button.clickSound = "sfx_menu_browse.wav";
    button.visible = true;
    button.enabled = true;
    button.textKey = textKey;
    button.layoutFrame = kButtonLayoutFrame;
    button.layoutModule = slot;
    button.enterAnim = kEnterAnim;
    button.idleAnim = kIdleAnim;
    button.activeAnim = kActiveAnim;
    button.pressedAnim = kPressedAnim;
    button.exitAnim = kIdleAnim;
    button.id = id;
    button.parentId = parentId;
    button.script = "function Obj" + std::to_string(id) + "_OnClick(id, widget)\n" + onClick + "end\n";
    return button;
}

CTemplateMenuSlider SampleSlider() {
    CTemplateMenuSlider slider;
    slider.fonts.fonts.push_back({kButtonFont});
    slider.sprites.value1 = kMenuElementsSprite;
    slider.sprites.value2 = kMenuElementsSprite;
    slider.layoutFrame = kSliderLayoutFrame;
    slider.barModule = 0;
    slider.knobModule = 1;
    slider.labelModule = -1;
    slider.barAnim = kSliderBarAnim;
    slider.knobAnim = kSliderKnobAnim;
    slider.knobPressedAnim = kSliderHeldKnobAnim;
    slider.id = kSampleSliderId;
    slider.parentId = kSampleOptionsScreen;
    // The music follows the knob at once; the settings file keeps it.
    slider.script = "function Obj" + std::to_string(kSampleSliderId) +
                    "_OnSlide(id, widget)\n"
                    "    Menu_SetMusicVolume(Menu_SliderGetValue(" +
                    std::to_string(kSampleSliderId) +
                    "), 0)\n"
                    "    Menu_SaveSettings()\n"
                    "end\n";
    return slider;
}

// A vertical strip whose slides are copies of its slide records; one is always selected.
CTemplateMenuSlideShow SampleSlideShow() {
    CTemplateMenuSlideShow show;
    show.layoutSpriteId = kMenuElementsSprite;
    show.slideSpriteId = kMenuElementsSprite;
    show.vertical = true;
    show.selectionMandatory = true;
    show.slidesFromChildren = true;
    show.layoutFrame = kSampleSlideShowLayoutFrame;
    show.startModule = 0;
    show.endModule = 1;
    show.clipModuleA = 2;
    show.clipModuleB = 3;
    show.touchModules = {4, 5, 6, 7};
    show.flingFactor = 4;
    show.selectSoundName = "sfx_menu_browse.wav";
    show.id = kSampleSlideShowId;
    show.parentId = kSampleMainMenuScreen;
    return show;
}

CTemplateMenuSlide SampleSlide(int32_t index) {
    CTemplateMenuSlide slide;
    slide.slide.values = {kSampleSlideFrame, kSampleSlideLitFrame, kSampleSlideFrame, kSampleSlideLitFrame};
    slide.id = kSampleFirstSlideId + index;
    slide.parentId = kSampleSlideShowId;
    return slide;
}

// The server list's table: each found game's name, level and players in a row; a tap selects the row.
CTemplateMenuTable SampleServerTable() {
    CTemplateMenuTable table;
    table.fonts.fonts = {{kButtonFont}, {kButtonFont}};
    table.sprites.value1 = kMenuElementsSprite;
    table.sprites.value2 = kMenuElementsSprite;
    const std::pair<int32_t, int32_t> widths[] = {{110, 0}, {100, 0}, {50, 0}};
    for (const auto& [width, alignment] : widths) {
        CContainerColumn column;
        column.values = {width, alignment, 6, 0, kMenuElementsSprite, -1};
        table.columns.columns.push_back(column);
    }
    table.layoutFrame = kSampleTableLayoutFrame;
    table.layoutModule = 0;
    table.rowFrame = kSampleTableRowFrame;
    table.pressAnim = kSampleTablePanelAnim;
    table.soundName = "sfx_menu_browse.wav";
    table.clipStartModule = 1;
    table.clipEndModule = 2;
    table.id = kSampleServerTableId;
    table.parentId = kSampleServerListScreen;
    return table;
}

CTemplateSimpleScreen SampleScreen(int32_t id, int32_t frame, int32_t anim) {
    CTemplateSimpleScreen screen;
    screen.id = id;
    screen.layoutSpriteId = kMenuElementsSprite;
    screen.animSpriteId = kMenuElementsSprite;
    screen.layoutFrame = frame;
    screen.layoutModule = 0;
    screen.enterAnim = anim;
    screen.idleAnim = anim;
    screen.exitAnim = anim;
    screen.placementName = "main";
    return screen;
}

// The local-game screens' buttons and the server table. The states the buttons open (the host setup, the server
// list) take the commands of their screens' later buttons; a back button closes its state with "PopState" first.
void AddLocalGameWidgets(CMenusWriter& menus) {
    const auto goTo = [](int32_t screen) { return "    Menu_GoToMenu(" + std::to_string(screen) + ")\n"; };
    const auto send = [](const char* command) { return std::string("    Menu_SendStateEvent(\"") + command + "\")\n"; };
    const std::string back = goTo(-1);
    const struct {
        int32_t id;
        int32_t screen;
        int32_t slot;
        const char* key;
        std::string onClick;
    } buttons[] = {
        {kSampleCreateButtonId, kSampleLocalGameScreen, 0, "STR_MENU_CREATE",
         goTo(kSampleHostSetupScreen) + send("ChangeState: Create")},
        {kSampleJoinButtonId, kSampleLocalGameScreen, 1, "STR_MENU_JOIN",
         goTo(kSampleServerListScreen) + send("ChangeState: LocalWifiJoin")},
        {kSampleLocalBackButtonId, kSampleLocalGameScreen, kSampleLastButtonSlot, kSampleBackButtonKey, back},
        // Mode 0 (deathmatch) is the mode of string id 636.
        {kSampleStartButtonId, kSampleHostSetupScreen, 2, "STR_MENU_START",
         "    Menu_SetMPGameMode(636)\n    Menu_SetMPLevel(0)\n    Menu_SetMPTimeLimit(0)\n"
         "    Menu_SetMPFragLimit(" +
             std::to_string(kSampleHostScoreLimit) + ")\n    Menu_SetMPMaxPlayers(" +
             std::to_string(kSampleHostMaxPlayers) + ")\n    Menu_SetServer(1)\n" + send("StartMPLevelServer")},
        // Mode 7 (co-op) is the mode of string id 641: the host and one other player against the campaign
        // courtyard's soldier. Such a match waits in the host's room for the other player.
        {kSampleCoopButtonId, kSampleHostSetupScreen, 1, "STR_MENU_COOP",
         "    Menu_SetMPGameMode(641)\n    Menu_SetMPLevel(" + std::to_string(kSampleCoopMapIndex) +
             ")\n    Menu_SetMPTimeLimit(0)\n    Menu_SetMPFragLimit(0)\n    Menu_SetMPMaxPlayers(" +
             std::to_string(kSampleHostMaxPlayers) + ")\n    Menu_SetServer(1)\n" + goTo(kSampleHostRoomScreen) +
             send("ChangeState: LocalHost")},
        // The host's room: its START is enabled once the other player is in.
        {kSampleHostRoomStartButtonId, kSampleHostRoomScreen, 2, "STR_MENU_START", send("StartMPLevelServer")},
        {kSampleHostRoomBackButtonId, kSampleHostRoomScreen, kSampleLastButtonSlot, kSampleBackButtonKey,
         send("PopState") + back},
        {kSampleHostBackButtonId, kSampleHostSetupScreen, kSampleLastButtonSlot, kSampleBackButtonKey,
         send("PopState") + back},
        {kSampleServerJoinButtonId, kSampleServerListScreen, 2, "STR_MENU_JOIN",
         "    Menu_SetClient(1)\n" + send("Join")},
        {kSampleListBackButtonId, kSampleServerListScreen, kSampleLastButtonSlot, kSampleBackButtonKey,
         send("PopState") + back},
    };
    for (const auto& button : buttons) {
        menus.AddWidget(CMenuAnimatedButton::kKind,
                        SampleButton(button.id, button.screen, button.slot, button.key, button.onClick));
    }
    menus.AddWidget(CMenuTable::kKind, SampleServerTable());
}

// The room list's table: each lobby room's name, level and players in a row (the mode's icon column is left out);
// a tap selects the row. It takes the server table's place, row face and layout.
CTemplateMenuTable SampleRoomTable() {
    CTemplateMenuTable table = SampleServerTable();
    table.id = kSampleRoomTableId;
    table.parentId = kSampleRoomListScreen;
    return table;
}

// The online menus' screens: the sign-in's error screen, the hub, the room list and the friends list.
void AddOnlineScreens(CMenusWriter& menus) {
    const int32_t screens[kSampleOnlineScreenCount] = {kSampleSignInErrorScreen, kSampleOnlineHubScreen,
                                                       kSampleRoomListScreen, kSampleFriendsScreen};
    for (int32_t index = 0; index < kSampleOnlineScreenCount; ++index) {
        CTemplateSimpleScreen screen =
            SampleScreen(screens[index], kSampleOnlineFrame + index, kSampleOnlineAnim + index);
        // The room list state asks the lobby for its rooms on "Refresh" only: the list asks once its card has
        // come (the screen has no refresh button of its own).
        if (screens[index] == kSampleRoomListScreen) {
            screen.script = "function Obj" + std::to_string(kSampleRoomListScreen) +
                            "_OnEnterFinished()\n"
                            "    Menu_SendStateEvent(\"Refresh\")\n"
                            "end\n";
        }
        menus.AddScreen(screen);
    }
}

// A text in box <module> of a text layout frame, left-aligned and centred in its height; a key gives it its text,
// an empty one leaves it to the screen's state.
CTemplateMenuText LayoutBoxText(int32_t id, int32_t parentId, int32_t layoutFrame, int32_t module, const char* key,
                                const std::array<uint8_t, 4>& colour) {
    CTemplateMenuText text;
    text.fonts.fonts.push_back({kButtonFont});
    text.sprites.value1 = kMenuElementsSprite;
    text.sprites.value2 = kMenuElementsSprite;
    text.colour.color1 = colour;
    text.vAlign = 1;
    text.textKey = key;
    text.layoutFrame = layoutFrame;
    text.textModule = module;
    text.id = id;
    text.parentId = parentId;
    return text;
}

// A text of the friend row's layout box.
CTemplateMenuText FriendRowText(int32_t id, int32_t module, const std::array<uint8_t, 4>& colour) {
    return LayoutBoxText(id, CFriendsListState::kRowTemplate, kSampleFriendRowLayoutFrame, module, "", colour);
}

// The friends screen's list and its row template: the row's face, the avatar's picture (hidden until the state
// gives it the avatar) over its placeholder in the row's square, the name and the presence text beside them.
void AddFriendsListWidgets(CMenusWriter& menus) {
    CTemplateMenuList list;
    list.spriteId = kMenuElementsSprite;
    list.visible = true;
    list.enabled = true;
    list.layoutFrame = kSampleFriendsListLayoutFrame;
    list.viewTopLeftModule = 2;
    list.viewBottomRightModule = 3;
    list.touchTopLeftModule = 4;
    list.touchBottomRightModule = 5;
    list.scrollY = true;
    list.id = CFriendsListState::kListWidget;
    list.parentId = kSampleFriendsScreen;
    menus.AddWidget(CMenuList::kKind, list);
    AddRowTemplate(menus, CFriendsListState::kRowTemplate, CFriendsListState::kListWidget, 0, 0,
                   kSampleFriendRowFrame);
    CTemplateMenuFramePreview placeholder;
    placeholder.layoutSpriteId = kMenuElementsSprite;
    placeholder.animSpriteId = kMenuElementsSprite;
    placeholder.layoutFrame = kSampleFriendRowLayoutFrame;
    placeholder.layoutModule = 0;
    placeholder.displayFrame = kSampleFriendPlaceholderFrame;
    placeholder.id = CFriendsListState::kPlaceholderWidget;
    placeholder.parentId = CFriendsListState::kRowTemplate;
    menus.AddWidget(CMenuFramePreview::kKind, placeholder);
    CTemplateMenuTexturePreview picture;
    picture.layoutSpriteId = kMenuElementsSprite;
    picture.animSpriteId = kMenuElementsSprite;
    picture.layoutFrame = kSampleFriendRowLayoutFrame;
    picture.layoutModule = 0;
    picture.visible = false;
    picture.id = CFriendsListState::kPictureWidget;
    picture.parentId = CFriendsListState::kRowTemplate;
    menus.AddWidget(CMenuTexturePreview::kKind, picture);
    menus.AddWidget(CMenuText::kKind, FriendRowText(CFriendsListState::kNameWidget, 1, {232, 236, 244, 255}));
    menus.AddWidget(CMenuText::kKind, FriendRowText(CFriendsListState::kStatusWidget, 2, {224, 176, 64, 255}));
}

// The online screens' buttons and the room table. A back button leaves its state with "PopState" and shows the
// screen below.
void AddOnlineWidgets(CMenusWriter& menus) {
    const std::string back = "    Menu_SendStateEvent(\"PopState\")\n    Menu_GoToMenu(-1)\n";
    const struct {
        int32_t id;
        int32_t screen;
        int32_t slot;
        const char* key;
        std::string onClick;
    } buttons[] = {
        {kSampleSignInErrorBackButtonId, kSampleSignInErrorScreen, kSampleLastButtonSlot, kSampleBackButtonKey, back},
        {kSampleHubJoinButtonId, kSampleOnlineHubScreen, 0, "STR_MENU_JOIN",
         "    Menu_GoToMenu(" + std::to_string(kSampleRoomListScreen) +
             ")\n    Menu_SendStateEvent(\"ChangeState: Join\")\n"},
        {kSampleHubFriendsButtonId, kSampleOnlineHubScreen, kSampleHubFriendsButtonSlot, kSampleFriendsButtonKey,
         "    Menu_GoToMenu(" + std::to_string(kSampleFriendsScreen) + ")\n    Menu_PushState(\"FriendsList\")\n"},
        {kSampleHubStoreButtonId, kSampleOnlineHubScreen, kSampleHubStoreButtonSlot, kSampleStoreButtonKey,
         "    Menu_GoToMenu(" + std::to_string(kSampleStoreScreen) + ")\n    Menu_PushState(\"Store\")\n"},
        {kSampleHubBackButtonId, kSampleOnlineHubScreen, kSampleLastButtonSlot, kSampleBackButtonKey, back},
        {kSampleFriendsBackButtonId, kSampleFriendsScreen, kSampleLastButtonSlot, kSampleBackButtonKey, back},
        {kSampleRoomJoinButtonId, kSampleRoomListScreen, 2, "STR_MENU_JOIN",
         "    Menu_SendStateEvent(\"ChangeState: Continue\")\n"},
        {kSampleRoomListBackButtonId, kSampleRoomListScreen, kSampleLastButtonSlot, kSampleBackButtonKey, back},
    };
    for (const auto& button : buttons) {
        menus.AddWidget(CMenuAnimatedButton::kKind,
                        SampleButton(button.id, button.screen, button.slot, button.key, button.onClick));
    }
    menus.AddWidget(CMenuTable::kKind, SampleRoomTable());
    AddFriendsListWidgets(menus);
}

// The waiting room's member table: each member's name and level in a row, in its own layout frame and panel with
// the server table's row face. The level's column draws no icons (the sheet has no rank pictures): its icon sprite is
// none.
CTemplateMenuTable SampleMemberTable() {
    CTemplateMenuTable table = SampleServerTable();
    table.columns.columns.clear();
    const int32_t iconSprites[] = {kMenuElementsSprite, -1};
    const int32_t widths[] = {180, 80};
    for (int32_t column = 0; column < 2; ++column) {
        CContainerColumn entry;
        entry.values = {widths[column], 0, 6, 0, iconSprites[column], -1};
        table.columns.columns.push_back(entry);
    }
    table.layoutFrame = kSampleMemberTableLayoutFrame;
    table.pressAnim = kSampleMemberPanelAnim;
    table.id = kSampleMemberTableId;
    table.parentId = kSampleWaitingRoomScreen;
    return table;
}

// A text of the waiting room in its box of the room's text layout.
CTemplateMenuText RoomText(int32_t id, int32_t module, const char* key, const std::array<uint8_t, 4>& colour) {
    return LayoutBoxText(id, kSampleWaitingRoomScreen, kSampleRoomTextLayoutFrame, module, key, colour);
}

// The waiting room's screen and widgets: the room's state shows, hides and fills them.
void AddWaitingRoom(CMenusWriter& menus) {
    menus.AddScreen(SampleScreen(kSampleWaitingRoomScreen, kSampleWaitingRoomFrame, kSampleWaitingRoomAnim));
    menus.AddWidget(CMenuTable::kKind, SampleMemberTable());
    const std::array<uint8_t, 4> plain = {232, 236, 244, 255};
    const std::array<uint8_t, 4> notice = {224, 176, 64, 255};
    menus.AddWidget(CMenuText::kKind, RoomText(kSampleRoomModeTextId, 0, "", plain));
    menus.AddWidget(CMenuText::kKind, RoomText(kSampleRoomMapTextId, 1, "", plain));
    menus.AddWidget(CMenuText::kKind, RoomText(kSampleRoomGuestTextId, 2, kSampleRoomGuestKey, notice));
    menus.AddWidget(CMenuText::kKind, RoomText(kSampleRoomNotReadyTextId, 3, kSampleRoomNotReadyKey, notice));
    menus.AddWidget(CMenuAnimatedButton::kKind,
                    SampleButton(kSampleRoomStartButtonId, kSampleWaitingRoomScreen, 2, "STR_MENU_START",
                                 "    Menu_SendStateEvent(\"ButLobby: Start\")\n"));
    menus.AddWidget(CMenuAnimatedButton::kKind,
                    SampleButton(kSampleRoomBackButtonId, kSampleWaitingRoomScreen, kSampleLastButtonSlot,
                                 kSampleBackButtonKey,
                                 "    Menu_SendStateEvent(\"PopState\")\n    Menu_GoToMenu(-1)\n"));
    // While the launched match's game server is reached the room's backdrop stays, without its widgets.
    menus.AddScreen(SampleScreen(kSampleMatchStartScreen, kSampleWaitingRoomFrame, kSampleWaitingRoomAnim));
}

// A pack's row: the store row's face, the pack's title and amount (column 0) at its left and its price (column 1)
// right-aligned at its right, both halfway down the row.
void AddStoreRowTemplate(CMenusWriter& menus) {
    CTemplateMenuSlide record;
    const struct {
        int32_t module;
        int32_t hAlign;
    } columns[] = {{1, 0}, {4, 2}};
    for (const auto& column : columns) {
        CContainerText text;
        // Module (its box's edges are the next two), two unused values, font, horizontal and vertical alignment.
        text.values = {column.module, 0, 0, kButtonFont, column.hAlign, 1};
        text.bytes1 = {255, 255, 255, 255};
        text.bytes2 = {255, 255, 255, 255};
        record.slide.texts.push_back(text);
    }
    record.slide.values = {kSampleStoreRowFrame, kSampleStoreRowFrame, kSampleStoreRowFrame, kSampleStoreRowFrame};
    record.id = CStoreState::kItemRowTemplate;
    record.parentId = CStoreState::kListWidget;
    menus.AddWidget(CMenuSlide::kKind, record);
}

// The coin store's screens and widgets: on the store's own picture, the player's coin balance in its band, the list
// the store's state fills, its two row templates (a pack's row, the separator between two packs a row with no
// face), BUY and BACK; the empty store's screen and its BACK.
void AddCoinStore(CMenusWriter& menus) {
    menus.AddScreen(SampleScreen(kSampleStoreScreen, kSampleStoreFrame, kSampleStoreAnim));
    menus.AddScreen(SampleScreen(CStoreState::kEmptyStoreScreen, kSampleStoreFrame, kSampleStoreAnim));
    CTemplateMenuText balance = LayoutBoxText(kSampleStoreBalanceTextId, kSampleStoreScreen, kSampleStoreLayoutFrame, 0,
                                              "", {232, 236, 244, 255});
    balance.valueSource = CMenuText::kSourceCoins;
    menus.AddWidget(CMenuText::kKind, balance);
    CTemplateMenuList list;
    list.spriteId = kMenuElementsSprite;
    list.visible = true;
    list.enabled = true;
    list.layoutFrame = kSampleFriendsListLayoutFrame;
    list.viewTopLeftModule = 2;
    list.viewBottomRightModule = 3;
    list.touchTopLeftModule = 4;
    list.touchBottomRightModule = 5;
    list.scrollY = true;
    list.id = CStoreState::kListWidget;
    list.parentId = kSampleStoreScreen;
    menus.AddWidget(CMenuList::kKind, list);
    AddStoreRowTemplate(menus);
    AddRowTemplate(menus, CStoreState::kSeparatorRowTemplate, CStoreState::kListWidget, 0, 0, -1);
    const std::string back = "    Menu_SendStateEvent(\"PopState\")\n    Menu_GoToMenu(-1)\n";
    menus.AddWidget(CMenuAnimatedButton::kKind,
                    SampleButton(kSampleStoreBuyButtonId, kSampleStoreScreen, kSampleStoreBuyButtonSlot,
                                 kSampleStoreBuyButtonKey, "    Menu_PurchaseItem(0)\n"));
    menus.AddWidget(CMenuAnimatedButton::kKind, SampleButton(kSampleStoreBackButtonId, kSampleStoreScreen,
                                                             kSampleLastButtonSlot, kSampleBackButtonKey, back));
    menus.AddWidget(CMenuAnimatedButton::kKind,
                    SampleButton(kSampleEmptyStoreBackButtonId, CStoreState::kEmptyStoreScreen, kSampleLastButtonSlot,
                                 kSampleBackButtonKey, back));
}

// A text box in the friends list's view (the screens' middle above the buttons of slots 2 and 3), its text given
// by the screen's state.
CTemplateMenuTextBox MiddleTextBox(int32_t id, int32_t parentId) {
    CTemplateMenuTextBox box;
    box.fonts.fonts.push_back({kButtonFont});
    box.sprites.value1 = kMenuElementsSprite;
    box.sprites.value2 = kMenuElementsSprite;
    box.colour.color1 = {232, 236, 244, 255};
    box.hAlign = 1;
    box.layoutFrame = kSampleFriendsListLayoutFrame;
    box.topLeftModule = 2;
    box.bottomRightModule = 3;
    box.id = id;
    box.parentId = parentId;
    return box;
}

// The sign-in's version notice, prize, unknown user and connection-lost screens with their widgets.
void AddSignInScreens(CMenusWriter& menus) {
    const int32_t screens[kSampleSignInScreenCount] = {
        COnlineSignInState::kScreenVersionNotice, COnlineSignInState::kScreenPrize,
        COnlineSignInState::kScreenUnknownUser, CConnectionLostState::kScreen};
    for (int32_t index = 0; index < kSampleSignInScreenCount; ++index) {
        menus.AddScreen(SampleScreen(screens[index], kSampleSignInFrame + index, kSampleSignInAnim + index));
    }
    const auto send = [](const char* command) { return "    Menu_SendStateEvent(\"" + std::string(command) + "\")\n"; };
    const struct {
        int32_t id;
        int32_t screen;
        int32_t slot;
        const char* key;
        std::string onClick;
    } buttons[] = {
        {COnlineSignInState::kUpdateButtonId, COnlineSignInState::kScreenVersionNotice, kSampleVersionUpdateButtonSlot,
         kSampleUpdateButtonKey, send("Update")},
        {COnlineSignInState::kLaterButtonId, COnlineSignInState::kScreenVersionNotice, kSampleLastButtonSlot,
         kSampleLaterButtonKey, send("Later")},
        {kSampleNextPrizeButtonId, COnlineSignInState::kScreenPrize, kSampleLastButtonSlot, kSampleNextPrizeButtonKey,
         send("Next Prize")},
        {kSampleUnknownUserBackButtonId, COnlineSignInState::kScreenUnknownUser, kSampleLastButtonSlot,
         kSampleBackButtonKey, send("PopState") + "    Menu_GoToMenu(-1)\n"},
        {kSampleConnectionLostOkButtonId, CConnectionLostState::kScreen, kSampleLastButtonSlot, kSampleOkButtonKey,
         send("ReturnToMainMenu")},
    };
    for (const auto& button : buttons) {
        menus.AddWidget(CMenuAnimatedButton::kKind,
                        SampleButton(button.id, button.screen, button.slot, button.key, button.onClick));
    }
    menus.AddWidget(CMenuTextBox::kKind,
                    MiddleTextBox(COnlineSignInState::kNoticeTextId, COnlineSignInState::kScreenVersionNotice));
    const std::array<uint8_t, 4> light = {232, 236, 244, 255};
    const std::array<uint8_t, 4> gold = {224, 176, 64, 255};
    menus.AddWidget(CMenuText::kKind, LayoutBoxText(COnlineSignInState::kAmountTextId, COnlineSignInState::kScreenPrize,
                                                    kSampleRoomTextLayoutFrame, 2, "", gold));
    menus.AddWidget(CMenuText::kKind,
                    LayoutBoxText(COnlineSignInState::kTournamentTextId, COnlineSignInState::kScreenPrize,
                                  kSampleRoomTextLayoutFrame, 0, "", light));
    menus.AddWidget(CMenuText::kKind, LayoutBoxText(COnlineSignInState::kRankTextId, COnlineSignInState::kScreenPrize,
                                                    kSampleRoomTextLayoutFrame, 1, "", light));
    menus.AddWidget(CMenuTextBox::kKind,
                    MiddleTextBox(CConnectionLostState::kTextWidget, CConnectionLostState::kScreen));
    menus.AddWidget(CMenuText::kKind, LayoutBoxText(CConnectionLostState::kNoteWidget, CConnectionLostState::kScreen,
                                                    kSampleRoomTextLayoutFrame, 3, kSampleConnectionLostNoteKey, gold));
}

} // namespace

std::string WriteSampleMainMenu() {
    CTemplateSimpleScreen main = SampleScreen(kSampleMainMenuScreen, 0, 0);
    main.overlayScreenId = kSampleMainMenuOverlay;
    CTemplateSimpleScreen options = SampleScreen(kSampleOptionsScreen, kSampleOptionsFrame, kSampleOptionsAnim);
    // The slider shows the music volume the settings hold whenever the screen comes.
    options.script = "function Obj" + std::to_string(kSampleOptionsScreen) +
                     "_OnEnter()\n"
                     "    Menu_SliderSetValue(" +
                     std::to_string(kSampleSliderId) +
                     ", Menu_GetMusicVolume())\n"
                     "end\n";
    // The login panel: its fields appear once its card has come to rest.
    CTemplateSimpleScreen login = SampleScreen(kSampleLoginScreen, kSampleLoginFrame, kSampleLoginAnim);
    login.script = "function Obj" + std::to_string(kSampleLoginScreen) +
                   "_OnEnterFinished()\n"
                   "    Menu_SendStateEvent(\"ShowTextFields\")\n"
                   "end\n";
    CMenusWriter menus;
    // The bundle's scene is the backdrop, seen through its own camera; the cards are seen through the menu
    // camera, the front one filling the view.
    menus.AddMenuCamera(kCameraId, "menu")
        .AddBackground(kBackdropId, kSampleMenuBackdrop, vantor::core::vector3df(0.0f, 0.0f, kBackdropAhead),
                       vantor::core::vector3df(kBackdropStretch, kBackdropStretch, 1.0f));
    menus.AddScreen(main).AddScreen2d(kSampleMainMenuOverlay).AddScreen(options).AddScreen(login);
    menus.AddScreen(SampleScreen(kSampleLocalGameScreen, kSampleLocalGameFrame, kSampleLocalGameAnim))
        .AddScreen(SampleScreen(kSampleHostSetupScreen, kSampleLocalGameFrame + 1, kSampleLocalGameAnim + 1))
        .AddScreen(SampleScreen(kSampleServerListScreen, kSampleLocalGameFrame + 2, kSampleLocalGameAnim + 2))
        .AddScreen(SampleScreen(kSampleHostRoomScreen, kSampleLocalGameFrame + 1, kSampleLocalGameAnim + 1));
    AddOnlineScreens(menus);
    AddWaitingRoom(menus);
    AddCoinStore(menus);
    AddSignInScreens(menus);
    menus.AddCardPlacements("main", kFirstPlacementId, kCardMoveMs, CMenusWriter::kRecordCameraFrontCardY);
    // A new game starts from the first campaign level, on the easy difficulty.
    const std::string newGame = "    Menu_SetLevel(0)\n"
                                "    Menu_SetDifficulty(0)\n"
                                "    Menu_SendStateEvent(\"NewGame\")\n";
    const std::string openOptions = "    Menu_GoToMenu(" + std::to_string(kSampleOptionsScreen) + ")\n";
    const std::string openSocial = "    Menu_SendStateEvent(\"StartKelvo\")\n";
    const std::string openLocalGame = "    Menu_SetLocalGame(1)\n"
                                      "    Menu_GoToMenu(" +
                                      std::to_string(kSampleLocalGameScreen) + ")\n";
    const std::string onClick[kSampleMainMenuButtonCount] = {newGame, openOptions, openSocial, openLocalGame};
    for (int32_t index = 0; index < kSampleMainMenuButtonCount; ++index) {
        menus.AddWidget(CMenuAnimatedButton::kKind,
                        SampleButton(kSampleFirstButtonId + index, kSampleMainMenuScreen, index,
                                     kSampleMainMenuButtonKeys[index], onClick[index]));
    }
    menus.AddWidget(CMenuSlideShow::kKind, SampleSlideShow());
    for (int32_t index = 0; index < kSampleSlideCount; ++index) {
        menus.AddWidget(CMenuSlide::kKind, SampleSlide(index));
    }
    menus.AddWidget(CMenuSlider::kKind, SampleSlider());
    // Back to the screen below (the id -1 asks for the previous screen).
    menus.AddWidget(CMenuAnimatedButton::kKind, SampleButton(kSampleBackButtonId, kSampleOptionsScreen,
                                                             kSampleBackButtonSlot, kSampleBackButtonKey,
                                                             "    Menu_GoToMenu(-1)\n"));
    menus.AddWidget(CMenuAnimatedButton::kKind,
                    SampleButton(kSampleLoginButtonId, kSampleOptionsScreen, kSampleLoginButtonSlot,
                                 kSampleLoginButtonKey,
                                 "    Menu_SendStateEvent(\"ChangeState: Login\")\n"
                                 "    Menu_GoToMenu(" +
                                     std::to_string(kSampleLoginScreen) + ")\n"));
    menus.AddWidget(CMenuAnimatedButton::kKind,
                    SampleButton(kSampleSignInButtonId, kSampleLoginScreen, kSampleLoginButtonSlot,
                                 kSampleSignInButtonKey, "    Menu_SendStateEvent(\"ChangeState: LoginPanel\")\n"));
    menus.AddWidget(CMenuAnimatedButton::kKind,
                    SampleButton(kSampleLoginBackButtonId, kSampleLoginScreen, kSampleBackButtonSlot,
                                 kSampleBackButtonKey,
                                 "    Menu_SendStateEvent(\"PopState\")\n"
                                 "    Menu_GoToMenu(-1)\n"));
    AddLocalGameWidgets(menus);
    AddOnlineWidgets(menus);
    menus.AddMenuScript(kScriptId, "function Obj1_OnEnter()\n"
                                   "    Menu_GoToMenu(" +
                                       std::to_string(kSampleMainMenuScreen) +
                                       ")\n"
                                       "end\n");
    return menus.Build();
}

} // namespace tools
