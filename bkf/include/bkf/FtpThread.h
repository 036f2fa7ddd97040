#pragma once

#include "bkf/Thread.h"

#include <atomic>

namespace bkf {

class ImplAppBase;

// The thread that would serve the directory above the bundle over FTP for developers. This
// platform has no FTP server, and an anonymous writable one would be unsafe: the application
// never starts this thread, and its run only notes that it ran.
class FtpThread : public Thread {
public:
    static constexpr int kRootSize = 1024;

    explicit FtpThread(ImplAppBase* owner) : m_owner(owner) {}
    ~FtpThread() override { Join(); }

    void Run() override;

    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    const char* GetRootDirectory() const { return m_rootDirectory; }
    char* GetRootDirectoryBuffer() { return m_rootDirectory; }
    ImplAppBase* GetOwner() const { return m_owner; }

private:
    ImplAppBase* m_owner;
    std::atomic<bool> m_running{false};
    char m_rootDirectory[kRootSize] = {};
};

} // namespace bkf
