#include "vantor/core/CBoundingBoxPool.h"

#include <boost/pool/pool.hpp>

#include <new>

namespace vantor::core {

namespace {

boost::pool<>& BoundingBoxPoolStorage() {
    // Blocks of 256 boxes; the pool's memory lives as long as the program.
    static boost::pool<> pool(sizeof(aabbox3df), 256);
    return pool;
}

} // namespace

aabbox3df* CBoundingBoxPool::allocate() {
    void* block = BoundingBoxPoolStorage().malloc();
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return new (block) aabbox3df(aabbox3df::empty());
}

void CBoundingBoxPool::release(aabbox3df* box) {
    if (box != nullptr) {
        box->~aabbox3df();
        BoundingBoxPoolStorage().free(box);
    }
}

} // namespace vantor::core
