#pragma once

#include <map>
#include <string>

namespace platform::ui {

// What a web view answers for a script: no script runs. The page's title, and the values of the
// variables its inline scripts declare with literals: `var sButton = "login";`, `iUserId = 42;`,
// `var aIds = ["a", "b"];` (answered as "aIds[0]", "aIds[1]"). Strings lose their quotes and their
// escapes; numbers and other bare words are kept as written.
struct WebPageScript {
    std::string title;
    std::map<std::string, std::string> variables;

    static WebPageScript Parse(const std::string& html);
    // "document.title", a variable or "name[i]"; "" for anything else.
    std::string Evaluate(const std::string& expression) const;
};

} // namespace platform::ui
