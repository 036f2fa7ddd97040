#pragma once

#include "social/KelvoFacebookFriendsTable.h"

// The Facebook friends table of the iPad build.
using FaceBookFriendsTableViewControllerIPad = KelvoFacebookFriendsTable<KelvoPadBuild>;
