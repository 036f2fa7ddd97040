#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

// Small helpers shared by the delegate's source files: they reach the game from the main thread under
// the frame mutex, so that they never run in the middle of a frame.

// The game text of the current table, or an empty text.
std::string GetGameText(int index);
// The application object's language index (255 before the player chose one).
int32_t GetGameLanguage();
// Queues a tracking event (urgent flag 0) when the tracker exists.
void QueueDelegateTrackingEvent(int32_t eventType, std::initializer_list<int32_t> values);
// Runs the function on the main thread: at once when called there, else queued (waited for or not).
void RunOnMainThread(std::function<void()> function, bool wait);
