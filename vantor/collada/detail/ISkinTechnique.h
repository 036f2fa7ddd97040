#pragma once

namespace vantor::collada {
struct SSkin;
struct SSkinState;
} // namespace vantor::collada

namespace vantor::collada::detail {

// A way of skinning a mesh, made for one skin record and the mesh's skin state. So far it keeps them.
class ISkinTechnique {
public:
    ISkinTechnique(const SSkin* skin, SSkinState* state) : m_skin(skin), m_state(state) {}
    virtual ~ISkinTechnique() = default;
    ISkinTechnique(const ISkinTechnique&) = delete;
    ISkinTechnique& operator=(const ISkinTechnique&) = delete;

    virtual bool isSoftware() const = 0;

    const SSkin* getSkin() const { return m_skin; }
    SSkinState* getSkinState() const { return m_state; }

private:
    const SSkin* m_skin;
    SSkinState* m_state;
};

} // namespace vantor::collada::detail
