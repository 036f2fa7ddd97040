#pragma once

namespace vantor::core {

// The engine's start-up registry: modules register a callback from their static initialisation; the
// engine device's creation calls each with true in registration order, its destruction with false in
// reverse order. Starts and stops nest: only the first start and the last stop run the callbacks.
// Not locked: callbacks register during static initialisation, and the engine starts and stops on one thread.

using StartupCallback = void (*)(bool starting);

// Answers the number of callbacks now registered.
int registerStartupCallback(StartupCallback callback);
// True on the first start.
bool startup();
// True when this call stopped the engine. A stop without a matching start does nothing and answers false.
bool shutdown();

} // namespace vantor::core
