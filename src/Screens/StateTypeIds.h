#pragma once

// The type ids the game states answer through gxGameState::IsType. They are plain integers shared by the whole
// program: the application frame, the stack and the screens test the top state, or the whole stack, with them.
// A few states answer two ids; many menu-driven states answer none.
namespace StateTypeId {

inline constexpr int kLogoVideo = 1;
inline constexpr int kGameplay = 2;
// The pause menu; also the match menu.
inline constexpr int kPauseMenu = 3;
// The mission results screen; also the hacking minigame.
inline constexpr int kMissionComplete = 5;
inline constexpr int kLoading = 8;
inline constexpr int kMatchResults = 13;
// The message notice; also the in-game confirmation.
inline constexpr int kMessageNotice = 14;
inline constexpr int kControlsCustomize = 18;
// The social feature, whose views cover the screen: nothing is drawn under it.
inline constexpr int kKelvo = 23;
inline constexpr int kLevelRestart = 24;
inline constexpr int kMissionFailed = 36;
inline constexpr int kTitleSplash = 37;
inline constexpr int kStartupData = 42;
inline constexpr int kMenuLoading = 44;
// The match menu's second id.
inline constexpr int kMatchMenu = 53;
// The online multiplayer menus.
inline constexpr int kOnlineMenus = 50;
inline constexpr int kMainMenu = 60;
// The quick-chat board over a running multiplayer match (the in-game overlay's screen kind).
inline constexpr int kChatBoard = 75;
// The score screen over a running multiplayer match.
inline constexpr int kMpScore = 76;
// The chat-board panel over a running multiplayer match.
inline constexpr int kChatBoardPanel = 77;
inline constexpr int kKelvoLogin = 71;

} // namespace StateTypeId
