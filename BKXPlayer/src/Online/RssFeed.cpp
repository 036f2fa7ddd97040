/*
 * Turns an RSS reply into plain channel and item records. ReadFeed parses the payload into a local
 * tree, then the read overloads walk down it: rss node to channels, channel to items, item to its
 * text fields. Each level appends an empty record and has the next overload fill it in place. Item
 * fields go through one table of names and member pointers, so a new field needs a member and a
 * table row.
 */
#include "BKXPlayer/src/Online/RssFeed.h"

#include "BKXPlayer/src/Online/slim/XmlNode.h"

#include <array>
#include <cassert>
#include <utility>

namespace rss {
namespace {

// The item's fields with their element names, in record order.
constexpr std::array<std::pair<const char*, std::string item::*>, 12> kItemFields{{
    {"id", &item::id},
    {"title", &item::title},
    {"description", &item::description},
    {"link", &item::link},
    {"attachment_id", &item::attachment_id},
    {"fileType", &item::fileType},
    {"fileSize", &item::fileSize},
    {"width", &item::width},
    {"height", &item::height},
    {"times", &item::times},
    {"button_left", &item::button_left},
    {"button_right", &item::button_right},
}};

// Without a child of that name, out keeps what it held; fields end up empty only because callers
// pass freshly made records.
void ReadText(std::string& out, const slim::XmlNode& node, const char* name) {
    if (const slim::XmlNode* child = node.findChild(name)) {
        out = child->value;
    }
}

} // namespace

void read(std::vector<channel>& channels, const slim::XmlNode* rssNode) {
    assert(rssNode != nullptr && "node != NULL");
    slim::XmlNode::ChildIterator it;
    for (const slim::XmlNode* node = rssNode->findFirstChild("channel", it); node != nullptr;
         node = rssNode->findNextChild("channel", it)) {
        channels.emplace_back();
        // The reference from back() holds during this call, since nothing is appended to channels
        // until it returns.
        read(channels.back(), node);
    }
}

void read(channel& out, const slim::XmlNode* channelNode) {
    assert(channelNode != nullptr && "node != NULL");
    ReadText(out.title, *channelNode, "title");
    ReadText(out.link, *channelNode, "link");
    ReadText(out.description, *channelNode, "description");
    slim::XmlNode::ChildIterator it;
    for (const slim::XmlNode* node = channelNode->findFirstChild("item", it); node != nullptr;
         node = channelNode->findNextChild("item", it)) {
        out.items.emplace_back();
        read(out.items.back(), node);
    }
}

void read(item& out, const slim::XmlNode* itemNode) {
    assert(itemNode != nullptr && "node != NULL");
    for (const auto& [name, field] : kItemFields) {
        ReadText(out.*field, *itemNode, name);
    }
}

bool ReadFeed(std::string_view payload, std::vector<channel>& channels) {
    // The tree dies when the function returns, so records must hold copies of its text.
    slim::XmlNode root;
    // A text that does not parse whole is not a feed, even when it opened an "rss" element.
    const slim::XmlNode* rssNode =
        root.loadFromMemory(payload.data(), payload.size()) == 1 ? root.findChild("rss") : nullptr;
    if (rssNode == nullptr) {
        return false;
    }
    // Cleared only once an rss node is found, so a bad reply leaves the earlier list intact.
    channels.clear();
    read(channels, rssNode);
    return true;
}

} // namespace rss
