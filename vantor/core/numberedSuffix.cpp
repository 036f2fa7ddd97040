/*
 * Draws numbers from one atomic counter shared by all threads and writes each as fixed-width
 * decimal text.
 */
#include "vantor/core/numberedSuffix.h"

#include <atomic>

namespace vantor::core {

namespace {

std::atomic<uint64_t> g_suffixCount{0};

} // namespace

stringc numberedSuffix(int32_t length) {
    uint64_t number = g_suffixCount.fetch_add(1, std::memory_order_relaxed) + 1;
    stringc text;
    // A number is used up even here.
    if (length <= 0) {
        return text;
    }
    text.append(static_cast<std::size_t>(length), '0');
    // Filled from the right: 123 at length 2 gives "23".
    for (int32_t i = length - 1; i >= 0 && number != 0; --i, number /= 10) {
        text[static_cast<std::size_t>(i)] = static_cast<char>('0' + number % 10);
    }
    return text;
}

} // namespace vantor::core
