#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform::app {

// Where the input script's "control" steps go: the game installs a hook that takes the control's name and its
// x and y (0 for controls without a point). The hook runs on the main thread, in the frame of the step; the
// game passes the control on to its own thread. Without a hook the step is logged and dropped.
using ScriptControlHook = std::function<void(const std::string& name, float x, float y)>;

void SetScriptControlHook(ScriptControlHook hook);
// Calls the hook; false when none is installed.
bool CallScriptControlHook(const std::string& name, float x, float y);

// What the input script's "wait play" steps ask: the game installs a hook that answers whether its player is in
// play (a level running with the player alive in it). Runs on the main thread, so the game keeps the answer where
// that thread can read it.
using ScriptPlayHook = std::function<bool()>;

void SetScriptPlayHook(ScriptPlayHook hook);
// Calls the hook into inPlay; false when none is installed.
bool CallScriptPlayHook(bool& inPlay);

// What the input script's "wait screen ID" steps ask: the game installs a hook that answers whether its menus show
// the screen of that id in front. Runs on the main thread, so the game keeps the answer where that thread can read
// it.
using ScriptScreenHook = std::function<bool(int32_t screen)>;

void SetScriptScreenHook(ScriptScreenHook hook);
// Calls the hook into inFront; false when none is installed.
bool CallScriptScreenHook(int32_t screen, bool& inFront);

// Where the input script's "view-close" steps go: the game installs a hook that closes the view named ("xpm" or
// "social") as its user would. The hook runs on the main thread, where the views live.
using ScriptViewCloseHook = std::function<void(const std::string& view)>;

void SetScriptViewCloseHook(ScriptViewCloseHook hook);
// Calls the hook; false when none is installed.
bool CallScriptViewCloseHook(const std::string& view);

// Where the input script's "view-tap", "view-link" and "view-dump" steps go: the game installs a hook that acts on
// the view it shows over itself. Runs on the main thread, where the views live.
struct ScriptViewStep {
    enum class Kind { Tap, Link, Dump };
    Kind kind = Kind::Tap;
    // The tap's point on the screen.
    float x = 0;
    float y = 0;
    // The link's path, or the dump's file.
    std::string text;
};
using ScriptViewStepHook = std::function<void(const ScriptViewStep& step)>;

void SetScriptViewStepHook(ScriptViewStepHook hook);
// Calls the hook; false when none is installed.
bool CallScriptViewStepHook(const ScriptViewStep& step);

} // namespace platform::app
