#pragma once

#include "platform/app/NSError.h"
#include "platform/app/UIView.h"
#include "platform/app/VirtualClockHold.h"
#include "platform/net/NSURLConnection.h"
#include "platform/ui/WebPageScript.h"

#include <memory>
#include <optional>
#include <string>

namespace platform::ui {

class UIWebView;

// How a load came about, as the delegate is asked.
enum class UIWebViewNavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, Other = 5 };

// Hears a web view's loads: asked before each one, told when it starts, finishes or fails.
class UIWebViewDelegate {
public:
    virtual ~UIWebViewDelegate() = default;
    virtual bool webViewShouldStartLoadWithRequest(UIWebView&, const net::NSURLRequest&, UIWebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView&) {}
    virtual void webViewDidFinishLoad(UIWebView&) {}
    virtual void webViewDidFailLoadWithError(UIWebView&, const app::NSError&) {}
};

// A view that shows a web page. A request is fetched over HTTP(S) (NSURLConnection) on the run loop of
// the thread that asked: the delegate is told of the start in the next pass and of the end when the
// page arrives. Each redirect hop is put to the delegate again (asked with Other) and followed in the
// same view when it lets it; a refused hop ends the load. Scripts do not run: stringByEvaluatingJavaScriptFromString
// answers the title and the literal variables of the page (WebPageScript). Without a run loop a request is only
// recorded. Main thread only; the delegate is not owned.
class UIWebView : public app::UIView, private net::NSURLConnectionDelegate {
public:
    ~UIWebView() override;

    UIWebViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(UIWebViewDelegate* delegate) { m_delegate = delegate; }

    // Loads the address, when the delegate lets it (asked with Other).
    void loadRequest(const std::string& address) { navigate(address, UIWebViewNavigationType::Other); }
    // Shows the HTML text at once; no delegate is told.
    void loadHTMLString(const std::string& html);
    // The user follows a link of the page: the delegate is asked with LinkClicked.
    void clickLink(const std::string& address) { navigate(address, UIWebViewNavigationType::LinkClicked); }
    // The user sends a form of the page: its fields, encoded, are posted to the address; the delegate is
    // asked with FormSubmitted.
    void submitForm(const std::string& address, const std::string& fields);
    void reload();
    void stopLoading();
    bool isLoading() const { return m_connection != nullptr; }

    const std::string& address() const { return m_address; }
    const std::string& html() const { return m_html; }
    int loadCount() const { return m_loads; }
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script) const {
        return m_script.Evaluate(script);
    }

    const char* className() const override { return "UIWebView"; }
    std::string describeContents() const override;

private:
    void navigate(const std::string& address, UIWebViewNavigationType type, const std::string* formFields = nullptr);
    // The page on its way, and the virtual clock's hold for as long as one is.
    void setConnection(std::shared_ptr<net::NSURLConnection> connection);
    // The delegate hears the start of the current load once.
    void tellStart();
    void followRedirect(const std::string& address);
    void connectionDidReceiveResponse(net::NSURLConnection&, const net::NSURLResponse& response) override;
    void connectionDidReceiveData(net::NSURLConnection&, const std::vector<uint8_t>& data) override;
    void connectionDidFinishLoading(net::NSURLConnection&) override;
    void connectionDidFailWithError(net::NSURLConnection&, const app::NSError& error) override;

    UIWebViewDelegate* m_delegate = nullptr;
    std::shared_ptr<net::NSURLConnection> m_connection;
    // A run under virtual time waits for the page: its frames stop while it loads.
    std::optional<app::VirtualClockHold> m_clockHold;
    std::string m_address;
    std::string m_html;
    std::string m_received;
    // The target of the redirect the current hop answered; empty for a page.
    std::string m_redirectTarget;
    int m_redirects = 0;
    WebPageScript m_script;
    int m_loads = 0;
    uint64_t m_loadNumber = 0;
    bool m_startTold = false;
};

} // namespace platform::ui
