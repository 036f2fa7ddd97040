#pragma once

#include "social/KelvoFacebookFriendsTable.h"

// The Facebook friends table of the iPhone build.
using FaceBookFriendsTableViewController = KelvoFacebookFriendsTable<KelvoPhoneBuild>;
