#pragma once

#include "platform/ui/UIImage.h"

#include <memory>

// The picture stretched to width x height pixels to fill it (the aspect ratio is not kept), the right
// way up; each pixel the average of the source pixels it covers. Null for no picture or a size of 0.
std::shared_ptr<const platform::ui::UIImage> KelvoResizeImage(const platform::ui::UIImage* image, int width, int height);
