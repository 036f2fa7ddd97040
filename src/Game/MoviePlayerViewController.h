#pragma once

#include "platform/media/MPMoviePlayerController.h"

class MoviePlayer;

// The platform's movie view controller of the game's movie: it turns the movie's overlay with the
// interface orientation it accepts.
class MoviePlayerViewController : public platform::media::MPMoviePlayerViewController {
public:
    using MPMoviePlayerViewController::MPMoviePlayerViewController;

    void setParent(MoviePlayer* parent) { m_parent = parent; }
    MoviePlayer* parent() const { return m_parent; }
    void setOnSecondaryScreen(bool secondary) { m_bIsOnSecondaryScreen = secondary; }
    bool isOnSecondaryScreen() const { return m_bIsOnSecondaryScreen; }

    // Never on a second screen; on a 1024 x 768 screen the two landscape orientations; elsewhere
    // everything but portrait, upside down and 4. The overlay follows an accepted orientation.
    bool shouldAutorotateToInterfaceOrientation(int orientation) override;

private:
    MoviePlayer* m_parent = nullptr;
    bool m_bIsOnSecondaryScreen = false;
};
