#include "BKXPlayer/src/Online/slim/XmlNode.h"

#include "tests/support/TempSandbox.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstring>
#include <string>

namespace {

int Load(slim::XmlNode& document, const std::string& text) {
    return document.loadFromMemory(text.data(), text.size());
}

// The tree as text: each node's type, name, attributes and value, children indented below it.
std::string Describe(const slim::XmlNode& node, int depth = 0) {
    std::string text =
        std::string(static_cast<std::size_t>(depth), ' ') + std::to_string(node.type()) + " " + node.name;
    for (const auto& attribute : node.attributes()) {
        text += " " + attribute->name + "=" + attribute->value;
    }
    text += " [" + node.value + "]\n";
    for (const auto& child : node.children()) {
        text += Describe(*child, depth + 1);
    }
    return text;
}

TEST(XmlNode, AFileIsReadWholeInBinaryAndAMissingOneGivesZero) {
    tests::TempSandbox sandbox;
    // A zero byte and a CR-LF pair are kept as they are: the file is read in binary.
    const std::string text("<?xml?>\r\n<events><event id=\"1\" batchable=\"true\"><p>a\0b</p></event>"
                           "<!-- c --><event id=\"2\"/></events>",
                           100);
    const std::filesystem::path path = sandbox.Write("Vesk3.app/eventParameters.xml", text);
    slim::XmlNode fromMemory;
    ASSERT_EQ(Load(fromMemory, text), 1);
    slim::XmlNode fromFile;
    ASSERT_EQ(fromFile.loadFromFile(path.c_str()), 1);
    EXPECT_EQ(Describe(fromFile), Describe(fromMemory));
    EXPECT_NE(Describe(fromFile).find(std::string("[a\0b]", 5)), std::string::npos);

    EXPECT_EQ(fromFile.loadFromFile((sandbox.Bundle() / "missing.xml").c_str()), 0);
    EXPECT_EQ(fromFile.loadFromFile(sandbox.Bundle().c_str()), 0) << "a folder reads as nothing";
    EXPECT_EQ(Describe(fromFile), Describe(fromMemory)) << "a file that cannot be read leaves the tree";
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

// A tree from the network may be nested deeper than any stack: it is read and freed without recursion, on
// reading the next text and with the document. The tree here is far deeper than its thread's small stack could
// hold frames for, one per level.
TEST(XmlNode, DeeplyNestedTreesAreFreedWithoutRecursion) {
    constexpr int kDepth = 20000;
    struct SRun {
        std::string open;
        std::string whole;
        int unclosedResult = -1;
        int depth = 0;
        int wholeResult = -1;
    } run;
    for (int i = 0; i < kDepth; ++i) {
        run.open += "<a>";
    }
    run.whole = run.open;
    for (int i = 0; i < kDepth; ++i) {
        run.whole += "</a>";
    }
    const auto body = [](void* argument) -> void* {
        SRun& r = *static_cast<SRun*>(argument);
        slim::XmlNode document;
        r.unclosedResult = document.loadFromMemory(r.open.data(), r.open.size());
        for (const slim::XmlNode* node = &document; !node->children().empty(); node = node->children().front().get()) {
            ++r.depth;
        }
        r.wholeResult = document.loadFromMemory(r.whole.data(), r.whole.size());
        return nullptr;
    };
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, body, &run), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(run.unclosedResult, 0) << "never closed";
    EXPECT_EQ(run.depth, kDepth) << "the partial tree stays";
    EXPECT_EQ(run.wholeResult, 1);
}

} // namespace
