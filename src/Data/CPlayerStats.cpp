/*
 * Publishes the newest instance; an older one's destruction leaves it published.
 */
#include "Data/CPlayerStats.h"

CPlayerStats* CPlayerStats::s_instance = nullptr;

CPlayerStats::CPlayerStats() {
    s_instance = this;
}

CPlayerStats::~CPlayerStats() {
    if (s_instance == this) {
        s_instance = nullptr;
    }
}
