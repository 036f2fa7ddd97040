#include "social/StoreDataReply.h"

namespace kelvo {

namespace {

constexpr std::size_t kOwnerLimit = 15;

// The text up to the next '|' (or the end); the rest starts after it.
std::string_view NextField(std::string_view& rest) {
    const std::size_t end = rest.find('|');
    const std::string_view field = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return field;
}

} // namespace

StoreDataReply ReadStoreDataReply(std::string_view text) {
    StoreDataReply reply;
    std::string_view rest = text;
    const std::string_view first = NextField(rest);
    if (first != "n") {
        reply.data = std::string(first);
        return reply;
    }
    reply.owner = std::string(NextField(rest).substr(0, kOwnerLimit));
    reply.data = std::string(NextField(rest));
    return reply;
}

} // namespace kelvo
