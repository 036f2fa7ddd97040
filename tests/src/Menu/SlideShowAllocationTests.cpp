// A slide show's steady frames (layout, scrolling, fading) and its drags and releases allocate nothing,
// however many slides it holds.
//
// Allocations are counted at the engine's allocation hook (tests/support/AllocationCounter.h); builds that
// send every allocation to the system heap bypass that hook, and there the test is skipped.
#include "SlideShowTestSupport.h"

#include "tests/support/AllocationCounter.h"
#include "vantor/memory/VantorAlloc.h"

namespace menutest {
namespace {

TEST_F(SlideShowTest, LayoutAndTouchesOverManySlidesAllocateNothing) {
    if (!vantor::memory::usesMemoryPools()) {
        GTEST_SKIP() << "this build sends allocations to the system heap, past the counted hook";
    }
    const struct {
        const char* name;
        bool looping;
    } cases[] = {{"bounded", false}, {"looping", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTemplateMenuSlideShow record = SlideShowRecord();
        record.looping = c.looping;
        record.snapToSlides = true;
        CMenuSlideShow* show = ShowWithSlides(200, record);
        ASSERT_NE(show, nullptr);
        show->SetHighlightOnTouch(true);
        const auto frames = [&] {
            show->OnTouchBegan(400.0f, kPathY);
            for (int step = 1; step <= 5; ++step) {
                show->OnTouchMoved(400.0f - 30.0f * static_cast<float>(step), kPathY);
                show->Update(16);
            }
            show->OnTouchEnded(250.0f, kPathY);
            for (int frame = 0; frame < 10; ++frame) {
                show->Update(16);
            }
        };
        frames();
        const std::uint64_t before = tests::CountedAllocationsOnThisThread();
        frames();
        EXPECT_EQ(tests::CountedAllocationsOnThisThread() - before, 0u);
        EXPECT_LT(show->GetScroll(), 0.0f) << "the drags moved the strip";
    }
}

} // namespace
} // namespace menutest
