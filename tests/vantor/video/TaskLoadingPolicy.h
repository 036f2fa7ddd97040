/*
 * Gives texture tests a streaming policy with fixed answers, whatever texture is asked about. It
 * keeps no record of textures: adding, removing and touching them changes nothing, and the budget
 * is its only state.
 */
#pragma once

#include "vantor/video/ITextureStreamingPolicy.h"
#include "vantor/video/ITextureStreamingPolicyHolder.h"

#include <cstdint>

namespace vantor::testing {

// A streaming policy (and its own holder) that shows textures through a two-level placeholder and loads their
// data in a task, within a byte budget.
class TaskLoadingPolicy : public video::ITextureStreamingPolicy, public video::ITextureStreamingPolicyHolder {
public:
    // Without an argument the budget is the largest 32-bit value, so no request exceeds it.
    explicit TaskLoadingPolicy(uint32_t budget = UINT32_MAX) : m_budget(budget) {}

    // Holder and policy are one object, so the pointer is valid only as long as this object lives.
    video::ITextureStreamingPolicy* GetPolicy(const video::ITexture*) override { return this; }
    int GetMipLevelsToSkip(const video::ITexture*) override { return 0; }
    bool UsesPlaceholder(const video::ITexture*) override { return false; }
    bool LoadsInTask(const video::ITexture*) override { return true; }
    bool AllowsPolicyPlaceholder(const video::ITexture*) override { return true; }
    int GetMaxMipLevels(const video::ITexture*) override { return 2; }
    int GetStreamingHint(const video::ITexture*) override { return 0; }
    void GetPlaceholder(const video::ITexture*, Ptr<video::ITexture>& placeholder) override { placeholder = nullptr; }
    bool AddTexture(video::ITexture*) override { return true; }
    bool RemoveTexture(video::ITexture*) override { return true; }
    void TouchTexture(video::ITexture*) override {}
    // Each request is compared with the full budget by itself and nothing is deducted, so with a
    // budget of 100 two requests of 60 both succeed. The test for bytes <= 0 comes first because a
    // negative count cast to unsigned would look huge.
    bool MakeRoom(int32_t bytes) override { return bytes <= 0 || static_cast<uint32_t>(bytes) <= m_budget; }

private:
    uint32_t m_budget;
};

} // namespace vantor::testing
