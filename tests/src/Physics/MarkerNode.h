#pragma once

#include "vantor/scene/CEmptySceneNode.h"

#include <string>

namespace tests {

// A model node with a user string, as the scene files give them.
class CMarkerNode : public vantor::scene::CEmptySceneNode {
public:
    CMarkerNode(const char* name, std::string properties) : CEmptySceneNode(0), m_properties(std::move(properties)) {
        setName(name);
    }
    const char* getUserProperties() const override { return m_properties.c_str(); }

private:
    std::string m_properties;
};

} // namespace tests
