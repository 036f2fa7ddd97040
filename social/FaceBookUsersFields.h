#pragma once

#include "platform/ui/UIImage.h"

#include <memory>
#include <string>

// A Facebook friend of the player who also uses the social application, as the friends table shows it:
// the name (empty when Facebook gave none) and the decoded square picture (none when it has not come).
struct FaceBookUsersFields {
    std::shared_ptr<const platform::ui::UIImage> pictureImage;
    std::string name;
};

// The iPad build's record is the same.
using FaceBookUsersFieldsIPad = FaceBookUsersFields;
