#pragma once

namespace vantor::video {
class CMaterial;
class IBatchDriver;
} // namespace vantor::video

namespace vantor::scene {

class CAppendMeshBuffer;
struct SCompileInfo;

// The batch-compiling driver's listeners; none of them is owned by the driver.

// A batch is about to receive its first segment, drawn with the batch material.
class IStartOfBatchCallback {
public:
    virtual void onStartOfBatch(video::CMaterial* batchMaterial) = 0;

protected:
    ~IStartOfBatchCallback() = default;
};

// A filled batch is handed on. The buffer is emptied and reused after the call, and the batch material is
// refreshed for later batches, so the listener copies what it keeps.
class IEndOfBatchCallback {
public:
    virtual void onEndOfBatch(CAppendMeshBuffer& buffer, video::CMaterial* batchMaterial) = 0;

protected:
    ~IEndOfBatchCallback() = default;
};

// A segment (a whole draw or one cluster of it) was appended to the current batch. The listener may set the
// record's flags and extra data for whoever passed the record on.
class ISegmentCompileCallback {
public:
    virtual void onSegmentCompiled(SCompileInfo& segment) = 0;

protected:
    ~ISegmentCompileCallback() = default;
};

// Whether a draw is cut into clusters (true) or appended whole (false).
class ISegmentFilter {
public:
    virtual bool acceptSegment(const SCompileInfo& segment) = 0;

protected:
    ~ISegmentFilter() = default;
};

// What turns a compile run into a mesh: the three listeners of the batch driver it owns, and the step that
// builds the mesh once the scene manager has drawn the nodes through that driver (CSceneManager::compileBatches).
class IBatchCompiler : public ISegmentCompileCallback, public IEndOfBatchCallback, public IStartOfBatchCallback {
public:
    virtual ~IBatchCompiler() = default;
    virtual void postProcess() = 0;
    virtual video::IBatchDriver* getBatchDriver() = 0;
};

} // namespace vantor::scene
