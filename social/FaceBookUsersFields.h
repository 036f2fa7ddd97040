#pragma once

#include "platform/ui/UIImage.h"

#include <memory>
#include <string>

// A Facebook friend as the social views keep it: the id, the name and the picture (its address and
// the image once fetched; the placeholder when there is none or it could not be had).
struct FaceBookUsersFields {
    std::string uid;
    std::string name;
    std::string urlToPicture;
    std::shared_ptr<const platform::ui::UIImage> pictureImage;
};

// Two friends by name, without regard to case: negative, 0 or positive (the context is not read).
int compareFacebookFriendsByName(const FaceBookUsersFields& a, const FaceBookUsersFields& b, void* context);

// The iPad build's record is the same.
using FaceBookUsersFieldsIPad = FaceBookUsersFields;
