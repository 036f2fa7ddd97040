#include "tools/fonts/TestFonts.h"

#include <fstream>
#include <iterator>

namespace tools {

std::string ReadDejaVuSans() {
    std::ifstream file(kDejaVuSansPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace tools
