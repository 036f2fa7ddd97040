/*
 * Keeps process-wide script hooks and forwards calls to them. A setter replaces its hook under one
 * shared mutex; a call copies the hook under that mutex and runs the copy after releasing it. Each
 * call reports whether a hook was set, so the caller can tell a missing hook from one that ran.
 */
#include "platform/app/ScriptControlHook.h"

#include <mutex>
#include <utility>

namespace platform::app {

namespace {

// Built on first use, like the hooks below, so a setter works even while other static objects are
// still being constructed.
std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

// The reference leads to the shared hook itself, so it may be read or assigned only with HookMutex
// held.
ScriptControlHook& Hook() {
    static ScriptControlHook hook;
    return hook;
}

ScriptPlayHook& PlayHook() {
    static ScriptPlayHook hook;
    return hook;
}

ScriptScreenHook& ScreenHook() {
    static ScriptScreenHook hook;
    return hook;
}

ScriptViewCloseHook& ViewCloseHook() {
    static ScriptViewCloseHook hook;
    return hook;
}

ScriptViewStepHook& ViewStepHook() {
    static ScriptViewStepHook hook;
    return hook;
}

} // namespace

void SetScriptControlHook(ScriptControlHook hook) {
    const std::lock_guard<std::mutex> lock(HookMutex());
    // Storing an empty hook turns the feature off: later calls then answer false.
    Hook() = std::move(hook);
}

bool CallScriptControlHook(const std::string& name, float x, float y) {
    ScriptControlHook hook;
    {
        // The inner block ends the lock before the hook runs. A hook that sets a hook itself would
        // otherwise lock the same mutex twice on one thread.
        const std::lock_guard<std::mutex> lock(HookMutex());
        hook = Hook();
    }
    if (!hook) {
        return false;
    }
    hook(name, x, y);
    return true;
}

void SetScriptPlayHook(ScriptPlayHook hook) {
    const std::lock_guard<std::mutex> lock(HookMutex());
    PlayHook() = std::move(hook);
}

void SetScriptScreenHook(ScriptScreenHook hook) {
    const std::lock_guard<std::mutex> lock(HookMutex());
    ScreenHook() = std::move(hook);
}

bool CallScriptScreenHook(int32_t screen, bool& inFront) {
    ScriptScreenHook hook;
    {
        const std::lock_guard<std::mutex> lock(HookMutex());
        hook = ScreenHook();
    }
    if (!hook) {
        return false;
    }
    // Written only when a hook answers; without one the caller's variable keeps its old value.
    inFront = hook(screen);
    return true;
}

bool CallScriptPlayHook(bool& inPlay) {
    ScriptPlayHook hook;
    {
        const std::lock_guard<std::mutex> lock(HookMutex());
        hook = PlayHook();
    }
    if (!hook) {
        return false;
    }
    inPlay = hook();
    return true;
}

void SetScriptViewCloseHook(ScriptViewCloseHook hook) {
    const std::lock_guard<std::mutex> lock(HookMutex());
    ViewCloseHook() = std::move(hook);
}

bool CallScriptViewCloseHook(const std::string& view) {
    ScriptViewCloseHook hook;
    {
        const std::lock_guard<std::mutex> lock(HookMutex());
        // A copy taken just before a setter runs can still be called after that setter has
        // returned, so whatever the old hook uses must outlive such a call.
        hook = ViewCloseHook();
    }
    if (!hook) {
        return false;
    }
    hook(view);
    return true;
}

void SetScriptViewStepHook(ScriptViewStepHook hook) {
    const std::lock_guard<std::mutex> lock(HookMutex());
    ViewStepHook() = std::move(hook);
}

bool CallScriptViewStepHook(const ScriptViewStep& step) {
    ScriptViewStepHook hook;
    {
        const std::lock_guard<std::mutex> lock(HookMutex());
        hook = ViewStepHook();
    }
    if (!hook) {
        return false;
    }
    // Runs on the calling thread, and calls from several threads may overlap, since the mutex no
    // longer covers them.
    hook(step);
    return true;
}

} // namespace platform::app
