#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The play request a page of the social feature reports once an invitation to play was sent. The
// game records it (its pending match invitation); the social library only hands it up through the
// hook the game installs. Main thread.
using KelvoPlayRequestHook = std::function<void(int32_t kind, const std::string& userName)>;

// Kind of a play request sent from the social views.
constexpr int32_t kKelvoPlayRequestFromSocialViews = 1;

// Null removes the hook.
void SetKelvoPlayRequestHook(KelvoPlayRequestHook hook);
// Hands the request to the hook; without one it is logged and dropped.
void KelvoRecordPlayRequest(int32_t kind, const std::string& userName);
