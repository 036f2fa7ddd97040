// The render-state cache of CCommonGLDriver; included by CCommonGLDriver.h.
//
// The requested records (what materials, passes and driver operations ask for) are compared with the applied
// records (what OpenGL has); only the calls whose values differ are issued. Grouped states (blend, cull, depth
// test, polygon offset, sample coverage, stencil test) are switched as a whole: switching a group on issues
// all its values, while it stays on only the values that change, and switching it off issues only the disable,
// leaving its values as OpenGL has them.
#pragma once

namespace vantor::video {

namespace detail {

constexpr GLenum kBlendFactors[16] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                      GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA,
                                      GL_ONE_MINUS_DST_ALPHA, GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR,
                                      GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA, GL_SRC_ALPHA_SATURATE,
                                      // Index 15 names no factor: it blends nothing in.
                                      GL_ZERO};
constexpr GLenum kBlendEquations[8] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                       GL_MIN_EXT,  GL_MAX_EXT,       GL_FUNC_ADD,
                                       GL_FUNC_ADD, GL_FUNC_ADD};
constexpr GLenum kComparisons[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                    GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr GLenum kStencilOperations[8] = {GL_KEEP,      GL_ZERO, GL_REPLACE,   GL_INCR,
                                          GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT};
constexpr GLenum kCullFaces[4] = {GL_BACK, GL_FRONT, GL_FRONT_AND_BACK, GL_BACK};

inline void setEnabled(SGLFunctions& f, GLenum capability, bool on) {
    (on ? f.enable : f.disable)(capability);
}

inline GLfloat byteToUnit(uint32_t value) {
    return static_cast<GLfloat>(value & 0xFF) / 255.0f;
}

} // namespace detail

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::applyRequestedRenderStates() {
    if (isDriverStateChanged()) {
        applyRenderState(m_requestedDriverState);
    }
    if (isPassStateChanged()) {
        applyRenderState(m_requestedPassState);
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::applyRenderState(const detail::driver::SRenderState& requested) {
    using State = detail::driver::SRenderState;
    detail::SGLFunctions& f = gl();
    const State& applied = m_appliedDriverState;
    if (requested.depthRangeNear != applied.depthRangeNear || requested.depthRangeFar != applied.depthRangeFar) {
        f.depthRangef(requested.depthRangeNear, requested.depthRangeFar);
    }
    applyRenderStateScissor(requested);
    if (requested.getStencilMask() != applied.getStencilMask()) {
        f.stencilMask(requested.getStencilMask());
    }
    applyRenderStateNonGrouped(requested);
    m_appliedDriverState = requested;
    m_driverStateChanged = false;
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::applyRenderStateScissor(const detail::driver::SRenderState& requested) {
    using State = detail::driver::SRenderState;
    const State& applied = m_appliedDriverState;
    const bool on = requested.hasFlag(State::kScissorEnable);
    if (on != applied.hasFlag(State::kScissorEnable)) {
        detail::setEnabled(gl(), GL_SCISSOR_TEST, on);
    }
    // The rectangle is issued whether or not the test is on; a turn of the screen moves it.
    const int orientation = getRenderTargetCount() <= 1 ? getOrientation() : 0;
    if (orientation != m_scissorOrientation || !(requested.scissor == applied.scissor)) {
        issueScissor(requested.scissor);
        m_scissorOrientation = orientation;
    }
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::issueScissor(const core::rect<int>& rectangle) {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    getWindowRect(rectangle, x, y, width, height, true, false);
    gl().scissor(x, y, std::max(width, 0), std::max(height, 0));
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::applyRenderStateNonGrouped(const detail::driver::SRenderState& requested) {
    using State = detail::driver::SRenderState;
    detail::SGLFunctions& f = gl();
    const State& applied = m_appliedDriverState;
    constexpr uint32_t colorMasks = State::kRedMask | State::kGreenMask | State::kBlueMask | State::kAlphaMask;
    if ((requested.flags & colorMasks) != (applied.flags & colorMasks)) {
        f.colorMask(requested.hasFlag(State::kRedMask), requested.hasFlag(State::kGreenMask),
                    requested.hasFlag(State::kBlueMask), requested.hasFlag(State::kAlphaMask));
    }
    if (!(requested.clearColor == applied.clearColor)) {
        const SColor c = requested.clearColor;
        f.clearColor(detail::byteToUnit(c.getRed()), detail::byteToUnit(c.getGreen()), detail::byteToUnit(c.getBlue()),
                     detail::byteToUnit(c.getAlpha()));
    }
    if (requested.clearDepth != applied.clearDepth) {
        f.clearDepthf(requested.clearDepth);
    }
    if (requested.hasFlag(State::kDitherEnable) != applied.hasFlag(State::kDitherEnable)) {
        detail::setEnabled(f, GL_DITHER, requested.hasFlag(State::kDitherEnable));
    }
    if (requested.getClearStencil() != applied.getClearStencil()) {
        f.clearStencil(static_cast<GLint>(requested.getClearStencil()));
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::applyRenderState(const detail::renderpass::SRenderState& requested) {
    using State = detail::renderpass::SRenderState;
    detail::SGLFunctions& f = gl();
    const State& applied = m_appliedPassState;
    applyRenderStateBlendImpl(requested);

    if (requested.is(State::kCullEnable)) {
        if (!applied.is(State::kCullEnable)) {
            f.enable(GL_CULL_FACE);
            f.cullFace(detail::kCullFaces[requested.get(State::kCullFace)]);
        } else if (requested.get(State::kCullFace) != applied.get(State::kCullFace)) {
            f.cullFace(detail::kCullFaces[requested.get(State::kCullFace)]);
        }
    } else if (applied.is(State::kCullEnable)) {
        f.disable(GL_CULL_FACE);
    }

    if (requested.is(State::kDepthTestEnable)) {
        const bool enabling = !applied.is(State::kDepthTestEnable);
        if (enabling) {
            f.enable(GL_DEPTH_TEST);
        }
        if (enabling || requested.get(State::kDepthFunction) != applied.get(State::kDepthFunction)) {
            f.depthFunc(detail::kComparisons[requested.get(State::kDepthFunction)]);
        }
        if (enabling || requested.get(State::kDepthWriteEnable) != applied.get(State::kDepthWriteEnable)) {
            f.depthMask(requested.is(State::kDepthWriteEnable) ? GL_TRUE : GL_FALSE);
        }
    } else if (applied.is(State::kDepthTestEnable)) {
        f.disable(GL_DEPTH_TEST);
    }

    applyRenderStatePolygonOffset(requested);

    if (requested.is(State::kSampleCoverage)) {
        const bool enabling = !applied.is(State::kSampleCoverage);
        if (enabling) {
            f.enable(GL_SAMPLE_COVERAGE);
        }
        if (enabling || requested.values[State::EV_SAMPLE_COVERAGE] != applied.values[State::EV_SAMPLE_COVERAGE] ||
            requested.get(State::kSampleCoverageInvert) != applied.get(State::kSampleCoverageInvert)) {
            f.sampleCoverage(requested.values[State::EV_SAMPLE_COVERAGE],
                             requested.is(State::kSampleCoverageInvert) ? GL_TRUE : GL_FALSE);
        }
    } else if (applied.is(State::kSampleCoverage)) {
        f.disable(GL_SAMPLE_COVERAGE);
    }

    applyRenderStateStencilImpl(requested);
    applyRenderStateNonGrouped(requested);
    m_appliedPassState = requested;
    m_passStateChanged = false;
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::issueBlendEquations(const detail::renderpass::SRenderState& state) {
    using State = detail::renderpass::SRenderState;
    detail::SGLFunctions& f = gl();
    if (hasCapability(26)) {
        f.blendEquationSeparate(detail::kBlendEquations[state.get(State::kColorEquation)],
                                detail::kBlendEquations[state.get(State::kAlphaEquation)]);
    } else if (hasCapability(25)) {
        f.blendEquation(detail::kBlendEquations[state.get(State::kColorEquation)]);
    } else if (state.get(State::kColorEquation) != state.get(State::kAlphaEquation) ||
               state.get(State::kColorEquation) != 0) {
        // Without the blend equation extensions only adding is possible.
        os::Printer::logHint("Blend equation not supported", "ignoring", ELL_ERROR);
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::issueBlendFactors(const detail::renderpass::SRenderState& state) {
    using State = detail::renderpass::SRenderState;
    detail::SGLFunctions& f = gl();
    if (hasCapability(26)) {
        f.blendFuncSeparate(detail::kBlendFactors[state.get(State::kSourceColorFactor)],
                            detail::kBlendFactors[state.get(State::kDestinationColorFactor)],
                            detail::kBlendFactors[state.get(State::kSourceAlphaFactor)],
                            detail::kBlendFactors[state.get(State::kDestinationAlphaFactor)]);
    } else {
        // Without separate functions the colour factors serve alpha too.
        f.blendFunc(detail::kBlendFactors[state.get(State::kSourceColorFactor)],
                    detail::kBlendFactors[state.get(State::kDestinationColorFactor)]);
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::applyRenderStateBlendImpl(const detail::renderpass::SRenderState& requested) {
    using State = detail::renderpass::SRenderState;
    detail::SGLFunctions& f = gl();
    const State& applied = m_appliedPassState;
    const auto blendColor = [&f](SColor color) {
        // OpenGL ES 1.1 has no blend colour.
        if (f.blendColor != nullptr) {
            f.blendColor(detail::byteToUnit(color.getRed()), detail::byteToUnit(color.getGreen()),
                         detail::byteToUnit(color.getBlue()), detail::byteToUnit(color.getAlpha()));
        }
    };
    if (!requested.is(State::kBlendEnable)) {
        if (applied.is(State::kBlendEnable)) {
            f.disable(GL_BLEND);
        }
        return;
    }
    if (!applied.is(State::kBlendEnable)) {
        f.enable(GL_BLEND);
        issueBlendEquations(requested);
        issueBlendFactors(requested);
        blendColor(requested.getBlendColor());
        return;
    }
    if (requested.get(State::kColorEquation) != applied.get(State::kColorEquation) ||
        requested.get(State::kAlphaEquation) != applied.get(State::kAlphaEquation)) {
        issueBlendEquations(requested);
    }
    // The four factors fill bits 0 to 15 of word 0.
    if ((requested.words[0] & 0xFFFF) != (applied.words[0] & 0xFFFF)) {
        issueBlendFactors(requested);
    }
    if (!(requested.getBlendColor() == applied.getBlendColor())) {
        blendColor(requested.getBlendColor());
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::applyRenderStatePolygonOffset(const detail::renderpass::SRenderState& requested) {
    using State = detail::renderpass::SRenderState;
    detail::SGLFunctions& f = gl();
    const State& applied = m_appliedPassState;
    if (requested.is(State::kPolygonOffsetEnables)) {
        if (requested.get(State::kPolygonOffsetFill) != applied.get(State::kPolygonOffsetFill)) {
            detail::setEnabled(f, GL_POLYGON_OFFSET_FILL, requested.is(State::kPolygonOffsetFill));
        }
        if (!applied.is(State::kPolygonOffsetEnables) ||
            requested.values[State::EV_POLYGON_OFFSET_FACTOR] != applied.values[State::EV_POLYGON_OFFSET_FACTOR] ||
            requested.values[State::EV_POLYGON_OFFSET_UNITS] != applied.values[State::EV_POLYGON_OFFSET_UNITS]) {
            f.polygonOffset(requested.values[State::EV_POLYGON_OFFSET_FACTOR],
                            requested.values[State::EV_POLYGON_OFFSET_UNITS]);
        }
    } else if (applied.is(State::kPolygonOffsetFill)) {
        f.disable(GL_POLYGON_OFFSET_FILL);
    }
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::applyRenderStateStencilImpl(const detail::renderpass::SRenderState& requested) {
    using State = detail::renderpass::SRenderState;
    detail::SGLFunctions& f = gl();
    const State& applied = m_appliedPassState;
    const auto stencilFunc = [&] {
        f.stencilFunc(detail::kComparisons[requested.get(State::kStencilFunction)],
                      static_cast<GLint>(requested.get(State::kStencilReference)), requested.get(State::kStencilMask));
    };
    const auto stencilOp = [&] {
        f.stencilOp(detail::kStencilOperations[requested.get(State::kStencilFail)],
                    detail::kStencilOperations[requested.get(State::kStencilDepthFail)],
                    detail::kStencilOperations[requested.get(State::kStencilPass)]);
    };
    if (!requested.is(State::kStencilTestEnable)) {
        if (applied.is(State::kStencilTestEnable)) {
            f.disable(GL_STENCIL_TEST);
        }
        return;
    }
    if (!applied.is(State::kStencilTestEnable)) {
        f.enable(GL_STENCIL_TEST);
        stencilFunc();
        stencilOp();
        return;
    }
    if (requested.get(State::kStencilFunction) != applied.get(State::kStencilFunction) ||
        requested.get(State::kStencilReference) != applied.get(State::kStencilReference) ||
        requested.get(State::kStencilMask) != applied.get(State::kStencilMask)) {
        stencilFunc();
    }
    if (requested.get(State::kStencilFail) != applied.get(State::kStencilFail) ||
        requested.get(State::kStencilDepthFail) != applied.get(State::kStencilDepthFail) ||
        requested.get(State::kStencilPass) != applied.get(State::kStencilPass)) {
        stencilOp();
    }
}

template <class Driver, class Set>
GLenum CCommonGLDriver<Driver, Set>::frontFaceOf(const detail::renderpass::SRenderState& state) const {
    const uint32_t index = state.get(detail::renderpass::SRenderState::kFrontFace) ^ (m_renderTargetFlip ? 1 : 0);
    return index == 0 ? GL_CCW : GL_CW;
}

template <class Driver, class Set>
void CCommonGLDriver<Driver, Set>::applyRenderStateNonGrouped(const detail::renderpass::SRenderState& requested) {
    using State = detail::renderpass::SRenderState;
    detail::SGLFunctions& f = gl();
    const State& applied = m_appliedPassState;
    if (requested.get(State::kFrontFace) != applied.get(State::kFrontFace)) {
        f.frontFace(frontFaceOf(requested));
    }
    if (requested.values[State::EV_LINE_WIDTH] != applied.values[State::EV_LINE_WIDTH]) {
        f.lineWidth(requested.values[State::EV_LINE_WIDTH]);
    }
    if constexpr (Set::kFixedFunction) {
        // Only OpenGL ES 1.1 has a point size state (OpenGL ES 2.0 programs write gl_PointSize).
        if (requested.values[State::EV_POINT_SIZE] != applied.values[State::EV_POINT_SIZE]) {
            f.pointSize(requested.values[State::EV_POINT_SIZE]);
        }
    }
    if (requested.get(State::kAlphaToCoverage) != applied.get(State::kAlphaToCoverage)) {
        detail::setEnabled(f, GL_SAMPLE_ALPHA_TO_COVERAGE, requested.is(State::kAlphaToCoverage));
    }
}

template <class Driver, class Set> void CCommonGLDriver<Driver, Set>::restoreRenderState() {
    using Pass = detail::renderpass::SRenderState;
    using DriverState = detail::driver::SRenderState;
    detail::SGLFunctions& f = gl();
    const Pass& pass = m_appliedPassState;
    const DriverState& state = m_appliedDriverState;

    detail::setEnabled(f, GL_BLEND, pass.is(Pass::kBlendEnable));
    issueBlendEquations(pass);
    issueBlendFactors(pass);
    f.colorMask(state.hasFlag(DriverState::kRedMask), state.hasFlag(DriverState::kGreenMask),
                state.hasFlag(DriverState::kBlueMask), state.hasFlag(DriverState::kAlphaMask));
    const SColor clear = state.clearColor;
    f.clearColor(detail::byteToUnit(clear.getRed()), detail::byteToUnit(clear.getGreen()),
                 detail::byteToUnit(clear.getBlue()), detail::byteToUnit(clear.getAlpha()));

    detail::setEnabled(f, GL_CULL_FACE, pass.is(Pass::kCullEnable));
    f.cullFace(detail::kCullFaces[pass.get(Pass::kCullFace)]);
    f.frontFace(frontFaceOf(pass));

    detail::setEnabled(f, GL_DEPTH_TEST, pass.is(Pass::kDepthTestEnable));
    f.depthFunc(detail::kComparisons[pass.get(Pass::kDepthFunction)]);
    f.depthMask(pass.is(Pass::kDepthWriteEnable) ? GL_TRUE : GL_FALSE);
    f.clearDepthf(state.clearDepth);
    f.depthRangef(state.depthRangeNear, state.depthRangeFar);

    detail::setEnabled(f, GL_DITHER, state.hasFlag(DriverState::kDitherEnable));
    f.lineWidth(pass.values[Pass::EV_LINE_WIDTH]);
    if constexpr (Set::kFixedFunction) {
        f.pointSize(pass.values[Pass::EV_POINT_SIZE]);
    }

    detail::setEnabled(f, GL_POLYGON_OFFSET_FILL, pass.is(Pass::kPolygonOffsetFill));
    f.polygonOffset(pass.values[Pass::EV_POLYGON_OFFSET_FACTOR], pass.values[Pass::EV_POLYGON_OFFSET_UNITS]);

    detail::setEnabled(f, GL_SAMPLE_ALPHA_TO_COVERAGE, pass.is(Pass::kAlphaToCoverage));
    detail::setEnabled(f, GL_SAMPLE_COVERAGE, pass.is(Pass::kSampleCoverage));
    f.sampleCoverage(pass.values[Pass::EV_SAMPLE_COVERAGE], pass.is(Pass::kSampleCoverageInvert) ? GL_TRUE : GL_FALSE);

    detail::setEnabled(f, GL_SCISSOR_TEST, state.hasFlag(DriverState::kScissorEnable));
    issueScissor(state.scissor);
    m_scissorOrientation = getRenderTargetCount() <= 1 ? getOrientation() : 0;

    detail::setEnabled(f, GL_STENCIL_TEST, pass.is(Pass::kStencilTestEnable));
    f.stencilFunc(detail::kComparisons[pass.get(Pass::kStencilFunction)],
                  static_cast<GLint>(pass.get(Pass::kStencilReference)), pass.get(Pass::kStencilMask));
    f.stencilOp(detail::kStencilOperations[pass.get(Pass::kStencilFail)],
                detail::kStencilOperations[pass.get(Pass::kStencilDepthFail)],
                detail::kStencilOperations[pass.get(Pass::kStencilPass)]);

    for (int type = 0; type < kTextureTypes; ++type) {
        const int bit = kCapabilityTextureType + type;
        if (bit < kCapabilityCount && hasCapability(bit)) {
            for (int unit = 0; unit < m_textureUnits; ++unit) {
                setTexture(static_cast<uint32_t>(unit), nullptr, static_cast<uint32_t>(type));
            }
        }
    }
    f.bindBuffer(GL_ARRAY_BUFFER, m_bindings->buffers[0]);
    f.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_bindings->buffers[1]);
}

} // namespace vantor::video
