#pragma once

#include "platform/ui/UIImage.h"

#include <memory>
#include <string>

// The social views' resource files: first the bundle's resource folder of the build ("KELVO_RES" or
// "KELVO_RES_IPAD"), then the Documents folder. An absolute name is used as it stands.
enum class KelvoResourcePlace { Bundle, Documents };

std::string KelvoResourcePath(const char* folder, const std::string& name, KelvoResourcePlace place);
// The whole file, from the first place that has it. False when neither has it.
bool KelvoReadResource(const char* folder, const std::string& name, std::string& contents);
// The image of the resource; null, with one log line, when it is found nowhere or is not an image.
std::shared_ptr<const platform::ui::UIImage> KelvoLoadResourceImage(const char* folder, const std::string& name);
