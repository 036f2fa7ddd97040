#pragma once

#include <string>
#include <string_view>

namespace Json {
class Value;
}

namespace bkf {

// Reads a JSON text into root and never throws: text that is not JSON, and text the library gives up on
// with an exception (nesting deeper than its stack limit, no memory), answer false with the reason in
// error. Callers include <json/json.h> for the value itself and log the reason in their own log.
bool ParseJsonText(std::string_view text, Json::Value& root, std::string& error, bool collectComments = false);

} // namespace bkf
