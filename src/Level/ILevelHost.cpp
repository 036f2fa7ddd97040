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
