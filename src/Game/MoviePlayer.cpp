/*
 * Plays one movie file of the bundle through a view controller whose view sits on the second
 * window, or on the main window when there is no second one. initWithFile builds the player and
 * its three observers, playMovie starts it, and the notifications then keep the loading and
 * playing flags in step with the platform's player. stopMovie only halts playback and takes the
 * view away; freeMovie, run by the destructor, undoes the rest.
 */
#include "Game/MoviePlayer.h"

#include "Game/GameDelegate.h"
#include "Game/MoviePlayback.h"
#include "Game/MoviePlayerViewController.h"
#include "Game/substView.h"

#include "platform/app/NSBundle.h"
#include "platform/app/UIScreen.h"
#include "platform/app/UIView.h"
#include "platform/net/NotificationCenter.h"

#include <filesystem>

namespace {

constexpr float kPi = 3.141592f;

using platform::media::MPMoviePlayerController;

} // namespace

bool MoviePlayer::isInBundle(const std::string& fileName) {
    const std::string path = platform::app::NSBundle::mainBundle().bundlePath() + "/" + fileName;
    // The error_code overload makes a missing or unreadable path return false instead of throwing.
    std::error_code error;
    return !fileName.empty() && std::filesystem::is_regular_file(path, error);
}

// Returns null for a file that is not in the bundle, before anything is created. The observers
// capture raw pointers to the movie and its player; these hold because the objects stay at the
// same heap address when the unique_ptr moves, and freeMovie removes the observers before it
// releases the player.
std::unique_ptr<MoviePlayer> MoviePlayer::initWithFile(const std::string& fileName, bool flipped) {
    if (!isInBundle(fileName)) {
        return nullptr;
    }
    const std::string path = platform::app::NSBundle::mainBundle().bundlePath() + "/" + fileName;
    std::unique_ptr<MoviePlayer> movie(new MoviePlayer());
    movie->m_moviePlayer = std::make_unique<MoviePlayerViewController>(path);
    MPMoviePlayerController* player = &movie->m_moviePlayer->moviePlayer();
    MoviePlayer* self = movie.get();
    platform::net::NotificationCenter& center = platform::net::NotificationCenter::defaultCenter();
    using Observer = platform::net::NotificationCenter::ObjectObserver;
    movie->m_observers[0] = center.addObserver(MPMoviePlayerController::kLoadStateDidChangeNotification,
                                               Observer([self, player](void* object) {
                                                   // The notification centre is shared, so
                                                   // notifications about another player object are
                                                   // ignored.
                                                   if (object == player) {
                                                       self->onLoadStateChanged();
                                                   }
                                               }));
    movie->m_observers[1] = center.addObserver(MPMoviePlayerController::kPlaybackStateDidChangeNotification,
                                               Observer([self, player](void* object) {
                                                   if (object == player) {
                                                       self->onPlaybackStateChanged();
                                                   }
                                               }));
    movie->m_observers[2] = center.addObserver(MPMoviePlayerController::kPlaybackDidFinishNotification,
                                               Observer([self, player](void* object) {
                                                   if (object == player) {
                                                       self->onPlaybackFinished();
                                                   }
                                               }));
    movie->m_isMoviePlaying.store(false, std::memory_order_release);
    movie->m_isMovieLoading = true;
    // The movie is not active yet: GameDelegate::startMovie sets that only after
    // StartCurrentMovie.
    SetMovieActive(false);
    movie->m_isFlipped = flipped;
    player->setControlStyle(0);
    player->setUseApplicationAudioSession(true);
    player->setFullscreen(true);

    GameDelegate* delegate = GameDelegate::sharedInstance();
    platform::app::UIWindow* second = delegate != nullptr ? delegate->secondWindow() : nullptr;
    platform::app::UIWindow* main = delegate != nullptr ? delegate->mainWindow() : nullptr;
    if (second != nullptr) {
        movie->m_moviePlayer->setOnSecondaryScreen(true);
        movie->m_orientation = kSecondScreenOrientation;
        second->addSubview(movie->m_moviePlayer->view());
    } else {
        movie->m_moviePlayer->setOnSecondaryScreen(false);
        movie->m_orientation = kDeviceScreenOrientation;
        // Without a main window the movie is still returned, with its view attached to nothing.
        if (main != nullptr) {
            main->addSubview(movie->m_moviePlayer->view());
        }
    }
    movie->m_moviePlayer->setParent(self);
    return movie;
}

MoviePlayer::~MoviePlayer() {
    freeMovie();
}

// The observers go first, so no notification can reach the movie while its views and player are
// being taken down. Everything released is also cleared, which lets this run again without harm.
void MoviePlayer::freeMovie() {
    platform::net::NotificationCenter& center = platform::net::NotificationCenter::defaultCenter();
    for (int& observer : m_observers) {
        if (observer != 0) {
            center.removeObserver(observer);
            observer = 0;
        }
    }
    if (m_subtitles) {
        m_subtitles->removeFromSuperview();
        m_subtitles.reset();
    }
    if (m_moviePlayer) {
        m_moviePlayer->setParent(nullptr);
        m_moviePlayer->view()->removeFromSuperview();
        m_moviePlayer.reset();
    }
}

// The flag is set at once, without waiting for a notification, so the movie counts as playing
// while it still loads.
void MoviePlayer::playMovie() {
    m_moviePlayer->moviePlayer().play();
    m_isMoviePlaying.store(true, std::memory_order_release);
}

// Skipped until the movie is active and its load state is non-zero. m_isMoviePlaying is left as it
// is, since a pause is not the end of the movie.
void MoviePlayer::pauseMovie() {
    if (IsMovieActive() && m_moviePlayer->moviePlayer().loadState() != 0) {
        m_moviePlayer->moviePlayer().pause();
    }
}

void MoviePlayer::stopMovie() {
    m_moviePlayer->moviePlayer().stop();
    m_moviePlayer->view()->removeFromSuperview();
}

void MoviePlayer::movieSubtitles_init() {
    // A movie started again keeps the overlay it has.
    if (m_subtitles) {
        return;
    }
    m_subtitles = std::make_shared<substView>();
    m_subtitles->initWithFrame(platform::app::UIScreen::mainScreen().bounds());
    if (m_isFlipped) {
        m_subtitles->setTransform(platform::app::CGAffineTransform::rotation(kPi));
    }
    if (platform::app::UIWindow* key = platform::app::UIWindow::keyWindow()) {
        key->addSubview(m_subtitles);
    }
}

void MoviePlayer::movieSubtitles_reset() {
    if (m_subtitles) {
        m_subtitles->removeFromSuperview();
        m_subtitles.reset();
    }
}

// The new transform replaces the old one, so repeated changes do not add up: the second screen's
// orientation gives a half turn and any other gives none.
void MoviePlayer::changeSubtitlesOrientation(int32_t orientation) {
    if (orientation == m_orientation) {
        return;
    }
    m_orientation = orientation;
    if (m_subtitles) {
        m_subtitles->setTransform(orientation == kSecondScreenOrientation
                                      ? platform::app::CGAffineTransform::rotation(kPi)
                                      : platform::app::CGAffineTransform::identity());
    }
}

void MoviePlayer::onLoadStateChanged() {
    const int state = m_moviePlayer->moviePlayer().loadState();
    // The load state is a set of bits, and either of these two ends the loading.
    if ((state & (MPMoviePlayerController::kLoadStatePlayable | MPMoviePlayerController::kLoadStatePlaythroughOK)) !=
        0) {
        m_isMovieLoading = false;
    }
    // A stall ends the movie only while nothing is playable yet. If the playable and stalled bits
    // come together, the step above has already cleared the loading flag and the movie goes on
    // counting as playing; so does one that stalls later.
    if (m_isMovieLoading && (state & MPMoviePlayerController::kLoadStateStalled) != 0) {
        m_isMovieLoading = false;
        m_isMoviePlaying.store(false, std::memory_order_release);
    }
}

// Other states, such as paused, change neither flag.
void MoviePlayer::onPlaybackStateChanged() {
    const int state = m_moviePlayer->moviePlayer().playbackState();
    if (state == MPMoviePlayerController::kPlaybackStopped) {
        m_isMoviePlaying.store(false, std::memory_order_release);
    } else if (state == MPMoviePlayerController::kPlaybackPlaying) {
        m_isMovieLoading = false;
    }
}

void MoviePlayer::onPlaybackFinished() {
    // A finish reported while the movie is suspended is ignored, so the movie stays in place for
    // ResumeMovie to play again.
    if (IsMovieSuspended()) {
        return;
    }
    // GetCurrentMovie takes the movie lock and drops it before returning, so this must not run
    // with that lock held. StopAndReleaseMovie moves the movie out and unlocks before it stops it;
    // a finish arriving then finds no current movie and only clears the flag.
    if (MoviePlayer* current = GetCurrentMovie()) {
        current->stopMovie();
    }
    m_isMoviePlaying.store(false, std::memory_order_release);
}
