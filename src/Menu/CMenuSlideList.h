#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CMenuSlide;

// The slides a slide show shows, owned. Removed slides are retired rather than deleted, because a script
// hook running inside one of their operations may remove them all; retired slides go at the slide show's
// next update (or with the list). A copy holds copies of the shown slides (before their InitClone) and
// no retired ones.
class CMenuSlideList {
public:
    CMenuSlideList() = default;
    CMenuSlideList(const CMenuSlideList& other);
    CMenuSlideList& operator=(const CMenuSlideList&) = delete;
    ~CMenuSlideList();

    size_t Size() const { return m_shown.size(); }
    bool Empty() const { return m_shown.empty(); }
    // Null outside the list.
    CMenuSlide* At(int32_t index) const {
        return index >= 0 && static_cast<size_t>(index) < m_shown.size() ? m_shown[static_cast<size_t>(index)]
                                                                           : nullptr;
    }
    CMenuSlide* Back() const { return m_shown.empty() ? nullptr : m_shown.back(); }
    const std::vector<CMenuSlide*>& Items() const { return m_shown; }
    void Append(CMenuSlide* slide) { m_shown.push_back(slide); }
    // Every shown slide leaves the list and waits for DeleteRetired.
    void RetireAll();
    void DeleteRetired();

private:
    std::vector<CMenuSlide*> m_shown;
    std::vector<CMenuSlide*> m_retired;
};
