/*
 * Resolves a setting's name to a typed address by scanning a model's table linearly.
 */
#include "vantor/ps/PParameter.h"

#include <cstring>

namespace vantor::ps {

SParameterRef findParameter(std::span<const SParameterInfo> table, void* block, const char* name) {
    if (name == nullptr) {
        return {};
    }
    for (const SParameterInfo& info : table) {
        if (std::strcmp(info.name, name) == 0) {
            // Offsets count bytes, so block must be the struct the table describes.
            return {static_cast<char*>(block) + info.offset, info.type};
        }
    }
    return {};
}

} // namespace vantor::ps
