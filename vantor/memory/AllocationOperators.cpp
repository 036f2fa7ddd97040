// The program's global allocation operators: every form of new and delete goes through the engine's
// allocation entry points. This file is built as an object library that every executable links directly
// (an operator new inside a static archive is never pulled in, since the standard library defines one).
//
// Plain and array new answer zero-filled memory and never throw: when the heap refuses, the program ends
// with a message. The nothrow forms answer null instead. Over-aligned types take zero-filled memory from
// an aligned system allocation; VantorFree gives it back to the heap like any block outside the pools.
//
// A block of n bytes from the pools is aligned for every type of that size (to the largest power of two
// dividing n, up to 16). A zero-byte request may hold an empty array of any type, so it asks for
// __STDCPP_DEFAULT_NEW_ALIGNMENT__ bytes: the pools' 4-byte blocks, which serve VantorAlloc(0), are not
// aligned for an empty array of doubles or vectors.

#include "vantor/memory/VantorAlloc.h"

#include <cstddef>
#include <new>

namespace {

inline std::size_t operatorNewRequestSize(std::size_t size) {
    return size != 0 ? size : __STDCPP_DEFAULT_NEW_ALIGNMENT__;
}

} // namespace

void* operator new(std::size_t size) {
    return VantorAlloc(operatorNewRequestSize(size), vantor::memory::EMH_DEFAULT);
}
void* operator new[](std::size_t size) {
    return VantorAlloc(operatorNewRequestSize(size), vantor::memory::EMH_DEFAULT);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return vantor::memory::tryVantorAlloc(operatorNewRequestSize(size));
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return vantor::memory::tryVantorAlloc(operatorNewRequestSize(size));
}

void* operator new(std::size_t size, std::align_val_t alignment) {
    return vantor::memory::allocateAligned(size, static_cast<std::size_t>(alignment), true);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return vantor::memory::allocateAligned(size, static_cast<std::size_t>(alignment), true);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return vantor::memory::allocateAligned(size, static_cast<std::size_t>(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return vantor::memory::allocateAligned(size, static_cast<std::size_t>(alignment), false);
}

void operator delete(void* pointer) noexcept {
    VantorFree(pointer);
}
void operator delete[](void* pointer) noexcept {
    VantorFree(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
    VantorFree(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
    VantorFree(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept {
    VantorFree(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept {
    VantorFree(pointer);
}

void operator delete(void* pointer, std::align_val_t) noexcept {
    VantorFree(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept {
    VantorFree(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept {
    VantorFree(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept {
    VantorFree(pointer);
}
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    VantorFree(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept {
    VantorFree(pointer);
}
