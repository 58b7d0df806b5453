#include "game/mesh_subset_tint.h"

#include "scene/mesh_part.h"
#include "scene/resource_handles.h"

void set_subset_colour(MeshPart* mesh, float red, float green, float blue, float alpha,
                       std::uint32_t model, std::uint32_t material) {
    if (mesh == nullptr || mesh->entries == nullptr || model >= mesh->count) return;
    MeshEntry& entry = mesh->entries[model];
    // A part whose model could not be loaded has no materials to tint.
    if (entry.model == nullptr || entry.colours == nullptr ||
        material >= entry.model->material_count)
        return;
    entry.colours[material] = ColourRGBA{red, green, blue, alpha};
}
