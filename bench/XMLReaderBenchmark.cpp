// Reading a large XML document: the engine's pull reader against pugixml in the same run. Both start
// from the document's bytes in memory, parse all of it and visit every node's name or text and every
// attribute's name and value. The engine reader takes its own copy of the bytes as it would from a
// file; pugixml parses its own copy too (load_buffer). Figures are bytes per second of the document.
//
// pugixml allocates through the engine's hooks, as everywhere in the program.

#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/IXMLReader.h"
#include "vantor/memory/LibraryAllocators.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace vesk::bench::xml_reader {
namespace {

// A scene-like document of about 5 MB: nested elements with attributes, numbers, entities, text,
// comments and CDATA sections.
std::string makeDocument() {
    std::string xml = "<?xml version=\"1.0\"?>\n<!-- generated scene -->\n<scene name=\"bench\" version=\"3\">\n";
    char line[512];
    for (int i = 0; i < 12000; ++i) {
        std::snprintf(line, sizeof(line),
                      "  <node id=\"%d\" name=\"crate_%d\" type=\"mesh\" visible=\"%s\">\n"
                      "    <attributes>\n"
                      "      <vector3d name=\"Position\" value=\"%g, %g, %g\" />\n"
                      "      <float name=\"Scale\" value=\"%g\" />\n"
                      "      <string name=\"Label\" value=\"box &amp; crate &lt;%d&gt;\" />\n"
                      "    </attributes>\n"
                      "    <text>Description of node %d with &quot;quotes&quot; and more words</text>\n"
                      "    <!-- node %d -->\n"
                      "    <![CDATA[raw <data> %d]]>\n"
                      "  </node>\n",
                      i, i, i % 3 == 0 ? "false" : "true", i * 0.25, -i * 1.5, i * 1e3, 1.0 + i * 1e-4, i, i, i, i);
        xml += line;
    }
    xml += "</scene>\n";
    return xml;
}

const std::string& document() {
    static const std::string xml = makeDocument();
    return xml;
}

template <class CharT> std::size_t length(const CharT* text) {
    return std::char_traits<CharT>::length(text);
}

template <class CharT> std::size_t visitAll(vantor::io::IXMLReader<CharT>& reader) {
    std::size_t visited = 0;
    while (reader.readNode()) {
        visited += length(reader.getNodeContent());
        for (int32_t i = 0; i < reader.countAttributes(); ++i) {
            visited += length(reader.getAttributeNameAt(i)) + length(reader.getAttributeValueAt(i));
        }
    }
    return visited;
}

template <class CharT> vantor::Ptr<vantor::io::IXMLReader<CharT>> createReader(vantor::io::IReadFile* file) {
    if constexpr (std::is_same_v<CharT, char>) {
        return vantor::io::createCharXMLReader(file);
    } else {
        return vantor::io::createWideXMLReader(file);
    }
}

template <class CharT> void engineReader(benchmark::State& state) {
    const std::string& xml = document();
    for (auto _ : state) {
        vantor::Ptr<vantor::io::IReadFile> file =
            vantor::io::createMemoryReadFile(xml.data(), static_cast<int32_t>(xml.size()), "bench.xml", false);
        vantor::Ptr<vantor::io::IXMLReader<CharT>> reader = createReader<CharT>(file.get());
        benchmark::DoNotOptimize(visitAll(*reader));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}

std::size_t visitDocument(const pugi::xml_document& doc) {
    std::size_t visited = 0;
    // Pre-order without recursion.
    pugi::xml_node node = doc.first_child();
    while (node) {
        visited += std::strlen(node.name()) + std::strlen(node.value());
        for (const pugi::xml_attribute& attribute : node.attributes()) {
            visited += std::strlen(attribute.name()) + std::strlen(attribute.value());
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
        }
        if (node) {
            node = node.next_sibling();
        }
    }
    return visited;
}

void pugixmlDocument(benchmark::State& state) {
    const std::string& xml = document();
    for (auto _ : state) {
        pugi::xml_document doc;
        const pugi::xml_parse_result result =
            doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_comments);
        if (!result) {
            state.SkipWithError(result.description());
            break;
        }
        benchmark::DoNotOptimize(visitDocument(doc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}

// pugixml allocates through the engine's hooks from its first document on; the document is made and its
// size shown before the first of these benchmarks runs.
void prepare(const benchmark::State&) {
    static const bool prepared = [] {
        pugi::set_memory_management_functions(PugiAlloc, PugiFree);
        std::printf("document: %zu bytes\n", document().size());
        return true;
    }();
    (void)prepared;
}

BENCHMARK(engineReader<char>)->Name("engineCharReader")->Unit(benchmark::kMillisecond)->Setup(prepare);
BENCHMARK(engineReader<wchar_t>)->Name("engineWideReader")->Unit(benchmark::kMillisecond)->Setup(prepare);
BENCHMARK(pugixmlDocument)->Unit(benchmark::kMillisecond)->Setup(prepare);

} // namespace
} // namespace vesk::bench::xml_reader
