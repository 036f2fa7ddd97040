#pragma once

#include <cstdint>

// Values the game's application delegate keeps for the game thread: the launch book-keeping read by
// the start-up, and the low-disk check that the save writers consult. The delegate writes them on the
// platform's main thread; they are atomic.

// False while the low-disk alert is being raised: saves write nothing then. Initially true. Kept by the
// save container (IsLowDiskCheckDone), which the save writers below the application read.
bool GetLowMemoryCheckDone();
void SetLowMemoryCheckDone(bool done);

// True on the application's very first launch (the user default "NotFirstLaunch" was not set).
// Initially true.
bool IsFirstLaunch();
void SetFirstLaunch(bool firstLaunch);

// How the application was launched: 0 normally, 1 by a play invitation, 2 by one while the game was in
// the background, 3 by a promotion, 4 by one while the game was in the background.
int32_t GetLaunchKind();
void SetLaunchKind(int32_t kind);

// Set when the application was launched from a promotion; the first resume reports it once and clears it.
bool IsLaunchedFromPromotion();
void SetLaunchedFromPromotion(bool launched);

// Every value back to its initial state (tests).
void ResetGameDelegateServices();
