#pragma once

#include "bkf/Mutex.h"
#include "vantor/ps/GNPSParticle.h"
#include "vantor/ps/IParticleSystem.h"
#include "vantor/ps/PParameter.h"
#include "vantor/ps/SParticle.h"

#include <cstdint>
#include <cstring>

namespace vantor::ps {

// The registry of every particle system, one list per family, and the keeper of particle storage: a system
// without live particles keeps its storage ("idle") until another system reserves storage, when the idle
// systems are stripped of theirs. In each list the systems that came into use last are at the front and the
// idle ones collect at the back, the most recently idled last. One recursive mutex guards the lists, the
// counters and every system's managerNode and inUse.
class PSManager {
public:
    // A composed system: the system base and the nine models, in this order, sharing one virtual context.
    // Settings are found by name in the models' order, with "forces" (the forces model's list) after motion.
    template <class Particle, class Generation, class Size, class Color, class Emitter, class Motion, class Forces,
              class Spin, class Life, class RenderData>
    class Mixin : public IParticleSystem<Particle>,
                  public Generation,
                  public Size,
                  public Color,
                  public Emitter,
                  public Motion,
                  public Forces,
                  public Spin,
                  public Life,
                  public RenderData {
    public:
        SParameterRef findParameter(const char* name) override {
            if (name == nullptr) {
                return {};
            }
            if (SParameterRef found = firstParameter<Generation, Size, Color, Emitter, Motion>(name)) {
                return found;
            }
            if (std::strcmp(name, "forces") == 0) {
                return {Forces::getForceList(), EParameterType::FORCE_LIST};
            }
            return firstParameter<Spin, Life, RenderData>(name);
        }
        void* getParameter(const char* name) override { return findParameter(name).address; }

    private:
        template <class... Models> SParameterRef firstParameter(const char* name) {
            SParameterRef found;
            ((found = Models::findModelParameter(name)) || ...);
            return found;
        }
    };

    static PSManager& getInstance();

    // A new GNPS system (quads or mesh particles, with or without normals), linked at the front of its list.
    IParticleSystem<GNPSParticle>* createGNPSSystem(bool billboard, bool normals);
    // A new P system (quads or mesh particles, with or without normals), linked at the front of its list.
    IParticleSystem<SParticle>* createPSystem(bool billboard, bool normals);

    // Links a new system at the front of its family's list; it stays in use and the idle count is unchanged.
    void insertSystem(IParticleSystem<GNPSParticle>* system);
    void insertSystem(IParticleSystem<SParticle>* system);
    // Unlinks a system and deletes it.
    void destroySystem(IParticleSystem<GNPSParticle>* system);
    void destroySystem(IParticleSystem<SParticle>* system);

    // An idle system comes back into use at the front of its list; nothing for a system in use.
    template <class Particle> void markInUse(IParticleSystem<Particle>* system);
    // A system in use becomes idle at the back of its list; nothing for an idle system.
    template <class Particle> void markIdle(IParticleSystem<Particle>* system);
    // Strips idle systems, P systems first and each family's most recently idled first, until at least
    // particles records of storage were freed: 1 then, 0 when no idle system was left.
    int trim(int particles);
    // Frees the system's particle storage and takes it off the reserved capacity.
    template <class Particle> void releaseStorage(IParticleSystem<Particle>* system);
    // Gives a system without storage room for maxParticles records, trimming idle storage beyond the budget.
    template <class Particle> void reserveStorage(IParticleContext<Particle>& system, int maxParticles);

    int idleCount() const { return m_idleCount; }
    int particleCapacity() const { return m_particleCapacity; }
    int particleBudget() const { return m_particleBudget; }
    const IParticleSystem<GNPSParticle>::SystemList& gnpsSystems() const { return m_gnpsSystems; }
    const IParticleSystem<SParticle>::SystemList& pSystems() const { return m_pSystems; }

    // Forgets every system (none is deleted) and zeroes the counters, so that each test starts afresh.
    void resetForTests();

    PSManager(const PSManager&) = delete;
    PSManager& operator=(const PSManager&) = delete;

private:
    PSManager();
    ~PSManager() = default;

    IParticleSystem<GNPSParticle>::SystemList& listOf(IParticleSystem<GNPSParticle>*) { return m_gnpsSystems; }
    IParticleSystem<SParticle>::SystemList& listOf(IParticleSystem<SParticle>*) { return m_pSystems; }
    template <class Particle> void insert(IParticleSystem<Particle>* system);
    template <class Particle> void destroy(IParticleSystem<Particle>* system);
    // Takes the storage of the last system of list when it is idle; false when it is in use or the list empty.
    template <class Particle> bool stripLastIdle(typename IParticleSystem<Particle>::SystemList& list, int& particles);

    int32_t m_particleBudget = 0; // never changed: every first reservation trims
    int32_t m_particleCapacity = 0;
    int32_t m_idleCount = 0;
    IParticleSystem<SParticle>::SystemList m_pSystems;
    IParticleSystem<GNPSParticle>::SystemList m_gnpsSystems;
    mutable bkf::Mutex m_mutex;
};

} // namespace vantor::ps
