#pragma once

#include <cstdint>

namespace bkwt {

// A growable byte buffer. Its capacity grows to the next multiple of the granularity that holds the
// new size (a power of two, at least 4); growing keeps the bytes held.
class MutableData {
public:
    // The granularity is raised to the next power of two, at least 4.
    explicit MutableData(unsigned granularity);
    // Frees the bytes; size and capacity become 0.
    virtual ~MutableData();
    MutableData(const MutableData&) = delete;
    MutableData& operator=(const MutableData&) = delete;

    // False for missing bytes, a count of 0, a size that would overflow, or memory that cannot be found
    // (the buffer is then as it was).
    bool Append(const void* bytes, unsigned count);
    // Sets the size, growing the capacity when needed (false, and nothing changed, when it cannot).
    bool Resize(unsigned size);
    // The bytes (null before the first growth) and the size; always true.
    bool GetData(const uint8_t*& bytes, unsigned& size) const;

    unsigned GetSize() const { return m_size; }
    unsigned GetCapacity() const { return m_capacity; }
    unsigned GetGranularity() const { return m_granularity; }

private:
    bool Reserve(unsigned size);

    unsigned m_size = 0;
    unsigned m_capacity = 0;
    unsigned m_granularity = 4;
    uint8_t* m_bytes = nullptr;
};

} // namespace bkwt
