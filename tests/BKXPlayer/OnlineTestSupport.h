/*
 * Common ground for the online tests: a log capture, an observer that hands a socket its request
 * and records the reply, and a fixture around both. The fixture puts the process-wide state the
 * online code reads into a known condition before each test and resets it afterwards. Time stands
 * still unless a test advances it, so timeouts are driven by hand, while waits on other threads
 * poll in real time.
 */
#pragma once

#include "BKXPlayer/src/Online/BKXPlayerSocket.h"
#include "BKXPlayer/src/Online/BKXPlayerSocketObserver.h"
#include "BKXPlayer/src/Online/ServerConfigStore.h"
#include "BKXPlayer/src/Online/SockUtility.h"
#include "BKXPlayer/src/Online/XPApi.h"
#include "platform/app/RunLoopClock.h"
#include "platform/net/NetworkReachability.h"
#include "platform/net/TrustAnchors.h"
#include "tests/support/Eventually.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace online_tests {

// The library's log lines, captured while a test runs.
class CapturedLog {
public:
    // Clears before the sink is set, so lines left by an earlier test are not counted in the next
    // one.
    static void Install() {
        Clear();
        SetXPlayerLogSink(&Take);
    }
    static void Remove() { SetXPlayerLogSink(nullptr); }
    static void Clear() {
        std::lock_guard<std::mutex> hold(Lock());
        Lines().clear();
    }
    static std::vector<std::string> Containing(const std::string& part) {
        std::lock_guard<std::mutex> hold(Lock());
        std::vector<std::string> found;
        for (const std::string& line : Lines()) {
            // Matches are copied while the lock is held, so the result stays valid after later
            // lines arrive or the log is cleared.
            if (line.find(part) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

private:
    static void Take(const char* line) {
        std::lock_guard<std::mutex> hold(Lock());
        Lines().emplace_back(line);
    }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    // Takes no lock itself: a caller must hold Lock() for as long as it uses the reference.
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
};

// Gives a socket its request and keeps what it reports.
class RecordingObserver : public BKXPlayerSocketObserver {
public:
    explicit RecordingObserver(std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        : request(std::move(request)) {}
    // The pointer reaches into request, so it holds only while this observer lives and request is
    // unchanged.
    const char* GetSendData() override { return request.data(); }
    int GetSendDataLength() override { return static_cast<int>(request.size()); }
    void OnReceiveComplete(const char* text, int length) override {
        // A second completion replaces the reply instead of extending it; completions tells the
        // two situations apart.
        reply.assign(text, static_cast<size_t>(length));
        ++completions;
    }
    void OnReceiveProgress(int length) override { progress.push_back(length); }

    std::string request;
    std::string reply;
    int completions = 0;
    std::vector<int> progress;
};

// Virtual time from 0, a reachable network, an empty host cache and settings store, the log captured.
class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::app::RunLoopClock::useVirtualTime(0.0);
        platform::net::ScriptReachabilityFlags("0.0.0.0", platform::net::kReachabilityFlagReachable);
        SockUtility::SetReachabilityCheck(nullptr);
        SockUtility::SetResolver(nullptr);
        WaitForLookup();
        // Comes after the wait, so that a lookup still running from earlier cannot put its result
        // into the cleared cache.
        SockUtility::ClearHostCache();
        ServerConfigStore::Instance().Clear();
        platform::net::SetTrustAnchorFile("");
        CapturedLog::Install();
    }
    void TearDown() override {
        // A lookup in progress may still log or use the resolver, so it has to end before either
        // is taken away.
        WaitForLookup();
        CapturedLog::Remove();
        SockUtility::SetResolver(nullptr);
        SockUtility::ClearHostCache();
        platform::net::ClearReachabilityScript();
        platform::net::SetTrustAnchorFile("");
        platform::app::RunLoopClock::useSystemTime();
    }

    static void WaitForLookup() {
        // A failed ASSERT returns from this helper only; the test is marked failed, but the caller
        // carries on.
        ASSERT_TRUE(vesk::testing::eventually([] { return !SockUtility::IsLookupRunning(); }));
    }
    static void AdvanceMs(int64_t milliseconds) {
        platform::app::RunLoopClock::advance(static_cast<double>(milliseconds) / 1000.0);
    }
    // Runs frames (without moving the clock) until the socket leaves its busy states.
    static bool RunUntilDone(BKXPlayerSocket& socket) {
        return vesk::testing::eventually([&socket] {
            socket.Run();
            return !socket.IsBusy();
        });
    }
};

} // namespace online_tests
