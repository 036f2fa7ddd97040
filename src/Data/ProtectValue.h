#pragma once

// Keeps single numbers (coins, credits, saved counters) scrambled in memory and in saves.
// inMemory true picks the first scheme (values held in memory, the cipher's key), false the second
// (mirror copies and values written into saves). UnprotectValue undoes ProtectValue of the same scheme.
int ProtectValue(int value, bool inMemory);
int UnprotectValue(int protectedValue, bool inMemory);
