// The environment's layout files: an element tree with each element's attributes, and the skin's, as XML.
#include "vantor/gui/CGUIEnvironment.h"

#include "vantor/io/AttributeText.h"
#include "vantor/io/CXMLAttributesReader.h"
#include "vantor/io/CXMLAttributesWriter.h"
#include "vantor/io/IAttributes.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/io/IXMLReader.h"
#include "vantor/io/IXMLWriter.h"
#include "vantor/os/Printer.h"
#include "vantor/video/IVideoDriver.h"

#include <cwchar>
#include <string>

namespace vantor::gui {

namespace {

// Saving and loading share these four names, so changing one makes files written with the previous
// spelling unreadable in that part. The comparison is case-sensitive.
constexpr const wchar_t* kRootTag = L"vantor_gui";
constexpr const wchar_t* kElementTag = L"element";
constexpr const wchar_t* kTypeAttribute = L"type";
constexpr const wchar_t* kAttributesTag = L"attributes";

// A null name matches nothing; the test comes first because wcscmp must not be given a null
// pointer.
bool isNamed(const wchar_t* name, const wchar_t* expected) {
    return name != nullptr && std::wcscmp(name, expected) == 0;
}

// Steps over the element start the reader stands on with everything inside it; false when the input ends
// first. Every element start, a self-closing one too, is followed by its end.
bool skipElement(io::IXMLReaderWide& reader) {
    // The depth starts at 1 for the start tag already read. For an element holding one attributes
    // block it goes 1, 2, 1, 0, which leaves the reader on the element's own end tag, so the
    // caller's next readNode continues with the following sibling.
    for (int depth = 1; depth > 0;) {
        if (!reader.readNode()) {
            return false;
        }
        if (reader.getNodeKind() == io::EXNK_ELEMENT) {
            ++depth;
        } else if (reader.getNodeKind() == io::EXNK_ELEMENT_END) {
            --depth;
        }
    }
    return true;
}

} // namespace

bool CGUIEnvironment::saveLayout(const char* fileName, const Ptr<IGUIElement>& start) {
    if (FileSystem == nullptr || fileName == nullptr) {
        return false;
    }
    const Ptr<io::IWriteFile> file = FileSystem->createAndWriteFile(fileName, false, false);
    return file != nullptr && saveLayout(file.get(), start);
}

// A null start saves the whole tree from this environment down. True means that the writer was
// made and the tree was passed to it; the outcome of single writes is not checked.
bool CGUIEnvironment::saveLayout(io::IWriteFile* file, const Ptr<IGUIElement>& start) {
    if (file == nullptr || FileSystem == nullptr) {
        return false;
    }
    const Ptr<io::IXMLWriter> writer = FileSystem->createXMLWriter(file);
    if (writer == nullptr) {
        return false;
    }
    writer->writeHeader();
    writeElement(writer.get(), start != nullptr ? start : Ptr<IGUIElement>(this));
    return true;
}

// Writes the element's attributes, then recurses into its children before closing the tag. An
// untagged element drops out of the hierarchy: if A under the root stores nothing, its child B is
// written directly inside the root and loads as the root's child.
void CGUIEnvironment::writeElement(io::IXMLWriter* writer, const Ptr<IGUIElement>& element) {
    if (writer == nullptr || element == nullptr || FileSystem == nullptr) {
        return;
    }
    const Ptr<io::IAttributes> attributes = FileSystem->createAttributes(Driver.get());
    element->serializeAttributes(attributes.get(), nullptr);
    // An element with nothing to store gets no tag: its children are written at its own level.
    const bool tagged = attributes->getCount() > 0;
    const wchar_t* tag = element.get() == this ? kRootTag : kElementTag;
    if (tagged) {
        if (element.get() == this) {
            writer->writeElement(tag);
        } else {
            const core::stringw type = io::widenText(element->getTypeName());
            // The type name is what readElementAt later hands to addElement, so a factory has to
            // recognise it for the element to be recreated.
            writer->writeElement(tag, false, kTypeAttribute, type.c_str());
        }
        writer->writeLineBreak();
        writer->writeLineBreak();
        // Attributes go before the children, so on loading an element has its own values before
        // anything is created inside it.
        io::CXMLAttributesWriter(writer, false).write(attributes.get());
        writer->writeLineBreak();
    }
    // Sub-elements are made by their owners, which the load recreates.
    for (const Ptr<IGUIElement>& child : element->getChildren()) {
        // Skipping a sub-element also leaves out everything below it, since the recursion never
        // enters it.
        if (!child->isSubElement()) {
            writeElement(writer, child);
        }
    }
    if (tagged) {
        writer->writeClosingTag(tag);
        writer->writeLineBreak();
        writer->writeLineBreak();
    }
}

bool CGUIEnvironment::loadLayout(const char* fileName, const Ptr<IGUIElement>& parent) {
    const Ptr<io::IReadFile> file =
        FileSystem != nullptr && fileName != nullptr ? FileSystem->createAndOpenFile(fileName) : nullptr;
    if (file == nullptr) {
        os::Printer::logHint("Unable to open gui file", fileName != nullptr ? fileName : "", ELL_ERROR);
        return false;
    }
    return loadLayout(file.get(), parent);
}

bool CGUIEnvironment::loadLayout(io::IReadFile* file, const Ptr<IGUIElement>& parent) {
    if (file == nullptr) {
        os::Printer::log("Unable to open GUI file", ELL_ERROR);
        return false;
    }
    const Ptr<io::IXMLReaderWide> reader = FileSystem != nullptr ? FileSystem->createWideXMLReader(file) : nullptr;
    if (reader == nullptr) {
        os::Printer::logHint("GUI is not a valid XML file", file->getFileName(), ELL_ERROR);
        return false;
    }
    bool complete = true;
    while (reader->readNode()) {
        // The call stands left of && so that it still runs once complete is false; the other way
        // round, short-circuiting would stop reading the remaining top-level nodes.
        complete = readElementAt(*reader, parent.get(), 0) && complete;
    }
    // What was read stays: the elements made so far keep their place and attributes.
    if (!complete) {
        os::Printer::logHint("GUI file ends inside an element", file->getFileName(), ELL_WARNING);
    }
    // A file that ends early still counts as loaded; false is returned just for a missing file or
    // reader.
    return true;
}

void CGUIEnvironment::readElement(io::IXMLReaderWide* reader, const Ptr<IGUIElement>& parent) {
    if (reader != nullptr) {
        readElementAt(*reader, parent.get(), 0);
    }
}

// Expects the reader on a start tag and, on success, leaves it on the matching end tag. Each
// nested element consumes its own end, so the loop below can take the next element or root end it
// sees as its own.
bool CGUIEnvironment::readElementAt(io::IXMLReaderWide& reader, IGUIElement* parent, uint32_t depth) {
    // Only element starts open an element; text between elements (indentation) is no node of the tree.
    if (reader.getNodeKind() != io::EXNK_ELEMENT) {
        return true;
    }
    // Depths 0 to 255 are read and an element at depth 256 is skipped. Each level costs one stack
    // frame, so this bounds the recursion.
    if (depth >= kMaxLayoutDepth) {
        os::Printer::logHint("GUI file nests elements too deeply, skipped", std::to_string(depth).c_str(), ELL_WARNING);
        return skipElement(reader);
    }
    const wchar_t* name = reader.getElementName();
    Ptr<IGUIElement> element;
    // The root tag stands for this environment when no parent is passed, which lets its attributes
    // set the skin.
    if (parent == nullptr && isNamed(name, kRootTag)) {
        element = this;
    } else if (isNamed(name, kElementTag)) {
        const core::stringc type = io::narrowText(reader.findAttributeValueOrEmpty(kTypeAttribute));
        element = addElement(type.c_str(), parent);
        // A failed creation does not stop the reading: the loop must still consume this element's
        // content to keep the reader in step with the nesting.
        if (element == nullptr) {
            os::Printer::logHint("Could not create GUI element of unknown type", type.c_str(), ELL_INFORMATION);
        }
    }

    while (reader.readNode()) {
        const io::E_XML_NODE_KIND kind = reader.getNodeKind();
        const wchar_t* node = reader.getElementName();
        if (kind == io::EXNK_ELEMENT_END) {
            if (isNamed(node, kElementTag) || isNamed(node, kRootTag)) {
                return true;
            }
            // Ends of other tags, such as an unknown one, do not close this level.
            continue;
        }
        if (kind != io::EXNK_ELEMENT) {
            continue;
        }
        if (isNamed(node, kAttributesTag)) {
            const Ptr<io::IAttributes> attributes = FileSystem->createAttributes(Driver.get());
            // The block is read even without an element to receive it, so that the reader moves
            // past it.
            io::CXMLAttributesReader(&reader, true).read(attributes.get());
            if (element != nullptr) {
                element->deserializeAttributes(attributes.get(), nullptr);
            }
        } else if (isNamed(node, kElementTag) || isNamed(node, kRootTag)) {
            // Without an element of its own, what this one holds goes under the root.
            if (!readElementAt(reader, element.get(), depth + 1)) {
                // The input is exhausted, so no outer level can find its end tag either and the
                // failure passes straight up.
                return false;
            }
        } else {
            // Just the unknown start tag is passed over. An element nested in it is met by the
            // next turns of this loop and becomes a child of the current element.
            os::Printer::logHint("Found unknown element in vantor GUI file", io::narrowText(node).c_str(),
                                 ELL_INFORMATION);
        }
    }
    return false;
}

// Without a skin nothing is added, so writeElement sees a count of zero and writes the root's
// children without an enclosing root tag.
void CGUIEnvironment::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    if (out == nullptr || Skin == nullptr) {
        return;
    }
    out->addEnumByIndex("Skin", static_cast<int32_t>(Skin->getType()), GetGUISkinTypeNames());
    Skin->serializeAttributes(out, options);
}

void CGUIEnvironment::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    if (in != nullptr && in->contains("Skin")) {
        // A name not in the table keeps the current skin's type; its values are still read.
        const int32_t type = in->getEnumIndex("Skin", GetGUISkinTypeNames());
        // The skin is swapped before its values are read, so they land in the new one. When the
        // type already matches, the current skin object is kept and updated in place.
        if (type >= 0 && (Skin == nullptr || Skin->getType() != static_cast<E_GUI_SKIN_TYPE>(type))) {
            setSkin(createSkin(static_cast<E_GUI_SKIN_TYPE>(type)));
        }
        if (Skin != nullptr) {
            Skin->deserializeAttributes(in, options);
        }
    }
    const core::rect<int32_t> screen = renderTargetRect(Driver.get());
    // This runs even when no skin is stored, so the root follows the present render target and not
    // the one in use at saving. With a 1280 by 720 target both rectangles become (0, 0) to (1280,
    // 720).
    RelativeRect = screen;
    AbsoluteRect = screen;
}

} // namespace vantor::gui
