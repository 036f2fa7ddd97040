#pragma once

#include "Objects/Records/CComponentRagdollsSettings.h"

// Ragdoll settings for the sample biped (tools/bdae/SampleHumanoid.h), as skeleton 0: one capsule body per bone,
// with body id = bone index + 1 (1 hips, 2 spine, 3 head, 4-6 left leg, 7-9 right leg, 10-11 left arm, 12-13
// right arm), each body measured from its bone to the next bone down the limb or to the limb's end marker, and
// joint id = the child body's id (hinges at the knees, ankles and elbows, cone twists elsewhere). Deaths: damage
// kind 3 dies in mode 2, kind 5 has a negative mode.
CComponentRagdollsSettings SampleBipedRagdollSettings();
