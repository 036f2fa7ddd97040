#pragma once

#include <string>
#include <string_view>

namespace bkwt {

// A header line as the transfer hands it over: its bytes and length, not zero-terminated. Leading and
// trailing blanks and characters outside printable ASCII (the line end among them) are dropped.
std::string_view TrimHeaderLine(std::string_view line);

// Whether a kept line starts a new header block (a status line: after a redirect or an interim answer,
// only the last block's headers count).
bool StartsHeaderBlock(std::string_view line);

// Splits "Name : value" at its first ':'. The name loses trailing blanks and characters outside printable
// ASCII; the value starts at the first character after the ':' that is neither a blank, a ':' nor
// outside printable ASCII, and runs to the end. False for a line without ':' (a status line, the empty
// end line) or without a value.
bool SplitHeaderLine(std::string_view line, std::string& name, std::string& value);

} // namespace bkwt
