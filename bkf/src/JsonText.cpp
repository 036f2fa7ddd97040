#include "bkf/JsonText.h"

#include <json/json.h>

#include <exception>
#include <memory>

namespace bkf {

bool ParseJsonText(std::string_view text, Json::Value& root, std::string& error, bool collectComments) {
    error.clear();
    try {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = collectComments;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value parsed;
        if (!reader->parse(text.data(), text.data() + text.size(), &parsed, &error)) {
            return false;
        }
        root.swap(parsed);
        return true;
    } catch (const std::exception& exception) {
        // jsoncpp reports some refusals (a nesting past its stack limit) only by throwing.
        error = exception.what();
        return false;
    }
}

} // namespace bkf
