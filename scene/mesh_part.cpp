/*
 * Holds one model entry and one transform per part of the attached ObjectParts. attach frees the
 * old arrays and sizes new ones to part_count, and set_model then fills a single entry.
 */
#include "scene/mesh_part.h"

#include "kernel/results.h"
#include "scene/object_parts.h"
#include "scene/resource_handles.h"

MeshPart::~MeshPart() {
    if (entries != nullptr) {
        for (std::uint32_t i = 0; i < count; ++i) delete[] entries[i].colours;
    }
    delete[] entries;
    delete[] transforms;
}

std::uint32_t MeshPart::set_model(ModelHandle* model, std::uint32_t part) {
    if (model == nullptr || part >= count || entries == nullptr) return RESULT_FAIL;
    MeshEntry& entry = entries[part];
    entry.model = model;
    // The old colour array is freed first; a model with no materials leaves colours null.
    delete[] entry.colours;
    // Default white tints; the game recolours materials afterwards.
    entry.colours = model->material_count > 0 ? new ColourRGBA[model->material_count] : nullptr;
    return RESULT_OK;
}

void MeshPart::attach(ObjectParts* parts) {
    owner = parts;
    if (entries != nullptr) {
        for (std::uint32_t i = 0; i < count; ++i) delete[] entries[i].colours;
    }
    delete[] entries;
    delete[] transforms;
    entries = nullptr;
    transforms = nullptr;
    count = parts != nullptr ? parts->part_count : 0;
    if (count == 0) return;
    entries = new MeshEntry[count];
    transforms = new Matrix4[count];
    // Every part's transform starts as identity until it is set.
    for (std::uint32_t i = 0; i < count; ++i) matrix4_identity(&transforms[i]);
}
