/*
 * Holds one process-wide callback slot through which a play request's kind and user name pass to
 * the installed receiver.
 */
#include "social/KelvoPlayRequest.h"

#include "bkf/DebugOutput.h"

namespace {

// Built on first use, so a hook can be set even during static initialisation.
KelvoPlayRequestHook& PlayRequestHook() {
    static KelvoPlayRequestHook hook;
    return hook;
}

} // namespace

void SetKelvoPlayRequestHook(KelvoPlayRequestHook hook) {
    PlayRequestHook() = std::move(hook);
}

void KelvoRecordPlayRequest(int32_t kind, const std::string& userName) {
    if (!PlayRequestHook()) {
        bkf::DebugPrintf("[social] a play request has no game to go to");
        return;
    }
    PlayRequestHook()(kind, userName);
}
