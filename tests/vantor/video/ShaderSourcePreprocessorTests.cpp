/*
 * Feeds sources with VANTOR_UNIFORM_PROPERTIES calls to preprocessShaderSource and checks the
 * result in two steps. The function itself only records segments, each a range of the source with
 * its replacement, and apply then builds the expanded text from the same source. The table covers
 * accepted and rejected spellings together with the messages they log. The last test looks at the
 * segments directly, including what remains in the list after a failure.
 */
#include "vantor/video/preprocessShaderSource.h"

#include "tests/vantor/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using vantor::testing::ScopedCapturingLogSink;
using vantor::video::CShaderSourceSegments;
using vantor::video::preprocessShaderSource;

namespace {

// One source with its outcome. The expanded text is null where the call fails, and the messages
// are compared in the order they were logged.
struct PreprocessCase {
    const char* source;
    bool succeeds;
    // The text to compile on success.
    const char* expanded;
    std::vector<std::string> messages;
};

// Collects the texts in logging order and checks on the way that each has level 3.
std::vector<std::string> level3Messages(const vantor::testing::CapturingLogSink& sink) {
    std::vector<std::string> texts;
    for (const auto& message : sink.messages) {
        EXPECT_EQ(message.level, 3);
        texts.push_back(message.text);
    }
    return texts;
}

// A property given twice keeps its last value, so id=1 followed by id=2 yields "_id2", and an id
// of 0 is rejected. Failure does not imply a message: a call with no property list fails silently,
// while a blank after a value, as in "semantic=S )", logs two.
const PreprocessCase kPreprocessCases[] = {
    {"void main() {}", true, "void main() {}", {}},
    {"uniform vec4 c;\nVANTOR_UNIFORM_PROPERTIES(c, (semantic=Diffuse))\nvoid main() {}",
     true,
     "uniform vec4 c;\n#define c c_vantorprops_semDiffuse\nvoid main() {}",
     {}},
    // Properties come out in a fixed order whatever order they were written in; spaces are allowed around
    // every separator, and the text up to the call's own ')' is dropped.
    {"VANTOR_UNIFORM_PROPERTIES ( tex , ( id = 12 , texcoord\t=\tTexCoord1,semantic = Texture) ignored )x",
     true,
     "#define tex tex_vantorprops_semTexture_tcTexCoord1_id12x",
     {}},
    {"VANTOR_UNIFORM_PROPERTIES(a, (id=1, id=2))", true, "#define a a_vantorprops_id2", {}},
    {"VANTOR_UNIFORM_PROPERTIES(a,(id=3)) VANTOR_UNIFORM_PROPERTIES(b,(semantic=S))",
     true,
     "#define a a_vantorprops_id3 #define b b_vantorprops_semS",
     {}},
    // A longer identifier is no call; the character that breaks a partial match starts no new one.
    {"VANTOR_UNIFORM_PROPERTIES_X(a, (id=1))", true, "VANTOR_UNIFORM_PROPERTIES_X(a, (id=1))", {}},
    {"VANTORVANTOR_UNIFORM_PROPERTIES(a, (id=1))", true, "VANTORVANTOR_UNIFORM_PROPERTIES(a, (id=1))", {}},
    {"VANTOR_UNIFORM_PROPERTIES(a, (semantic=S ))", false, nullptr, {"missing argument", "invalid keyword"}},
    {"VANTOR_UNIFORM_PROPERTIES(a)", false, nullptr, {}},
    {"VANTOR_UNIFORM_PROPERTIES(a, (id=0))", false, nullptr, {"integer parsing error"}},
    {"VANTOR_UNIFORM_PROPERTIESx(a, (id=1))", false, nullptr, {"missing '(' after macro identifier"}},
    {"VANTOR_UNIFORM_PROPERTIES(1a, (id=1))", false, nullptr, {"invalid identifier"}},
    {"VANTOR_UNIFORM_PROPERTIES(a, (colour=1))", false, nullptr, {"invalid keyword"}},
    {"VANTOR_UNIFORM_PROPERTIES(a, (identity=1))", false, nullptr, {"invalid keyword"}},
    {"VANTOR_UNIFORM_PROPERTIES(a, (id:1))", false, nullptr, {"missing '(' after macro identifier"}},
    {"VANTOR_UNIFORM_PROPERTIES(a, (semantic=",
     false,
     nullptr,
     {"unexpected end-of-file when parsing macro arguments"}},
    {"VANTOR_UNIFORM_PROPERTIES(a, (id=1) ", false, nullptr, {"missing closing ')'"}},
};

TEST(ShaderSourcePreprocessor, ReplacesEachCallOrFailsWithItsMessage) {
    for (const PreprocessCase& test : kPreprocessCases) {
        SCOPED_TRACE(test.source);
        ScopedCapturingLogSink sink;
        CShaderSourceSegments segments;
        // The assertion leaves the whole test at the first case with the wrong outcome, so later
        // cases are not run then.
        ASSERT_EQ(preprocessShaderSource(test.source, segments), test.succeeds);
        EXPECT_EQ(level3Messages(*sink), test.messages);
        // A failing case has no expanded text, and comparing a string with its null pointer would
        // be undefined.
        if (test.succeeds) {
            EXPECT_EQ(segments.apply(test.source), test.expanded);
        }
    }
}

TEST(ShaderSourcePreprocessor, SegmentsPointIntoTheSourceAndSurviveAFailureLater) {
    // The second call fails on its id of 0, after the first has already been recorded.
    const char source[] = "x VANTOR_UNIFORM_PROPERTIES(a,(id=1)) y VANTOR_UNIFORM_PROPERTIES(b,(id=0))";
    CShaderSourceSegments segments;
    ScopedCapturingLogSink sink;
    EXPECT_FALSE(preprocessShaderSource(source, segments));
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].start, source + 2);
    // The call starts after "x ", and the macro name has 25 characters and its arguments 10, so 2
    // + 25 + 10 = 37 is one past the closing parenthesis. Both ends point into the source, which
    // must therefore outlive the segments.
    EXPECT_EQ(segments[0].end, source + 37);
    EXPECT_TRUE(segments[0].ownsReplacement);
    EXPECT_STREQ(segments[0].replacement, "#define a a_vantorprops_id1");

    // A new run starts from an empty list.
    EXPECT_TRUE(preprocessShaderSource("void main() {}", segments));
    EXPECT_TRUE(segments.empty());
}

} // namespace
