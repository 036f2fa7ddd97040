#pragma once

#include "vantor/collada/IParametricController.h"

#include <memory>
#include <set>

namespace vantor::collada {

// A controller over a 1-D parameter in [0, 1]: vertices (clips) placed at parameters and joined by segments,
// which may wrap past 1. A bucket table over [0, 1] lists the segments that may hold each parameter.
class IParametricController1d : public IParametricController {
public:
    struct SVertex {
        int32_t libraryIndex = 0;
        int32_t clipIndex = 0;
        core::vector3df position;
        float parameter = 0;
    };
    struct SSegment {
        uint16_t first = 0;
        uint16_t second = 0;
        float inverseLength = 0;
    };
    // The most buckets of the lookup table (plus one).
    static constexpr int32_t kMaxBuckets = 1024;

    uint32_t getClipWeights(const core::vector3df& input, SWeightedClip* out) const override;

    virtual void fromParameter(core::vector3df& out, float parameter) const = 0;
    virtual float toParameter(const core::vector3df& v) const = 0;
    // The marker's position with the context's current blend (the circular kind: its direction).
    virtual bool sampleParameter(core::vector3df& out, const SParametricSamplingContext& context) const;

    // Joins two vertices; the same ordered pair is kept once, and a pair whose parameters are equal not at all.
    void addSegment(uint16_t first, uint16_t second);

    uint32_t getSegmentCount() const { return static_cast<uint32_t>(m_segments.size()); }
    // The number of buckets (the table holds one more), building the table when needed.
    int32_t getBucketCount() const;
    // The segment entries of all buckets together, building the table when needed.
    size_t getTableEntryCount() const;

protected:
    IParametricController1d(const TResRef<anim_pack::SController>& record,
                            const std::vector<SClipReference>& clipReferences);

    core::vector3df m_storedU;
    core::vector3df m_storedV;

private:
    void buildTable() const;

    // The table is built at the first query after a change.
    mutable bool m_tableBuilt = false;
    std::vector<SVertex> m_vertices;
    std::vector<SSegment> m_segments;
    std::set<uint32_t> m_segmentKeys;
    // N + 1 buckets of segment indices.
    mutable std::vector<std::vector<uint32_t>> m_table;
    mutable int32_t m_bucketCount = 0;
};

} // namespace vantor::collada
