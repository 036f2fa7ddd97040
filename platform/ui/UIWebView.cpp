#include "platform/ui/UIWebView.h"

#include "platform/app/NSRunLoop.h"

#include <strings.h>

namespace platform::ui {

namespace {

// Hops one load follows before it fails, as browsers bound them.
constexpr int kMaxRedirects = 10;

net::NSURLRequest PageRequest(const std::string& address) {
    net::NSURLRequest request;
    request.url = address;
    request.followRedirects = false;
    return request;
}

bool IsHttps(const std::string& address) {
    return address.size() >= 8 && strncasecmp(address.c_str(), "https://", 8) == 0;
}

} // namespace

UIWebView::~UIWebView() {
    stopLoading();
}

void UIWebView::loadHTMLString(const std::string& html) {
    stopLoading();
    m_html = html;
    m_script = WebPageScript::Parse(html);
    m_address.clear();
    ++m_loads;
}

void UIWebView::reload() {
    if (!m_address.empty()) {
        navigate(m_address, UIWebViewNavigationType::Reload);
    }
}

void UIWebView::stopLoading() {
    if (m_connection) {
        m_connection->cancel();
        setConnection(nullptr);
    }
}

void UIWebView::submitForm(const std::string& address, const std::string& fields) {
    navigate(address, UIWebViewNavigationType::FormSubmitted, &fields);
}

void UIWebView::navigate(const std::string& address, UIWebViewNavigationType type, const std::string* formFields) {
    net::NSURLRequest request = PageRequest(address);
    if (formFields != nullptr) {
        request.httpMethod = "POST";
        request.httpBody = *formFields;
    }
    if (m_delegate != nullptr && !m_delegate->webViewShouldStartLoadWithRequest(*this, request, type)) {
        return;
    }
    // A load that replaces one under way keeps the virtual clock held from the one to the other.
    const app::VirtualClockHold replacing;
    stopLoading();
    m_address = address;
    m_html.clear();
    m_received.clear();
    m_redirectTarget.clear();
    m_redirects = 0;
    m_script = WebPageScript{};
    ++m_loads;
    const uint64_t load = ++m_loadNumber;
    m_startTold = false;
    // The start is told in the next pass, after the caller has placed the view, and before the end
    // however quickly the page arrives.
    std::weak_ptr<app::UIView> self = weak_from_this();
    app::NSRunLoop::currentRunLoop().perform([self, load] {
        if (auto view = std::static_pointer_cast<UIWebView>(self.lock()); view && view->m_loadNumber == load) {
            view->tellStart();
        }
    });
    setConnection(net::NSURLConnection::connectionWithRequest(request, this));
}

void UIWebView::setConnection(std::shared_ptr<net::NSURLConnection> connection) {
    m_connection = std::move(connection);
    if (!m_connection) {
        m_clockHold.reset();
    } else if (!m_clockHold) {
        m_clockHold.emplace();
    }
}

void UIWebView::tellStart() {
    if (m_startTold || !m_connection) {
        return;
    }
    m_startTold = true;
    if (m_delegate != nullptr) {
        m_delegate->webViewDidStartLoad(*this);
    }
}

void UIWebView::followRedirect(const std::string& address) {
    // The hop is part of the load: the virtual clock stays held while the delegate is asked.
    const app::VirtualClockHold hop;
    setConnection(nullptr);
    m_received.clear();
    if (++m_redirects > kMaxRedirects) {
        if (m_delegate != nullptr) {
            m_delegate->webViewDidFailLoadWithError(
                *this, app::NSError{net::NSURLConnection::kErrorDomain, -1007, "too many redirects"});
        }
        return;
    }
    // A page that came over https never continues in the clear.
    if (IsHttps(m_address) && !IsHttps(address)) {
        if (m_delegate != nullptr) {
            m_delegate->webViewDidFailLoadWithError(
                *this, app::NSError{net::NSURLConnection::kErrorDomain, -1, "a redirect that leaves https is refused"});
        }
        return;
    }
    const net::NSURLRequest request = PageRequest(address);
    if (m_delegate != nullptr &&
        !m_delegate->webViewShouldStartLoadWithRequest(*this, request, UIWebViewNavigationType::Other)) {
        return;
    }
    m_address = address;
    setConnection(net::NSURLConnection::connectionWithRequest(request, this));
}

void UIWebView::connectionDidReceiveResponse(net::NSURLConnection&, const net::NSURLResponse& response) {
    const bool redirect = response.statusCode >= 300 && response.statusCode < 400;
    m_redirectTarget = redirect ? response.redirectUrl : std::string();
}

void UIWebView::connectionDidReceiveData(net::NSURLConnection&, const std::vector<uint8_t>& data) {
    m_received.append(data.begin(), data.end());
}

void UIWebView::connectionDidFinishLoading(net::NSURLConnection&) {
    // Until the delegate has heard the end (and perhaps started the next load), the clock stays held.
    const app::VirtualClockHold telling;
    tellStart();
    if (!m_redirectTarget.empty()) {
        const std::string target = std::move(m_redirectTarget);
        m_redirectTarget.clear();
        followRedirect(target);
        return;
    }
    setConnection(nullptr);
    m_html = std::move(m_received);
    m_received.clear();
    m_script = WebPageScript::Parse(m_html);
    if (m_delegate != nullptr) {
        m_delegate->webViewDidFinishLoad(*this);
    }
}

void UIWebView::connectionDidFailWithError(net::NSURLConnection&, const app::NSError& error) {
    const app::VirtualClockHold telling;
    tellStart();
    setConnection(nullptr);
    m_received.clear();
    if (m_delegate != nullptr) {
        m_delegate->webViewDidFailLoadWithError(*this, error);
    }
}

std::string UIWebView::describeContents() const {
    // The address without its query: a query may carry a login.
    if (!m_address.empty()) {
        return "address=\"" + m_address.substr(0, m_address.find('?')) + "\"";
    }
    return "html=\"" + m_html + "\"";
}

} // namespace platform::ui
