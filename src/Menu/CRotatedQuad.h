#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

class CSprite;

namespace vantor::video {
class CVertexStreams;
class IBuffer;
class ITexture;
class IVideoDriver;
} // namespace vantor::video

// A textured quad that turns: four corners (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left), each a
// position and a texture coordinate, kept in a vertex buffer with its two triangles in an index buffer; a
// pivot it turns about; saved copies of the positions and of the texture coordinates to come back to. Its
// pictures are modules of one sprite; until placed it shows the sprite's whole first texture on the 100 x 100
// square from (100, 100). Every vertex carries the opaque white colour word, and every rewrite of the vertices
// marks the vertex buffer changed. A positive angle turns it clockwise on the screen. The sprite and the driver
// are not owned; the buffers are, and go with the quad.
class CRotatedQuad {
public:
    CRotatedQuad(CSprite* sprite, vantor::video::IVideoDriver* driver);
    // Releases the index buffer, then the vertex buffer, then the vertex streams.
    ~CRotatedQuad();
    CRotatedQuad(const CRotatedQuad&) = delete;
    CRotatedQuad& operator=(const CRotatedQuad&) = delete;

    // Texture coordinates of the frame's module (index within the frame) in the sprite's texture.
    void SetUVFromModule(int32_t frame, int32_t index);
    // Corners of the frame's module size (whole pixels) with corner 0 at (x, y); the pivot at their middle; any
    // earlier turn is gone.
    void SetRectFromModule(int32_t frame, int32_t index, float x, float y);
    void SavePositions();
    void SaveUVs();
    // Positions back to the saved ones; the pivot at their middle.
    void RestorePositions();
    void RestoreUVs();
    // x, y of corners 0 to 3.
    void GetPositions(float (&out)[8]) const;
    void SetPositions(const float (&corners)[8]);
    // Texture coordinates in texels of the texture (u, v of corners 0 to 3).
    void GetUVPixels(float (&out)[8]) const;
    void SetUVPixels(const float (&uvs)[8]);
    // Turns the corners by the angle in degrees about the pivot.
    void Rotate(float degrees);
    // Moves the corners and the pivot.
    void Translate(float dx, float dy);
    void GetPivot(float& x, float& y) const;
    // Paints the quad with the sprite's texture, clipped by the sprites' clip rectangle.
    void Draw();

private:
    // 24 bytes: position, texture coordinate and the colour word (opaque white).
    struct SVertex {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        uint32_t colour = 0xFFFFFFFFu;
    };
    static_assert(sizeof(SVertex) == 24);
    static constexpr int kCorners = 4;
    static constexpr int kIndices = 6;

    // The texture of the module last given, else the sprite's first one; null without either.
    vantor::video::ITexture* Texture() const;
    // The module of the frame's entry, or -1.
    int32_t ModuleOf(int32_t frame, int32_t index) const;
    void CentrePivot();
    // Copies the vertices into the vertex buffer.
    void Upload();

    CSprite* m_sprite;
    vantor::video::IVideoDriver* m_driver;
    vantor::video::ITexture* m_texture = nullptr;
    // Until placed: the 100 x 100 square from (100, 100) showing the whole texture.
    SVertex m_vertices[kCorners] = {{100.0f, 100.0f, 0.0f, 0.0f, 0.0f},
                                    {200.0f, 100.0f, 0.0f, 1.0f, 0.0f},
                                    {200.0f, 200.0f, 0.0f, 1.0f, 1.0f},
                                    {100.0f, 200.0f, 0.0f, 0.0f, 1.0f}};
    uint16_t m_indices[kIndices] = {0, 2, 1, 0, 3, 2};
    float m_savedCorners[2 * kCorners] = {};
    float m_savedUVs[2 * kCorners] = {};
    float m_pivotX = 0.0f;
    float m_pivotY = 0.0f;
    vantor::Ptr<vantor::video::IBuffer> m_indexBuffer;
    vantor::Ptr<vantor::video::IBuffer> m_vertexBuffer;
    vantor::Ptr<vantor::video::CVertexStreams> m_streams;
};
