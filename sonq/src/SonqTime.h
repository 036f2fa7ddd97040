#pragma once

namespace sonq {

// Seconds on the engine's clock. By default the program's run-loop clock: steady time, or the run's
// virtual time under --virtual-time. A test may install a clock of its own.
double GetTime();

// Installs the clock GetTime reads; null restores the default.
using TimeSource = double (*)();
void SetTimeSource(TimeSource source);

} // namespace sonq
