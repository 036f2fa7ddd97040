#include "vantor/collada/IParametricController1d.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantor::collada {

namespace ap = anim_pack;

namespace {

constexpr float kEpsilon = 1.1920929e-7f;

// A bucket index inside [0, n]; NaN goes to 0.
int32_t clampBucket(float value, int32_t n) {
    if (!(value >= 0)) {
        return 0;
    }
    return value >= static_cast<float>(n) ? n : static_cast<int32_t>(value);
}

} // namespace

IParametricController1d::IParametricController1d(const TResRef<ap::SController>& record,
                                                 const std::vector<SClipReference>& clipReferences)
    : IParametricController(record) {
    const TResRef<ap::SController1DData> data = record.get(ap::SController::data).as<ap::SController1DData>();
    const TResRef<ap::SAxes> axes = data.get(ap::SController1DData::axes);
    TResTableRef<ap::SVertex1D> vertices;
    TResTableRef<ap::SSegment1D> segments;
    if (!data || !axes || !readWholeTable(data, ap::SController1DData::vertices, vertices) ||
        !readWholeTable(data, ap::SController1DData::segments, segments)) {
        fail("its data does not lie in the database");
        return;
    }
    const auto u = axes.get(ap::SAxes::u);
    const auto v = axes.get(ap::SAxes::v);
    m_storedU = {u[0], u[1], u[2]};
    m_storedV = {v[0], v[1], v[2]};
    for (int32_t i = 0; i < vertices.size(); ++i) {
        SClipReference clip;
        if (!lookUpClip(clipReferences, vertices[i].get(ap::SVertex1D::clipReference), clip)) {
            fail("a vertex names a clip reference outside the package's table");
            return;
        }
        const auto position = vertices[i].get(ap::SVertex1D::position);
        m_vertices.push_back({clip.libraryIndex, clip.clipIndex, {position[0], position[1], position[2]},
                              vertices[i].get(ap::SVertex1D::parameter)});
    }
    for (int32_t i = 0; i < segments.size(); ++i) {
        const uint16_t first = segments[i].get(ap::SSegment1D::first);
        const uint16_t second = segments[i].get(ap::SSegment1D::second);
        if (first >= m_vertices.size() || second >= m_vertices.size()) {
            fail("a segment names a vertex outside the table");
            return;
        }
        addSegment(first, second);
    }
}

void IParametricController1d::addSegment(uint16_t first, uint16_t second) {
    m_tableBuilt = false;
    if (first >= m_vertices.size() || second >= m_vertices.size()) {
        return;
    }
    const uint32_t key = first | (uint32_t{second} << 16);
    if (m_segmentKeys.count(key) != 0) {
        return;
    }
    const float p0 = m_vertices[first].parameter;
    const float p1 = m_vertices[second].parameter;
    // Equal parameters would give an infinite weight: such a segment holds no parameter.
    if (p0 == p1) {
        return;
    }
    const float inverseLength = p1 >= p0 ? 1 / (p1 - p0) : 1 / (p1 + 1 - p0);
    m_segments.push_back({first, second, inverseLength});
    m_segmentKeys.insert(key);
}

namespace {

// Whether every parameter that lands in bucket k of n (by truncating parameter x n, with parameters below 0
// in bucket 0 and above 1 in bucket n) lies on the segment from f to e, so that no later segment of the
// bucket is ever reached. The bucket's bounds are widened by a margin larger than the rounding of the
// product, so a segment only counts when it holds the bucket with room to spare.
bool coversBucket(float f, float e, int32_t k, int32_t n) {
    constexpr double kMargin = 1e-6;
    const double low = k == 0 ? -HUGE_VAL : static_cast<double>(k) / n - kMargin;
    const double high = k == n ? HUGE_VAL : static_cast<double>(k + 1) / n + kMargin;
    if (e >= f) {
        return f <= low && e >= high;
    }
    // A wrapping segment holds everything from f up and everything up to e.
    return f <= low || e >= high;
}

} // namespace

void IParametricController1d::buildTable() const {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(4 * m_segments.size(), kMaxBuckets));
    m_bucketCount = n;
    m_table.assign(static_cast<size_t>(n) + 1, {});
    // A bucket stops taking segments once one of them holds all of it: a lookup takes the first segment of
    // the bucket that holds the parameter, so later ones are never reached. This keeps the table near
    // linear in the segments where overlapping ones (damaged data: each can span every bucket) would
    // otherwise make it segments x buckets large. nextOpen jumps over runs of full buckets.
    std::vector<int32_t> nextOpen(static_cast<size_t>(n) + 2);
    for (int32_t k = 0; k <= n + 1; ++k) {
        nextOpen[static_cast<size_t>(k)] = k;
    }
    const auto firstOpenFrom = [&](int32_t k) {
        int32_t root = k;
        while (nextOpen[static_cast<size_t>(root)] != root) {
            root = nextOpen[static_cast<size_t>(root)];
        }
        while (nextOpen[static_cast<size_t>(k)] != root) {
            k = std::exchange(nextOpen[static_cast<size_t>(k)], root);
        }
        return root;
    };
    const auto addTo = [&](uint32_t segment, int32_t from, int32_t to, float f, float e) {
        for (int32_t k = firstOpenFrom(from); k <= to; k = firstOpenFrom(k + 1)) {
            m_table[static_cast<size_t>(k)].push_back(segment);
            if (coversBucket(f, e, k, n)) {
                nextOpen[static_cast<size_t>(k)] = k + 1;
            }
        }
    };
    for (uint32_t i = 0; i < m_segments.size(); ++i) {
        const float b = m_vertices[m_segments[i].first].parameter;
        const float d = m_vertices[m_segments[i].second].parameter;
        const int32_t s = clampBucket(static_cast<float>(n) * (b - kEpsilon), n);
        const int32_t t = clampBucket(static_cast<float>(n) * (d + kEpsilon), n);
        if (b > d) {
            // The segment wraps past 1.
            addTo(i, s, n - 1, b, d);
            addTo(i, 0, t, b, d);
        } else {
            addTo(i, s, t, b, d);
        }
    }
    m_tableBuilt = true;
}

size_t IParametricController1d::getTableEntryCount() const {
    getBucketCount();
    size_t entries = 0;
    for (const std::vector<uint32_t>& bucket : m_table) {
        entries += bucket.size();
    }
    return entries;
}

int32_t IParametricController1d::getBucketCount() const {
    if (!m_tableBuilt) {
        buildTable();
    }
    return m_bucketCount;
}

uint32_t IParametricController1d::getClipWeights(const core::vector3df& input, SWeightedClip* out) const {
    const float x = toParameter(input);
    if (getBucketCount() == 0) {
        return 0;
    }
    for (const uint32_t index : m_table[clampBucket(x * static_cast<float>(m_bucketCount), m_bucketCount)]) {
        const SSegment& segment = m_segments[index];
        const float f = m_vertices[segment.first].parameter;
        const float e = m_vertices[segment.second].parameter;
        if (e >= f && (x < f || x > e)) {
            continue;
        }
        float c = 0;
        float d = 0;
        if (x >= f) {
            d = (x - f) * segment.inverseLength;
            c = 1 - d;
        } else if (x <= e) {
            c = (e - x) * segment.inverseLength;
            d = 1 - c;
        } else {
            continue;
        }
        const SVertex& first = m_vertices[segment.first];
        const SVertex& second = m_vertices[segment.second];
        out[0] = {first.libraryIndex, first.clipIndex, c};
        out[1] = {second.libraryIndex, second.clipIndex, d};
        return 2;
    }
    return 0;
}

bool IParametricController1d::sampleParameter(core::vector3df& out, const SParametricSamplingContext& context) const {
    return sampleMarker(context, false, out);
}

} // namespace vantor::collada
