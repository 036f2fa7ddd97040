/*
 * Keeps the pointer to the newest tutorial, which only that one clears.
 */
#include "HUD/CTutorial.h"

CTutorial* CTutorial::s_instance = nullptr;

CTutorial::CTutorial() {
    s_instance = this;
}

CTutorial::~CTutorial() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
