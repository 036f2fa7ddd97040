/*
 * Checks the render state cache of the common GL driver against a live OpenGL ES context, both for
 * matching values and for economy of calls. One test sends 1000 seeded random requests and after
 * each apply compares the driver's record of applied state with what OpenGL answers to queries; it
 * then changes OpenGL directly and expects a reset to bring it back. The other counts the GL calls
 * that chosen state changes cause. Both run for OpenGL ES 2.0 and 1.1, so the random values, the
 * queries and the expected call names depend on the API and the driver's capabilities.
 */
#include "vantor/video/CCommonGLDriver.h"

#include "tests/vantor/video/GLDriverTest.h"

#include <GLES2/gl2ext.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace {

using namespace vantor;
using namespace vantor::video;
using platform::gl::EAGLRenderingAPI;
using tests::GLCallLayer;
using vantor::testing::GLDriverTest;
using Pass = detail::renderpass::SRenderState;
using DriverState = detail::driver::SRenderState;

// The pass state stores a factor as an index into this order, so the order must agree with the
// driver's own encoding. The random generator relies on it too: 10 to 13 are the constant factors
// and 14, the last, is valid only as a source.
constexpr GLenum kFactors[] = {GL_ZERO,
                               GL_ONE,
                               GL_SRC_COLOR,
                               GL_ONE_MINUS_SRC_COLOR,
                               GL_SRC_ALPHA,
                               GL_ONE_MINUS_SRC_ALPHA,
                               GL_DST_COLOR,
                               GL_ONE_MINUS_DST_COLOR,
                               GL_DST_ALPHA,
                               GL_ONE_MINUS_DST_ALPHA,
                               GL_CONSTANT_COLOR,
                               GL_ONE_MINUS_CONSTANT_COLOR,
                               GL_CONSTANT_ALPHA,
                               GL_ONE_MINUS_CONSTANT_ALPHA,
                               GL_SRC_ALPHA_SATURATE};
// Index 0 must stay GL_FUNC_ADD: the random generator requests 0 where the driver has no blend
// equations to choose from.
constexpr GLenum kEquations[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT, GL_MAX_EXT};
// One table serves both the depth and the stencil function, as both fields use the same eight
// indices.
constexpr GLenum kComparisons[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// The wrapping operations sit at 4 and 6, the two indices that the random generator leaves out for
// OpenGL ES 1.1.
constexpr GLenum kStencilOps[] = {GL_KEEP,      GL_ZERO, GL_REPLACE,   GL_INCR,
                                  GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT};
constexpr GLenum kCullFaces[] = {GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
// OpenGL ES 1.1 names of queries whose OpenGL ES 2.0 names differ.
constexpr GLenum kBlendSourceES1 = 0x0BE1;
constexpr GLenum kBlendDestinationES1 = 0x0BE0;

// Compares every state the driver mirrors with what OpenGL reports; the values of a switched-off group are
// not compared (switching a group off leaves its values as they were).
template <class Driver> std::vector<std::string> auditMirror(const Driver& driver, detail::SGLFunctions& f) {
    // Collects each mismatch as text instead of asserting, so one audit can be checked at several
    // points of a test; an empty result means that mirror and OpenGL agree.
    std::vector<std::string> differences;
    // Four slots leave room for queries that return more than one value; only the first is used.
    const auto integer = [&](GLenum name) {
        GLint values[4] = {};
        f.getIntegerv(name, values);
        return values[0];
    };
    // OpenGL writes up to four values, so the vector has that size during the query and is cut to
    // the requested count afterwards. The count must be at least the number of expected values, as
    // expectFloats indexes by those.
    const auto floats = [&](GLenum name, int count) {
        std::vector<GLfloat> values(4);
        f.getFloatv(name, values.data());
        values.resize(static_cast<std::size_t>(count));
        return values;
    };
    // Callers cast table entries to GLint so that both sides have the same signedness. Enum values
    // therefore print in decimal: a mismatch against GL_CCW shows 2305, which is 0x0901.
    const auto expect = [&](const char* what, auto actual, auto expected) {
        if (!(actual == expected)) {
            std::ostringstream text;
            text << what << ": OpenGL has " << actual << ", the mirror " << expected;
            differences.push_back(text.str());
        }
    };
    // The tolerance absorbs rounding, for example of a colour channel such as 51 / 255 that passes
    // through OpenGL as a float. Each component that differs gets its own entry with its index.
    const auto expectFloats = [&](const char* what, const std::vector<GLfloat>& actual,
                                  const std::vector<GLfloat>& expected) {
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (std::fabs(actual[i] - expected[i]) > 1e-6f) {
                std::ostringstream text;
                text << what << "[" << i << "]: OpenGL has " << actual[i] << ", the mirror " << expected[i];
                differences.push_back(text.str());
            }
        }
    };
    const auto enabled = [&](GLenum capability) { return f.isEnabled(capability) == GL_TRUE; };
    const bool fixedFunction = driver.getAPI() == CCommonGLDriverBase::EGA_OPENGL_ES1;
    const Pass& pass = driver.getAppliedPassState();
    const DriverState& state = driver.getAppliedDriverState();

    // The on/off switch is compared in either case, but the values of the group only while it is
    // on. Values requested while blending is off need not have reached OpenGL yet, so comparing
    // them would report differences that are intended.
    expect("blend", enabled(GL_BLEND), pass.is(Pass::kBlendEnable));
    if (pass.is(Pass::kBlendEnable)) {
        // With this capability colour and alpha have separate factors and equations. Without it a
        // single pair of factors applies to both, so only the colour fields of the pass state are
        // compared.
        if (driver.hasCapability(26)) {
            expect("source colour factor", integer(GL_BLEND_SRC_RGB),
                   static_cast<GLint>(kFactors[pass.get(Pass::kSourceColorFactor)]));
            expect("destination colour factor", integer(GL_BLEND_DST_RGB),
                   static_cast<GLint>(kFactors[pass.get(Pass::kDestinationColorFactor)]));
            expect("source alpha factor", integer(GL_BLEND_SRC_ALPHA),
                   static_cast<GLint>(kFactors[pass.get(Pass::kSourceAlphaFactor)]));
            expect("destination alpha factor", integer(GL_BLEND_DST_ALPHA),
                   static_cast<GLint>(kFactors[pass.get(Pass::kDestinationAlphaFactor)]));
            expect("alpha equation", integer(GL_BLEND_EQUATION_ALPHA),
                   static_cast<GLint>(kEquations[pass.get(Pass::kAlphaEquation)]));
        } else {
            // OpenGL ES 1.1 answers to the older query names; asking it for GL_BLEND_SRC_RGB here
            // could raise an error that the next error check of the test would blame on the
            // driver.
            expect("source factor", integer(fixedFunction ? kBlendSourceES1 : GL_BLEND_SRC_RGB),
                   static_cast<GLint>(kFactors[pass.get(Pass::kSourceColorFactor)]));
            expect("destination factor", integer(fixedFunction ? kBlendDestinationES1 : GL_BLEND_DST_RGB),
                   static_cast<GLint>(kFactors[pass.get(Pass::kDestinationColorFactor)]));
        }
        if (driver.hasCapability(25)) {
            expect("colour equation", integer(GL_BLEND_EQUATION_RGB),
                   static_cast<GLint>(kEquations[pass.get(Pass::kColorEquation)]));
        }
        // The fixed-function API has no constant blend colour, so there is nothing to query.
        if (!fixedFunction) {
            const SColor c = pass.getBlendColor();
            expectFloats("blend colour", floats(GL_BLEND_COLOR, 4),
                         {c.getRed() / 255.0f, c.getGreen() / 255.0f, c.getBlue() / 255.0f, c.getAlpha() / 255.0f});
        }
    }
    expect("cull", enabled(GL_CULL_FACE), pass.is(Pass::kCullEnable));
    if (pass.is(Pass::kCullEnable)) {
        expect("cull face", integer(GL_CULL_FACE_MODE), static_cast<GLint>(kCullFaces[pass.get(Pass::kCullFace)]));
    }
    // The flip inverts the winding: front face 0 without flip gives 0 ^ 0 = 0, counter-clockwise;
    // with flip 0 ^ 1 = 1, clockwise; and front face 1 with flip is counter-clockwise again. It is
    // compared even while culling is off.
    const bool counterClockwise = (pass.get(Pass::kFrontFace) ^ (driver.getRenderTargetFlip() ? 1 : 0)) == 0;
    expect("front face", integer(GL_FRONT_FACE), static_cast<GLint>(counterClockwise ? GL_CCW : GL_CW));
    expect("depth test", enabled(GL_DEPTH_TEST), pass.is(Pass::kDepthTestEnable));
    if (pass.is(Pass::kDepthTestEnable)) {
        expect("depth function", integer(GL_DEPTH_FUNC),
               static_cast<GLint>(kComparisons[pass.get(Pass::kDepthFunction)]));
        // The write mask is compared only under an enabled depth test because switching the test
        // off issues the disable alone and leaves the old mask in OpenGL, which the second test
        // checks explicitly.
        GLboolean writes = GL_FALSE;
        f.getBooleanv(GL_DEPTH_WRITEMASK, &writes);
        expect("depth writes", writes == GL_TRUE, pass.is(Pass::kDepthWriteEnable));
    }
    expect("polygon offset", enabled(GL_POLYGON_OFFSET_FILL), pass.is(Pass::kPolygonOffsetFill));
    // The values have another condition than the capability above: kPolygonOffsetEnables instead
    // of kPolygonOffsetFill. Factor and units can thus be compared while the fill offset itself is
    // off.
    if (pass.is(Pass::kPolygonOffsetEnables)) {
        expectFloats("offset factor", floats(GL_POLYGON_OFFSET_FACTOR, 1),
                     {pass.values[Pass::EV_POLYGON_OFFSET_FACTOR]});
        expectFloats("offset units", floats(GL_POLYGON_OFFSET_UNITS, 1), {pass.values[Pass::EV_POLYGON_OFFSET_UNITS]});
    }
    expect("sample coverage", enabled(GL_SAMPLE_COVERAGE), pass.is(Pass::kSampleCoverage));
    if (pass.is(Pass::kSampleCoverage)) {
        expectFloats("coverage value", floats(GL_SAMPLE_COVERAGE_VALUE, 1), {pass.values[Pass::EV_SAMPLE_COVERAGE]});
        GLboolean invert = GL_FALSE;
        f.getBooleanv(GL_SAMPLE_COVERAGE_INVERT, &invert);
        expect("coverage invert", invert == GL_TRUE, pass.is(Pass::kSampleCoverageInvert));
    }
    expect("alpha to coverage", enabled(GL_SAMPLE_ALPHA_TO_COVERAGE), pass.is(Pass::kAlphaToCoverage));
    expect("stencil test", enabled(GL_STENCIL_TEST), pass.is(Pass::kStencilTestEnable));
    if (pass.is(Pass::kStencilTestEnable)) {
        expect("stencil function", integer(GL_STENCIL_FUNC),
               static_cast<GLint>(kComparisons[pass.get(Pass::kStencilFunction)]));
        expect("stencil reference", integer(GL_STENCIL_REF), static_cast<GLint>(pass.get(Pass::kStencilReference)));
        // OpenGL's masks start with all bits set, wider than the mirrored value; cutting to the
        // low eight bits makes an initial mask of all ones compare as 255.
        expect("stencil compare mask", integer(GL_STENCIL_VALUE_MASK) & 0xFF,
               static_cast<GLint>(pass.get(Pass::kStencilMask)));
        expect("stencil fail", integer(GL_STENCIL_FAIL), static_cast<GLint>(kStencilOps[pass.get(Pass::kStencilFail)]));
        expect("stencil depth fail", integer(GL_STENCIL_PASS_DEPTH_FAIL),
               static_cast<GLint>(kStencilOps[pass.get(Pass::kStencilDepthFail)]));
        expect("stencil pass", integer(GL_STENCIL_PASS_DEPTH_PASS),
               static_cast<GLint>(kStencilOps[pass.get(Pass::kStencilPass)]));
    }
    expectFloats("line width", floats(GL_LINE_WIDTH, 1), {pass.values[Pass::EV_LINE_WIDTH]});

    expectFloats("depth range", floats(GL_DEPTH_RANGE, 2), {state.depthRangeNear, state.depthRangeFar});
    expect("scissor test", enabled(GL_SCISSOR_TEST), state.hasFlag(DriverState::kScissorEnable));
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // The mirror holds the rectangle as it was requested, while OpenGL holds window coordinates.
    // The driver's own conversion is used for the expected box, so the comparison follows its
    // current orientation.
    driver.getWindowRect(state.scissor, x, y, width, height, true, false);
    GLint box[4] = {};
    f.getIntegerv(GL_SCISSOR_BOX, box);
    expect("scissor x", box[0], x);
    expect("scissor y", box[1], y);
    // glScissor rejects a negative size, so a rectangle that converts to one is expected as an
    // empty box. Position and size are compared even while the scissor test is off.
    expect("scissor width", box[2], std::max(width, 0));
    expect("scissor height", box[3], std::max(height, 0));
    expect("stencil write mask", integer(GL_STENCIL_WRITEMASK) & 0xFF, static_cast<GLint>(state.getStencilMask()));
    GLboolean colorMask[4] = {};
    f.getBooleanv(GL_COLOR_WRITEMASK, colorMask);
    expect("red mask", colorMask[0] == GL_TRUE, state.hasFlag(DriverState::kRedMask));
    expect("green mask", colorMask[1] == GL_TRUE, state.hasFlag(DriverState::kGreenMask));
    expect("blue mask", colorMask[2] == GL_TRUE, state.hasFlag(DriverState::kBlueMask));
    expect("alpha mask", colorMask[3] == GL_TRUE, state.hasFlag(DriverState::kAlphaMask));
    const SColor clear = state.clearColor;
    expectFloats(
        "clear colour", floats(GL_COLOR_CLEAR_VALUE, 4),
        {clear.getRed() / 255.0f, clear.getGreen() / 255.0f, clear.getBlue() / 255.0f, clear.getAlpha() / 255.0f});
    expectFloats("clear depth", floats(GL_DEPTH_CLEAR_VALUE, 1), {state.clearDepth});
    expect("dither", enabled(GL_DITHER), state.hasFlag(DriverState::kDitherEnable));
    expect("clear stencil", integer(GL_STENCIL_CLEAR_VALUE), static_cast<GLint>(state.getClearStencil()));
    return differences;
}

// Random requests of the values the API accepts (OpenGL ES 1.1 has no constant blend factors and no
// wrapping stencil operations; blend equations need their capability). Changing a few fields of the last
// request at a time reaches the paths where a group stays on and one of its values changes.
template <class Driver> class CRandomPassStates {
public:
    // Keeps a reference to the caller's generator, so pass states and driver states draw from one
    // sequence and the seed reproduces the whole run. Adding or removing a draw anywhere shifts
    // all later values.
    CRandomPassStates(std::mt19937& generator, const Driver& driver)
        : m_generator(generator), m_fixedFunction(driver.getAPI() == CCommonGLDriverBase::EGA_OPENGL_ES1),
          m_equations(driver.hasCapability(25)), m_separateEquations(driver.hasCapability(26)) {}

    // Some fields of the base changed, or (changes 0) every field drawn anew.
    Pass next(const Pass& base, int changes) {
        Pass state = base;
        // Must equal the number of cases in change(), counting the default as field 26. A new case
        // needs a higher count, or it is never drawn.
        constexpr int kFields = 27;
        // With changes 0 the loop visits fields 0 to 26 once each. Otherwise it picks at random
        // with repetition, so a count of 3 may touch fewer than three fields, and a field may also
        // draw the value it already has.
        for (int i = 0; i < (changes == 0 ? kFields : changes); ++i) {
            change(state, changes == 0 ? i : static_cast<int>(pick(0, kFields - 1)));
        }
        return state;
    }

private:
    uint32_t pick(uint32_t low, uint32_t high) {
        return std::uniform_int_distribution<uint32_t>(low, high)(m_generator);
    }
    // For OpenGL ES 1.1 a source draws from 0 to 10 and 10 is mapped to 14, GL_SRC_ALPHA_SATURATE,
    // which skips the constant factors 10 to 13. A destination stops at 9, or at 13 for OpenGL ES
    // 2.0, since saturate is not a destination factor there.
    uint32_t factor(bool source) {
        if (m_fixedFunction) {
            const uint32_t value = pick(0, source ? 10 : 9);
            return value == 10 ? 14u : value;
        }
        return pick(0, source ? 14 : 13);
    }
    uint32_t stencilOp() {
        // Indices into kStencilOps without 4 and 6, the wrapping increment and decrement.
        static constexpr uint32_t es1[] = {0, 1, 2, 3, 5, 7};
        return m_fixedFunction ? es1[pick(0, 5)] : pick(0, 7);
    }

    // Redraws one numbered field within the range the current API accepts. An illegal value would
    // raise a GL error and leave the old state in place, so the test would fail because of its
    // input and not because of the cache.
    void change(Pass& state, int field) {
        switch (field) {
        case 0:
            state.set(Pass::kSourceColorFactor, factor(true));
            break;
        case 1:
            state.set(Pass::kDestinationColorFactor, factor(false));
            break;
        case 2:
            state.set(Pass::kSourceAlphaFactor, factor(true));
            break;
        case 3:
            state.set(Pass::kDestinationAlphaFactor, factor(false));
            break;
        case 4:
            state.set(Pass::kStencilReference, pick(0, 255));
            break;
        case 5:
            state.set(Pass::kStencilMask, pick(0, 255));
            break;
        case 6:
            // Without the capability the field stays at 0, GL_FUNC_ADD, which is the fixed
            // behaviour of an API that has no blend equation.
            state.set(Pass::kColorEquation, m_equations ? pick(0, 4) : 0);
            break;
        case 7:
            state.set(Pass::kAlphaEquation, m_separateEquations ? pick(0, 4) : 0);
            break;
        case 8:
            state.set(Pass::kDepthFunction, pick(0, 7));
            break;
        case 9:
            state.set(Pass::kStencilFunction, pick(0, 7));
            break;
        case 10:
            state.set(Pass::kStencilFail, stencilOp());
            break;
        case 11:
            state.set(Pass::kStencilDepthFail, stencilOp());
            break;
        case 12:
            state.set(Pass::kStencilPass, stencilOp());
            break;
        case 13:
            state.set(Pass::kCullFace, pick(0, 2));
            break;
        case 14:
            state.set(Pass::kPolygonMode, pick(0, 2));
            break;
        case 15:
            state.set(Pass::kBlendEnable, pick(0, 1));
            break;
        case 16:
            state.set(Pass::kCullEnable, pick(0, 1));
            break;
        case 17:
            state.set(Pass::kFrontFace, pick(0, 1));
            break;
        case 18:
            state.set(Pass::kDepthTestEnable, pick(0, 1));
            break;
        case 19:
            state.set(Pass::kDepthWriteEnable, pick(0, 1));
            break;
        case 20:
            state.set(Pass::kPolygonOffsetEnables, pick(0, 7));
            break;
        case 21:
            state.set(Pass::kAlphaToCoverage, pick(0, 1));
            break;
        case 22:
            // Both bits change together, but the audit looks at the inversion only while sample
            // coverage is on.
            state.set(Pass::kSampleCoverage, pick(0, 1));
            state.set(Pass::kSampleCoverageInvert, pick(0, 1));
            break;
        case 23:
            state.set(Pass::kStencilTestEnable, pick(0, 1));
            break;
        case 24:
            state.setBlendColor(SColor(static_cast<uint32_t>(m_generator())));
            break;
        case 25:
            // Line width and point size share a field number; of the two, the audit reads back the
            // line width. The upper limit of 4 also matters to the first test, which later sets 7
            // as a width no request can contain.
            state.values[Pass::EV_LINE_WIDTH] = static_cast<float>(pick(1, 4));
            state.values[Pass::EV_POINT_SIZE] = static_cast<float>(pick(1, 16));
            break;
        default:
            // Offsets are whole numbers from -4 to 4 and the coverage is a multiple of a quarter
            // from 0 to 1, all exactly representable as floats.
            state.values[Pass::EV_POLYGON_OFFSET_FACTOR] = static_cast<float>(pick(0, 8)) - 4.0f;
            state.values[Pass::EV_POLYGON_OFFSET_UNITS] = static_cast<float>(pick(0, 8)) - 4.0f;
            state.values[Pass::EV_SAMPLE_COVERAGE] = static_cast<float>(pick(0, 4)) / 4.0f;
            break;
        }
    }

    // Not owned: the generator must outlive this object.
    std::mt19937& m_generator;
    bool m_fixedFunction;
    bool m_equations;
    bool m_separateEquations;
};

// Draws a complete driver state, unlike the pass states, which mostly change a few fields of the
// previous request. The size given should be that of the framebuffer, as it bounds the scissor
// rectangle.
DriverState randomDriverState(std::mt19937& generator, int width, int height) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(generator); };
    DriverState state;
    // Fills bits 0 to 21 of the flags with random values and leaves the higher ones 0. The
    // switches and colour masks that the audit reads through hasFlag come from here.
    state.flags = static_cast<uint32_t>(pick(0, 255)) | static_cast<uint32_t>(pick(0, 255)) << 8 |
                  static_cast<uint32_t>(pick(0, 63)) << 16;
    state.clearColor = SColor(static_cast<uint32_t>(generator()));
    // Near and far are drawn independently, so near may exceed far; OpenGL accepts such a reversed
    // range.
    state.depthRangeNear = static_cast<float>(pick(0, 4)) / 4.0f;
    state.depthRangeFar = static_cast<float>(pick(0, 4)) / 4.0f;
    state.clearDepth = static_cast<float>(pick(0, 4)) / 4.0f;
    const int x0 = pick(0, width);
    const int y0 = pick(0, height);
    // The second corner is drawn from the first one upwards, so the rectangle is never inverted,
    // but it may be empty: x0 equal to width leaves only width for the other side.
    state.scissor = core::rect<int>(x0, y0, pick(x0, width), pick(y0, height));
    return state;
}

using GLRenderStateCacheTest = GLDriverTest;

// After every run of random requests, each mirrored state equals what OpenGL reports; so it does after OpenGL
// was changed behind the driver's back and the driver restored its state.
TEST_P(GLRenderStateCacheTest, TheMirrorMatchesOpenGLAfterRandomStateChanges) {
    const Ptr<CDevice> device = createDevice(app);
    withDriver(device.get(), [&](auto& driver) {
        detail::SGLFunctions& f = functions();
        // The test application has no view framebuffer: the first clear found none to clear. Drawing goes to
        // the test's framebuffer, whose stencil bits bound the stencil reference OpenGL reports.
        while (f.getError() != GL_NO_ERROR) {
        }
        f.bindFramebuffer(GL_FRAMEBUFFER, gl->framebuffer());
        // Auditing before the first request separates a wrong starting state from a fault caused
        // by a step. The second audit in the message runs only when the assertion fails, so index
        // 0 exists whenever it is read.
        ASSERT_TRUE(auditMirror(driver, f).empty()) << "after initialisation: " << auditMirror(driver, f)[0];
        // A fixed seed makes the run repeatable, so the step number in a failure message leads
        // back to the same request.
        std::mt19937 generator(2024);
        CRandomPassStates passStates(generator, driver);
        for (int step = 0; step < 1000; ++step) {
            // Of the eight kinds, 0 redraws the whole pass state, 1 changes only the driver state,
            // 2 changes both, 3 changes the pass state and toggles the flip, and 4 to 7 change
            // just a few pass fields.
            const int kind = static_cast<int>(generator() % 8);
            if (kind != 1) {
                // Mostly one to three fields at a time, sometimes everything.
                const int changes = kind == 0 ? 0 : static_cast<int>(generator() % 3) + 1;
                // The base is the last request, so the states form a walk in which groups often
                // stay on while one of their values changes.
                driver.setRequestedPassState(passStates.next(driver.getRequestedPassState(), changes));
            }
            if (kind == 1 || kind == 2) {
                driver.setRequestedDriverState(randomDriverState(generator, gl->width(), gl->height()));
            }
            if (kind == 3) {
                driver.setRenderTargetFlip(!driver.getRenderTargetFlip());
            }
            driver.applyRequestedRenderStates();
            // Checked before the audit because a rejected call leaves the old value in OpenGL; the
            // error then names the cause where the audit would show only the consequence. A failed
            // ASSERT leaves the lambda, so no step builds on a broken state.
            ASSERT_EQ(f.getError(), static_cast<GLenum>(GL_NO_ERROR)) << "step " << step;
            const std::vector<std::string> differences = auditMirror(driver, f);
            ASSERT_TRUE(differences.empty()) << "step " << step << ": " << differences[0];
            // After an apply nothing may be left pending, or the next draw would send the same
            // state again.
            EXPECT_FALSE(driver.isPassStateChanged());
            EXPECT_FALSE(driver.isDriverStateChanged());
        }

        // Code outside the driver changes OpenGL; the restore brings back every mirrored state.
        for (const GLenum capability : {GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST,
                                        GL_DITHER, GL_POLYGON_OFFSET_FILL}) {
            (f.isEnabled(capability) == GL_TRUE ? f.disable : f.enable)(capability);
        }
        // The width 7 and the clear depth 0.125 lie outside what the random requests produce, 1 to
        // 4 and multiples of 0.25, so these two surely differ from the mirror. Each capability
        // above was inverted for the same reason.
        f.depthFunc(GL_NEVER);
        f.frontFace(GL_CW);
        f.lineWidth(7.0f);
        f.clearDepthf(0.125f);
        f.scissor(1, 2, 3, 4);
        // The mirror knows nothing of the direct calls, so an ordinary apply would find no change
        // and issue nothing. The reset has to send the state without relying on that comparison.
        driver.resetRenderStates();
        ASSERT_EQ(f.getError(), static_cast<GLenum>(GL_NO_ERROR));
        const std::vector<std::string> differences = auditMirror(driver, f);
        EXPECT_TRUE(differences.empty()) << differences.front();
    });
}

// The calls behind the cache's promises, counted by their GL names.
TEST_P(GLRenderStateCacheTest, OnlyChangesReachOpenGL) {
    const Ptr<CDevice> device = createDevice(app);
    withDriver(device.get(), [&](auto& driver) {
        // Counting starts after the device exists, so its initialisation calls are not included.
        // Each part below resets the counts before the change it examines.
        const std::unique_ptr<GLCallLayer> calls = layer();
        Pass state;
        state.set(Pass::kBlendEnable, 1);
        // Indices as in kFactors: 4 is GL_SRC_ALPHA and 5 is GL_ONE_MINUS_SRC_ALPHA.
        state.set(Pass::kSourceColorFactor, 4);
        state.set(Pass::kDestinationColorFactor, 5);
        state.set(Pass::kCullEnable, 1);
        state.set(Pass::kStencilTestEnable, 1);
        driver.setRequestedPassState(state);
        driver.applyRequestedRenderStates();

        // A second draw with the same pass state issues nothing.
        calls->resetCounts();
        driver.applyRenderState(state);
        EXPECT_TRUE(calls->counts().empty()) << calls->counts().begin()->first;

        // Blending off, then on again with another function: the disable, then the whole group.
        Pass off = state;
        // The counts need no reset here, as the check before requires them to be empty.
        off.set(Pass::kBlendEnable, 0);
        driver.applyRenderState(off);
        EXPECT_EQ(calls->counts(), (std::map<std::string, int>{{"glDisable", 1}}));
        calls->resetCounts();
        Pass on = state;
        // Factor 1, GL_ONE, replaces 5, so the new function differs from the one OpenGL still
        // holds from before the disable.
        on.set(Pass::kDestinationColorFactor, 1);
        driver.applyRenderState(on);
        std::map<std::string, int> expected = {{"glEnable", 1}};
        if (fixedFunction()) {
            expected[driver.hasCapability(26) ? "glBlendFuncSeparateOES" : "glBlendFunc"] = 1;
            if (driver.hasCapability(25)) {
                expected[driver.hasCapability(26) ? "glBlendEquationSeparateOES" : "glBlendEquationOES"] = 1;
            }
        } else {
            // The equation and the colour are expected too, although only a factor changed:
            // switching the group on sends all of it.
            expected["glBlendFuncSeparate"] = 1;
            expected["glBlendEquationSeparate"] = 1;
            expected["glBlendColor"] = 1;
        }
        // Comparing whole maps also fails on any additional call, for example one for culling or
        // stencil, which did not change.
        EXPECT_EQ(calls->counts(), expected);

        // Depth test off with depth writes off: the disable only; OpenGL keeps writing depth when on again.
        Pass depth = on;
        depth.set(Pass::kDepthTestEnable, 1);
        depth.set(Pass::kDepthWriteEnable, 1);
        // Brings OpenGL to depth test and writes both on first, so that the mask read below can
        // show whether the later request touched it.
        driver.applyRenderState(depth);
        calls->resetCounts();
        depth.set(Pass::kDepthTestEnable, 0);
        depth.set(Pass::kDepthWriteEnable, 0);
        driver.applyRenderState(depth);
        EXPECT_EQ(calls->counts(), (std::map<std::string, int>{{"glDisable", 1}}));
        GLboolean writes = GL_FALSE;
        functions().getBooleanv(GL_DEPTH_WRITEMASK, &writes);
        EXPECT_EQ(writes, GL_TRUE);

        // While an off-screen target is bound, a counter-clockwise front face is issued as clockwise.
        driver.setRenderTargetFlip(true);
        // Passing through the other winding makes the front face itself change in both applies.
        // Under the flip the first expects counter-clockwise, 1 ^ 1 = 0, and the second clockwise,
        // 0 ^ 1 = 1, which is the value read back.
        Pass clockwise = depth;
        clockwise.set(Pass::kFrontFace, 1);
        driver.applyRenderState(clockwise);
        driver.applyRenderState(depth);
        GLint front = 0;
        functions().getIntegerv(GL_FRONT_FACE, &front);
        EXPECT_EQ(front, static_cast<GLint>(GL_CW));
        // The flip, like the orientation further down, is put back so that the following parts
        // start from the normal setting.
        driver.setRenderTargetFlip(false);

        // An unchanged scissor rectangle is issued again when the screen turns.
        DriverState scissored = driver.getRequestedDriverState();
        scissored.flags |= DriverState::kScissorEnable;
        scissored.scissor = core::rect<int>(4, 8, 20, 16);
        driver.setRequestedDriverState(scissored);
        driver.applyRequestedRenderStates();
        calls->resetCounts();
        // A new clear colour makes the driver state differ from the applied one, so the apply has
        // work to do; a count of 0 then shows that the unchanged rectangle was skipped on its own.
        scissored.clearColor = SColor(1, 2, 3, 4);
        driver.setRequestedDriverState(scissored);
        driver.applyRequestedRenderStates();
        EXPECT_EQ(calls->count("glScissor"), 0);
        driver.setOrientation(1);
        // Again only the colour differs in the request, so the one glScissor call comes from the
        // turned screen. The counts were not reset since the check for 0, so 1 is the total of
        // both applies.
        scissored.clearColor = SColor(5, 6, 7, 8);
        driver.setRequestedDriverState(scissored);
        driver.applyRequestedRenderStates();
        EXPECT_EQ(calls->count("glScissor"), 1);
        driver.setOrientation(0);

        // The restore re-binds the cached buffers.
        calls->resetCounts();
        driver.resetRenderStates();
        // Two matches the buffer targets that OpenGL ES 1.1 and 2.0 have, array and element array.
        EXPECT_EQ(calls->count("glBindBuffer"), 2);
    });
}

// Runs each test once per API; fixedFunction() and the API checks in the helpers select the
// matching expectations.
INSTANTIATE_TEST_SUITE_P(APIs, GLRenderStateCacheTest,
                         ::testing::Values(EAGLRenderingAPI::OpenGLES2, EAGLRenderingAPI::OpenGLES1),
                         vantor::testing::apiName);

} // namespace
