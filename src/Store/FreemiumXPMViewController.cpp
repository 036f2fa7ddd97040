#include "Store/FreemiumXPMViewController.h"

#include "bkf/DebugOutput.h"

FreemiumXPMViewController& FreemiumXPMViewController::sharedSingleton() {
    static FreemiumXPMViewController instance;
    return instance;
}

void FreemiumXPMViewController::start(int32_t languageIndex) {
    m_languageIndex = languageIndex;
    m_isInXPM = true;
    bkf::Printf("XPM: shown for language %d", languageIndex);
}

void FreemiumXPMViewController::quitXPMTD() {
    m_isInXPM = false;
}
