/*
 * Advances the state by wrapping addition alone; the scrambled copy is returned, never stored.
 */
#include "Script/CScriptRandom.h"

uint64_t CScriptRandom::Next() {
    m_state += 0x9E3779B97F4A7C15ull;
    uint64_t mixed = m_state;
    mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
    return mixed ^ (mixed >> 31);
}
