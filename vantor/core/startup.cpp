#include "vantor/core/startup.h"

#include "bkf/Globals.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/memory/SThreadContext.h"

#include <vector>

namespace vantor::core {

namespace {

// Created on first use, so registrations from any static initialiser find it. The process buffers come
// first whatever the order of static initialisation: every other module may use them while it starts.
std::vector<StartupCallback>& callbacks() {
    static std::vector<StartupCallback> registered{processBufferStartupCallback};
    return registered;
}

int g_startCount = 0;
bool g_threadHooksRegistered = false;

// Every framework thread started from now on gets the engine's context, and loses it when it ends.
void registerThreadHooks() {
    if (!g_threadHooksRegistered) {
        g_threadHooksRegistered =
            bkf::GetGlobals()->threadRegistry.AddCallbacks(setUpThreadContext, tearDownThreadContext, nullptr) >= 0;
    }
}

} // namespace

int registerStartupCallback(StartupCallback callback) {
    std::vector<StartupCallback>& registered = callbacks();
    if (callback != nullptr) {
        registered.push_back(callback);
    }
    return static_cast<int>(registered.size());
}

bool startup() {
    const bool first = g_startCount == 0;
    if (first) {
        setUpThreadContext();
        registerThreadHooks();
        for (StartupCallback callback : callbacks()) {
            callback(true);
        }
    }
    ++g_startCount;
    return first;
}

bool shutdown() {
    // An unmatched stop would leave the count below zero and keep every later start from running.
    if (g_startCount == 0) {
        return false;
    }
    if (--g_startCount != 0) {
        return false;
    }
    const std::vector<StartupCallback>& registered = callbacks();
    for (auto callback = registered.rbegin(); callback != registered.rend(); ++callback) {
        (*callback)(false);
    }
    return true;
}

} // namespace vantor::core
