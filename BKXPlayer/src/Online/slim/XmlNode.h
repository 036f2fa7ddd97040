#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <string>

namespace slim {

// Name and value of a node or attribute.
class XmlBase {
public:
    std::string name;
    std::string value;
};

class XmlAttribute : public XmlBase {};

// A small, non-validating XML reader: one pass turns a text into a tree of elements and comments with
// their attributes and leaf text, without entity decoding. An element's value is the raw text between
// its tags when it has no children. The root (type kDocument) is the caller's; a node owns its
// attributes and children, and frees its subtree without recursion (a tree from the network may be nested
// deeper than the stack would allow).
class XmlNode : public XmlBase {
public:
    enum Type : int32_t { kDocument = 0, kElement = 1, kComment = 2 };
    using ChildList = std::list<std::unique_ptr<XmlNode>>;
    using ChildIterator = ChildList::const_iterator;

    XmlNode() = default;
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    ~XmlNode();

    // 1 when the text parsed with every element closed, else 0. Clears the children first; refuses a
    // text shorter than 3 bytes or one that starts with a byte-order mark. Children read before a
    // failure stay.
    int loadFromMemory(const char* text, std::size_t length);
    // The whole file read in binary, then loadFromMemory; 0 when it cannot be opened or read. A null path
    // is a programming error.
    int loadFromFile(const char* filename);

    Type type() const { return m_type; }
    XmlNode* parent() const { return m_parent; }
    const ChildList& children() const { return m_children; }
    const std::list<std::unique_ptr<XmlAttribute>>& attributes() const { return m_attributes; }

    // The first child of that name, or null.
    XmlNode* findChild(const char* name) const;
    // Children of one name in order: the first call sets the iterator, the next ones advance it; null
    // when no further child has the name.
    XmlNode* findFirstChild(const char* name, ChildIterator& iterator) const;
    XmlNode* findNextChild(const char* name, ChildIterator& iterator) const;
    XmlAttribute* findAttribute(const char* name) const;

    void clearChild();
    // A new last child of type kElement or kComment; null for another type.
    XmlNode* addChild(const char* name, Type type);
    XmlAttribute* addAttribute(const char* name, const char* value);

private:
    int parse(const char* text, std::size_t length);
    XmlNode* findFrom(const char* name, ChildIterator from, ChildIterator& iterator) const;

    Type m_type = kDocument;
    std::list<std::unique_ptr<XmlAttribute>> m_attributes;
    XmlNode* m_parent = nullptr;
    ChildList m_children;
    std::size_t m_textStart = 0; // while parsing: where the element's text begins
};

} // namespace slim
