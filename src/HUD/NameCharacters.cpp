/*
 * Checks one character code against a fixed ASCII set, so accented letters below 256 are refused
 * too.
 */
#include "HUD/NameCharacters.h"

bool IsNameCharacter(uint32_t code) {
    if (code >= 256) {
        return false;
    }
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9') ||
           code == ' ' || code == '_' || code == '\'' || code == '-' || code == '.' || code == '@';
}
