// Effector definitions name their beam and projectile materials. The definitions load on the loader thread while
// the main thread loads the material files, so a definition keeps the name (a handle of ours) and the material is
// looked up when a shot is made, on the main thread.
#include "render/resources/effector_materials.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "design/effects/effector_def.h"
#include "design/effects/effector_resources.h"
#include "render/resources/resource_registry.h"

// What a definition's opaque material pointer points at: the name it gave.
class GraphicsMaterial {
public:
    explicit GraphicsMaterial(std::wstring materialName) : name(std::move(materialName)) {}
    const std::wstring name;
};

namespace {

class EffectorMaterials final : public EffectorResources {
public:
    // One handle per name for the whole run: definitions of every session may keep it.
    const GraphicsMaterial* findMaterial(const std::wstring& name) const override
    {
        std::lock_guard<std::mutex> hold(lock);
        std::unique_ptr<GraphicsMaterial>& handle = handles[name];
        if (!handle)
            handle = std::make_unique<GraphicsMaterial>(name);
        return handle.get();
    }
    // The registry may not be filled yet: a name it lacks shows the error material when the shot is made.
    bool isErrorMaterial(const GraphicsMaterial* material) const override { return material == nullptr; }

private:
    mutable std::mutex lock;
    mutable std::map<std::wstring, std::unique_ptr<GraphicsMaterial>> handles;
};

EffectorMaterials effectorMaterials;

} // namespace

const EffectorResources& effectorMaterialLookups() { return effectorMaterials; }

const irr::video::SMaterial* effectorMaterial(const effector_gfx& gfx)
{
    return gfx.material ? ::findMaterial(gfx.material->name) : nullptr;
}
