// The replayer's own probe of its allocation limit: allocates the number of bytes its input spells in
// decimal, once, and touches the block.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

int ProbeFuzzAllocationLimit(const std::uint8_t* data, std::size_t size) {
    std::size_t bytes = 0;
    const char* text = reinterpret_cast<const char*>(data);
    if (std::from_chars(text, text + size, bytes).ec != std::errc()) {
        return 0;
    }
    auto* volatile block = static_cast<unsigned char*>(std::malloc(bytes));
    if (block != nullptr && bytes != 0) {
        block[bytes - 1] = 1;
    }
    std::free(block);
    return 0;
}
