// Generates the game's content (models, textures, sounds, music) under an
// output folder, mirroring the data names in lower case. Output depends only
// on the arguments, so builds reproduce it byte for byte.
//
//   zorels_content_generator <output folder> [platform sizes, e.g. 8x8,4x4,6x8]
#include <cstdio>
#include <string>
#include <vector>

#include "tools/content/effect_textures.h"
#include "tools/content/menu_textures.h"
#include "tools/content/model_catalogue.h"
#include "tools/content/output_tree.h"
#include "tools/content/sounds.h"
#include "tools/content/world_textures.h"

namespace {

// Every platform of the model table, used when no list is given.
const char* const DEFAULT_PLATFORMS = "10x12,12x12,4x12,4x4,4x8,6x12,6x6,6x8,8x12,8x8";

bool parse_platforms(const std::string& list, std::vector<content::PlatformSize>& out) {
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find(',', pos);
        if (end == std::string::npos) end = list.size();
        const std::string item = list.substr(pos, end - pos);
        int a = 0, b = 0;
        char tail = 0;
        if (std::sscanf(item.c_str(), "%dx%d%c", &a, &b, &tail) != 2 || a <= 0 || b <= 0 ||
            a > 64 || b > 64) {
            std::fprintf(stderr, "zorels_content_generator: bad platform size '%s' (want AxB)\n",
                         item.c_str());
            return false;
        }
        out.push_back({a, b});
        pos = end + 1;
    }
    return !out.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: zorels_content_generator <output folder> [AxB,AxB,...]\n");
        return 2;
    }
    std::vector<content::PlatformSize> platforms;
    if (!parse_platforms(argc == 3 ? argv[2] : DEFAULT_PLATFORMS, platforms)) return 2;

    content::OutputTree out(argv[1]);
    content::ModelSink models(out);
    content::emit_ball_models(models);
    content::emit_block_models(models, platforms);
    content::emit_piece_models(models);
    content::emit_machine_models(models);
    out.write_text("models.txt", models.manifest());
    content::emit_world_textures(out);
    content::emit_menu_textures(out);
    content::emit_effect_textures(out);
    content::emit_sound_effects(out);
    content::emit_music(out);
    if (!out.ok()) return 1;
    // The stamp comes last: its presence means the whole set was written.
    if (!out.write_text("content.stamp", std::to_string(out.files_written()) + " files\n"))
        return 1;
    std::printf("zorels_content_generator: %d files under %s\n", out.files_written(),
                out.root().c_str());
    return 0;
}
