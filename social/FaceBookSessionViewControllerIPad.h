#pragma once

#include "social/KelvoFacebookSession.h"

// The Facebook session controller of the iPad build.
using FaceBookSessionViewControllerIPad = KelvoFacebookSession<KelvoPadBuild>;
