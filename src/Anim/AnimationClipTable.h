#pragma once

#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/DatabaseRecords.h"

// The clip table of library 0 of an animation set, which clip indices of the animation component index; empty
// without a set or library.
inline vantor::collada::TResTableRef<vantor::collada::SAnimationClip>
AnimationClipTableOf(const vantor::collada::CAnimationSet* animationSet) {
    if (animationSet == nullptr || animationSet->getLibraryCount() == 0) {
        return {};
    }
    return animationSet->getLibrary(0).getAnimationClips();
}
