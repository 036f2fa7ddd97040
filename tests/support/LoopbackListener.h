#pragma once

#include <atomic>
#include <string_view>

namespace vesk::testing {

// The socket plumbing of the loopback servers.

// A listening TCP socket on 127.0.0.1 at a free port; -1 when it cannot be made.
int OpenLoopbackListener(int& port);
// Waits until the descriptor is readable (true) or stopping is set (false), looking every 20 ms.
bool WaitReadable(int descriptor, const std::atomic<bool>& stopping);
// Sends every byte; false when the peer went away.
bool SendAll(int descriptor, std::string_view bytes);

} // namespace vesk::testing
