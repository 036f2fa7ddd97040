/*
 * Marks the thread as running with a release store and returns.
 */
#include "bkf/FtpThread.h"

namespace bkf {

void FtpThread::Run() {
    m_running.store(true, std::memory_order_release);
}

} // namespace bkf
