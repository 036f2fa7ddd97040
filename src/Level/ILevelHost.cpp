/*
 * Holds one unowned host pointer, which the text lookup checks on every call.
 */
#include "Level/ILevelHost.h"

namespace {

ILevelHost* s_levelHost = nullptr;

} // namespace

ILevelHost* GetLevelHost() {
    return s_levelHost;
}

void SetLevelHost(ILevelHost* host) {
    s_levelHost = host;
}

std::string GetLevelHostText(int32_t textId) {
    // A negative id never reaches the host.
    return textId >= 0 && s_levelHost != nullptr ? s_levelHost->GetText(textId) : std::string();
}
