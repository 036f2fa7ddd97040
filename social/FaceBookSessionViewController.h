#pragma once

#include "social/KelvoFacebookSession.h"

// The Facebook session controller of the iPhone build.
using FaceBookSessionViewController = KelvoFacebookSession<KelvoPhoneBuild>;
