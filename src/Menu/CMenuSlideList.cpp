/*
 * Owns a slide show's slides through two lists, shown and retired, so that removing a slide and
 * deleting it are separate steps.
 */
#include "Menu/CMenuSlideList.h"

#include "Menu/CMenuSlide.h"
#include "Menu/MenuObjectFactory.h"

CMenuSlideList::CMenuSlideList(const CMenuSlideList& other) {
    m_shown.reserve(other.m_shown.size());
    for (const CMenuSlide* slide : other.m_shown) {
        // CopyMenuObject returns the base type, so the cast restores the slide type; the order of
        // the shown slides is kept.
        if (auto* copy = dynamic_cast<CMenuSlide*>(CopyMenuObject(*slide))) {
            m_shown.push_back(copy);
        }
    }
}

CMenuSlideList::~CMenuSlideList() {
    DeleteRetired();
    for (CMenuSlide* slide : m_shown) {
        delete slide;
    }
}

void CMenuSlideList::RetireAll() {
    m_retired.insert(m_retired.end(), m_shown.begin(), m_shown.end());
    m_shown.clear();
}

void CMenuSlideList::DeleteRetired() {
    // Swapped out first: a dying slide's children must not find the list half emptied.
    std::vector<CMenuSlide*> retired;
    retired.swap(m_retired);
    for (CMenuSlide* slide : retired) {
        delete slide;
    }
}
