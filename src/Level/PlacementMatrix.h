#pragma once

#include "vantor/core/CMatrix4.h"

class CComponentBase;

// The world matrix of a placed thing: translation by its position, rotation by its Euler angles in degrees and
// scale by its three factors, applied in the order scale, rotation, translation.
vantor::core::matrix4 MakePlacementMatrix(const CComponentBase& placement);
