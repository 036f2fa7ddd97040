// The scene manager's scene files: XML through the attribute containers' XML form.
#include "vantor/io/CXMLAttributesReader.h"
#include "vantor/io/CXMLAttributesWriter.h"
#include "vantor/io/IAttributes.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/io/IXMLReader.h"
#include "vantor/io/IXMLWriter.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ISceneUserDataSerializer.h"

#include <cwchar>
#include <string>

namespace vantor::scene {

namespace {

constexpr const wchar_t* kSceneElement = L"vantor_scene";
constexpr const wchar_t* kNodeElement = L"node";
constexpr const wchar_t* kTypeAttribute = L"type";
constexpr const wchar_t* kAttributesElement = L"attributes";
constexpr const wchar_t* kMaterialsElement = L"materials";
constexpr const wchar_t* kUserDataElement = L"userData";
// Nodes are read recursively: a file may not nest them deeper than this.
constexpr int kMostSceneDepth = 256;

// The comparison is exact, case included. A null name matches nothing, so callers may pass an
// element name unchecked.
bool isNamed(const wchar_t* name, const wchar_t* expected) {
    return name != nullptr && std::wcscmp(name, expected) == 0;
}

// Type names and element names are ASCII.
core::stringw widen(const char* text) {
    core::stringw wide;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
        // Through unsigned char first: where char is signed, a byte such as 0xE9 would otherwise
        // be sign-extended instead of becoming 0x00E9.
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
    return wide;
}

std::string narrow(const wchar_t* text) {
    std::string narrowed;
    for (const wchar_t* c = text; c != nullptr && *c != L'\0'; ++c) {
        narrowed.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    }
    return narrowed;
}

// Steps over the element the reader stands on, with everything inside it. Every element start, a self-closing
// one too, is followed by its end.
void skipElement(io::IXMLReaderWide& reader) {
    // The element already entered counts as 1. With one self-closing child the depth runs 1, 2, 1,
    // 0, and the loop stops on the outer element's end, leaving the reader there for the caller's
    // next readNode. The end of the input stops it too.
    int depth = 1;
    while (depth > 0 && reader.readNode()) {
        if (reader.getNodeKind() == io::EXNK_ELEMENT) {
            ++depth;
        } else if (reader.getNodeKind() == io::EXNK_ELEMENT_END) {
            --depth;
        }
    }
}

// Reads the "attributes" element the reader stands on.
void readAttributes(io::IXMLReaderWide& reader, io::IAttributes& attributes) {
    // The calling loops take the next end they meet for that of their own element, so this read
    // has to consume the end of "attributes" as well.
    io::CXMLAttributesReader(&reader, true).read(&attributes);
}

} // namespace

bool CSceneManager::saveScene(const char* fileName, ISceneUserDataSerializer* userData) {
    if (m_fileSystem == nullptr || fileName == nullptr) {
        return false;
    }
    const Ptr<io::IWriteFile> file = m_fileSystem->createAndWriteFile(fileName, false, false);
    return file && saveScene(file.get(), userData);
}

bool CSceneManager::saveScene(io::IWriteFile* file, ISceneUserDataSerializer* userData) {
    if (file == nullptr || m_fileSystem == nullptr) {
        return false;
    }
    const Ptr<io::IXMLWriter> writer = m_fileSystem->createXMLWriter(file);
    if (!writer) {
        return false;
    }
    writer->writeHeader();
    writeSceneNode(*writer, *m_root, userData);
    return true;
}

// Writes one node as an element and calls itself for the children inside it: attributes first,
// then materials, user data and children. readSceneNode acts on elements in file order, so a
// parent has its attributes before its children are made.
void CSceneManager::writeSceneNode(io::IXMLWriter& writer, ISceneNode& node, ISceneUserDataSerializer* userData) {
    // Returning before the element is opened leaves out the whole subtree, children that are no
    // debug objects included.
    if (node.isDebugObject()) {
        return;
    }
    const bool isRoot = &node == m_root.get();
    const wchar_t* element = isRoot ? kSceneElement : kNodeElement;
    if (isRoot) {
        writer.writeElement(element);
    } else {
        const core::stringw type = widen(getSceneNodeTypeName(node.getType()));
        writer.writeElement(element, false, kTypeAttribute, type.c_str());
    }
    writer.writeLineBreak();

    const Ptr<io::IAttributes> attributes = m_fileSystem->createAttributes(m_driver.get());
    node.serializeAttributes(attributes.get(), nullptr);
    // An empty set writes no element; the reader does not need one and then leaves the node as its
    // factory made it.
    if (attributes->getCount() > 0) {
        io::CXMLAttributesWriter(&writer, false).write(attributes.get());
        writer.writeLineBreak();
    }
    if (node.getMaterialCount() > 0 && m_driver) {
        writer.writeElement(kMaterialsElement, true);
        writer.writeLineBreak();
    }
    if (userData != nullptr) {
        // The serializer may return null for a node, which then gets no userData element.
        // Otherwise its container is nested as an "attributes" element, the only kind readUserData
        // takes up.
        if (const Ptr<io::IAttributes> data = userData->createUserData(&node)) {
            writer.writeElement(kUserDataElement);
            writer.writeLineBreak();
            io::CXMLAttributesWriter(&writer, false).write(data.get());
            writer.writeLineBreak();
            writer.writeClosingTag(kUserDataElement);
            writer.writeLineBreak();
        }
    }
    for (ISceneNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        writeSceneNode(writer, *child, userData);
    }
    writer.writeClosingTag(element);
    writer.writeLineBreak();
    writer.writeLineBreak();
}

bool CSceneManager::loadScene(const char* fileName, ISceneUserDataSerializer* userData) {
    const Ptr<io::IReadFile> file =
        m_fileSystem != nullptr && fileName != nullptr ? m_fileSystem->createAndOpenFile(fileName) : nullptr;
    if (!file) {
        os::Printer::logHint("Unable to open scene file", fileName != nullptr ? fileName : "", ELL_ERROR);
        return false;
    }
    return loadScene(file.get(), userData);
}

// Adds the file's nodes to the tree under the present root; nothing is cleared first. When reading
// stops with false, this method removes none of the nodes made so far.
bool CSceneManager::loadScene(io::IReadFile* file, ISceneUserDataSerializer* userData) {
    if (file == nullptr) {
        os::Printer::log("Unable to open scene file", ELL_ERROR);
        return false;
    }
    Ptr<io::IXMLReaderWide> reader = m_fileSystem != nullptr ? m_fileSystem->createWideXMLReader(file) : nullptr;
    // A file without a single element is no XML document either: nothing in it could be a scene.
    if (!reader || !reader->skipToElement()) {
        os::Printer::logHint("Scene is not a valid XML file", file->getFileName(), ELL_ERROR);
        return false;
    }
    // skipToElement has already placed the reader on the first element, so the body runs before
    // the next readNode, which would otherwise step past it.
    do {
        if (reader->getNodeKind() == io::EXNK_ELEMENT && !readSceneNode(*reader, nullptr, userData, 1)) {
            return false;
        }
    } while (reader->readNode());
    return true;
}

// Entered with the reader on an element's start and left, on success, with that element read
// through. An element that yields no node, such as one of unknown type, is still read so that the
// reader keeps its place. False comes only from the depth limit, and every caller passes it on.
bool CSceneManager::readSceneNode(io::IXMLReaderWide& reader, ISceneNode* parent, ISceneUserDataSerializer* userData,
                                 int depth) {
    // The scene element has depth 1 and its direct nodes depth 2, so depth 256 is still read and
    // 257 ends the whole load.
    if (depth > kMostSceneDepth) {
        os::Printer::logf(ELL_ERROR, "Scene file nests its nodes deeper than %d: refused", kMostSceneDepth);
        return false;
    }
    const wchar_t* element = reader.getElementName();
    Ptr<ISceneNode> node;
    if (isNamed(element, kNodeElement) && parent != nullptr) {
        const std::string type = narrow(reader.findAttributeValueOrEmpty(kTypeAttribute));
        // Asked from the last factory to the first, ending at the first node made: a factory
        // further back in m_factories overrides an earlier one for the same type name.
        for (auto factory = m_factories.rbegin(); factory != m_factories.rend() && !node; ++factory) {
            node = (*factory)->createNodeByName(type.c_str(), parent);
        }
        if (!node) {
            os::Printer::logHint("Could not create scene node of unknown type", type.c_str(), ELL_INFORMATION);
        }
    } else if (isNamed(element, kSceneElement) && parent == nullptr) {
        // The scene element creates nothing: it stands for the root already there, which then
        // takes the file's attributes and children.
        node = m_root;
    }

    while (reader.readNode()) {
        const io::E_XML_NODE_KIND kind = reader.getNodeKind();
        // Each branch below consumes the end of the element it handles, so an end seen here
        // belongs to this element.
        if (kind == io::EXNK_ELEMENT_END) {
            break;
        }
        if (kind != io::EXNK_ELEMENT) {
            continue;
        }
        const wchar_t* name = reader.getElementName();
        if (isNamed(name, kAttributesElement)) {
            const Ptr<io::IAttributes> attributes = m_fileSystem->createAttributes(m_driver.get());
            readAttributes(reader, *attributes);
            if (node) {
                node->deserializeAttributes(attributes.get(), nullptr);
            }
        } else if (isNamed(name, kMaterialsElement)) {
            skipElement(reader);
        } else if (isNamed(name, kUserDataElement)) {
            readUserData(reader, node.get(), userData);
        } else if (isNamed(name, kNodeElement) || isNamed(name, kSceneElement)) {
            // The children of a node that could not be made are read and dropped with it.
            if (!readSceneNode(reader, node ? node.get() : nullptr, userData, depth + 1)) {
                return false;
            }
        } else {
            os::Printer::logHint("Found unknown element in vantor scene file", narrow(name).c_str(), ELL_INFORMATION);
            skipElement(reader);
        }
    }
    // Comes after this element's attributes, user data and children, so the serializer hears of
    // children before their parent, and of the root last.
    if (userData != nullptr && node) {
        userData->onCreateNode(node.get());
    }
    return true;
}

// Reads up to the end of the userData element the reader stands on. Each "attributes" element
// directly inside gives a container of its own and one onReadUserData call; without a serializer
// or a node the data is read and dropped.
void CSceneManager::readUserData(io::IXMLReaderWide& reader, ISceneNode* node, ISceneUserDataSerializer* userData) {
    while (reader.readNode()) {
        const io::E_XML_NODE_KIND kind = reader.getNodeKind();
        if (kind == io::EXNK_ELEMENT_END) {
            return;
        }
        if (kind != io::EXNK_ELEMENT) {
            continue;
        }
        if (!isNamed(reader.getElementName(), kAttributesElement)) {
            skipElement(reader);
            continue;
        }
        const Ptr<io::IAttributes> attributes = m_fileSystem->createAttributes(m_driver.get());
        readAttributes(reader, *attributes);
        if (userData != nullptr && node != nullptr) {
            userData->onReadUserData(node, attributes.get());
        }
    }
}

} // namespace vantor::scene
