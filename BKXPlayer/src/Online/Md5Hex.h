#pragma once

#include <string>
#include <string_view>

// The MD5 digest of a text as 32 upper-case hexadecimal characters (gloox's MD5).
std::string Md5HexUpper(std::string_view text);
