/*
 * Saves scene trees to XML and loads them back through the scene manager, then checks the nodes,
 * their user data and the log lines. The fixture builds a file system in a sandbox and managers
 * whose factory knows two node types. A test either builds a tree with add(), saves it and loads
 * it into a second manager, or writes XML text by hand and loads that. Trees are compared as the
 * one-line text of describeTree(), and a capturing log sink shows which message a bad file causes.
 */
#include "vantor/io/CFileSystem.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ISceneUserDataSerializer.h"
#include "vantor/video/CNullDriver.h"

#include "tests/bkf/FileStreamFixture.h"
#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

// Makes "empty" and "mesh" nodes.
class SceneFileTestFactory : public vantor::scene::ISceneNodeFactory {
public:
    // A code other than the two leaves node null, and the parent is touched only once a node
    // exists, so an unknown type changes nothing in the tree.
    Ptr<ISceneNode> createNodeByType(uint32_t typeCode, ISceneNode* parent) override {
        Ptr<ISceneNode> node;
        if (typeCode == vantor::scene::ESNT_EMPTY) {
            // The id -1 stays when a file gives none: the hand-written scene further down expects
            // "kept(-1)".
            node = new vantor::scene::CEmptySceneNode(-1);
        } else if (typeCode == vantor::scene::ESNT_MESH) {
            // No mesh is needed, since the tests look only at type, name, id, position and
            // visibility.
            node = new vantor::scene::CMeshSceneNode(nullptr, -1);
        }
        if (node && parent != nullptr) {
            parent->addChild(node);
        }
        return node;
    }
    // Looks the name up in the type table and hands its code to createNodeByType(), so both ways
    // attach to the parent alike. A name outside the table, such as "teapot", gives null.
    Ptr<ISceneNode> createNodeByName(const char* typeName, ISceneNode* parent) override {
        for (uint32_t index = 0; index < getTypeCount(); ++index) {
            if (std::strcmp(typeName, getTypeNameAt(index)) == 0) {
                return createNodeByType(getTypeCode(index), parent);
            }
        }
        return nullptr;
    }
    uint32_t getTypeCount() const override { return 2; }
    // Every index but 0 answers as a mesh, here and in getTypeNameAt(), so callers must stay below
    // getTypeCount().
    uint32_t getTypeCode(uint32_t index) const override {
        return index == 0 ? vantor::scene::ESNT_EMPTY : vantor::scene::ESNT_MESH;
    }
    const char* getTypeNameAt(uint32_t index) const override { return index == 0 ? "empty" : "mesh"; }
    const char* getTypeName(uint32_t typeCode) const override {
        return typeCode == vantor::scene::ESNT_EMPTY  ? "empty"
               : typeCode == vantor::scene::ESNT_MESH ? "mesh"
                                                      : nullptr;
    }
};

// Writes each node's name as user data and notes what it reads back.
class NameUserData : public vantor::scene::ISceneUserDataSerializer {
public:
    // Only a reference is kept, so the file system must outlive this object.
    explicit NameUserData(vantor::io::IFileSystem& fileSystem) : m_fileSystem(fileSystem) {}
    void onCreateNode(ISceneNode* node) override { created.push_back(node->getName()); }
    void onReadUserData(ISceneNode* node, vantor::io::IAttributes* userData) override {
        read.push_back(std::string(node->getName()) + "=" + userData->getString("Tag").c_str());
    }
    // The tag is derived from the node's name: "base" stores "tag of base" and is noted on reading
    // as "base=tag of base". Data that reached the wrong node would show as a mismatched pair.
    Ptr<vantor::io::IAttributes> createUserData(ISceneNode* node) override {
        Ptr<vantor::io::IAttributes> attributes = m_fileSystem.createAttributes(nullptr);
        attributes->addString("Tag", (std::string("tag of ") + node->getName()).c_str());
        return attributes;
    }

    std::vector<std::string> created;
    std::vector<std::string> read;

private:
    vantor::io::IFileSystem& m_fileSystem;
};

// The tree below a node as "name(id)@x,y,z[children]".
std::string describeTree(const ISceneNode& node) {
    // The casts to int drop any fraction, so positions compared through this text should be whole
    // numbers.
    const vector3df& p = node.getPosition();
    std::string text = std::string(node.getName()) + "(" + std::to_string(node.getID()) + ")@" +
                       std::to_string(int(p.X)) + "," + std::to_string(int(p.Y)) + "," + std::to_string(int(p.Z));
    if (node.getFirstChild() != nullptr) {
        text += "[";
        // Children are listed in sibling order, with a space only between two of them, so a change
        // in order changes the text as well.
        for (const ISceneNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            text += describeTree(*child) + (child->getNextSibling() != nullptr ? " " : "");
        }
        text += "]";
    }
    return text;
}

class SceneFileTest : public tests::FileStreamTest {
protected:
    // The base is set up first, then the file system over fs, then the manager, which is given the
    // file system's pointer.
    void SetUp() override {
        FileStreamTest::SetUp();
        fileSystem = new vantor::io::CFileSystem(fs);
        manager = makeManager();
    }
    // Releases in the reverse order, so that the manager goes before the file system it was given.
    void TearDown() override {
        manager = nullptr;
        fileSystem = nullptr;
        FileStreamTest::TearDown();
    }
    // Each call gives a manager with its own root, culler and factory, sharing only the driver and
    // the file system. A test can thus load into a manager that has nothing of the saved tree.
    Ptr<vantor::scene::CSceneManager> makeManager() {
        Ptr<vantor::scene::CSceneManager> made(
            new vantor::scene::CSceneManager(driver.get(), fileSystem.get(), new vantor::scene::CSceneGraphCuller));
        made->registerSceneNodeFactory(Ptr<SceneFileTestFactory>(new SceneFileTestFactory));
        return made;
    }
    // The id is the length of the name, so "base" gets 4 and appears as "base(4)". With a null
    // parent the node ends up below the root, as the round trip's expected tree shows. The type
    // must be one the factory knows, because the result is used without a check.
    Ptr<ISceneNode> add(const char* type, const char* name, ISceneNode* parent, const vector3df& position) {
        Ptr<ISceneNode> node = manager->createSceneNode(type, parent);
        node->setName(name);
        node->setID(static_cast<int32_t>(std::strlen(name)));
        node->setPosition(position);
        return node;
    }
    // A scene file in the bundle, where the file system reads and writes.
    void writeScene(const std::string& text) { sandbox.Write("Vesk3.app/scene.xml", text); }

    Ptr<vantor::video::IVideoDriver> driver{new vantor::video::CNullDriver(nullptr, {960, 640})};
    Ptr<vantor::io::CFileSystem> fileSystem;
    Ptr<vantor::scene::CSceneManager> manager;
};

TEST_F(SceneFileTest, ASavedSceneLoadsBackEqualWithoutItsDebugObjects) {
    manager->getRootSceneNode()->setID(5);
    manager->setAmbientLight({0.25f, 0.5f, 0.75f, 1.0f});
    const Ptr<ISceneNode> base = add("empty", "base", nullptr, {1, 2, 3});
    add("mesh", "body", base.get(), {4, 5, 6});
    const Ptr<ISceneNode> debug = add("empty", "debug", base.get(), {0, 0, 0});
    debug->setIsDebugObject(true);
    add("empty", "under debug", debug.get(), {0, 0, 0});
    add("mesh", "second", nullptr, {-7, 0, 9})->setVisible(false);

    NameUserData saving(*fileSystem);
    ASSERT_TRUE(manager->saveScene("scene.xml", &saving));
    // The writer writes wide characters; the markup is ASCII.
    std::string text = sandbox.Read("Vesk3.app/scene.xml");
    // Dropping the zero bytes leaves one byte per ASCII character, which lets find() work with
    // plain strings.
    std::erase(text, '\0');
    EXPECT_NE(text.find("<vantor_scene>"), std::string::npos);
    EXPECT_NE(text.find("<node type=\"mesh\">"), std::string::npos);
    // One search covers the debug node and its child, since both names contain the word, and so
    // would their tags.
    EXPECT_EQ(text.find("debug"), std::string::npos);

    const Ptr<vantor::scene::CSceneManager> loaded = makeManager();
    NameUserData loading(*fileSystem);
    ASSERT_TRUE(loaded->loadScene("scene.xml", &loading));
    EXPECT_EQ(describeTree(*loaded->getRootSceneNode()),
              "Scene Manager Root(5)@0,0,0[base(4)@1,2,3[body(4)@4,5,6] second(6)@-7,0,9]");
    EXPECT_EQ(loaded->getAmbientLight().b, 0.75f);
    EXPECT_FALSE(loaded->getSceneNodeFromName("second")->isVisible());
    EXPECT_EQ(loaded->getSceneNodeFromName("body")->getType(), vantor::scene::ESNT_MESH);
    // Reading runs from parent to child: the root's data comes first, then "base", then "body"
    // below it.
    EXPECT_EQ(loading.read, (std::vector<std::string>{"Scene Manager Root=tag of Scene Manager Root",
                                                      "base=tag of base", "body=tag of body", "second=tag of second"}));
    // Creation is reported the other way round, children before their parent, so "body" precedes
    // "base" and the root comes last.
    EXPECT_EQ(loading.created, (std::vector<std::string>{"body", "base", "second", "Scene Manager Root"}));
}

TEST_F(SceneFileTest, UnknownTypesAndElementsAreLoggedAndSkipped) {
    writeScene("<?xml version=\"1.0\"?>\n"
               "<vantor_scene>\n"
               " <attributes><int name=\"Id\" value=\"5\" /></attributes>\n"
               " <node type=\"teapot\">\n"
               "  <attributes><string name=\"Name\" value=\"lost\" /></attributes>\n"
               "  <node type=\"empty\"><attributes><string name=\"Name\" value=\"orphan\" /></attributes></node>\n"
               " </node>\n"
               " <gadget><node type=\"empty\" /></gadget>\n"
               " <node type=\"empty\"><materials><attributes><int name=\"x\" value=\"1\" /></attributes></materials>\n"
               "  <attributes><string name=\"Name\" value=\"kept\" /></attributes></node>\n"
               "</vantor_scene>\n");
    // Made after the file is written, so it holds only what loading logs.
    vantor::testing::ScopedCapturingLogSink sink;
    ASSERT_TRUE(manager->loadScene("scene.xml"));
    // The Id below the scene element itself lands on the root. An unknown element takes its whole
    // subtree with it: neither "orphan" nor the node inside "gadget" appears.
    EXPECT_EQ(describeTree(*manager->getRootSceneNode()), "Scene Manager Root(5)@0,0,0[kept(-1)@0,0,0]");
    // Two messages in all: the skipped children add none, and the materials element on a mere
    // empty node passes silently.
    ASSERT_EQ(sink->messages.size(), 2u);
    EXPECT_EQ(sink->messages[0].text, "Could not create scene node of unknown type");
    EXPECT_EQ(sink->messages[0].hint, "teapot");
    EXPECT_EQ(sink->messages[0].level, vantor::ELL_INFORMATION);
    EXPECT_EQ(sink->messages[1].text, "Found unknown element in vantor scene file");
    EXPECT_EQ(sink->messages[1].hint, "gadget");
}

TEST_F(SceneFileTest, MissingAndDamagedFilesFailWithTheirMessage) {
    const struct {
        const char* content; // null: no file
        const char* message;
    } cases[] = {
        {nullptr, "Unable to open scene file"},
        {"\x89PNG\r\n\x1a\n binary bytes, no markup at all", "Scene is not a valid XML file"},
        {"words without any markup", "Scene is not a valid XML file"},
    };
    // The case without a file has to stay first, because the files written by later cases remain
    // in the sandbox.
    for (const auto& testCase : cases) {
        if (testCase.content != nullptr) {
            writeScene(testCase.content);
        }
        vantor::testing::ScopedCapturingLogSink sink;
        EXPECT_FALSE(manager->loadScene("scene.xml")) << testCase.message;
        ASSERT_EQ(sink->messages.size(), 1u) << testCase.message;
        EXPECT_EQ(sink->messages[0].text, testCase.message);
        EXPECT_EQ(sink->messages[0].level, vantor::ELL_ERROR);
        EXPECT_NE(sink->messages[0].hint.find("scene.xml"), std::string::npos);
        // A failed load must leave the root without children, which also lets the next case use
        // the same manager.
        EXPECT_EQ(manager->getRootSceneNode()->getFirstChild(), nullptr);
    }
    // The cast picks the overload that takes an open file instead of a file name.
    EXPECT_FALSE(manager->loadScene(static_cast<vantor::io::IReadFile*>(nullptr)));
}

// Nodes are read recursively: a file nested 100,000 deep is refused with one line before the stack runs out,
// while the deepest nesting allowed still loads.
TEST_F(SceneFileTest, NodesNestedPastTheLimitRefuseTheFile) {
    // Depth counts only node elements: nested(2) writes two opening and two closing tags inside
    // the scene element.
    const auto nested = [](int depth) {
        std::string text = "<?xml version=\"1.0\"?>\n<vantor_scene>";
        for (int i = 0; i < depth; ++i) {
            text += "<node type=\"empty\">";
        }
        for (int i = 0; i < depth; ++i) {
            text += "</node>";
        }
        return text + "</vantor_scene>\n";
    };
    writeScene(nested(255)); // with the scene element, 256 levels
    {
        vantor::testing::ScopedCapturingLogSink sink;
        EXPECT_TRUE(manager->loadScene("scene.xml"));
        EXPECT_TRUE(sink->messages.empty());
    }
    writeScene(nested(100000));
    // A fresh manager keeps the 255 nodes loaded above out of this case.
    const Ptr<vantor::scene::CSceneManager> deep = makeManager();
    vantor::testing::ScopedCapturingLogSink sink;
    EXPECT_FALSE(deep->loadScene("scene.xml"));
    // A single message shows that the refusal is logged once, not again for each level on the way
    // out.
    ASSERT_EQ(sink->messages.size(), 1u);
    EXPECT_EQ(sink->messages[0].text, "Scene file nests its nodes deeper than 256: refused");
    EXPECT_EQ(sink->messages[0].level, vantor::ELL_ERROR);
}

} // namespace
