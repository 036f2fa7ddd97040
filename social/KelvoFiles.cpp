/*
 * Reads a file byte for byte into a string, leaving the string untouched when the file cannot be
 * opened.
 */
#include "social/KelvoFiles.h"

#include <fstream>
#include <iterator>

namespace kelvo {

bool ReadWholeFile(const std::string& path, std::string& contents) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

} // namespace kelvo
