#pragma once

#include "platform/app/UIView.h"

#include <string>

namespace platform::ui {

// A view that shows a web page. So far it records what it was asked to load: the address of the
// last request or the HTML text, and how many loads it was given.
class UIWebView : public app::UIView {
public:
    void loadRequest(const std::string& address) {
        m_address = address;
        m_html.clear();
        ++m_loads;
    }
    void loadHTMLString(const std::string& html) {
        m_html = html;
        m_address.clear();
        ++m_loads;
    }
    const std::string& address() const { return m_address; }
    const std::string& html() const { return m_html; }
    int loadCount() const { return m_loads; }

    const char* className() const override { return "UIWebView"; }
    std::string describeContents() const override {
        return m_html.empty() ? "address=\"" + m_address + "\"" : "html=\"" + m_html + "\"";
    }

private:
    std::string m_address;
    std::string m_html;
    int m_loads = 0;
};

} // namespace platform::ui
