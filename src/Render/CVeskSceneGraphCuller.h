#pragma once

#include "vantor/scene/CSceneGraphCuller.h"

// The game's culler, which culls the camera through the zones' frusta. Only constructed so far.
class CVeskSceneGraphCuller : public vantor::scene::CSceneGraphCuller {};
