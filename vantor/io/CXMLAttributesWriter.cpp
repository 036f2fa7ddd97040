/*
 * Puts an attribute container out as nested XML elements, using the container's own current group
 * as its cursor. The walk writes a group's start tag and attributes on entering it and its end tag
 * on leaving, so a group's attributes come before its child groups. Opening and closing groups are
 * paired, which brings the cursor back to where it began.
 */
#include "vantor/io/CXMLAttributesWriter.h"

#include "vantor/io/AttributeText.h"

#include <vector>

namespace vantor::io {

CXMLAttributesWriter::CXMLAttributesWriter(IXMLWriter* writer, bool writeXMLHeader, const wchar_t* elementName)
    : m_writer(writer), m_writeXMLHeader(writeXMLHeader), m_elementName(elementName) {}

CXMLAttributesWriter::~CXMLAttributesWriter() = default;

bool CXMLAttributesWriter::write(IAttributes* attributes) {
    // Without a writer nothing is written and the container is not touched, yet the answer is
    // still true.
    if (m_writer == nullptr) {
        return true;
    }
    if (m_writeXMLHeader) {
        m_writer->writeHeader();
    }
    const wchar_t* elementName = m_elementName != nullptr ? m_elementName : L"attributes";
    m_writer->writeElement(elementName, false);
    m_writer->writeLineBreak();

    // Depth first without recursion: each open level keeps the index of its next child group.
    std::vector<int32_t> nextChild;
    writeGroupStart(attributes);
    nextChild.push_back(0);
    while (!nextChild.empty()) {
        const int32_t child = nextChild.back();
        if (child < attributes->getGroupCount()) {
            // Advanced before descending, so that this level goes on with the next sibling once
            // the child is popped. With two children the entry runs 0, 1, 2, and at 2 the group
            // ends.
            ++nextChild.back();
            attributes->openGroupAt(child);
            writeGroupStart(attributes);
            nextChild.push_back(0);
        } else {
            // The end tag needs the group's name, so it goes out while the group is still current,
            // before closeGroup.
            writeGroupEnd(attributes);
            nextChild.pop_back();
            // The starting group was not opened here, so it must not be closed: the stack is empty
            // once its entry is popped.
            if (!nextChild.empty()) {
                attributes->closeGroup();
            }
        }
    }

    m_writer->writeClosingTag(elementName);
    m_writer->writeLineBreak();
    return true;
}

void CXMLAttributesWriter::writeGroupStart(IAttributes* attributes) {
    const core::stringc& name = attributes->getGroupName();
    // An unnamed group gets no element of its own; its attributes stand directly in the enclosing
    // one.
    if (!name.empty()) {
        m_writer->writeElement(L"group", false, L"name", widenText(name).c_str());
        m_writer->writeLineBreak();
    }
    const int32_t count = attributes->getCount();
    for (int32_t i = 0; i < count; ++i) {
        writeAttribute(attributes, i);
    }
}

void CXMLAttributesWriter::writeGroupEnd(IAttributes* attributes) {
    if (!attributes->getGroupName().empty()) {
        m_writer->writeClosingTag(L"group");
        m_writer->writeLineBreak();
    }
}

void CXMLAttributesWriter::writeAttribute(IAttributes* attributes, int32_t index) {
    const core::stringw name = widenText(attributes->getNameAt(index));
    // A string array is spread over numbered attributes: "a" and "b" give count="2" value0="a"
    // value1="b" after the name.
    if (attributes->getTypeAt(index) == EAVT_STRINGWARRAY) {
        const StringWArray strings = attributes->getStringWArrayAt(index);
        IXMLWriter::StringList names;
        IXMLWriter::StringList values;
        names.reserve(strings.size() + 2);
        values.reserve(strings.size() + 2);
        names.emplace_back(L"name");
        values.push_back(name);
        names.emplace_back(L"count");
        values.push_back(widenText(formatInt(static_cast<int32_t>(strings.size()))));
        for (std::size_t i = 0; i < strings.size(); ++i) {
            names.push_back(L"value" + widenText(formatInt(static_cast<int32_t>(i))));
            values.push_back(strings[i]);
        }
        m_writer->writeElement(attributes->getTypeNameAt(index), true, names, values);
    } else {
        m_writer->writeElement(attributes->getTypeNameAt(index), true, L"name", name.c_str(), L"value",
                               attributes->getStringWAt(index).c_str());
    }
    m_writer->writeLineBreak();
}

} // namespace vantor::io
