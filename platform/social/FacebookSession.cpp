/*
 * Plays a script in place of a network. Logouts, dialogs and requests are noted in a shared
 * activity record, their outcome is picked from the script at once, and the callback goes to the
 * run loop through later(). Script, record and answer counts share one process-wide lock, while
 * the connected flag belongs to each session. The lock is released before a delegate is called, so
 * a callback may call back into the session.
 */
#include "platform/social/FacebookSession.h"

#include "platform/app/NSRunLoop.h"

#include <cstdio>
#include <functional>
#include <mutex>

namespace platform::social {

namespace {

struct ScriptState {
    std::mutex lock;
    FacebookScript script;
    FacebookActivity activity;
    std::map<std::string, std::size_t> answered;
};

// Allocated once and not deleted, so code that still runs while the process's statics are
// destroyed can use it.
ScriptState& State() {
    static ScriptState* const state = new ScriptState;
    return *state;
}

// Takes the lock itself, and the mutex is not recursive, so the caller must not hold it.
FacebookScript::Reply NextReply(const std::string& method) {
    ScriptState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    const auto found = state.script.replies.find(method);
    if (found == state.script.replies.end() || found->second.empty()) {
        FacebookScript::Reply failure;
        failure.failed = true;
        failure.error = {1, "no answer for " + method};
        return failure;
    }
    std::size_t& next = state.answered[method];
    // With two answers, successive calls read index 0, 1, 1 and so on: the count keeps rising
    // while the index stops at the last. The empty list was turned away above because size() - 1
    // would wrap.
    const FacebookScript::Reply reply = found->second[std::min(next, found->second.size() - 1)];
    ++next;
    return reply;
}

} // namespace

void SetFacebookScript(FacebookScript script) {
    ScriptState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    state.script = std::move(script);
    state.activity = {};
    // Counts left from the old script would start the new one partway through its answers.
    state.answered.clear();
}

FacebookActivity FacebookActivitySoFar() {
    ScriptState& state = State();
    std::lock_guard<std::mutex> hold(state.lock);
    return state.activity;
}

std::shared_ptr<FBSession> FBSession::sessionForApplication(const std::string& key, const std::string& secret,
                                                            FBSessionDelegate* delegate) {
    return std::make_shared<FBSession>(key, secret, delegate);
}

void FBSession::later(std::function<void(FBSession&)> step) {
    // Holds the session weakly, so a queued step does not keep it alive. The session must be owned
    // by a shared_ptr; otherwise this pointer is empty and the step does nothing.
    std::weak_ptr<FBSession> self = weak_from_this();
    const bool queued = app::NSRunLoop::currentRunLoop().perform([self, step = std::move(step)] {
        if (const auto session = self.lock()) {
            step(*session);
        }
    });
    if (!queued) {
        std::fprintf(stderr, "[social] the network's answer has no run loop to come on\n");
    }
}

bool FBSession::resume() {
    bool stored = false;
    {
        std::lock_guard<std::mutex> hold(State().lock);
        stored = State().script.storedLogin;
    }
    if (!stored || !hasApplication()) {
        return false;
    }
    // Set before the callback, so the delegate finds the session connected and uid() gives the
    // script's user.
    m_connected = true;
    if (m_delegate != nullptr) {
        m_delegate->sessionDidLogin(*this);
    }
    return true;
}

int64_t FBSession::uid() const {
    std::lock_guard<std::mutex> hold(State().lock);
    return m_connected ? State().script.userId : 0;
}

void FBSession::logout() {
    {
        std::lock_guard<std::mutex> hold(State().lock);
        ++State().activity.logouts;
        // Makes a later resume() return false until a login completes again.
        State().script.storedLogin = false;
    }
    m_connected = false;
    later([](FBSession& session) {
        if (session.m_delegate != nullptr) {
            session.m_delegate->sessionDidLogout(session);
        }
    });
}

void FBSession::showLoginDialog() {
    bool completes = false;
    {
        std::lock_guard<std::mutex> hold(State().lock);
        ++State().activity.loginDialogs;
        // The outcome is fixed here, so a script set before the step runs does not change it. The
        // stored login changes at once, the session's connected flag only in the step.
        completes = State().script.loginCompletes && hasApplication();
        if (completes) {
            State().script.storedLogin = true;
        }
    }
    later([completes](FBSession& session) {
        session.m_connected = completes;
        if (session.m_delegate == nullptr) {
            return;
        }
        if (completes) {
            session.m_delegate->sessionDidLogin(session);
        } else {
            session.m_delegate->sessionDidNotLogin(session);
        }
    });
}

// Only a failure is told; otherwise nothing is queued. The delegate is captured as a raw pointer
// and must outlive the queued step.
void FBSession::showPermissionDialog(const std::string&, FBDialogDelegate* delegate) {
    bool fails = false;
    {
        std::lock_guard<std::mutex> hold(State().lock);
        ++State().activity.permissionDialogs;
        fails = State().script.permissionDialogFails;
    }
    if (fails && delegate != nullptr) {
        later([delegate](FBSession&) { delegate->dialogDidFailWithError({2, "the dialog failed"}); });
    }
}

void FBSession::request(const std::string& method, const std::map<std::string, std::string>& parameters,
                        FBRequestDelegate* delegate) {
    {
        std::lock_guard<std::mutex> hold(State().lock);
        State().activity.requests.emplace_back(method, parameters);
    }
    // Picked now rather than in the step, so answers follow the order of asking. The block above
    // has already released the lock that NextReply takes.
    const FacebookScript::Reply reply = NextReply(method);
    auto request = std::make_shared<FBRequest>(method, parameters);
    later([delegate, request, reply](FBSession&) {
        if (delegate == nullptr) {
            return;
        }
        if (reply.failed) {
            delegate->requestDidFailWithError(*request, reply.error);
        } else {
            delegate->requestDidLoad(*request, reply.answer);
        }
    });
}

} // namespace platform::social
