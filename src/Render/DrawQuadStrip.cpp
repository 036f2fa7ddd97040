/*
 * Draws the strip between two edits of the driver's requested pass state, the second undoing the
 * first.
 */
#include "Render/DrawQuadStrip.h"

#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/detail/renderpass/SRenderState.h"

void DrawQuadStripWithoutDepthWrite(vantor::video::IVideoDriver& driver, vantor::video::CVertexStreams* streams,
                                    uint32_t vertexCount) {
    using PassState = vantor::video::detail::renderpass::SRenderState;
    PassState state = driver.getRequestedPassState();
    // Kept because the caller may already have depth writes off; restoring a fixed 1 would switch
    // them on.
    const uint32_t depthWrite = state.get(PassState::kDepthWriteEnable);
    state.set(PassState::kDepthWriteEnable, 0);
    driver.setRequestedPassState(state);
    vantor::video::CPrimitiveStream strip;
    strip.count = vertexCount;
    strip.endVertex = vertexCount;
    strip.indexType = vantor::video::EIT_NONE;
    strip.primitiveType = vantor::video::EPT_TRIANGLE_STRIP;
    driver.draw(streams, strip, nullptr);
    // Read again rather than reusing the earlier copy, so only the depth-write field is put back
    // and other fields keep their present values.
    state = driver.getRequestedPassState();
    state.set(PassState::kDepthWriteEnable, depthWrite);
    driver.setRequestedPassState(state);
}
