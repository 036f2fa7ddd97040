/*
 * Feeds the whole text to one MD5 object, finalizes it, then upper-cases the hex digits in place.
 */
#include "BKXPlayer/src/Online/Md5Hex.h"

#include <gloox/md5.h>

#include <cctype>

std::string Md5HexUpper(std::string_view text) {
    gloox::MD5 md5;
    md5.feed(std::string(text));
    md5.finalize();
    std::string hex = md5.hex();
    for (char& c : hex) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return hex;
}
