#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/ITexture.h"

#include <cstdint>
#include <string>

class CLevelInterface;

// The HUD's flashback picture: a full-screen picture whose zoom the level scripts drive. Started, it is shown
// and the running interface view saves its controls' state and hides them; stopped, it is hidden and the view
// gets its controls back. A picture given while it runs restarts its timing: the zoom values follow the
// picture's duration D, fade-in and fade-out. The picture's node and material come with the HUD's model;
// until then the picture keeps its visibility, texture and zoom values itself.
class CHudFlashback {
public:
    // The zoom never reaches 0.
    static constexpr float kMinZoom = 0.0001f;

    void Start(CLevelInterface* view);
    void Stop(CLevelInterface* view);
    // Stopped without hiding: the zoom values hold and a later picture is ignored.
    void MarkStopped() { m_stopped = true; }
    // Only while running: the texture of the file and the timing; the picture starts a tenth into its fade-in.
    void ShowPicture(const char* textureFile, int32_t durationMs, int32_t fadeInMs, int32_t fadeOutMs);
    // The zoom values of the elapsed time, then the time moves on; nothing while stopped.
    void Update(int32_t elapsedMs);

    bool IsShown() const { return m_shown; }
    bool IsStopped() const { return m_stopped; }
    int32_t GetElapsed() const { return m_elapsed; }
    float GetZoom() const { return m_zoom; }
    float GetZoom2() const { return m_zoom2; }
    float GetUseZoom() const { return m_useZoom; }
    const std::string& GetTextureFile() const { return m_textureFile; }
    vantor::video::ITexture* GetTexture() const { return m_texture.get(); }

private:
    bool m_shown = false;
    bool m_stopped = true;
    int32_t m_duration = 0;
    int32_t m_fadeIn = 0;
    int32_t m_fadeOut = 0;
    int32_t m_elapsed = 0;
    float m_zoom = 0.0f;
    float m_zoom2 = 0.0f;
    float m_useZoom = 0.0f;
    std::string m_textureFile;
    vantor::Ptr<vantor::video::ITexture> m_texture;
};
