#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/plane3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/scene/SShadowVolumeEntry.h"
#include "vantor/scene/STriangleListView.h"
#include "vantor/video/E_LIGHT_TYPE.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vantor::scene {

// Builds stencil shadow volumes: the part of the lit triangles' outline that the light sees, extruded away
// from the light, and in depth-fail mode capped at both ends, as indexed triangles over an entry's slots.
//
// Two methods: the lit-triangle method extrudes every edge of every lit triangle (shared edges twice, in
// opposite directions, so they cancel in the stencil count); the silhouette method extrudes only the
// silhouette edges found through a CMeshConnectivity kept in the entry.
class CShadowVolumeBuilder {
public:
    // Settings of the volumes built; the owner sets them.
    // Extrusion length.
    float infinity = 10000.0f;
    // The mesh does not deform: connectivity is welded by position and silhouettes are kept while the light
    // stays, and without caps the near positions are not recopied.
    bool isStatic = false;
    // Caps at both ends (the depth-fail techniques need closed volumes); extrusions are then normalised.
    bool depthFail = false;
    bool useSilhouette = false;
    // How far the front-cap vertices move away from the light.
    float capOffset = 0.5f;
    // Every extruded vertex is clipped against these planes.
    std::vector<core::plane3df> clipPlanes;

    // Rebuilds the entry's volume for the triangle list and the light: the light's position for point and
    // spot lights, its direction (pointing towards the light) for directional ones. source names the list (its
    // mesh buffer): an entry that served another list remakes its connectivity. dirty: the list's positions
    // changed since the entry was last built.
    void build(SShadowVolumeEntry& entry, const STriangleListView& list, const void* source,
               const core::vector3df& light, video::E_LIGHT_TYPE type, bool dirty);

    // A light as the volumes see it: its kind, whether it casts shadows, its reach and its transformation
    // (position = translation, direction = the third column).
    struct SLight {
        video::E_LIGHT_TYPE type = video::ELT_POINT;
        bool castShadows = false;
        float radius = 0.0f;
        core::matrix4 transformation;
    };
    // The light vector the volumes of a caster are built for, in the object space of the caster's node (its
    // absolute transformation given): a point or spot light's position when it casts shadows and lies within
    // twice its radius of the node, a directional light's direction always. Nothing for ambient lights, for
    // lights out of reach and for a vector that comes out zero. A transformation that cannot be inverted is
    // used as it stands.
    static std::optional<core::vector3df> getLightVector(const SLight& light,
                                                         const core::matrix4& casterTransformation);

    // The far position of a near position v.
    core::vector3df extrude(const core::vector3df& v, const core::vector3df& light, video::E_LIGHT_TYPE type) const;

private:
    template <class Index> class TEmitter;

    // Grows the entry's arrays for the list; true when they were reallocated.
    static bool prepareArrays(SShadowVolumeEntry& entry, const STriangleListView& list);
    template <class Index>
    void buildSilhouetteTriangles(TEmitter<Index>& emitter, SShadowVolumeEntry& entry, const STriangleListView& list,
                                  const core::vector3df& light, video::E_LIGHT_TYPE type, bool sourceChanged,
                                  bool dirty);
    template <class Index>
    void buildLitTriangles(TEmitter<Index>& emitter, const SShadowVolumeEntry& entry, const STriangleListView& list,
                           const core::vector3df& light, video::E_LIGHT_TYPE type);
    template <class Index>
    void buildWith(SShadowVolumeEntry& entry, Index* indices, const STriangleListView& list,
                   const core::vector3df& light, video::E_LIGHT_TYPE type, bool sourceChanged, bool dirty);

    // Per source vertex, what this build did to its slots (kExtruded, kOffset).
    std::vector<uint8_t> m_vertexState;
    // Pairs of near slots (from, to) of the lit triangles' edges.
    std::vector<uint32_t> m_edgeScratch;
    // Lit triangles of the lit-triangle method, by their corners.
    std::vector<uint32_t> m_litCorners;
};

} // namespace vantor::scene
