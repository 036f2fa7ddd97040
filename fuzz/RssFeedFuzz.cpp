// The news-feed reader from arbitrary bytes: the whole input is the reply payload. A payload that is
// not a whole feed leaves the previous channels as they were.
#include "BKXPlayer/src/Online/RssFeed.h"
#include "FuzzProperty.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

int FuzzRssFeed(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    std::vector<rss::channel> channels(1);
    channels[0].title = "kept";
    const bool read = rss::ReadFeed(std::string_view(reinterpret_cast<const char*>(data), size), channels);
    if (!read) {
        RequireProperty(channels.size() == 1 && channels[0].title == "kept", "a failed read keeps the channels");
    }
    return 0;
}
