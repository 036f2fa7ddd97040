/*
 * Turns a view name from the input script into the call that closes that view: "xpm" goes to the
 * cross-promotion singleton, "social" to QuitKelvo. Installing registers this with the platform;
 * uninstalling clears the hook.
 */
#include "Game/ScriptedViewClosing.h"

#include "Game/GameDelegateServices.h"
#include "Store/FreemiumXPMViewController.h"

#include "bkf/DebugOutput.h"
#include "platform/app/ScriptControlHook.h"

void CloseScriptedView(const std::string& view) {
    if (view == "xpm") {
        FreemiumXPMViewController::sharedSingleton().quitXPMTD();
    } else if (view == "social") {
        QuitKelvo();
    } else {
        bkf::Printf("[views] no view named %s", view.c_str());
    }
}

void InstallScriptedViewClosing() {
    platform::app::SetScriptViewCloseHook(&CloseScriptedView);
}

void UninstallScriptedViewClosing() {
    platform::app::SetScriptViewCloseHook(nullptr);
}
