#pragma once

#include "vantor/core/stringc.h"

#include <string_view>

namespace vantor::io {

// How ZIP and pak archives name their members. A member is looked up by its simple name: the text
// after its last "/" when the archive ignores paths, else its whole name; with ignored case both the
// stored names and the looked-up names have A to Z folded to a to z (other bytes stay).

// Folds A to Z to a to z in place.
void foldArchiveNameCase(core::stringc& name);

// Splits a stored (already folded) name at its last "/": the path keeps everything up to and
// including it, the simple name what follows; without "/", the path is empty. Without ignorePaths
// the simple name is the whole name.
void splitArchiveName(const core::stringc& name, bool ignorePaths, core::stringc& simpleName, core::stringc& path);

// The simple name to look a requested name up by: folded with ignoreCase, and with ignorePaths only
// what follows the last "/" or "\\". The answer views the name itself, or the storage when letters had
// to be folded.
std::string_view archiveLookupName(const char* name, bool ignoreCase, bool ignorePaths, core::stringc& storage);

} // namespace vantor::io
