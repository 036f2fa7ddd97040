#pragma once

#include "vantor/core/rect.h"

#include <cstdint>
#include <filesystem>

namespace tools::gui {

// The sample GUI layout: a label, a check box, a horizontal scroll bar, an edit box and a button on a 480 x 320
// screen, one layout pixel per point. Tests and the input script aim at these rectangles.
struct GuiSampleLayout {
    static constexpr int32_t kScreenWidth = 480;
    static constexpr int32_t kScreenHeight = 320;
    static constexpr const char* kFileName = "gui-sample.xml";

    static constexpr int32_t kLabelId = 1;
    static constexpr int32_t kCheckBoxId = 2;
    static constexpr int32_t kScrollBarId = 3;
    static constexpr int32_t kEditBoxId = 4;
    static constexpr int32_t kButtonId = 5;
    static constexpr int32_t kScrollBarMax = 100;

    static constexpr vantor::core::rect<int32_t> kLabel{20, 10, 300, 30};
    static constexpr vantor::core::rect<int32_t> kCheckBox{20, 40, 160, 64};
    static constexpr vantor::core::rect<int32_t> kScrollBar{20, 80, 320, 100};
    static constexpr vantor::core::rect<int32_t> kEditBox{20, 120, 220, 150};
    static constexpr vantor::core::rect<int32_t> kButton{20, 170, 140, 200};

    // Builds the tree through a GUI environment and saves it as a layout file; false when it cannot be written.
    static bool write(const std::filesystem::path& file);
};

} // namespace tools::gui
