#pragma once

namespace platform::app {
struct ScriptViewStep;
class UIView;
} // namespace platform::app

// The input script's "view-tap", "view-link" and "view-dump" steps, on the view the game shows over itself (the
// social feature's, or the cross-promotion's): the front visible subview of the game's view. The platform's run
// loop hands each step to the hook InstallScriptedViewSteps sets, on the main thread, where the views live.
void InstallScriptedViewSteps();
void UninstallScriptedViewSteps();
// Carries the step out on the views below the root (the game's view); what cannot be done is logged.
void PerformScriptedViewStep(platform::app::UIView& root, const platform::app::ScriptViewStep& step);
