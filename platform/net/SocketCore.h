#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace platform::net {

// The small socket layer the online libraries share: IPv4 descriptors used without blocking a frame.
// Every call answers the system's result; errors are read with LastSocketError.

// The last socket error number by this system's names, "would block" folded into EAGAIN, so callers
// test EINPROGRESS and EAGAIN alone (never another system's raw numbers).
int NormalizeSocketError(int error);
int LastSocketError();

// A new IPv4 descriptor of the kind (SOCK_STREAM, SOCK_DGRAM) and protocol; -1 on failure.
int OpenSocket(int type, int protocol);
bool SetSocketNonBlocking(int descriptor, bool nonBlocking);
// Starts a connect to the address and port (host order): 0 when it is done or under way, else -1.
int StartConnect(int descriptor, const in_addr& address, int port);
// A zero-wait readiness test: 1 ready, 0 not yet, -1 on error.
int PollSocket(int descriptor, bool forWriting);
// The error a finished non-blocking connect left on the descriptor (0 for none); -1 when it cannot be read.
int PendingSocketError(int descriptor);
// One send that never raises the broken-pipe signal: a closed peer gives -1 with EPIPE.
ssize_t SendWithoutSignal(int descriptor, const void* data, size_t length);
void CloseSocketDescriptor(int descriptor);

// The dotted text of an address ("127.0.0.1").
void FormatDottedAddress(const in_addr& address, char (&text)[16]);
// Parses a dotted IPv4 address; false for anything else (host names included).
bool ParseDottedAddress(const char* text, in_addr& address);

} // namespace platform::net
