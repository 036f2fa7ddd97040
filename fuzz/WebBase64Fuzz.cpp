// The e-commerce server's base64-style decoder from arbitrary text: the announced size bounds what is
// written (the buffer is exactly that size, so the sanitizer sees any byte past it), a text of alphabet
// symbols decodes to exactly that size, any other text decodes to nothing, and the writer's text of the
// decoded bytes decodes to the same bytes.
#include "FuzzProperty.h"
#include "bkwebtools/source/Codecs.h"
#include "bkwebtools/source/WebBase64Alphabet.h"
#include "tools/bkwebtools/WebBase64Writer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

int FuzzWebBase64(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::size_t announced = bkwt::GetWebBase64DecodedSize(text);
    RequireProperty(announced <= size, "the decoded size never exceeds the text");
    std::vector<uint8_t> bytes(announced);
    const std::size_t written = bkwt::DecodeWebBase64(text, bytes.data());

    std::size_t symbols = text.size();
    while (symbols > 0 && text[symbols - 1] == bkwt::kWebBase64Padding) {
        --symbols;
    }
    bool valid = true;
    for (std::size_t i = 0; i < symbols; ++i) {
        valid = valid && bkwt::kWebBase64Values[static_cast<uint8_t>(text[i])] >= 0;
    }
    RequireProperty(written == (valid ? announced : 0), "a valid text fills the announced size, a bad one nothing");
    if (valid && written > 0) {
        const std::string again = vesk::tools::WriteWebBase64(bytes.data(), written);
        std::vector<uint8_t> back(bkwt::GetWebBase64DecodedSize(again));
        RequireProperty(back.size() == written, "the writer's text announces the same size");
        RequireProperty(bkwt::DecodeWebBase64(again, back.data()) == written && back == bytes,
                        "the writer's text decodes to the same bytes");
    }
    return 0;
}
