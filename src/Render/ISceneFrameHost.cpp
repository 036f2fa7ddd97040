/*
 * Holds one program-wide host pointer without owning it; setting null uninstalls the host.
 */
#include "Render/ISceneFrameHost.h"

namespace {

ISceneFrameHost* g_sceneFrameHost = nullptr;

} // namespace

ISceneFrameHost* GetSceneFrameHost() {
    return g_sceneFrameHost;
}

void SetSceneFrameHost(ISceneFrameHost* host) {
    g_sceneFrameHost = host;
}
