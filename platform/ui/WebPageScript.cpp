/*
 * Pulls the title and literal variables out of a page's HTML by plain text search, without an HTML
 * parser or a script engine. Parse finds the tags in a lower-case copy, cuts the matching ranges
 * from the original text and runs a ScriptReader over each script body. The readers fill one
 * shared map, so a later assignment to the same name replaces an earlier one. Evaluate then only
 * looks names up.
 */
#include "platform/ui/WebPageScript.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform::ui {

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '$';
}

// Reads one script body from front to back, with m_at as the position shared by all its methods.
// It holds only a view of the text, which must outlive the reader.
class ScriptReader {
public:
    explicit ScriptReader(std::string_view text) : m_text(text) {}

    void Read(std::map<std::string, std::string>& variables) {
        while (m_at < m_text.size()) {
            SkipSpace();
            std::string name = Name();
            if (name == "var" || name == "let" || name == "const") {
                SkipSpace();
                name = Name();
            }
            SkipSpace();
            // Anything that is not a plain assignment is passed over: "foo.bar = 1" stops at the
            // dot. SkipStatement consumes at least one character while text is left, so the loop
            // always ends.
            if (name.empty() || !Take('=')) {
                SkipStatement();
                continue;
            }
            SkipSpace();
            if (Take('[')) {
                // Each element gets its own key, so ["a", "b"] assigned to aIds is stored as
                // "aIds[0]" and "aIds[1]", with nothing under "aIds" itself. The list ends at the
                // first element that is no literal; a trailing comma therefore adds no entry.
                for (int index = 0;; ++index) {
                    SkipSpace();
                    std::string value;
                    if (!Literal(value)) {
                        break;
                    }
                    variables[name + "[" + std::to_string(index) + "]"] = value;
                    SkipSpace();
                    if (!Take(',')) {
                        break;
                    }
                }
            } else if (std::string value; Literal(value)) {
                variables[name] = value;
            }
            // The rest of the statement is dropped, whatever it holds: "var a = 1, b = 2;" records
            // only a.
            SkipStatement();
        }
    }

private:
    void SkipSpace() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])) != 0) {
            ++m_at;
        }
    }
    bool Take(char c) {
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    std::string Name() {
        const std::size_t start = m_at;
        while (m_at < m_text.size() && IsNameCharacter(m_text[m_at])) {
            ++m_at;
        }
        return std::string(m_text.substr(start, m_at - start));
    }
    // A quoted string, or a number or bare word up to the next separator.
    bool Literal(std::string& value) {
        if (m_at >= m_text.size()) {
            return false;
        }
        const char quote = m_text[m_at];
        if (quote == '"' || quote == '\'') {
            ++m_at;
            while (m_at < m_text.size() && m_text[m_at] != quote) {
                // The backslash is dropped and the character after it is kept as it stands, so an
                // escaped quote does not end the string.
                if (m_text[m_at] == '\\' && m_at + 1 < m_text.size()) {
                    ++m_at;
                }
                value += m_text[m_at++];
            }
            // A string without its closing quote is no literal, and the caller stores nothing for
            // it.
            return Take(quote);
        }
        const std::size_t start = m_at;
        while (m_at < m_text.size() && (IsNameCharacter(m_text[m_at]) || m_text[m_at] == '.' || m_text[m_at] == '-')) {
            ++m_at;
        }
        value = std::string(m_text.substr(start, m_at - start));
        return !value.empty();
    }
    // Past the next ';' or line end outside quotes.
    void SkipStatement() {
        // The open quote character, or 0 outside a string. Tracking it keeps a ';' within a string
        // from ending the statement: in alert("a; x = 1"); no x is recorded.
        char quote = 0;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (quote != 0) {
                if (c == '\\') {
                    ++m_at;
                } else if (c == quote) {
                    quote = 0;
                }
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == ';' || c == '\n') {
                return;
            }
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

} // namespace

WebPageScript WebPageScript::Parse(const std::string& html) {
    WebPageScript page;
    // Lowering changes bytes one for one, so positions found here are valid in html, from which
    // the values are cut with their case intact.
    const std::string lower = Lower(html);
    if (const std::size_t open = lower.find("<title"); open != std::string::npos) {
        const std::size_t start = lower.find('>', open);
        const std::size_t end = start == std::string::npos ? start : lower.find("</title", start);
        if (end != std::string::npos) {
            // For "<title>Hi</title>" start is 6 and end is 9, so two characters are taken from
            // position 7.
            page.title = html.substr(start + 1, end - start - 1);
        }
    }
    for (std::size_t open = lower.find("<script"); open != std::string::npos; open = lower.find("<script", open + 1)) {
        const std::size_t start = lower.find('>', open);
        if (start == std::string::npos) {
            break;
        }
        // Without a closing tag end is npos, which is passed on as the length and takes the text
        // up to the end of the page.
        const std::size_t end = lower.find("</script", start);
        ScriptReader(std::string_view(html).substr(start + 1, end == std::string::npos ? end : end - start - 1))
            .Read(page.variables);
    }
    return page;
}

std::string WebPageScript::Evaluate(const std::string& expression) const {
    if (expression == "document.title") {
        return title;
    }
    const auto found = variables.find(expression);
    return found != variables.end() ? found->second : std::string();
}

} // namespace platform::ui
