#pragma once

#include <string>

namespace platform::app {

enum class UIUserInterfaceIdiom : int { Phone = 0, Pad = 1 };

// The device's system version and interface idiom. Both are settings of the stand-in: an
// iPhone 4 class phone on system "6.1" unless a test or "--device" says otherwise.
class UIDevice {
public:
    static UIDevice& currentDevice();

    const std::string& systemVersion() const { return m_systemVersion; }
    UIUserInterfaceIdiom userInterfaceIdiom() const { return m_idiom; }

    void setSystemVersion(std::string version) { m_systemVersion = std::move(version); }
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) { m_idiom = idiom; }
    void reset();

    // Numeric comparison of dotted versions ("3.10" > "3.2"): -1, 0 or 1.
    static int compareVersions(const std::string& a, const std::string& b);

private:
    std::string m_systemVersion = "6.1";
    UIUserInterfaceIdiom m_idiom = UIUserInterfaceIdiom::Phone;
};

} // namespace platform::app
