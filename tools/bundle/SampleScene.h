#pragma once

#include "tools/bdae/MeshDatabase.h"
#include "tools/vantor/PngFileWriter.h"

namespace tools {

// The sample bundle's scene ("sample_meshes.bdae"), which the program draws under its first screen: three lit
// panels of checker-textured grids in red, green and blue in front of a camera at the origin looking down +z,
// a point light and a four-second loop that turns the left panel, bobs the right one and pulses the light.
// The bundle writes it; the headless frame's anchor draws the same scene with plain GL calls.
SMeshDatabaseSource SampleSceneSource();

// The panels' texture ("panel.png"): 8 x 8 cells of 8 pixels, white and light grey, 8-bit RGB.
PngFileWriter SamplePanelTexture();

} // namespace tools
