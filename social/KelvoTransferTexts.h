#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The texts the social bridge moves to and from the web service: save-file names named by the page,
// save contents in the store value, and the user's photo.
namespace kelvo {

// The name a save file is kept under in Documents: the page's name lower-cased (ASCII letters only).
// Nothing for a name that is not a plain file name: empty, ".", "..", holding '/', '\\' or a control
// byte, or longer than 1023 bytes; such a name would reach outside Documents or make no file.
std::optional<std::string> SaveFileName(std::string_view pageName);

// A save's bytes as the store value: standard Base64, so that zero bytes travel whole.
std::string EncodeStoreValue(const std::vector<uint8_t>& bytes);
// The bytes of a store value; false for a text that is not whole standard Base64 (a length not a
// multiple of four, a character outside the alphabet, '=' other than at the end).
bool DecodeStoreValue(std::string_view text, std::vector<uint8_t>& bytes);

// The photo upload's text: a double quote, then the picture's bytes in standard Base64 (no closing
// quote); only the quote for no bytes.
std::string EncodePhoto(const uint8_t* data, std::size_t length);

} // namespace kelvo
