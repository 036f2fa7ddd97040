#pragma once

#include "bkwebtools/source/Memory.h"

#include <functional>
#include <map>
#include <string>

namespace bkwt {

// The parameters of a request, in key order.
using ParameterMap =
    std::map<std::string, std::string, std::less<>, SAllocator<std::pair<const std::string, std::string>>>;

// The one builder of query and form texts: "key=value" pairs in key order joined by '&', every key and
// value percent-encoded (EscapeUrl), so safe ASCII stays as it is and '&', '=', '+' and any other byte
// arrive as sent. An empty map gives an empty text. False when a part cannot be encoded (the text is
// then empty).
bool BuildFormData(const ParameterMap& parameters, std::string& text);

} // namespace bkwt
