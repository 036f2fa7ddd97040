#pragma once

#include "tests/support/TempSandbox.h"
#include "tools/vantor/PngFileWriter.h"

#include <string>
#include <vector>

namespace kelvo_tests {

inline std::string Png(uint32_t width, uint32_t height) {
    return tools::PngFileWriter(width, height, 0, 8, std::vector<uint16_t>(width * height, 128)).write();
}

// A page of the web application: its title and the variables its script declares.
inline std::string Page(const std::string& title, const std::string& script = "") {
    return "<html><head><title>" + title + "</title><script>" + script + "</script></head><body></body></html>";
}

// The social feature's bundle in the sandbox: the frame's images of both builds (the home icon 24 x 20,
// the others 4 x 4) and the settings, the web address first (never the real service in tests).
inline void WriteKelvoBundle(const tests::TempSandbox& sandbox, const std::string& webAddress,
                             const std::string& moreSettings = "") {
    for (const char* folder : {"KELVO_RES", "KELVO_RES_IPAD"}) {
        for (const char* name :
             {"footer.png", "header.png", "back_button.png", "back_button_on.png", "back.png", "back_on.png",
              "unselected.png", "selected.png", "inbox.png", "friends.png", "games.png", "background_loading.png"}) {
            sandbox.Write(std::string("Vesk3.app/") + folder + "/" + name, Png(4, 4));
        }
        sandbox.Write(std::string("Vesk3.app/") + folder + "/home.png", Png(24, 20));
    }
    // The start query's key comes after the test's own settings: a key among them wins.
    sandbox.Write("Vesk3.app/oconf.bar", "KelvoWebAddress: " + webAddress + "\n" + moreSettings + "KelvoQueryKey: TestKey1\n");
}

} // namespace kelvo_tests
