#pragma once

namespace vantor::memory {

// Travels with every engine allocation. It never changes where memory comes from; a few
// subsystems pass their own value so that allocations can be told apart.
enum E_MEMORY_HINT : int {
    EMH_DEFAULT = 0,
    EMH_HTTP = 4,
    EMH_GEOMETRY = 0x400,
    EMH_SHADER = 0x1000,
};

} // namespace vantor::memory
