#pragma once

namespace vantor::core {

// The engine's start-up registry: the process buffers' callback comes first, other modules register
// theirs from their static initialisation; the engine device's creation calls each with true in
// registration order, its destruction with false in reverse order. Starts and stops nest: only the
// first start and the last stop run the callbacks. Not locked: callbacks register during static
// initialisation, and the engine starts and stops on one thread.

using StartupCallback = void (*)(bool starting);

// Answers the number of callbacks now registered.
int registerStartupCallback(StartupCallback callback);
// True on the first start, which also gives the calling thread the engine's thread context and registers
// the context's start and end hooks with the framework's thread registry (they stay registered).
bool startup();
// True when this call stopped the engine. A stop without a matching start does nothing and answers false.
bool shutdown();

} // namespace vantor::core
