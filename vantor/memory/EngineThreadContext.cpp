/*
 * Keeps one heap pointer per thread in a framework thread-local variable. The start hook fills the
 * calling thread's copy, lookups read it and the end hook deletes the heap. Each hook must run on
 * the thread it serves, since it reaches only the caller's copy.
 */
#include "vantor/memory/EngineThreadContext.h"

#include "bkf/ThreadLocal.h"
#include "vantor/memory/ProcessBufferHeap.h"

namespace vantor::core {

namespace {

// The null heap pointer in this image tells initThreadContext that a thread still needs a heap.
const EngineThreadContext g_initialContext{};

// Registered with the framework's thread-local list during static initialisation, before the framework
// makes the keys of the list on the main thread.
struct ContextVariable {
    bkf::ThreadLocalVariable variable;
    ContextVariable() {
        variable.initialValue = &g_initialContext;
        variable.size = sizeof(EngineThreadContext);
        bkf::AddThreadLocal(&variable);
    }
};

ContextVariable g_contextVariable;

} // namespace

EngineThreadContext* getEngineThreadContext() {
    return static_cast<EngineThreadContext*>(g_contextVariable.variable.Get());
}

void initThreadContext(void*) {
    EngineThreadContext* context = getEngineThreadContext();
    if (context != nullptr && context->processBufferHeap == nullptr) {
        context->processBufferHeap = new ProcessBufferHeap(0, true);
    }
}

void releaseThreadContext(void*) {
    EngineThreadContext* context = getEngineThreadContext();
    if (context != nullptr && context->processBufferHeap != nullptr) {
        delete context->processBufferHeap;
        // Cleared so that a repeated call deletes nothing and initThreadContext can make a new
        // heap.
        context->processBufferHeap = nullptr;
    }
}

ProcessBufferHeap* getProcessBufferHeap() {
    EngineThreadContext* context = getEngineThreadContext();
    return context != nullptr ? context->processBufferHeap : nullptr;
}

} // namespace vantor::core
