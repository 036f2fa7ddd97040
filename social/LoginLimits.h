#pragma once

#include <cstddef>

namespace kelvo {

// The longest user name or password the game takes: typed, signed in with and remembered alike, so a
// password that signs in is the password the next launch signs in with.
constexpr std::size_t kLoginTextChars = 16;
// A buffer that holds such a text and its ending zero.
constexpr std::size_t kLoginTextBufferBytes = kLoginTextChars + 1;

} // namespace kelvo
