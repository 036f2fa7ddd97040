/*
 * Reads whole font files into strings in binary mode; both named readers go through ReadFontFile,
 * where an unopened file yields no bytes.
 */
#include "tools/fonts/TestFonts.h"

#include <fstream>
#include <iterator>

namespace tools {

std::string ReadFontFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string ReadDejaVuSans() {
    return ReadFontFile(kDejaVuSansPath);
}

std::string ReadDejaVuSansMono() {
    return ReadFontFile(kDejaVuSansMonoPath);
}

} // namespace tools
