/*
 * Builds a request's parameter text in one pass, letting EscapeUrl append each encoded part
 * straight to the caller's string.
 */
#include "bkwebtools/source/FormData.h"

#include "bkwebtools/source/Codecs.h"

namespace bkwt {

bool BuildFormData(const ParameterMap& parameters, std::string& text) {
    text.clear();
    bool first = true;
    for (const auto& [key, value] : parameters) {
        if (!first) {
            text += '&';
        }
        first = false;
        bool encoded = EscapeUrl(key, text);
        text += '=';
        // A failed key short-circuits the encoding of its value.
        encoded = encoded && EscapeUrl(value, text);
        if (!encoded) {
            text.clear();
            return false;
        }
    }
    return true;
}

} // namespace bkwt
