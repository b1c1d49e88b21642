// Effector definitions name their beam and projectile materials; they get the registry's.
#include "render/resources/effector_materials.h"

#include "design/effects/effector_resources.h"
#include "render/resources/resource_registry.h"

namespace {

// The definitions keep the material as an opaque pointer: it is the registry's SMaterial.
class EffectorMaterials final : public EffectorResources {
public:
    const GraphicsMaterial* findMaterial(const std::wstring& name) const override
    {
        return reinterpret_cast<const GraphicsMaterial*>(::findMaterial(name));
    }
    bool isErrorMaterial(const GraphicsMaterial* material) const override
    {
        return reinterpret_cast<const irr::video::SMaterial*>(material) == errorMaterial();
    }
};

EffectorMaterials effectorMaterials;

} // namespace

void installEffectorMaterials() { effectorResources.install(&effectorMaterials); }
