#pragma once

#include "vantor/video/CNullDriver.h"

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

protected:
    // The screen framebuffer takes the parent's screen size.
    explicit IBatchDriver(IVideoDriver& parent);

private:
    IVideoDriver& m_parent;
};

} // namespace vantor::video
