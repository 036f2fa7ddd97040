// The engine's matrix and quaternion operations against GLM doing the same work in the same run.
#include "vantor/core/CMatrix4.h"
#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/core/quaternion.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <random>
#include <vector>

namespace vesk::bench::matrix {
namespace {

using vantor::core::matrix4;
using vantor::core::quaternion;

// Times four operations, the product of two transforms, the inverse, matrix to quaternion and
// slerp, each as a pair of benchmarks with one half for the engine and one for GLM. Both halves of
// a pair walk the same precomputed inputs in the same order and pay for the same index arithmetic,
// so they can be compared directly. The constant is both the number of inputs and the point where
// the index wraps.
constexpr int kCount = 1024;

struct Inputs {
    std::vector<matrix4> matrices;
    std::vector<glm::mat4> glmMatrices;
    std::vector<quaternion> quaternions;
    std::vector<glm::quat> glmQuaternions;
    Inputs() {
        std::mt19937 engine(5);
        std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
        for (int i = 0; i < kCount; ++i) {
            quaternion q(uniform(engine), uniform(engine), uniform(engine), uniform(engine));
            // The matrix below is a pure rotation only for a unit quaternion, and slerp expects
            // unit operands too.
            q.normalize();
            quaternions.push_back(q);
            // GLM's constructor takes w first. The components are copied from q, not drawn again,
            // so both libraries work on the same rotation.
            glmQuaternions.emplace_back(q.W, q.X, q.Y, q.Z);
            matrix4 m;
            m.setRotationFromQuaternion(q);
            m.setTranslation({uniform(engine) * 10, uniform(engine) * 10, uniform(engine) * 10});
            matrices.push_back(m);
            // make_mat4 copies sixteen floats in memory order, so this has to follow the rotation
            // and translation calls to hold the same elements.
            glmMatrices.push_back(glm::make_mat4(m.M));
        }
    }
};

const Inputs& inputs() {
    // Built on the first call and kept until exit. The benchmarks call this before their loops,
    // which keeps the construction out of the timing.
    static const Inputs instance;
    return instance;
}

void BM_WorldProduct_Vantor(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        // Neighbours are multiplied; at i = 1023 the second index wraps to 0 and stays inside the
        // vector.
        matrix4 out = matrix4::affineProduct(in.matrices[i], in.matrices[(i + 1) % kCount]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_WorldProduct_Vantor);

void BM_WorldProduct_GLM(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        glm::mat4 out = in.glmMatrices[i] * in.glmMatrices[(i + 1) % kCount];
        benchmark::DoNotOptimize(out);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_WorldProduct_GLM);

void BM_Inverse_Vantor(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        matrix4 out;
        // Both the returned value and the matrix filled in are kept alive, or the compiler could
        // drop the work.
        benchmark::DoNotOptimize(in.matrices[i].getInverse(out));
        benchmark::DoNotOptimize(out);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Inverse_Vantor);

void BM_Inverse_GLM(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        // This is GLM's general 4x4 inverse, which makes no use of the matrices being rigid
        // transforms.
        glm::mat4 out = glm::inverse(in.glmMatrices[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Inverse_GLM);

void BM_MatrixToQuaternion_Vantor(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        quaternion q;
        benchmark::DoNotOptimize(QuaternionFromMatrix(q, in.matrices[i]));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_MatrixToQuaternion_Vantor);

void BM_MatrixToQuaternion_GLM(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        glm::quat q = glm::quat_cast(in.glmMatrices[i]);
        benchmark::DoNotOptimize(q);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_MatrixToQuaternion_GLM);

void BM_Slerp_Vantor(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        quaternion q;
        benchmark::DoNotOptimize(q.slerp(in.quaternions[i], in.quaternions[(i + 1) % kCount], 0.3f));
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Slerp_Vantor);

void BM_Slerp_GLM(benchmark::State& state) {
    const Inputs& in = inputs();
    int i = 0;
    for (auto _ : state) {
        // glm::slerp negates one operand when the dot product is negative, to go the shorter way
        // round; random neighbours exercise both cases.
        glm::quat q = glm::slerp(in.glmQuaternions[i], in.glmQuaternions[(i + 1) % kCount], 0.3f);
        benchmark::DoNotOptimize(q);
        i = (i + 1) % kCount;
    }
}
BENCHMARK(BM_Slerp_GLM);

} // namespace
} // namespace vesk::bench::matrix
