#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "tools/content/mesh_builder.h"
#include "tools/content/output_tree.h"

namespace content {

// Writes each model as "data/models/<name>_tbn.x" (the name the render
// loader opens) and keeps a manifest line per model: the level
// configuration must list exactly as many render materials as the model has.
class ModelSink {
public:
    explicit ModelSink(OutputTree& out) : out_(out) {}
    void emit(const std::string& name, const Mesh& mesh);
    const std::string& manifest() const { return manifest_; }

private:
    OutputTree& out_;
    std::string manifest_;
};

// The render material kinds of the level configuration; each names its
// texture "<kind>.dds" in the world's texture folder.
Material material(const std::string& kind);

// A mesh whose subset i draws with the render material kinds[i].
Mesh mesh_with(std::initializer_list<const char*> kinds);

// Frames that lay the local y axis (the axis of lathes and cylinders) along
// parent x or parent z.
Transform along_x();
Transform along_z();

struct PlatformSize {
    int along_z;  // first number of "platform_AxB"
    int along_x;  // second number
};

void emit_ball_models(ModelSink& sink);
void emit_block_models(ModelSink& sink, const std::vector<PlatformSize>& platforms);
void emit_piece_models(ModelSink& sink);
void emit_machine_models(ModelSink& sink);

}  // namespace content
