#pragma once
// Draws a mesh on its object in true perspective, every face by its material: lit per face,
// textured through the face's own projective map, back to front within the mesh and by distance
// among the world's drawables. `color` tints every material of the renderer.
//
// Materials are shared (every renderer made from one template holds the same ones) until a
// renderer asks for its own with GetMaterial: that copies the shared material once, so changing
// it changes only this renderer.
#include "engine/render/Drawable.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/Mesh.hpp"

#include <memory>
#include <vector>

namespace engine {

class MeshRenderer : public Drawable {
  public:
    std::shared_ptr<const Mesh> mesh;

    DrawableKind Kind() const override { return DrawableKind::Mesh; }
    Rect LocalRect() const override { return {}; }

    // The renderer's own material in `slot`, copied from the shared one on first use (a new
    // white material when there is none).
    Material& GetMaterial(size_t slot = 0);
    // Own copies of every material, as GetMaterial makes them.
    const std::vector<std::shared_ptr<Material>>& GetMaterials();
    // What the renderer draws with, shared or its own.
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
    const Material* DrawMaterial(size_t slot) const;
    // Replaces the materials; they are shared until changed through GetMaterial.
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    void SetSharedMaterial(std::shared_ptr<Material> material);
    bool OwnsMaterial(size_t slot) const { return slot < owned_.size() && owned_[slot]; }

  private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<bool> owned_;
};

} // namespace engine
