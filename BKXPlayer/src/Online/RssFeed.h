#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace slim {
class XmlNode;
}

// The news feeds the user component receives: the "rss" element of a reply turned into plain records
// that the news screens read field by field. Records are copies; nothing links back to the XML tree.
namespace rss {

// One entry of a channel: the text of the item's child of each name, empty when it has none. Numbers
// (fileSize, width, height, times) stay text.
struct item {
    std::string id;
    std::string title;
    std::string description;
    std::string link;
    std::string attachment_id;
    std::string fileType;
    std::string fileSize;
    std::string width;
    std::string height;
    std::string times;
    std::string button_left;
    std::string button_right;
};

struct channel {
    std::string title;
    std::string link;
    std::string description;
    std::vector<item> items;
};

// Only direct children count: channels of the rss node, items of their channel, fields of their item;
// of repeated field elements the first wins. A null node is a programming error.
void read(std::vector<channel>& channels, const slim::XmlNode* rssNode);
void read(channel& out, const slim::XmlNode* channelNode);
void read(item& out, const slim::XmlNode* itemNode);

// A feed reply: when the payload parses whole and its root has an "rss" child, the list is replaced by its
// channels (true); otherwise the list keeps its content (false).
bool ReadFeed(std::string_view payload, std::vector<channel>& channels);

} // namespace rss
