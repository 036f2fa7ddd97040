/*
 * Builds the table inside a function-local static, so concurrent first callers still load it only
 * once.
 */
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"

namespace vantor::video::detail {

SGLFunctions& CFixedGLFunctionPointerSet::functions() {
    static SGLFunctions loaded = [] {
        SGLFunctions table;
        table.load(kFixedFunction);
        return table;
    }();
    return loaded;
}

} // namespace vantor::video::detail
