// Writes the seeds of the scene-file fuzz target into the folder given: a scene of every default node
// type with their attributes (a terrain naming a heightmap served as the file itself), one with unknown
// types and elements, and one cut inside a node.
#include "WriteSeed.h"

#include <string>

bool WriteSceneFileSeeds(const std::filesystem::path& folder) {
    const std::string scene =
        "<?xml version=\"1.0\"?>\n"
        "<vantor_scene>\n"
        " <attributes><int name=\"Id\" value=\"5\" /><colorf name=\"AmbientLight\" value=\"0.25, 0.5, 0.75, 1\" />"
        "</attributes>\n"
        " <node type=\"empty\"><attributes><string name=\"Name\" value=\"base\" />"
        "<vector3d name=\"Position\" value=\"1, 2, 3\" /><bool name=\"Visible\" value=\"true\" /></attributes>\n"
        "  <node type=\"cube\"><attributes><string name=\"Name\" value=\"box\" /></attributes></node>\n"
        "  <node type=\"sphere\"><attributes><float name=\"Radius\" value=\"2\" /></attributes></node>\n"
        " </node>\n"
        " <node type=\"light\"><attributes><string name=\"Name\" value=\"lamp\" /></attributes></node>\n"
        " <node type=\"camera\"><attributes><float name=\"Fovy\" value=\"1.2\" /></attributes></node>\n"
        " <node type=\"billBoard\"><attributes><string name=\"Name\" value=\"sign\" /></attributes></node>\n"
        " <node type=\"terrain\"><attributes><string name=\"Heightmap\" value=\"hills.bmp\" /></attributes></node>\n"
        " <node type=\"text\"><attributes><string name=\"Text\" value=\"hello\" /></attributes></node>\n"
        " <node type=\"skyBox\" /><node type=\"shadowVolume\" /><node type=\"mesh\" />\n"
        "</vantor_scene>\n";
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"scene.xml", scene},
        {"unknown.xml",
         "<?xml version=\"1.0\"?>\n<vantor_scene>\n <node type=\"teapot\"><node type=\"empty\"/></node>\n"
         " <gadget><node type=\"empty\" /></gadget>\n <node type=\"empty\"><materials><attributes>"
         "<int name=\"x\" value=\"1\" /></attributes></materials></node>\n</vantor_scene>\n"},
        {"cut.xml", scene.substr(0, scene.size() / 2)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
