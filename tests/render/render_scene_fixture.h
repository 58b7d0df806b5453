#pragma once
// A small scene for frames of the fixed-function path: a core whose live
// list is a plain vector of actors, a camera at the origin looking along +z,
// and actors that carry a model with a tint. Used by the pixel tests and the
// frame benchmark.

#include <memory>
#include <vector>

#include "kernel/core_interface.h"
#include "kernel/interfaces.h"
#include "kernel/repository.h"
#include "physic/physic_desc.h"
#include "render/render_mesh_part.h"
#include "scene/actor.h"
#include "scene/camera.h"
#include "scene/object_parts.h"
#include "scene/object_setup.h"
#include "scene/resource_handles.h"

namespace render_test {

class ListCore : public CoreInterface {
public:
    void begin_iteration() override { cursor = 0; }
    EngineObject* next_object() override {
        if (cursor < objects.size()) return objects[cursor++];
        cursor = 0;
        return nullptr;
    }
    std::vector<EngineObject*> objects;
    std::size_t cursor = 0;
};

// One actor of one part drawn with `model`, every material tinted `colour`.
class ModelActor {
public:
    ModelActor(ModelHandle* model, const Vector3& at, ColourRGBA colour, float radius = 1.0f) {
        physic.radius = radius;
        setup.physic = &physic;
        matrix4_translation(&setup.transform, at.x, at.y, at.z);
        actor.parts->setup_parts(&setup);
        auto* mesh = new RenderMeshPart();
        mesh->attach(actor.parts);
        mesh->set_model(model, 0);
        for (std::uint32_t i = 0; i < model->material_count; ++i)
            mesh->entries[0].colours[i] = colour;
        actor.parts->mesh = mesh;
    }
    ~ModelActor() {
        delete actor.parts->mesh;
        actor.parts->mesh = nullptr;
    }
    Actor actor;
    ObjectSetup setup;
    PhysicActorDesc physic;
};

// Installs the core and the camera, and takes them away again.
class SceneScope {
public:
    explicit SceneScope(Repository& repository) : repository(repository) {
        previous_core = g_core;
        g_core = &core;
        repository.set_pointer("Active - Camera", static_cast<EngineObject*>(&camera));
    }
    ~SceneScope() {
        repository.set_pointer("Active - Camera", nullptr);
        g_core = previous_core;
    }
    void add(ModelActor& a) { core.objects.push_back(&a.actor); }

    Repository& repository;
    ListCore core;
    Camera camera;

private:
    CoreInterface* previous_core = nullptr;
};

}  // namespace render_test
