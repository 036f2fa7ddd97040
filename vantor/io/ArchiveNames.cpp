/*
 * Turns archive member names into the simple names they are matched by. splitArchiveName expects a
 * stored name already folded by foldArchiveNameCase and cuts at "/" alone, while archiveLookupName
 * folds for itself and takes a backslash as a separator too.
 */
#include "vantor/io/ArchiveNames.h"

#include <algorithm>

namespace vantor::io {

void foldArchiveNameCase(core::stringc& name) {
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

void splitArchiveName(const core::stringc& name, bool ignorePaths, core::stringc& simpleName, core::stringc& path) {
    const std::size_t slash = name.rfind('/');
    if (slash == core::stringc::npos) {
        simpleName = name;
        path.clear();
    } else {
        simpleName = name.substr(slash + 1);
        path = name.substr(0, slash + 1);
    }
    if (!ignorePaths) {
        simpleName = name;
    }
}

std::string_view archiveLookupName(const char* name, bool ignoreCase, bool ignorePaths, core::stringc& storage) {
    std::string_view lookup = name != nullptr ? name : "";
    if (ignorePaths) {
        const std::size_t separator = lookup.find_last_of("/\\");
        if (separator != std::string_view::npos) {
            lookup.remove_prefix(separator + 1);
        }
    }
    // Copies only when a capital is present; otherwise the result still views the caller's text.
    // Once folded it views storage, which must then outlive it.
    if (ignoreCase && std::any_of(lookup.begin(), lookup.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
        storage.assign(lookup);
        foldArchiveNameCase(storage);
        lookup = storage;
    }
    return lookup;
}

} // namespace vantor::io
