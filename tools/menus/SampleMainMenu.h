#pragma once

#include <cstdint>
#include <string>

namespace tools {

// The sample bundle's front end: the main menu screen (its picture is frame 0 of "menu_elements_vesk3.bsprite",
// animation 0), its 2-D overlay screen, the menu script whose start hook asks for the main menu, so that the
// script, not the data, opens the first screen, and four buttons labelled from the string table: "New game"
// sends "NewGame" to the main menu state when clicked, "Options" opens the options screen, "Social" sends
// "StartKelvo" (the social feature opens over the menus), "Multiplayer" opens the local-game screen. That one
// offers CREATE (the host setup screen and its state) and JOIN (the server list screen and its state); the host
// setup's START sets a deathmatch on the sample map for two players, ended by a player's second kill, and sends
// "StartMPLevelServer"; its CO-OP sets a co-op match (mode 7) in the campaign's courtyard for two and opens the
// host's room, whose START sends "StartMPLevelServer" once the other player is in; the server list's table shows the
// games found, and its JOIN sends "Join" for the row tapped. Every screen but the main menu has a back button. The
// options screen (its picture frame kSampleOptionsFrame) holds the music slider, whose hook sets the music volume
// and saves the settings, and a back button. Both screens move between the four placements named "main" in front of
// the bundle's scene, the menus' 3-D backdrop.
inline constexpr const char* kSampleMenuBackdrop = "sample_meshes.bdae";
inline constexpr int32_t kSampleMainMenuScreen = 150056;
inline constexpr int32_t kSampleOptionsScreen = 150057;
inline constexpr int32_t kSampleMainMenuOverlay = 150900;
inline constexpr int32_t kSampleMainMenuButtonCount = 4;
inline constexpr int32_t kSampleFirstButtonId = 150100;
inline constexpr int32_t kSampleBackButtonId = 150110;
// The buttons' label keys, top to bottom, then the back button's.
inline constexpr const char* kSampleMainMenuButtonKeys[kSampleMainMenuButtonCount] = {
    "STR_MENU_NEW_GAME", "STR_MENU_OPTIONS", "STR_MENU_SOCIAL", "STR_MENU_MULTIPLAYER"};
inline constexpr const char* kSampleBackButtonKey = "STR_MENU_BACK";
// The options screen's back button stands where the main menu's third button does; the local-game screens' back
// buttons in the last slot.
inline constexpr int32_t kSampleBackButtonSlot = 2;
inline constexpr int32_t kSampleLastButtonSlot = 3;

// The local-game screens and their buttons. The server list's table, join button and searching text carry the ids
// the server list state looks for (CWifiServerListState).
inline constexpr int32_t kSampleLocalGameScreen = 150058;
inline constexpr int32_t kSampleHostSetupScreen = 150059;
inline constexpr int32_t kSampleServerListScreen = 150060;
inline constexpr int32_t kSampleCreateButtonId = 150120;
inline constexpr int32_t kSampleJoinButtonId = 150121;
inline constexpr int32_t kSampleLocalBackButtonId = 150122;
inline constexpr int32_t kSampleStartButtonId = 150130;
inline constexpr int32_t kSampleHostBackButtonId = 150131;
inline constexpr int32_t kSampleCoopButtonId = 150133;
// The host's room of a co-op match (the host setup's picture): its START carries the id the host's room state
// enables once exactly one other player is in (CWifiHostRoomState), and a back button.
inline constexpr int32_t kSampleHostRoomScreen = 150061;
inline constexpr int32_t kSampleHostRoomStartButtonId = 150620;
inline constexpr int32_t kSampleHostRoomBackButtonId = 150134;
inline constexpr int32_t kSampleListBackButtonId = 150132;
inline constexpr int32_t kSampleServerTableId = 150611;
inline constexpr int32_t kSampleServerJoinButtonId = 150613;
// The host setup's match: mode 0 on the first multiplayer map, no time limit, two kills win, two players.
inline constexpr int32_t kSampleHostMaxPlayers = 2;
inline constexpr int32_t kSampleHostScoreLimit = 2;
// Its CO-OP (the second slot): mode 7 on the second multiplayer map, the campaign's courtyard with its soldier, for
// two players.
inline constexpr int32_t kSampleCoopMapIndex = 1;
// The server table's rectangle in the menu picture and its rows' height.
inline constexpr int16_t kSampleServerTableTop = 76;
inline constexpr int16_t kSampleServerTableBottom = 190;
inline constexpr int16_t kSampleServerRowHeight = 36;

// Where the buttons stand in the 480 x 320 menu picture, and where their faces lie in the sheet's image.
inline constexpr int16_t kSampleButtonLeft = 110;
inline constexpr int16_t kSampleButtonWidth = 260;
inline constexpr int16_t kSampleButtonHeight = 52;
inline constexpr int16_t kSampleButtonFaceTop = 330;
constexpr int32_t ButtonTop(int32_t index) {
    return 72 + index * 64;
}
// The options screen's music slider, as wide as the buttons above the back button: its bar, its knob at the
// middle, their faces in the image.
inline constexpr int32_t kSampleSliderId = 150200;
inline constexpr int16_t kSampleSliderBarTop = 150;
inline constexpr int16_t kSampleSliderBarHeight = 8;
inline constexpr int16_t kSampleSliderKnobWidth = 16;
inline constexpr int16_t kSampleSliderKnobHeight = 18;
inline constexpr int16_t kSampleSliderKnobLeft = kSampleButtonLeft + (kSampleButtonWidth - kSampleSliderKnobWidth) / 2;
inline constexpr int16_t kSampleSliderFaceTop = 444;
inline constexpr int16_t kSampleSliderKnobFaceLeft = 280;

// A vertical strip of three slides right of the buttons (a slide show cloning its three slide records), the
// first selected: the slides' two faces (plain and lit) lie right of the button faces in the image.
inline constexpr int32_t kSampleSlideShowId = 150300;
inline constexpr int32_t kSampleFirstSlideId = 150301;
inline constexpr int32_t kSampleSlideCount = 3;
inline constexpr int16_t kSampleSlideWidth = 80;
inline constexpr int16_t kSampleSlideHeight = 40;
inline constexpr int16_t kSampleSlideFaceLeft = 280;
inline constexpr int16_t kSampleSlideFaceTop = 330;
// The strip's path (its centre line, top to bottom) and its clip rectangle in the menu picture.
inline constexpr int16_t kSampleSlidePathX = 425;
inline constexpr int16_t kSampleSlidePathTop = 110;
inline constexpr int16_t kSampleSlidePathBottom = 270;
inline constexpr int16_t kSampleSlideClipLeft = 375;
inline constexpr int16_t kSampleSlideClipTop = 80;
inline constexpr int16_t kSampleSlideClipRight = 476;
inline constexpr int16_t kSampleSlideClipBottom = 292;
// The sheet's frames of the strip (SampleMenus.cpp): its layout and the slides' plain and lit faces.
inline constexpr int32_t kSampleSlideShowLayoutFrame = 8;
inline constexpr int32_t kSampleSlideFrame = 9;
inline constexpr int32_t kSampleSlideLitFrame = 10;
// The options screen's picture: its frame and the animation showing it; it lies below the main picture.
inline constexpr int32_t kSampleOptionsFrame = 11;
inline constexpr int32_t kSampleOptionsAnim = 8;
inline constexpr int16_t kSampleOptionsPictureTop = 512;
// The local-game screens' pictures (local game, host setup, server list), their frames and animations, one below
// the other under the options picture; the server table's panel, rows and layout.
inline constexpr int32_t kSampleLocalGameFrame = 12;
inline constexpr int32_t kSampleLocalGameAnim = 9;
inline constexpr int16_t kSampleLocalGamePictureTop = 1024;
inline constexpr int16_t kSampleTablePanelFaceTop = 840;
inline constexpr int16_t kSampleTableRowFaceTop = 960;
inline constexpr int32_t kSampleTablePanelFrame = 15;
inline constexpr int32_t kSampleTableRowFrame = 16;
inline constexpr int32_t kSampleTableLayoutFrame = 17;
inline constexpr int32_t kSampleTablePanelAnim = 12;

// The options screen's LOGIN button (in the last slot, below BACK, clear of the slider) opens the social feature's login
// panel: it sends "ChangeState: Login" (the main menu state pushes the panel's state) and shows the panel's screen,
// whose picture (frame kSampleLoginFrame, in its own image) holds two white boxes where the panel's native text
// fields stand once the screen has come (its enter-finished hook sends "ShowTextFields"). The panel state finds
// the fields' corners in frame 24 of the sheet: frame-modules 8 and 9 the user name's top-left and bottom-right,
// 11 and 12 the password's. SIGN IN (in the last slot too, clear of the fields) sends "ChangeState: LoginPanel" (the online sign-in starts), BACK "PopState"
// and returns to the options screen.
inline constexpr int32_t kSampleLoginButtonId = 150111;
inline constexpr int32_t kSampleLoginButtonSlot = kSampleLastButtonSlot;
inline constexpr const char* kSampleLoginButtonKey = "STR_MENU_LOGIN";
inline constexpr int32_t kSampleLoginScreen = 150165;
inline constexpr int32_t kSampleSignInButtonId = 150112;
inline constexpr const char* kSampleSignInButtonKey = "STR_MENU_SIGN_IN";
inline constexpr int32_t kSampleLoginBackButtonId = 150113;
inline constexpr int32_t kSampleLoginFrame = 18;
inline constexpr int32_t kSampleLoginAnim = 13;
inline constexpr int32_t kSampleLoginFieldsFrame = 24;
// The two fields' boxes in the panel's 480 x 320 picture.
inline constexpr int16_t kSampleLoginFieldLeft = 220;
inline constexpr int16_t kSampleLoginFieldWidth = 150;
inline constexpr int16_t kSampleLoginFieldHeight = 26;
inline constexpr int16_t kSampleLoginUserTop = 76;
inline constexpr int16_t kSampleLoginPasswordTop = 116;

// The online menus the sign-in leads to, their pictures one below the other in an image of their own: the
// sign-in's error screen (BACK sends "PopState": the sign-in leaves), the online hub (JOIN sends "ChangeState:
// Join" and shows the room list; BACK leaves the online layer) and the room list, whose table, JOIN button
// ("ChangeState: Continue", enabled once a row is selected) and screen carry the ids the room list state looks
// for (CRoomListState); its table stands where the server list's does and takes its row face, and the screen
// sends "Refresh" (the lobby's rooms are asked for) once its card has come. The sign-in's version notice, the
// hub's other activities but the friends list and the list's refresh button have no screens or widgets here.
inline constexpr int32_t kSampleSignInErrorScreen = 150178;
inline constexpr int32_t kSampleOnlineHubScreen = 150072;
inline constexpr int32_t kSampleRoomListScreen = 150380;
inline constexpr int32_t kSampleRoomTableId = 150381;
inline constexpr int32_t kSampleRoomJoinButtonId = 150384;
inline constexpr int32_t kSampleHubJoinButtonId = 150140;
inline constexpr int32_t kSampleHubBackButtonId = 150141;
inline constexpr int32_t kSampleRoomListBackButtonId = 150142;
inline constexpr int32_t kSampleSignInErrorBackButtonId = 150143;
// Frames 25 to 28 and animations 14 to 17: the error, hub, room list and friends pictures (the third image).
inline constexpr int32_t kSampleOnlineFrame = 25;
inline constexpr int32_t kSampleOnlineAnim = 14;
inline constexpr int32_t kSampleOnlineScreenCount = 4;

// The hub's FRIENDS button (below JOIN) shows the friends screen and pushes its state ("FriendsList"). The
// screen's list, row template and row widgets carry the ids the friends list state looks for (CFriendsListState):
// a row a friend, its avatar on the left (a placeholder picture until the avatar came, and for good when the
// service has none), the name and the presence text right of it. BACK sends "PopState".
inline constexpr int32_t kSampleFriendsScreen = 150074;
inline constexpr int32_t kSampleHubFriendsButtonId = 150144;
inline constexpr int32_t kSampleHubFriendsButtonSlot = 1;
inline constexpr const char* kSampleFriendsButtonKey = "STR_MENU_FRIENDS";
inline constexpr int32_t kSampleFriendsBackButtonId = 150145;
// The list's view in the 480 x 320 picture (as wide as the buttons, room for two rows), the rows' height and the
// avatar's square in a row.
inline constexpr int16_t kSampleFriendsListTop = 76;
inline constexpr int16_t kSampleFriendRowHeight = 56;
inline constexpr int16_t kSampleFriendsListBottom = kSampleFriendsListTop + 2 * kSampleFriendRowHeight;
inline constexpr int16_t kSampleFriendAvatarLeft = 6;
inline constexpr int16_t kSampleFriendAvatarTop = 4;
inline constexpr int16_t kSampleFriendAvatarSize = 48;
// The name's and the presence's boxes in a row: right of the avatar, the name's at the top, the presence's at the
// bottom.
inline constexpr int16_t kSampleFriendTextLeft = kSampleFriendAvatarLeft + kSampleFriendAvatarSize + 8;
inline constexpr int16_t kSampleFriendTextWidth = kSampleButtonWidth - kSampleFriendTextLeft - 6;
inline constexpr int16_t kSampleFriendTextHeight = 22;
inline constexpr int16_t kSampleFriendNameTop = 6;
inline constexpr int16_t kSampleFriendPresenceTop = kSampleFriendRowHeight - 6 - kSampleFriendTextHeight;
// The row face's fill inside its rim (0xRRGGBBAA).
inline constexpr uint32_t kSampleFriendRowRgba = 0x1A2A48FF;
// Frame 29 the row's face, 30 the avatar's placeholder, 31 the row's layout (frame-modules 0 the avatar's square,
// 1 the name's box, 2 the presence's box), 32 the list's layout (2 and 3 its view's corners, 4 and 5 its touch
// area's); the faces lie below the pictures in the third image.
inline constexpr int32_t kSampleFriendRowFrame = 29;
inline constexpr int32_t kSampleFriendPlaceholderFrame = 30;
inline constexpr int32_t kSampleFriendRowLayoutFrame = 31;
inline constexpr int32_t kSampleFriendsListLayoutFrame = 32;
inline constexpr int16_t kSampleFriendFacesTop = 1300;
// The placeholder's colours (0xRRGGBBAA): a grey square with a lighter head and shoulders.
inline constexpr uint32_t kSampleFriendPlaceholderRgba = 0x4A5468FF;
inline constexpr uint32_t kSampleFriendPlaceholderFigureRgba = 0x9AA4B8FF;

// The hub's STORE button (the third slot) shows the coin store and pushes its state ("Store"): the store's list of
// coin packs (CStoreState's list and row templates, a row a pack: its title and amount, and its price), on the
// store's own picture and in the friends list's place, with the player's coin balance in the picture's band; BUY buys
// the first pack ("Menu_PurchaseItem(0)"), BACK sends "PopState". The empty store's screen is the store's picture with
// no list.
inline constexpr int32_t kSampleStoreScreen = 150462;
inline constexpr int32_t kSampleHubStoreButtonId = 150147;
inline constexpr int32_t kSampleHubStoreButtonSlot = 2;
inline constexpr const char* kSampleStoreButtonKey = "STR_MENU_STORE";
inline constexpr int32_t kSampleStoreBuyButtonId = 150148;
inline constexpr int32_t kSampleStoreBuyButtonSlot = 2;
inline constexpr const char* kSampleStoreBuyButtonKey = "STR_MENU_BUY";
inline constexpr int32_t kSampleStoreBackButtonId = 150149;
inline constexpr int32_t kSampleEmptyStoreBackButtonId = 150150;
// The coin store's own picture: the hub's picture under a title band of its own ("STORE", and "COINS" before the
// balance on its right), the band in the third image below the waiting room's panel. Frame 46 (animation 29) the
// store's picture; 47 a pack row: the friend row's face, frame-modules 1 to 3 the title's anchor and box, 4 to 6
// the price's (right-aligned); 48 the store's layout, frame-module 0 the balance's box in the band. They follow
// the sign-in screens' frames 42 to 45 and animations 25 to 28.
inline constexpr int32_t kSampleStoreFrame = 46;
inline constexpr int32_t kSampleStoreRowFrame = 47;
inline constexpr int32_t kSampleStoreLayoutFrame = 48;
inline constexpr int32_t kSampleStoreAnim = 29;
inline constexpr int16_t kSampleStoreBandTop = 1776;
inline constexpr int16_t kSampleStoreBandHeight = 60;
// The balance's box in the band, and the label's place before it (picture pixels).
inline constexpr int16_t kSampleStoreBalanceLeft = 392;
inline constexpr int16_t kSampleStoreBalanceWidth = 80;
inline constexpr int16_t kSampleStoreCoinsLabelLeft = 330;
inline constexpr int32_t kSampleStoreBalanceTextId = 150151;
// The two texts' anchors in a pack row: the title's at the left, the price's at the right, both halfway down.
inline constexpr int16_t kSampleStoreRowTextInset = 10;
inline constexpr int16_t kSampleStorePriceBoxWidth = 120;

// The waiting room of a lobby room the player joined (COnlineRoomState), its picture under the friend faces in the
// third image: the member table (a row a member: the name and the level), the mode's and the map's names on a
// line below it, the guest's and the not-ready notices each on a line of its own, the owner's START (it sends
// "ButLobby: Start") and BACK ("PopState": the player leaves the room). The invitation button and the kick have
// no widgets here.
inline constexpr int32_t kSampleWaitingRoomScreen = 150408;
inline constexpr int32_t kSampleMemberTableId = 150409;
inline constexpr int32_t kSampleRoomStartButtonId = 150410;
inline constexpr int32_t kSampleRoomModeTextId = 150412;
inline constexpr int32_t kSampleRoomMapTextId = 150414;
inline constexpr int32_t kSampleRoomGuestTextId = 150417;
inline constexpr int32_t kSampleRoomNotReadyTextId = 150418;
inline constexpr int32_t kSampleRoomBackButtonId = 150146;
// The screen a launched match's players see until its game server has them load the match.
inline constexpr int32_t kSampleMatchStartScreen = 8687;
inline constexpr const char* kSampleRoomGuestKey = "STR_ROOM_GUEST";
inline constexpr const char* kSampleRoomNotReadyKey = "STR_ROOM_NOT_READY";
// Where the room's parts lie in its 480 x 320 picture: the title band, the member table (two rows of the server
// table's height, as wide as the buttons) and the three text lines below it.
inline constexpr int16_t kSampleRoomPictureTop = 1360;
inline constexpr int16_t kSampleRoomTitleHeight = 40;
inline constexpr int16_t kSampleMemberTableTop = 48;
inline constexpr int16_t kSampleMemberTableBottom = kSampleMemberTableTop + 2 * kSampleServerRowHeight;
inline constexpr int16_t kSampleRoomLineHeight = 24;
inline constexpr int16_t kSampleRoomSettingsTop = kSampleMemberTableBottom + 4;
inline constexpr int16_t kSampleRoomGuestTop = kSampleRoomSettingsTop + kSampleRoomLineHeight;
inline constexpr int16_t kSampleRoomNotReadyTop = kSampleRoomGuestTop + kSampleRoomLineHeight;
// Frame 33 the room's picture, 34 the member table's layout (its place and its rectangle's corners), 35 the texts'
// layout (frame-modules 0 the mode's box, 1 the map's, 2 the guest notice's, 3 the not-ready notice's), 36 the
// member table's panel, whose face lies below the room's picture, 37 to 41 the five ranks' icons beside it.
// Animations 18 to 22 are the ranks' icons (the menus' tables take a member's rank icon as animation 18 plus the
// rank's icon offset), 23 the room's picture and 24 the table's panel.
inline constexpr int32_t kSampleWaitingRoomFrame = 33;
inline constexpr int32_t kSampleMemberTableLayoutFrame = 34;
inline constexpr int32_t kSampleRoomTextLayoutFrame = 35;
inline constexpr int32_t kSampleMemberPanelFrame = 36;
inline constexpr int32_t kSampleFirstRankFrame = 37;
inline constexpr int32_t kSampleRankCount = 5;
inline constexpr int32_t kSampleFirstRankAnim = 18;
inline constexpr int32_t kSampleWaitingRoomAnim = kSampleFirstRankAnim + kSampleRankCount;
inline constexpr int32_t kSampleMemberPanelAnim = kSampleWaitingRoomAnim + 1;
inline constexpr int16_t kSampleRankIconSize = 16;
inline constexpr int16_t kSampleMemberPanelFaceTop = kSampleRoomPictureTop + 324;
inline constexpr int16_t kSampleRankFacesLeft = kSampleButtonWidth + 8;

// The sign-in's other screens, their pictures one below the other in an image of their own (the fourth): the
// version notice (its text in the friends list's box, UPDATE sends "Update", LATER "Later"), the prize screen
// (the amount in the room's guest-notice line, the tournament and the rank in its two half lines; NEXT PRIZE sends
// "Next Prize"), the unknown user's screen (BACK sends "PopState", as the error screen's) and the connection-lost
// pop-up (its message in the friends list's box, its note under it, OK sends "ReturnToMainMenu"). The prize's
// picture has no frames here: the screen shows the amount alone.
inline constexpr int32_t kSampleVersionUpdateButtonSlot = 2;
inline constexpr int32_t kSampleNextPrizeButtonId = 150160;
inline constexpr int32_t kSampleUnknownUserBackButtonId = 150161;
inline constexpr int32_t kSampleConnectionLostOkButtonId = 150162;
inline constexpr const char* kSampleUpdateButtonKey = "STR_MENU_UPDATE";
inline constexpr const char* kSampleLaterButtonKey = "STR_MENU_LATER";
inline constexpr const char* kSampleNextPrizeButtonKey = "STR_MENU_NEXT_PRIZE";
inline constexpr const char* kSampleOkButtonKey = "STR_MENU_OK";
inline constexpr const char* kSampleConnectionLostNoteKey = "STR_CONNECTION_LOST_NOTE";
// Frames 42 to 45 and animations 25 to 28: the version notice's, the prize's, the unknown user's and the
// connection-lost pictures (the fourth image).
inline constexpr int32_t kSampleSignInScreenCount = 4;
inline constexpr int32_t kSampleSignInFrame = 42;
inline constexpr int32_t kSampleSignInAnim = kSampleMemberPanelAnim + 1;

std::string WriteSampleMainMenu();

} // namespace tools
