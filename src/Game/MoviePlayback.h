#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class MoviePlayer;

// The game's full-screen movies (logos, cinematics): the game thread asks for a movie through these
// functions and the platform's main thread plays it (GameDelegate's startMovie, stopMovie,
// suspendMovie, resumeMovie). At most one movie exists at a time: the current movie, guarded by the
// movie lock between the skip button and the game thread's questions. The byte values are atomic.

// --- Game thread ------------------------------------------------------------------------------------
// Movie active = 0, then the main thread starts the named movie of the bundle (not waited for).
void PlayMovie(const std::string& fileName);
// The main thread stops and releases the current movie (not waited for).
void StopMovie();
// Under the movie lock: a current movie exists and it plays.
bool IsMoviePlaying();
// Set once the main thread started the asked movie (even one whose file is missing).
bool IsMovieActive();
void SetMovieActive(bool active);
// Set while the movie is paused because the application resigned active.
bool IsMovieSuspended();
// The front end's switch: movies get the overlay with the skip button.
bool AreSubtitlesEnabled();
void SetSubtitlesEnabled(bool enabled);
// The skip button's title; at most 255 characters are kept.
void SetMovieSkipText(const char* text);
std::string GetMovieSkipText();

// --- Main thread ------------------------------------------------------------------------------------
// Releases the current movie, then makes the named one current (none when its file is missing).
void CreateMovie(const std::string& fileName, bool flipped);
// Plays the current movie, with its overlay when subtitles are enabled.
void StartCurrentMovie();
// Pauses a playing current movie: movie suspended = 1.
void SuspendMovie();
// A suspended movie (or one stopped by a lost audio route) plays again after 0.3 s on the run-loop clock.
void ResumeMovie();
// Stops and releases the current movie when the movie lock is free at once; true when it did (or when
// there was none). A stop that finds the lock taken is the caller's to repeat.
bool StopAndReleaseMovie();
// The skip button: the current movie reports that it no longer plays.
void SkipCurrentMovie();
// The current movie, or null.
MoviePlayer* GetCurrentMovie();
// The movie lock: taken by the skip button, IsMoviePlaying and the stop; never waited for by the stop.
std::mutex& MovieLock();
// Counts the movies made: a stop asked for one movie never stops a later one.
uint64_t GetCurrentMovieGeneration();
// The audio output went away during a movie (reason 2): the movie plays again 1 s later.
void OnAudioRouteChange(int reason);

// Every value back to its initial state and the current movie released (tests).
void ResetMoviePlayback();
