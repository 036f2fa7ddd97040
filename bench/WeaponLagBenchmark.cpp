// A frame of the first-person weapon's lag behind a turning view (the weapon manager's own step: the lag
// interpolation and the bound on its angle) and the camera blend toward the view, against the same frame
// written with GLM's quaternions on the same rotations.
#include "Player/CWeaponManager.h"

#include "vantor/core/quaternion.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <random>
#include <vector>

namespace vesk::bench::weaponlag {
namespace {

using vantor::core::quaternion;

constexpr int kCount = 1024;
constexpr int kFrameMs = 33;
constexpr float kBlend = 0.3f;
constexpr float kLimit = 7.2f * 0.0174533f;

// Views of a player turning a few degrees a frame about a wandering axis.
struct Views {
    std::vector<quaternion> views;
    std::vector<glm::quat> glmViews;
    Views() {
        std::mt19937 engine(9);
        std::uniform_real_distribution<float> uniform(-0.08f, 0.08f);
        quaternion q;
        for (int i = 0; i < kCount; ++i) {
            const quaternion step = quaternion(uniform(engine), uniform(engine), uniform(engine) * 3.0f, 1.0f).normalize();
            q = (step * q).normalize();
            views.push_back(q);
            glmViews.emplace_back(q.W, q.X, q.Y, q.Z);
        }
    }
};

const Views& views() {
    static const Views v;
    return v;
}

void BM_WeaponLagFrame_Vantor(benchmark::State& state) {
    const Views& in = views();
    CWeaponManager manager;
    quaternion camera;
    int i = 0;
    for (auto _ : state) {
        manager.UpdateWeaponLag(kFrameMs, in.views[i], true);
        camera.slerp(camera, in.views[i], kBlend);
        benchmark::DoNotOptimize(manager.GetLagRotation());
        benchmark::DoNotOptimize(camera);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_WeaponLagFrame_Vantor);

// The same frame with GLM: the lag factor's step, its slerp back from the target toward the start, the bound
// on the angle to the view, and the camera's slerp.
void BM_WeaponLagFrame_GLM(benchmark::State& state) {
    const Views& in = views();
    glm::quat current(1.0f, 0.0f, 0.0f, 0.0f);
    glm::quat start = current;
    glm::quat target = current;
    glm::quat camera = current;
    float factor = 0.0f;
    int i = 0;
    for (auto _ : state) {
        const glm::quat& view = in.glmViews[i];
        if (factor > 0.0f) {
            factor -= kFrameMs * 0.012f;
            current = factor > 0.0f ? glm::slerp(target, start, factor) : target;
        }
        const glm::quat r = view * glm::conjugate(current);
        const float alpha = 2.0f * std::acos(glm::clamp(r.w, -1.0f, 1.0f));
        const glm::vec3 axis(r.x, r.y, r.z);
        if (glm::length(axis) >= 0.000001f && alpha <= glm::pi<float>() && alpha > kLimit) {
            current = glm::angleAxis(-kLimit, glm::normalize(axis)) * view;
        } else if (glm::length(axis) >= 0.000001f && alpha > glm::pi<float>() &&
                   alpha < 2.0f * glm::pi<float>() - kLimit) {
            current = glm::angleAxis(kLimit, glm::normalize(axis)) * view;
        }
        start = current;
        target = view;
        factor = 1.0f;
        camera = glm::slerp(camera, view, kBlend);
        benchmark::DoNotOptimize(current);
        benchmark::DoNotOptimize(camera);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_WeaponLagFrame_GLM);

} // namespace
} // namespace vesk::bench::weaponlag
