/*
 * Builds the table that the header's inline functions() keeps in its static.
 */
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

namespace vantor::video::detail {

SGLFunctions CProgrammableGLFunctionPointerSet::load() {
    SGLFunctions table;
    table.load(kFixedFunction);
    return table;
}

} // namespace vantor::video::detail
