#pragma once

namespace vantor::collada::animation_track {

// Per-channel data a target binding hands the appliers beside the target object. Only the material and
// texture-transform appliers read one (a CMaterialApplicatorInfo); the others ignore it.
class CApplicatorInfo {
public:
    virtual ~CApplicatorInfo() = default;
    // A copy on the engine heap.
    virtual CApplicatorInfo* clone() const = 0;

protected:
    CApplicatorInfo() = default;
    CApplicatorInfo(const CApplicatorInfo&) = default;
    CApplicatorInfo& operator=(const CApplicatorInfo&) = default;
};

} // namespace vantor::collada::animation_track
