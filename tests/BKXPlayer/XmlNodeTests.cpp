#include "BKXPlayer/src/Online/slim/XmlNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

int Load(slim::XmlNode& document, const std::string& text) {
    return document.loadFromMemory(text.data(), text.size());
}

TEST(XmlNode, ReadsElementsAttributesLeafTextAndComments) {
    slim::XmlNode document;
    ASSERT_EQ(Load(document, "<?xml version=\"1.0\"?>\n<list kind=\"prices\" n = \"2\">"
                             "<!-- two items --><item>1 &amp; 2</item><item/><item>3</item>junk</list>"),
              1);
    const slim::XmlNode* list = document.findChild("list");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->value, "") << "an element with children keeps no text";
    ASSERT_NE(list->findAttribute("kind"), nullptr);
    EXPECT_EQ(list->findAttribute("kind")->value, "prices");
    EXPECT_EQ(list->findAttribute("n")->value, "2");
    EXPECT_EQ(list->children().front()->type(), slim::XmlNode::kComment);
    EXPECT_EQ(list->children().front()->value, " two items ");

    std::string values;
    slim::XmlNode::ChildIterator iterator;
    for (const slim::XmlNode* item = list->findFirstChild("item", iterator); item != nullptr;
         item = list->findNextChild("item", iterator)) {
        values += "[" + item->value + "]";
    }
    EXPECT_EQ(values, "[1 &amp; 2][][3]") << "entities stay as written; a self-closing element is empty";
}

TEST(XmlNode, MalformedTextsReportFailureAndKeepWhatWasRead) {
    const struct {
        const char* text;
        int result;
        std::size_t children;
    } cases[] = {
        {"<a>", 0, 1},              // unclosed: the partial tree stays
        {"<a>x</b>", 1, 1},         // a closing tag of another name still closes
        {"</a>", 0, 0},             // closing with nothing open
        {"ab", 0, 0},               // too short
        {"\xEF\xBB\xBF<a/>", 0, 0}, // byte-order mark
        {"<!---->", 1, 1},          // the shortest comment
    };
    for (const auto& c : cases) {
        slim::XmlNode document;
        document.addChild("stale", slim::XmlNode::kElement);
        EXPECT_EQ(document.loadFromMemory(c.text, std::strlen(c.text)), c.result) << c.text;
        EXPECT_EQ(document.children().size(), c.children) << c.text;
    }
    slim::XmlNode document;
    EXPECT_EQ(document.addChild("x", slim::XmlNode::kDocument), nullptr);
}

} // namespace
