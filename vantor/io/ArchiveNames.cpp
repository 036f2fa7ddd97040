#include "vantor/io/ArchiveNames.h"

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

core::stringc archiveLookupName(const char* name, bool ignoreCase, bool ignorePaths) {
    core::stringc lookup = name != nullptr ? name : "";
    if (ignoreCase) {
        foldArchiveNameCase(lookup);
    }
    if (ignorePaths) {
        const std::size_t separator = lookup.find_last_of("/\\");
        if (separator != core::stringc::npos) {
            lookup.erase(0, separator + 1);
        }
    }
    return lookup;
}

} // namespace vantor::io
