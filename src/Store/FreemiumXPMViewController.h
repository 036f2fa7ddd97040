#pragma once

#include "platform/app/UIView.h"
#include "platform/ui/UIWebView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::app {
class NSTimer;
class UIActivityIndicatorView;
class UIButton;
} // namespace platform::app
namespace platform::ui {
class UIImage;
class UIImageView;
} // namespace platform::ui

// The maker's cross-promotion page over the running game: a half-transparent dark backdrop, a window with
// a localised header picture, a close button, an activity indicator and a small web view that loads the
// page for this game, device, language and country. Links to the store, or "play:" followed by an address,
// go to the system. A page that has not loaded 20 seconds after opening closes the window with a localised
// "no internet" alert. One instance per process; main thread only.
class FreemiumXPMViewController final : private platform::ui::UIWebViewDelegate {
public:
    static constexpr double kCloseSeconds = 20.0;

    static FreemiumXPMViewController& sharedSingleton();

    // Opens the window for the language index (0-9).
    void start(int32_t languageIndex);
    // Closes it.
    void quitXPMTD();
    bool isInXPM() const { return m_isInXPM; }
    // The device turned while it is shown: landscape orientations 3 and 4 lay the window out again.
    void updateOrientation(int32_t orientation);
    // Lays the window's parts out for the orientation (offset 0 from the callers).
    void drawXPMTDBrowserWindow(int32_t orientation, float yOffset);

    // The view the window goes into: the game's view, or a view of its own without a game.
    std::shared_ptr<platform::app::UIView> loadView();

    int32_t languageIndex() const { return m_languageIndex; }
    int32_t orientation() const { return m_orientation; }
    bool pageLoaded() const { return m_pageLoaded; }
    // The window's parts while it is shown; null otherwise.
    platform::ui::UIWebView* webView() const { return m_webView.get(); }
    platform::app::UIButton* closeButton() const { return m_closeButton.get(); }
    platform::app::UIActivityIndicatorView* activityIndicator() const { return m_activity.get(); }
    platform::app::UIView* childView() const { return m_childView.get(); }
    platform::ui::UIImageView* headerView() const { return m_headerView.get(); }
    platform::ui::UIImageView* backdropView() const { return m_backdropView.get(); }
    // The page's address for the language index.
    static std::string PageUrl(int32_t languageIndex);
    // The alert's message and button of the language index.
    static const char* AlertMessage(int32_t languageIndex);
    static const char* AlertButton(int32_t languageIndex);

    // Closed, no language, no orientation (tests).
    void reset();

    // The close timer's check.
    void targetMethod();

private:
    bool webViewShouldStartLoadWithRequest(platform::ui::UIWebView& view, const platform::net::NSURLRequest& request,
                                           platform::ui::UIWebViewNavigationType type) override;
    void webViewDidStartLoad(platform::ui::UIWebView&) override;
    void webViewDidFinishLoad(platform::ui::UIWebView&) override;
    void webViewDidFailLoadWithError(platform::ui::UIWebView&, const platform::app::NSError& error) override;
    // The link goes to the system: the indicator stops and the page counts as loaded.
    void handToSystem(const std::string& url);
    void rotateChild(int32_t orientation, bool atStart);

    bool m_isInXPM = false;
    bool m_pageLoaded = false;
    bool m_isPad = false;
    int32_t m_languageIndex = -1;
    int32_t m_orientation = 0;
    std::shared_ptr<platform::app::UIView> m_view;
    std::shared_ptr<platform::app::UIView> m_childView;
    std::shared_ptr<const platform::ui::UIImage> m_backdropImage;
    std::shared_ptr<platform::ui::UIImageView> m_backdropView;
    std::shared_ptr<const platform::ui::UIImage> m_headerImage;
    std::shared_ptr<platform::ui::UIImageView> m_headerView;
    std::shared_ptr<platform::app::UIButton> m_closeButton;
    std::shared_ptr<platform::ui::UIWebView> m_webView;
    std::shared_ptr<platform::app::UIActivityIndicatorView> m_activity;
    std::shared_ptr<platform::app::NSTimer> m_timer;
};
