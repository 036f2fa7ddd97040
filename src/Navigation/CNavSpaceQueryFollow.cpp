// The planned path and how an agent follows it: the current step moves on to the farthest step in sight,
// steps behind the agent are dropped, and the lengths left.
#include "Navigation/CNavSpaceQuery.h"

using vantor::core::vector3df;

// The current step must go with the list, as it is an index into it; -1 is what FollowPath and
// GetRemainingLength take as no path.
void CNavSpaceQuery::ResetPath() {
    m_path.Clear();
    m_currentStep = -1;
}

void CNavSpaceQuery::SetDirectPath(const vector3df& from, CNavSpace* space, const vector3df& to) {
    m_path.Clear();
    m_currentStep = m_path.PushBack({to, space, kStepDirect});
    m_nextStep = m_currentStep;
    m_segmentStart = from;
}

// Lets the next FollowPath look past this step again.
void CNavSpaceQuery::ClearCurrentStop() {
    if (m_currentStep >= 0) {
        m_path.Get(m_currentStep).stepFlags &= ~kStepStop;
    }
}

bool CNavSpaceQuery::GetLastStep(vector3df& out, CNavSpace*& outSpace) const {
    if (m_path.IsEmpty()) {
        return false;
    }
    const SPathStep& last = m_path.Get(m_path.GetTail());
    out = last.point;
    outSpace = last.space;
    return true;
}

// Looks one step at a time and halts at the first hidden one, even if a later step would be in
// sight. With steps A, B, C, D all visible and a stop on C, a search from A ends at C. The way
// back ignores stops.
bool CNavSpaceQuery::AdvanceVisibleStep(const CNavSpace* space, const vector3df& from, int32_t& step) {
    const int32_t given = step;
    const auto visible = [&](int32_t at) { return IsVisible(space, from, m_path.Get(at).point); };
    if (visible(step)) {
        // On to the farthest step in sight, but never past a stop.
        while ((m_path.Get(step).stepFlags & kStepStop) == 0) {
            const int32_t next = m_path.GetNext(step);
            if (next < 0 || !visible(next)) {
                break;
            }
            step = next;
        }
    } else {
        // Back to the nearest step in sight; the first step when none is.
        for (int32_t previous = m_path.GetPrev(step); previous >= 0; previous = m_path.GetPrev(step)) {
            step = previous;
            if (visible(step)) {
                break;
            }
        }
    }
    return step != given;
}

int32_t CNavSpaceQuery::FollowPath(const CNavSpace* space, const vector3df& agent, SFollowState& out) {
    if (m_currentStep < 0 || m_path.IsEmpty()) {
        return kFollowNone;
    }
    if (AdvanceVisibleStep(space, agent, m_currentStep)) {
        // The next step and the segment start are renewed only when the current step changes, so
        // the vectors handed out stay the same while the agent flies towards one step.
        m_nextStep = m_path.GetNext(m_currentStep);
        if (m_nextStep < 0) {
            m_nextStep = m_currentStep;
        } else {
            const SPathStep& current = m_path.Get(m_currentStep);
            // Seen from the current step's point and in that step's space, not from the agent.
            AdvanceVisibleStep(current.space, current.point, m_nextStep);
        }
        m_segmentStart = agent;
    }
    // Steps before the current one that lie behind the agent, seen along its way to the current step.
    const vector3df& target = m_path.Get(m_currentStep).point;
    vector3df along = target - agent;
    along.normalize();
    for (int32_t first = m_path.GetHead(); first != m_currentStep; first = m_path.GetHead()) {
        // Positive when the agent has passed the step along its heading. Flying from x = 5 to x =
        // 10, a step at x = 3 gives 2 and is dropped; one at x = 6 gives -1 and ends the loop, so
        // later steps stay too.
        if (along.dotProduct(agent) - along.dotProduct(m_path.Get(first).point) <= 0.0f) {
            break;
        }
        // The next step must not keep the index of a removed element.
        if (first == m_nextStep) {
            m_nextStep = m_currentStep;
        }
        m_path.Remove(first);
    }
    const SPathStep& current = m_path.Get(m_currentStep);
    out.stepPoint = current.point;
    out.toStep = current.point - m_segmentStart;
    out.stepToNext = m_nextStep >= 0 && m_nextStep != m_currentStep ? m_path.Get(m_nextStep).point - current.point
                                                                     : out.toStep;
    out.isStopStep = (current.stepFlags & kStepStop) != 0 ? 1 : 0;
    out.isDirectStep = (current.stepFlags & kStepDirect) != 0 ? 1 : 0;
    return m_path.GetNext(m_currentStep) < 0 ? kFollowLast : kFollowMore;
}

// Steps before the current one do not count. With p 3 away from the current step and legs of 4 and
// 5 after it, the answer is 12.
float CNavSpaceQuery::GetRemainingLength(const vector3df& p) const {
    if (m_currentStep < 0 || m_path.IsEmpty()) {
        return kNoPathLength;
    }
    float length = p.getDistanceFrom(m_path.Get(m_currentStep).point);
    for (int32_t at = m_currentStep; m_path.GetNext(at) >= 0; at = m_path.GetNext(at)) {
        length += m_path.Get(at).point.getDistanceFrom(m_path.Get(m_path.GetNext(at)).point);
    }
    return length;
}

// Unlike GetRemainingLength, this depends on neither the agent nor the current step, but
// FollowPath shortens it by dropping passed steps.
float CNavSpaceQuery::GetPathLength() const {
    if (m_path.IsEmpty()) {
        return kNoPathLength;
    }
    float length = 0.0f;
    for (int32_t at = m_path.GetHead(); m_path.GetNext(at) >= 0; at = m_path.GetNext(at)) {
        length += m_path.Get(at).point.getDistanceFrom(m_path.Get(m_path.GetNext(at)).point);
    }
    return length;
}
