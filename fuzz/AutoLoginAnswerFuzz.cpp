// Reads arbitrary bytes as the auto-login page's answer: a login comes only from three blank-separated
// parts of a short answer, and its parts are pieces of the answer.
#include "FuzzProperty.h"

#include "Store/AutoLoginAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

int FuzzAutoLoginAnswer(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto answer = ParseAutoLoginAnswer(text);
    if (answer) {
        RequireProperty(size <= kAutoLoginAnswerMaxBytes, "only a short answer is read");
        RequireProperty(answer->name.find(' ') == std::string::npos && answer->password.find(' ') == std::string::npos,
                        "no part holds a blank");
        RequireProperty(answer->name.size() + answer->password.size() + 2 <= size, "the parts come from the answer");
    }
    return 0;
}
