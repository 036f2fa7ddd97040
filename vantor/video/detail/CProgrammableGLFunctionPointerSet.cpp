#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

namespace vantor::video::detail {

SGLFunctions& CProgrammableGLFunctionPointerSet::functions() {
    static SGLFunctions loaded = [] {
        SGLFunctions table;
        table.load(kFixedFunction);
        return table;
    }();
    return loaded;
}

} // namespace vantor::video::detail
