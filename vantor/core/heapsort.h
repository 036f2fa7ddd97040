#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vantor::core {

// Sinks the element at position element of the heap array[0, max) until both its children are not
// greater than it (a max-heap by the order less).
template <class T, class Less> void heapsink(T* array, std::ptrdiff_t element, std::ptrdiff_t max, Less&& less) {
    while ((element << 1) + 1 < max) {
        std::ptrdiff_t child = (element << 1) + 1;
        if (child + 1 < max && less(array[child], array[child + 1])) {
            ++child;
        }
        if (!less(array[element], array[child])) {
            return;
        }
        using std::swap;
        swap(array[child], array[element]);
        element = child;
    }
}

template <class T> void heapsink(T* array, std::ptrdiff_t element, std::ptrdiff_t max) {
    heapsink(array, element, max, [](const T& a, const T& b) { return a < b; });
}

// Sorts the array in place, ascending by the order less, without allocating. Not stable: equal elements
// end in no defined order.
template <class T, class Less> void heapsort(T* array, std::ptrdiff_t size, Less&& less) {
    for (std::ptrdiff_t i = size / 2 - 1; i >= 0; --i) {
        heapsink(array, i, size, less);
    }
    for (std::ptrdiff_t i = size - 1; i > 0; --i) {
        using std::swap;
        swap(array[0], array[i]);
        heapsink(array, 0, i, less);
    }
}

// The same by the elements' operator<.
template <class T> void heapsort(T* array, std::ptrdiff_t size) {
    heapsort(array, size, [](const T& a, const T& b) { return a < b; });
}

template <class T, class A, class Less> void heapsort(std::vector<T, A>& elements, Less&& less) {
    heapsort(elements.data(), static_cast<std::ptrdiff_t>(elements.size()), less);
}

template <class T, class A> void heapsort(std::vector<T, A>& elements) {
    heapsort(elements.data(), static_cast<std::ptrdiff_t>(elements.size()));
}

// The index of an element equal to the key in a vector sorted by operator<, or -1. The first element
// not less than the key is found (lower bound); it is the answer when the key is not less than it
// either. The key may be of another type when both orders between it and the elements exist.
template <class T, class A, class K> int32_t binary_search(const std::vector<T, A>& elements, const K& key) {
    std::size_t low = 0;
    std::size_t high = elements.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (elements[middle] < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < elements.size() && !(key < elements[low])) {
        return static_cast<int32_t>(low);
    }
    return -1;
}

} // namespace vantor::core
