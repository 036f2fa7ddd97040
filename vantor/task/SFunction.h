#pragma once

#include "vantor/task/CTaskFreeList.h"

#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vantor::task {

// A callable made for one deferred call, owned by the task that runs it. Objects live in blocks of the
// task free list.
struct SFunction {
    SFunction() = default;
    SFunction(const SFunction&) = delete;
    SFunction& operator=(const SFunction&) = delete;
    virtual ~SFunction() = default;

    virtual void call() = 0;

    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size);
};

// An SFunction around any callable with no arguments (a lambda, or an object, its method and the bound
// arguments, see makeFunction).
template <class Callable> struct SBoundFunction final : SFunction {
    static_assert(sizeof(Callable) + sizeof(void*) <= CTaskFreeList::kBlockSize, "a bound call must fit a task block");

    explicit SBoundFunction(Callable callable) : m_callable(std::move(callable)) {}
    void call() override { m_callable(); }

private:
    Callable m_callable;
};

template <class Callable> SFunction* makeFunction(Callable callable) {
    return new SBoundFunction<std::decay_t<Callable>>(std::move(callable));
}

// Binds a call of object->method(arguments...); the arguments are copied now.
template <class Object, class Method, class... Arguments>
SFunction* makeFunction(Object* object, Method method, Arguments... arguments) {
    return makeFunction([object, method, bound = std::make_tuple(std::move(arguments)...)]() mutable {
        std::apply([object, method](auto&... values) { (object->*method)(values...); }, bound);
    });
}

inline void* SFunction::operator new(std::size_t size) {
    return size <= CTaskFreeList::kBlockSize ? CTaskFreeList::take() : ::operator new(size);
}

inline void SFunction::operator delete(void* block, std::size_t size) {
    if (size <= CTaskFreeList::kBlockSize) {
        CTaskFreeList::give(block);
    } else {
        ::operator delete(block);
    }
}

} // namespace vantor::task
