#pragma once

#include <cstdint>

// The maker's cross-promotion view over the running game. One instance per process. So far it keeps
// whether it is shown, the language index it was started with and the orientation it was told; the
// page, its web view and its window come with the cross-promotion view itself. Main thread only.
class FreemiumXPMViewController {
public:
    static FreemiumXPMViewController& sharedSingleton();

    // Shows the view for the language index.
    void start(int32_t languageIndex);
    // Closes it.
    void quitXPMTD();
    bool isInXPM() const { return m_isInXPM; }
    // The device turned while it is shown.
    void updateOrientation(int32_t deviceOrientation) { m_orientation = deviceOrientation; }

    int32_t languageIndex() const { return m_languageIndex; }
    int32_t orientation() const { return m_orientation; }
    // Closed, no language, no orientation (tests).
    void reset() { *this = FreemiumXPMViewController(); }

private:
    bool m_isInXPM = false;
    int32_t m_languageIndex = -1;
    int32_t m_orientation = 0;
};
