// Writes the seeds of the XML reader's fuzz target into the folder given: a document with every kind of
// node in each encoding, a document from the engine's XML writer, the same document cut short at many
// places, texts that end inside each construct, and attribute containers: one of every kind written by
// the attributes writer, and hand-written ones at the edges of the format.
#include "WriteSeed.h"

#include "tools/vantor/StringWriteFile.h"
#include "tools/vantor/XMLEncodingWriter.h"
#include "vantor/io/CAttributes.h"
#include "vantor/io/CXMLAttributesWriter.h"
#include "vantor/io/CXMLWriter.h"

#include <cstdint>
#include <string>

namespace {

// The byte values \xE9 and \xE8 stand for one character each, and their escapes end at the space
// and at the "m" because neither is a hex digit; a letter from a to f placed there would be
// swallowed into the escape. The text also mixes \r\n with \n, leaves an attribute without a
// value, and has an unknown entity and one without its semicolon. It must hold no zero byte, since
// the conversion to std::string would stop there.
const char kDocument[] = "<?xml version=\"1.0\"?>\r\n"
                         "<!DOCTYPE scene [<!ENTITY x \"y\">]>\n"
                         "<scene name='demo' version=\"3\">\n"
                         "  <!-- a comment with <b>markup</b> -->\n"
                         "  <node id=\"1\" pos=\"1.5, -2e+06, 3.25e-05\" label=\"a &amp; b &lt;c&gt; &quot;d&quot; "
                         "&apos;e&apos; &#10;&#13; &unknown;\"/>\n"
                         "  <node id = '2' empty=\"\" flag/>\n"
                         "  <text>caf\xE9 &lt; cr\xE8me &amp</text>\n"
                         "  <![CDATA[<raw> ]] ]]>\n"
                         "  <nested><a><b><c/></b></a></nested >\n"
                         "</scene>\n"
                         "trailing text";

// A text's position here becomes the number in its file name, from short-0.xml for the first to
// short-16.xml for the last, so an insertion in the middle renumbers the seeds after it. The last
// text is complete markup: its digits outrun a float's precision and its exponent a float's range.
const char* const kCutShort[] = {
    "<a></a",
    "<a></",
    "<a><!-- never closed",
    "<a><!-",
    "<a><!>",
    "<a><?pi",
    "<a><![CDATA[abc",
    "<a><![CD",
    "<a><![CDATA[x]]",
    "<r><a x=\"1\" y=\"2",
    "<r><a x",
    "<r><a",
    "<",
    "&amp",
    "<a>x&lt",
    "<a v='&#1",
    "<a v=\"1e+06\" w=\"-0.5e-3\" x=\"123456789012345678901234.5\" y=\"0.12345678901234567890\" z=\"1e99999\"/>"};

// Builds the document by hand-ordered writer calls. An element opened without the self-closing
// flag needs its own writeClosingTag, innermost first, so "group" must be closed before
// "attributes".
std::string writtenDocument() {
    vantor::Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    vantor::Ptr<vantor::io::IXMLWriter> writer = vantor::io::createXMLWriter(file.get());
    writer->writeHeader();
    writer->writeElement(L"attributes");
    writer->writeLineBreak();
    writer->writeElement(L"group", false, L"name", L"physics");
    writer->writeLineBreak();
    writer->writeElement(L"float", true, L"name", L"Mass", L"value", L"1.5e+06");
    writer->writeLineBreak();
    // The value holds markup characters, quotes and both line break characters, so it depends on
    // the writer's escaping. In the wide literal \x20AC is a single character, the euro sign.
    writer->writeElement(L"string", true, L"name", L"Label", L"value", L"a<b>&\"c\"\n\r\x20AC");
    writer->writeLineBreak();
    writer->writeComment(L"end of group");
    writer->writeClosingTag(L"group");
    writer->writeLineBreak();
    writer->writeElement(L"text");
    writer->writeText(L"x < y");
    writer->writeClosingTag(L"text");
    writer->writeClosingTag(L"attributes");
    writer->writeLineBreak();
    return file->getBytes();
}

// A container holding every kind of value, in nested and numbered groups.
std::string writtenAttributes() {
    // Values are added to whichever group is open, so the order of the calls below decides the
    // nesting.
    vantor::Ptr<vantor::io::IAttributes> attributes(new vantor::io::CAttributes);
    attributes->addInt("Id", -7);
    attributes->addFloat("Scale", 1.5e-05f);
    attributes->addBool("Visible", true);
    attributes->addString("Name", "caf\xE9 <&>");
    attributes->addStringW("Label", L"\x3b1 \"quoted\"\n");
    // The length is passed because the first byte is zero, which would end a C string at once.
    attributes->addBinary("Bytes", "\x00\x7f\xff", 3);
    attributes->addStringWArray("Texts", {L"one", L"", L"three"});
    // The list ends with a null pointer in place of a count; index 1 picks "box".
    const char* const culling[] = {"false", "box", "frustum_box", nullptr};
    attributes->addEnumByIndex("AutomaticCulling", 1, culling);
    attributes->addColor("Tint", vantor::video::SColor(0x11, 0x22, 0x33, 0xFF));
    attributes->addColorf("Ambient", vantor::video::SColorf(0.2f, 0.4f, 0.6f, 1));
    attributes->addUserPointer("Owner", attributes.get());
    attributes->addLight("Sun", nullptr);
    attributes->addTexture("Diffuse", nullptr);
    attributes->openGroup("Geometry");
    attributes->addVector2D("Size", vantor::core::vector2df(640, 480));
    attributes->addVector3D("Position", vantor::core::vector3df(1.5f, -2, 1e6f));
    attributes->addVector4D("Weights", vantor::core::vector4df(0.25f, 0.25f, 0.5f, 0));
    attributes->addVector2DI("Cell", vantor::core::vector2di(-3, 4));
    // 16777217 is 2^24 + 1, the first positive integer a float cannot hold; a conversion by way of
    // float would turn it into 16777216.
    attributes->addVector3DI("Voxel", vantor::core::vector3di(1, 2, 16777217));
    attributes->addVector4DI("Slot", vantor::core::vector4di(9, 8, 7, 6));
    attributes->addRect("Viewport", vantor::core::rect<int32_t>(0, 0, 1024, 768));
    attributes->addMatrix("Transform", vantor::core::matrix4());
    // A unit quaternion: 0.6 squared plus 0.8 squared is 1.
    attributes->addQuaternion("Rotation", vantor::core::quaternion(0, 0.6f, 0, 0.8f));
    attributes->openNumberedGroup(0);
    attributes->addBBox("Bounds", vantor::core::aabbox3df::empty());
    attributes->addPlane("Ground", vantor::core::plane3df(0, 1, 0, 0));
    attributes->addTriangle("Face", vantor::core::triangle3df({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    attributes->addLine2d("Edge", vantor::core::line2df(0, 0, 1, 1));
    attributes->addLine3d("Ray", vantor::core::line3df(0, 0, 0, 0, 0, -100));
    // The two closes match the numbered group and then "Geometry", so the container is back at its
    // root before it is written.
    attributes->closeGroup();
    attributes->closeGroup();
    vantor::Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
    vantor::Ptr<vantor::io::IXMLWriter> writer = vantor::io::createXMLWriter(file.get());
    vantor::io::CXMLAttributesWriter(writer.get(), true).write(attributes.get());
    return file->getBytes();
}

// The edges are array counts that are huge, negative or in exponent form, repeated and zero-padded
// value names, missing names, a group name used twice, numbers out of range, three hex digits for
// binary data, groups left open, and an element after the container has closed.
const char* const kAttributeEdges[] = {
    "<attributes><stringwarray name='a' count='2000000000' value1='b' value1='again' value01='x'/></attributes>",
    "<attributes><stringwarray name='a' count='-3'/><stringwarray count='1e9' value0='z'/></attributes>",
    "<attributes><group name='g'/><group><int name='in unnamed' value='1'/></group><group name='g'>"
    "<float name='again' value='1e99999'/></group></attributes>",
    "<attributes><color name='c' value='f'/><color name='d' value='0xff112233'/><colorf name='e' value='ff'/>"
    "<enum name='e' value='HIGH'/><bool name='b' value='TRUE'/><userPointer name='p' value='0x1234'/>"
    "<binary name='b' value='A0f'/><vector3di name='v' value='99999999999, -1.9, 1e+06'/></attributes>",
    "<data><int name='x' value='1'/></data><attributes><group name='open'><group name='deeper'>"
    "<vector3d name='v' value='(1;2;3'/>",
    "<attributes/><int name='after' value='2'/>"};

} // namespace

// The folder must already exist, because opening a file stream creates no directories. After the
// first failure ok stays false and each later && skips its write, so the loops run on without
// touching the disk.
bool WriteXmlReaderSeeds(const std::filesystem::path& folder) {
    using fuzzseeds::WriteSeed;
    const std::string document = kDocument;
    bool ok = WriteSeed(folder, "document.xml", document);
    // The number is the width of a code unit in bytes, 2 for UTF-16 and 4 for UTF-32; true selects
    // big-endian order.
    ok = ok && WriteSeed(folder, "document-utf16le.xml", tools::EncodeWithByteOrderMark(document, 2, false));
    ok = ok && WriteSeed(folder, "document-utf16be.xml", tools::EncodeWithByteOrderMark(document, 2, true));
    ok = ok && WriteSeed(folder, "document-utf32le.xml", tools::EncodeWithByteOrderMark(document, 4, false));
    ok = ok && WriteSeed(folder, "document-utf32be.xml", tools::EncodeWithByteOrderMark(document, 4, true));
    ok = ok && WriteSeed(folder, "written.xml", writtenDocument());
    // The fuzz target splits its input at the first "|", so this gives the name "element" and a
    // value with markup, quotes and line breaks to carry through the writer and back.
    ok = ok && WriteSeed(folder, "writer-roundtrip.txt", "element|value with <markup> & \"quotes\"\n\r");
    ok = ok && WriteSeed(folder, "attributes-written.xml", writtenAttributes());
    int edge = 0;
    for (const char* text : kAttributeEdges) {
        ok = ok && WriteSeed(folder, "attributes-edge-" + std::to_string(edge++) + ".xml", text);
    }
    // Cuts fall at 7, 30, 53 and so on: the first leaves "<?xml v", the second ends in "<!DOCTY".
    // Staying below the size keeps the whole document from being written again, and editing the
    // document shifts what the cuts hold.
    for (std::size_t cut = 7; cut < document.size(); cut += 23) {
        ok = ok && WriteSeed(folder, "document-cut-" + std::to_string(cut) + ".xml", document.substr(0, cut));
    }
    int index = 0;
    for (const char* text : kCutShort) {
        ok = ok && WriteSeed(folder, "short-" + std::to_string(index++) + ".xml", text);
    }
    return ok;
}
