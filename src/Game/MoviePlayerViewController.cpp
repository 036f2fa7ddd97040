/*
 * Answers whether the movie view may turn to an interface orientation, and hands each accepted one
 * to the parent movie, if set, so that its overlay turns too.
 */
#include "Game/MoviePlayerViewController.h"

#include "Device/DeviceInfo.h"
#include "Game/MoviePlayer.h"

bool MoviePlayerViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
    bool accepted = false;
    if (m_bIsOnSecondaryScreen) {
        accepted = false;
    } else if (IsIPadScreen()) {
        accepted = orientation == 3 || orientation == 4;
    } else {
        // Written as exclusions, so 3 passes, but so does 0.
        accepted = orientation != 1 && orientation != 2 && orientation != 4;
    }
    if (accepted && m_parent != nullptr) {
        m_parent->changeSubtitlesOrientation(orientation);
    }
    return accepted;
}
