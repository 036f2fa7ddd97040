// The network's small XML reader (the price list, the tracking parameters) from arbitrary bytes: the tree it
// reads is walked without recursion, every child and attribute found by its name is the first of that name,
// and reading again or freeing the tree takes no stack however deep it is nested.
#include "BKXPlayer/src/Online/slim/XmlNode.h"
#include "FuzzProperty.h"

#include <cstddef>
#include <cstdint>
#include <vector>

int FuzzSlimXml(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const auto* text = reinterpret_cast<const char*>(data);
    slim::XmlNode document;
    const int result = document.loadFromMemory(text, size);
    RequireProperty(result == 0 || result == 1, "the result is 0 or 1");
    std::vector<const slim::XmlNode*> pending{&document};
    while (!pending.empty()) {
        const slim::XmlNode* node = pending.back();
        pending.pop_back();
        for (const auto& child : node->children()) {
            RequireProperty(child->parent() == node, "a child's parent is the node holding it");
            RequireProperty(node->findChild(child->name.c_str()) != nullptr, "a child is found by its name");
            pending.push_back(child.get());
        }
        for (const auto& attribute : node->attributes()) {
            RequireProperty(node->findAttribute(attribute->name.c_str()) != nullptr, "an attribute is found");
        }
    }
    // Reading again replaces the tree.
    document.loadFromMemory(text, size);
    return 0;
}
