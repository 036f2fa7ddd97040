/*
 * Builds a tree of elements, attributes and comments from XML text in a single pass and finds
 * nodes in it by name. A file is read whole and handed to the memory loader, which drops the old
 * children and passes the text to the parser. The parser goes from one "<" to the next, adding
 * nodes below a current node and climbing back through parent pointers at closing tags. Each node
 * owns its children and attributes; pointers handed out are borrowed, and those to descendants end
 * when the tree is cleared or loaded again. A failed parse can leave a partial tree, so the result
 * must be checked first.
 */
#include "BKXPlayer/src/Online/slim/XmlNode.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace slim {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool StartsWithByteOrderMark(const char* text, std::size_t length) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // The length is tested before the bytes, so a short text is never read past its end.
    return (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ||
           (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)));
}

// Reads the attributes of an opening tag's text after its name.
void ReadAttributes(XmlNode& element, std::string_view tag) {
    std::size_t at = 0;
    while (true) {
        while (at < tag.size() && IsBlank(tag[at])) {
            ++at;
        }
        // In ` id = "7"` the name starts at 1 and ends at 3, and the quotes are at 6 and 8, giving
        // "id" and "7"; the search goes on from 9. Blanks around "=" do no harm because the value
        // is found by its double quotes alone.
        const std::size_t nameEnd = tag.find_first_of(" \t\r\n/=>", at);
        const std::size_t open = tag.find('"', at);
        if (open == std::string_view::npos) {
            return;
        }
        const std::size_t close = tag.find('"', open + 1);
        if (close == std::string_view::npos) {
            return;
        }
        // Without a delimiter before the quote, nameEnd lies behind it or is npos; the smaller of
        // the two keeps the value out of the name.
        const std::string name(tag.substr(at, std::min(nameEnd, open) - at));
        // Copied as written: entities such as "&amp;" are not decoded.
        const std::string value(tag.substr(open + 1, close - open - 1));
        element.addAttribute(name.c_str(), value.c_str());
        at = close + 1;
    }
}

} // namespace

XmlNode::~XmlNode() {
    clearChild();
}

void XmlNode::clearChild() {
    // Descendants are moved onto one list and freed from there, each with no children left, so freeing
    // never recurses however deep the tree.
    std::vector<std::unique_ptr<XmlNode>> pending;
    for (std::unique_ptr<XmlNode>& child : m_children) {
        pending.push_back(std::move(child));
    }
    m_children.clear();
    while (!pending.empty()) {
        const std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        // A chain of 100000 nested elements keeps just one node at a time on the list, where
        // recursive destructors would need a stack frame for each level.
        for (std::unique_ptr<XmlNode>& child : node->m_children) {
            pending.push_back(std::move(child));
        }
        node->m_children.clear();
    }
}

int XmlNode::loadFromMemory(const char* text, std::size_t length) {
    // Comes before the checks, so a refused text also leaves the node without children. The node's
    // own attributes are not touched.
    clearChild();
    if (text == nullptr || length < 3 || StartsWithByteOrderMark(text, length)) {
        return 0;
    }
    return parse(text, length);
}

int XmlNode::loadFromFile(const char* filename) {
    assert(filename != NULL);
    if (filename == nullptr) {
        return 0;
    }
    std::FILE* file = std::fopen(filename, "rb");
    if (file == nullptr) {
        return 0;
    }
    std::string text;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        text.append(chunk, got);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart, so a partly read
    // file is not parsed. In that case, or when the file does not open, the existing children
    // stay.
    const bool readWhole = std::ferror(file) == 0;
    std::fclose(file);
    return readWhole ? loadFromMemory(text.data(), text.size()) : 0;
}

int XmlNode::parse(const char* text, std::size_t length) {
    const std::string_view all(text, length);
    // The node that receives new children. It moves together with depth, the number of elements
    // still open, so at depth 0 it is this node again.
    XmlNode* current = this;
    int depth = 0;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = all.find('<', at);
        if (open == std::string_view::npos) {
            break;
        }
        std::size_t tagEnd = 0;
        std::size_t next = 0;
        // A comment ends at "-->" and not at the first ">", so "<!--a>b-->" stays whole. Seven
        // characters is the shortest one, "<!---->".
        if (all.size() - open >= 7 && all.compare(open + 1, 3, "!--") == 0) {
            tagEnd = all.find("-->", open + 4);
            if (tagEnd == std::string_view::npos) {
                break;
            }
            tagEnd += 2; // the tag keeps the trailing "--"
            next = tagEnd + 1;
        } else {
            tagEnd = all.find('>', open + 1);
            // Stopping at "<>" guarantees that tag is never empty, which tag[0] and tag.back()
            // below rely on.
            if (tagEnd == std::string_view::npos || tagEnd == open + 1) {
                break;
            }
            next = tagEnd + 1;
        }
        const std::string_view tag = all.substr(open + 1, tagEnd - open - 1);
        at = next;
        if (tag[0] == '!') {
            if (tag.size() < 5) {
                return 0;
            }
            XmlNode* comment = current->addChild("", kComment);
            // Drops "!--" in front and "--" behind: "!--hi--" has 7 characters, so 2 are taken
            // from position 3. The size test above keeps the subtraction from wrapping.
            comment->value = std::string(tag.substr(3, tag.size() - 5));
        } else if (tag[0] == '?') {
            continue;
        } else if (tag[0] == '/') {
            // A closing tag with nothing open fails the parse; going on would climb above the node
            // being loaded.
            if (depth < 1) {
                return 0;
            }
            // Only an element without children gets its text: in "<a>hi</a>" that runs from 3 to
            // 5, blanks included if there are any. A comment counts as a child, so
            // "<a>hi<!--x--></a>" leaves the value empty.
            if (current->m_type == kElement && current->m_children.empty()) {
                current->value = std::string(all.substr(current->m_textStart, open - current->m_textStart));
            }
            --depth;
            current = current->m_parent;
        } else {
            // Clamped because a bare tag such as "a" has no delimiter, and substr would throw when
            // given npos.
            const std::size_t nameEnd = std::min(tag.find_first_of(" \t\r\n/>"), tag.size());
            const std::string name(tag.substr(0, nameEnd));
            XmlNode* element = current->addChild(name.c_str(), kElement);
            ReadAttributes(*element, tag.substr(nameEnd));
            element->m_textStart = next;
            // A tag ending in "/" has no closing tag to come, so it must not become the current
            // node.
            if (tag.back() != '/') {
                ++depth;
                current = element;
            }
        }
    }
    // Each opened element must have been closed: "<a><b></b>" ends at depth 1 and gives 0.
    return depth == 0 ? 1 : 0;
}

// Leaves iterator on the match, or at the end when there is none, which is where findNextChild
// picks up. Only direct children are searched, in document order.
XmlNode* XmlNode::findFrom(const char* name, ChildIterator from, ChildIterator& iterator) const {
    assert(name != nullptr && "name != NULL");
    for (iterator = from; iterator != m_children.end(); ++iterator) {
        assert(*iterator != nullptr && "child != NULL");
        if ((*iterator)->name == name) {
            return iterator->get();
        }
    }
    return nullptr;
}

XmlNode* XmlNode::findChild(const char* name) const {
    ChildIterator iterator;
    return findFrom(name, m_children.begin(), iterator);
}

XmlNode* XmlNode::findFirstChild(const char* name, ChildIterator& iterator) const {
    return findFrom(name, m_children.begin(), iterator);
}

XmlNode* XmlNode::findNextChild(const char* name, ChildIterator& iterator) const {
    // Stepping past the end is undefined, so a finished search keeps answering null. The iterator
    // must come from findFirstChild on this same node.
    if (iterator == m_children.end()) {
        return nullptr;
    }
    return findFrom(name, std::next(iterator), iterator);
}

XmlAttribute* XmlNode::findAttribute(const char* name) const {
    assert(name != nullptr && "name != NULL");
    // addAttribute does not look for duplicates, so the first attribute of a repeated name is the
    // one found.
    for (const auto& attribute : m_attributes) {
        if (attribute->name == name) {
            return attribute.get();
        }
    }
    return nullptr;
}

XmlNode* XmlNode::addChild(const char* name, Type type) {
    if (type != kElement && type != kComment) {
        return nullptr;
    }
    auto child = std::make_unique<XmlNode>();
    child->name = name != nullptr ? name : "";
    child->m_type = type;
    child->m_parent = this;
    m_children.push_back(std::move(child));
    // The node lives on the heap and only its owning pointer sits in the list, so this address
    // stays good as more children are added; parse depends on that for its current node.
    return m_children.back().get();
}

XmlAttribute* XmlNode::addAttribute(const char* name, const char* value) {
    auto attribute = std::make_unique<XmlAttribute>();
    attribute->name = name != nullptr ? name : "";
    attribute->value = value != nullptr ? value : "";
    m_attributes.push_back(std::move(attribute));
    return m_attributes.back().get();
}

} // namespace slim
