// Writes the seeds of the state-tree fuzz target into the folder given: a file with every element, a cyclic 2D
// blend with sync points, damaged numbers and vectors, numbers at the ends of their ranges, and a cut file.
#include "WriteSeed.h"

#include <string>

// Builds four XML texts and passes them to WriteSeeds as five files, the fifth being a cut of the
// first. The node names are those of the blend tree in the fuzz target, and the state names are
// those of its state table, so a rename there must be made here too or the seeds stop reaching the
// blenders. Names found in neither are there on purpose, to take the lookup's failing path.
bool WriteStateTreeSeeds(const std::filesystem::path& folder) {
    // Beside plain elements it holds edge cases: a triangle whose corners 0,0 1,0 2,0 lie on one
    // line, two directions at the same angle of 90, an index list with mixed separators, and the
    // state "nothing", which the target does not have.
    const std::string every = R"(<?xml version="1.0"?>
<statetree>
    <animator name="p0" state="walk"/><animator name="e0" state="nothing"/>
    <node name="SimpleBlenderRoot" time="200"><weight index="1" value="0.5"/></node>
    <node name="mix"><filter index="1" value="0" isAdditive="true"/></node>
    <node name="add"/>
    <node name="mesh"><triangle v1="0,0" v2="1,0" v3="0,1" s1="walk" s2="run" s3="still"/>
        <triangle v1="0,0" v2="1,0" v3="2,0" s1="walk" s2="run" s3="none"/></node>
    <node name="plane">
        <blendPos idx="1" pos="0,0" s="walk"><sync name="step" time="100"/></blendPos>
        <blendPos idx="2" pos="1,0" s="run"><sync name="step" time="50"/></blendPos>
        <blendPos idx="3" pos="0,1" s="still"/><blendPos idx="4" pos="1,1" s="none"/>
        <blendTri indices="0; 1, 2"/><blendQuad indices="0 1 3 2"/>
    </node>
    <node name="dir"><default_direction v="1,0,0"/><direction state="walk" angle="0"/>
        <direction state="run" angle="90"/><direction state="still" angle="90"/></node>
    <node name="circ"><default_direction v="0,1,0"/><direction state="walk" angle="0"/>
        <direction state="run" angle="90"/></node>
    <node name="dir2"><direction state="run" angle="0"/></node>
    <node name="master"><directional child="dir" speed="1"/><directional child="dir2" speed="3"/></node>
</statetree>
)";
    // In walk, a at 900 is listed before b at 100, so going from a to b wraps round the clip's
    // end. The run position lacks a, and the second triangle has the first one's corners in
    // reverse order.
    const std::string cyclic = R"(<statetree><node name="plane">
    <blendPos idx="0" pos="0,0" s="walk"><sync name="a" time="900"/><sync name="b" time="100"/></blendPos>
    <blendPos idx="1" pos="1,0" s="run"><sync name="b" time="0"/></blendPos>
    <blendPos idx="2" pos="0,1" s="still"><sync name="a" time="0"/><sync name="b" time="0"/></blendPos>
    <blendTri indices="0 1 2"/><blendTri indices="2 1 0"/>
</node></statetree>)";
    // 1e40 is past the float range and 99999999999 past 32 bits; the quad names four corners after
    // a single position, and "mix" is a mixer given as a directional child.
    const std::string damaged = R"(<statetree>
    <node name="mesh"><triangle v1="1,x" v2="2" v3=""/></node>
    <node name="plane"><blendPos pos="1e40,0"/><blendQuad indices="0 1 2 3"/><blendTri indices="99999999999 0 0"/>
        <blendPos idx="-1" pos="0,0" s="walk"/><blendTri indices="0 0 0"/></node>
    <node name="master"><directional child="mix" speed="1"/><directional child="dir" speed="nan"/></node>
    <node name="dir"><default_direction v="0,0,0"/></node>
    <node name="SimpleBlenderRoot" time="99999999999"/><node name="nowhere"/><animator name="nolayer"/>
</statetree>)";
    // Weights and times at the ends of their ranges: transitions must not overflow.
    const std::string huge = R"(<statetree>
    <node name="SimpleBlenderRoot" time="2147483647"><weight index="1" value="-3e38"/></node>
    <node name="SimpleBlenderRoot" time="-2147483648"><weight index="1" value="3e38"/></node>
    <node name="mix"><weight index="1" value="3e38"/></node>
    <node name="plane"><blendPos idx="1" pos="3e38,-3e38" s="walk"><sync name="x" time="2147483647"/></blendPos>
        <blendPos idx="2" pos="-3e38,3e38" s="run"><sync name="x" time="-2147483648"/></blendPos>
        <blendPos idx="3" pos="1,1" s="still"/><blendTri indices="0 1 2"/></node>
</statetree>)";
    // In the huge text 3e38 still fits a float, but the distance from -3e38 to 3e38 is 6e38, which
    // does not.
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"huge.xml", huge},
        {"every.xml", every},
        {"cyclic.xml", cyclic},
        {"damaged.xml", damaged},
        {"cut.xml", every.substr(0, every.size() / 2)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
