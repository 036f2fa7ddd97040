// The rotation work of animation blending against GLM on the same data: a million spherical interpolations
// (vantor::core::quaternion::slerp, what rotation tracks and blends call) and a million additive blends of
// three weighted rotations (vantor::collada::blendQuaternions against GLM's axis and angle functions). GLM is
// also the oracle: each comparison first checks that both give the same rotations within 1e-5, and stops
// with an error when they do not.
#include "vantor/collada/blendQuaternions.h"
#include "vantor/core/quaternion.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace vesk::bench::animation {
namespace {

using vantor::core::quaternion;

constexpr int kCalls = 1'000'000;
constexpr int kData = 4096;
constexpr int kBlended = 3;

quaternion toVantor(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}

// Unit rotations with w >= 0 (where glm::angle is 2 acos w), pairs far enough apart that both slerps take the
// spherical path, fractions in [0, 1] and blend weights in [0, 1] with every fourth weight exactly 1.
struct Inputs {
    std::vector<glm::quat> glmRotations;
    std::vector<quaternion> rotations;
    std::vector<float> fractions;
    std::vector<float> weights;
    Inputs() {
        std::mt19937 engine(80);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        std::uniform_real_distribution<float> share(0.0f, 1.0f);
        while (static_cast<int>(glmRotations.size()) < kData + kBlended) {
            glm::quat q = glm::normalize(glm::quat(unit(engine), unit(engine), unit(engine), unit(engine)));
            if (q.w < 0.0f) {
                q = -q;
            }
            if (!glmRotations.empty() && 1.0f - std::fabs(glm::dot(glmRotations.back(), q)) < 0.05f) {
                continue;
            }
            glmRotations.push_back(q);
            rotations.push_back(toVantor(q));
        }
        for (int i = 0; i < kData + kBlended; ++i) {
            fractions.push_back(share(engine));
            weights.push_back(i % 4 == 0 ? 1.0f : share(engine));
        }
    }
};

const Inputs& inputs() {
    static const Inputs instance;
    return instance;
}

// Each weighted rotation by GLM's axis and angle, multiplied in; the first becomes the result as it is (the
// identity times it is it), as blendQuaternions does.
glm::quat glmBlend(const glm::quat* rotations, const float* weights, int count) {
    glm::quat result(1, 0, 0, 0);
    for (int i = 0; i < count; ++i) {
        const glm::quat factor =
            weights[i] == 1.0f ? rotations[i]
                               : glm::angleAxis(glm::angle(rotations[i]) * weights[i], glm::axis(rotations[i]));
        result = i == 0 ? factor : result * factor;
    }
    return result;
}

bool near(const quaternion& ours, const glm::quat& theirs) {
    return std::fabs(ours.X - theirs.x) <= 1e-5f && std::fabs(ours.Y - theirs.y) <= 1e-5f &&
           std::fabs(ours.Z - theirs.z) <= 1e-5f && std::fabs(ours.W - theirs.w) <= 1e-5f;
}

// The same rotation: q and -q rotate alike, and the two slerps take the short arc by negating different ends.
bool sameRotation(const quaternion& ours, const glm::quat& theirs) {
    return near(ours, theirs) || near(ours, -theirs);
}

bool slerpsAgree() {
    const Inputs& in = inputs();
    for (int i = 0; i < kData; ++i) {
        quaternion ours;
        ours.slerp(in.rotations[i], in.rotations[i + 1], in.fractions[i]);
        if (!sameRotation(ours, glm::slerp(in.glmRotations[i], in.glmRotations[i + 1], in.fractions[i]))) {
            return false;
        }
    }
    return true;
}

bool blendsAgree() {
    const Inputs& in = inputs();
    for (int i = 0; i < kData; ++i) {
        quaternion ours;
        vantor::collada::blendQuaternions(&in.rotations[i], &in.weights[i], kBlended, ours);
        if (!near(ours, glmBlend(&in.glmRotations[i], &in.weights[i], kBlended))) {
            return false;
        }
    }
    return true;
}

void BM_AnimationSlerp_Vantor(benchmark::State& state) {
    if (!slerpsAgree()) {
        state.SkipWithError("vantor::core::quaternion::slerp differs from glm::slerp by more than 1e-5");
        return;
    }
    const Inputs& in = inputs();
    for (auto _ : state) {
        for (int call = 0; call < kCalls; ++call) {
            const int i = call % kData;
            quaternion q;
            q.slerp(in.rotations[i], in.rotations[i + 1], in.fractions[i]);
            benchmark::DoNotOptimize(q);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_AnimationSlerp_Vantor)->Unit(benchmark::kMillisecond);

void BM_AnimationSlerp_GLM(benchmark::State& state) {
    const Inputs& in = inputs();
    for (auto _ : state) {
        for (int call = 0; call < kCalls; ++call) {
            const int i = call % kData;
            glm::quat q = glm::slerp(in.glmRotations[i], in.glmRotations[i + 1], in.fractions[i]);
            benchmark::DoNotOptimize(q);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_AnimationSlerp_GLM)->Unit(benchmark::kMillisecond);

void BM_BlendQuaternions_Vantor(benchmark::State& state) {
    if (!blendsAgree()) {
        state.SkipWithError("blendQuaternions differs from GLM's axis and angle steps by more than 1e-5");
        return;
    }
    const Inputs& in = inputs();
    for (auto _ : state) {
        for (int call = 0; call < kCalls; ++call) {
            const int i = call % kData;
            quaternion q;
            vantor::collada::blendQuaternions(&in.rotations[i], &in.weights[i], kBlended, q);
            benchmark::DoNotOptimize(q);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_BlendQuaternions_Vantor)->Unit(benchmark::kMillisecond);

void BM_BlendQuaternions_GLM(benchmark::State& state) {
    const Inputs& in = inputs();
    for (auto _ : state) {
        for (int call = 0; call < kCalls; ++call) {
            const int i = call % kData;
            glm::quat q = glmBlend(&in.glmRotations[i], &in.weights[i], kBlended);
            benchmark::DoNotOptimize(q);
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_BlendQuaternions_GLM)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vesk::bench::animation
