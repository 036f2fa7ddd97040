// The connection's header-line parser from arbitrary bytes, cut into lines at each '\n' as the transfer
// hands them over (bytes and a length, no terminating zero): a trimmed line lies within its bytes and has
// no blank or control character at either end, and a split line gives a name without trailing blanks and
// a value that starts with a printable character other than ':' and fits in the line.
#include "FuzzProperty.h"
#include "bkwebtools/source/HeaderLine.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

bool IsHeaderBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte > 0x7E;
}

} // namespace

int FuzzHeaderLine(const uint8_t* data, std::size_t size) {
    std::size_t start = 0;
    while (start < size) {
        std::size_t end = start;
        while (end < size && data[end] != '\n') {
            ++end;
        }
        const std::size_t length = end < size ? end - start + 1 : end - start;
        // A copy of exactly the line's bytes, so a read past its length is seen by the sanitizer.
        const std::unique_ptr<char[]> line(new char[length == 0 ? 1 : length]);
        std::memcpy(line.get(), data + start, length);
        const std::string_view whole(line.get(), length);
        const std::string_view trimmed = bkwt::TrimHeaderLine(whole);
        RequireProperty(trimmed.empty() || (trimmed.data() >= whole.data() &&
                                            trimmed.data() + trimmed.size() <= whole.data() + whole.size()),
                        "the trimmed line lies within its bytes");
        RequireProperty(trimmed.empty() || (!IsHeaderBlank(trimmed.front()) && !IsHeaderBlank(trimmed.back())),
                        "the trimmed line has no blank at either end");
        std::string name;
        std::string value;
        if (bkwt::SplitHeaderLine(trimmed, name, value)) {
            RequireProperty(!value.empty() && value.front() != ':' && !IsHeaderBlank(value.front()),
                            "the value starts with a printable character other than ':'");
            RequireProperty(name.empty() || !IsHeaderBlank(name.back()), "the name has no trailing blank");
            RequireProperty(name.size() + value.size() < trimmed.size(), "name and value fit in the line");
        }
        start = end + 1;
    }
    return 0;
}
