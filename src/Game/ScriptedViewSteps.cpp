/*
 * Carries out the input script's view steps. The installed hook finds the game's view through the
 * delegate and passes it on as the root, below which the front visible subview is looked up afresh
 * for each step. Failures end in a log line, so the script gets no result back.
 */
#include "Game/ScriptedViewSteps.h"

#include "Game/GameDelegate.h"
#include "Game/GameView.h"

#include "bkf/DebugOutput.h"
#include "platform/app/NSBundle.h"
#include "platform/app/ScriptControlHook.h"
#include "platform/app/WriteFileAtomically.h"
#include "platform/ui/ScriptedActions.h"
#include "platform/ui/ViewTreeDump.h"

#include <string>

namespace {

// The front visible subview: the view shown over the game; null when none is.
platform::app::UIView* ViewOverGame(platform::app::UIView& root) {
    const auto& subviews = root.subviews();
    // Later subviews lie in front, so the search runs from the back of the list: of three with the
    // last one hidden, the second is returned.
    for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview) {
        if (!(*subview)->isHidden()) {
            return subview->get();
        }
    }
    return nullptr;
}

// A relative file goes into the sandbox.
std::string SandboxPath(const std::string& file) {
    // "tree.txt" becomes the home directory plus "/tree.txt", while "/tmp/tree.txt" stays as it
    // is.
    return !file.empty() && file[0] == '/' ? file : platform::app::NSHomeDirectory() + "/" + file;
}

void PerformOnGameView(const platform::app::ScriptViewStep& step) {
    GameDelegate* delegate = GameDelegate::sharedInstance();
    // The shared pointer is held until the step is over, so the view cannot go away under it.
    const std::shared_ptr<GameView> view = delegate != nullptr ? delegate->glView() : nullptr;
    if (view == nullptr) {
        bkf::Printf("[views] no game view for the view step");
        return;
    }
    PerformScriptedViewStep(*view, step);
}

} // namespace

void PerformScriptedViewStep(platform::app::UIView& root, const platform::app::ScriptViewStep& step) {
    using Kind = platform::app::ScriptViewStep::Kind;
    // Checked for taps as well, so a tap with no view over the game is logged and not delivered to
    // the game's own view.
    platform::app::UIView* over = ViewOverGame(root);
    if (over == nullptr) {
        bkf::Printf("[views] no view is shown over the game");
        return;
    }
    switch (step.kind) {
    case Kind::Tap:
        // A tap enters at the root, with its point as the script gave it; links and dumps work on
        // the front view directly.
        if (!platform::ui::Tap(root, platform::app::CGPoint{step.x, step.y})) {
            bkf::Printf("[views] view-tap %g %g: no view takes the touch", step.x, step.y);
        }
        break;
    case Kind::Link:
        if (!platform::ui::FollowLink(*over, step.text)) {
            bkf::Printf("[views] view-link %s: no web page is shown", step.text.c_str());
        }
        break;
    case Kind::Dump: {
        const std::string path = SandboxPath(step.text);
        if (platform::app::WriteFileAtomically(path, platform::ui::DumpViewTree(*over), path + ".tmp")) {
            bkf::Printf("[views] view tree written to %s", step.text.c_str());
        } else {
            bkf::Printf("[views] view-dump: %s cannot be written", step.text.c_str());
        }
        break;
    }
    }
}

void InstallScriptedViewSteps() {
    platform::app::SetScriptViewStepHook(&PerformOnGameView);
}

void UninstallScriptedViewSteps() {
    platform::app::SetScriptViewStepHook(nullptr);
}
