// The input script's view steps on the view shown over the game: a tap reaches its button, a link is followed
// on its web page's host, a dump writes its tree; a hidden view in front is passed over.
#include "Game/ScriptedViewSteps.h"

#include "platform/app/ScriptControlHook.h"
#include "platform/app/UIButton.h"
#include "platform/ui/UIWebView.h"

#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::app::CGRect;
using platform::app::ScriptViewStep;
using platform::app::UIView;

// Records each address the web view asks leave to load, then answers with the current value of
// allow. The test flips that value between loads, so one delegate serves both the accepted and the
// refused request.
struct AskRecorder : platform::ui::UIWebViewDelegate {
    std::vector<std::string> asked;
    bool allow = true;
    bool webViewShouldStartLoadWithRequest(platform::ui::UIWebView&, const platform::net::NSURLRequest& request,
                                           platform::ui::UIWebViewNavigationType) override {
        asked.push_back(request.url);
        return allow;
    }
};

ScriptViewStep Step(ScriptViewStep::Kind kind, const std::string& text, float x = 0, float y = 0) {
    ScriptViewStep step;
    step.kind = kind;
    step.text = text;
    step.x = x;
    step.y = y;
    return step;
}

// The hidden view is added last and has the same frame as the view holding the button and page, so
// a step that stopped at it would leave taps at 0.
TEST(ScriptedViewStepsTest, StepsActOnTheFrontVisibleViewOverTheGame) {
    const tests::TempSandbox sandbox;
    auto root = std::make_shared<UIView>();
    root->initWithFrame(CGRect{0, 0, 320, 480});
    auto over = std::make_shared<UIView>();
    over->initWithFrame(CGRect{0, 0, 320, 480});
    root->addSubview(over);
    int taps = 0;
    auto tab = std::make_shared<platform::app::UIButton>();
    tab->initWithFrame(CGRect{0, 430, 80, 50});
    tab->setTouchUpInsideAction([&taps] { ++taps; });
    over->addSubview(tab);
    AskRecorder recorder;
    auto page = std::make_shared<platform::ui::UIWebView>();
    // Spans y 40 to 430 and ends where the tab begins, so the tap at (40, 455) falls in the middle
    // of the tab alone.
    page->initWithFrame(CGRect{0, 40, 320, 390});
    page->setDelegate(&recorder);
    // This load is allowed, which gives the page an address for the later link step to build on,
    // and it is the first entry in asked.
    page->loadRequest("https://social.example:8443/kelvo/home");
    page->stopLoading();
    // From here a request is still recorded but refused, so the link step shows its address
    // without starting a load.
    recorder.allow = false;
    over->addSubview(page);
    auto hidden = std::make_shared<UIView>();
    hidden->initWithFrame(CGRect{0, 0, 320, 480});
    hidden->setHidden(true);
    root->addSubview(hidden);

    PerformScriptedViewStep(*root, Step(ScriptViewStep::Kind::Tap, "", 40, 455));
    EXPECT_EQ(taps, 1);
    // Only a path is given: scheme, host and port 8443 come from the page's address, and
    // /kelvo/home is replaced whole, not extended.
    PerformScriptedViewStep(*root, Step(ScriptViewStep::Kind::Link, "/kelvo/account/signal-upload"));
    EXPECT_EQ(recorder.asked, (std::vector<std::string>{"https://social.example:8443/kelvo/home",
                                                        "https://social.example:8443/kelvo/account/signal-upload"}));
    const std::string dump = (sandbox.Temp() / "views.txt").string();
    PerformScriptedViewStep(*root, Step(ScriptViewStep::Kind::Dump, dump));
    const std::string tree = sandbox.Read("temp/views.txt");
    // The tree starts at the view over the game, not at root: its children stand two spaces in,
    // whereas under root they would be a level deeper.
    EXPECT_EQ(tree.rfind("UIView", 0), 0u) << tree;
    EXPECT_NE(tree.find("\n  UIButton"), std::string::npos) << tree;
    EXPECT_NE(tree.find("\n  UIWebView"), std::string::npos) << tree;
}

} // namespace
