#pragma once

#include "vantor/video/CBatchingPolicy.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/IShader.h"

#include <vector>

namespace vantor::scene {
class IEndOfBatchCallback;
class ISegmentCompileCallback;
class ISegmentFilter;
class IStartOfBatchCallback;
struct SCompileInfo;
} // namespace vantor::scene

namespace vantor::video {

// A device-less driver that collects geometry into batches with the shading of a real driver, its parent:
// it uses the parent's global parameters and default light (the parent must outlive it) and has placeholder
// shaders of its own. The scene's batch-compiling driver implements the batch operations.
class IBatchDriver : public CNullDriver {
public:
    ~IBatchDriver() override;

    // The callbacks and the filter are not owned.
    virtual void setStartOfBatchCallback(scene::IStartOfBatchCallback* callback) = 0;
    virtual void setEndOfBatchCallback(scene::IEndOfBatchCallback* callback) = 0;
    virtual void setSegmentCompileCallback(scene::ISegmentCompileCallback* callback) = 0;
    virtual void setSegmentFilter(scene::ISegmentFilter* filter) = 0;
    // Compiles a recorded draw.
    virtual void compileSegment(const scene::SCompileInfo& record) = 0;

    IVideoDriver& getParent() const { return m_parent; }

    // A policy of this driver's own for the shader (made by the shader's manager on first use): the parent may
    // hold a batch of the same shader open with the policy its manager keeps, whose batch material this
    // driver's batches must not change.
    Ptr<CBatchingPolicy> getBatchingPolicy(IShader& shader) override;

protected:
    // The screen framebuffer takes the parent's screen size.
    explicit IBatchDriver(IVideoDriver& parent);

private:
    struct SShaderPolicy {
        Ptr<IShader> shader; // held: a policy does not keep its shader
        Ptr<CBatchingPolicy> policy;
    };

    IVideoDriver& m_parent;
    std::vector<SShaderPolicy> m_policies;
};

} // namespace vantor::video
