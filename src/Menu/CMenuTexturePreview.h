#pragma once

#include "Menu/IMenuObject.h"
#include "Menu/MenuSpriteAnimRecord.h"

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::video {
class ITexture;
}

using CTemplateMenuTexturePreview = CTemplateMenuSpriteAnimWidget;

// A texture stretched into a rectangle of the layout; the owning screen gives it the texture and, when it
// wants, a new place and size. It takes no touches.
class CMenuTexturePreview : public IMenuObject {
public:
    static constexpr int32_t kKind = 31014;

    explicit CMenuTexturePreview(int32_t kind = kKind);
    CMenuTexturePreview(const CMenuTexturePreview& other) = default;
    ~CMenuTexturePreview() override;

    bool Load(CDataStream& stream) override;
    void PostLoad() override;
    void Update(int dtMs) override;
    void Draw() override;

    virtual void ApplyTemplate(const CTemplateMenuTexturePreview& record);
    // Holds the new texture (null hides the picture) before letting the old one go.
    virtual void SetTexture(vantor::video::ITexture* texture);
    // The parameter's texture becomes the picture's.
    void SetKindParameter(const SMenuKindParameter& parameter) override { SetTexture(parameter.texture); }
    // Relative to the visual's place.
    virtual void SetPosition(int32_t x, int32_t y);
    virtual void SetSize(int32_t width, int32_t height);

    vantor::video::ITexture* GetTexture() const { return m_texture.get(); }
    int32_t GetPictureX() const { return m_x; }
    int32_t GetPictureY() const { return m_y; }
    int32_t GetPictureWidth() const { return m_width; }
    int32_t GetPictureHeight() const { return m_height; }

private:
    SMenuSpriteAnimPlacement m_placement;
    int32_t m_resolved = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    vantor::Ptr<vantor::video::ITexture> m_texture;
};
