#pragma once

#include "bkf/Thread.h"

namespace bkf {

// The frame driver of update mode 3: a framework thread that owns the main context and updates the
// application while its running flag is set.
class UpdateThread : public Thread {
public:
    static constexpr uint32_t kStackSize = 65536;

    UpdateThread() : Thread(kStackSize) {}
    ~UpdateThread() override;

    void Run() override;
};

} // namespace bkf
