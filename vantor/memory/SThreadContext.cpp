#include "vantor/memory/SThreadContext.h"

#include "bkf/ThreadLocal.h"
#include "vantor/memory/ProcessBufferHeap.h"

namespace vantor::core {

namespace {

const SThreadContext g_initialContext{nullptr, nullptr, 0xFFFF};

// Registered with the framework's thread-local list during static initialisation, before the framework
// makes the keys of the list on the main thread. The program has exactly one.
struct ContextVariable {
    bkf::ThreadLocalVariable variable;
    ContextVariable() {
        variable.initialValue = &g_initialContext;
        variable.size = sizeof(SThreadContext);
        bkf::AddThreadLocal(&variable);
    }
};

ContextVariable g_contextVariable;

} // namespace

SThreadContext* getThreadContext() {
    return static_cast<SThreadContext*>(g_contextVariable.variable.Get());
}

void setUpThreadContext(void*) {
    SThreadContext* context = getThreadContext();
    if (context != nullptr && context->processBufferHeap == nullptr) {
        context->processBufferHeap = new ProcessBufferHeap(0, true);
    }
}

void tearDownThreadContext(void*) {
    SThreadContext* context = getThreadContext();
    if (context != nullptr && context->processBufferHeap != nullptr) {
        delete context->processBufferHeap;
        context->processBufferHeap = nullptr;
    }
}

ProcessBufferHeap* getProcessBufferHeap() {
    SThreadContext* context = getThreadContext();
    return context != nullptr ? context->processBufferHeap : nullptr;
}

} // namespace vantor::core
