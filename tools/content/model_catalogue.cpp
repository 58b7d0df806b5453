/*
 * Turns built meshes into model files and a text manifest, and supplies the material presets and
 * axis frames that the model builders share. A builder makes a Mesh with mesh_with, whose material
 * order fixes the subset numbers, adds shapes to it, then hands it to ModelSink::emit. emit writes
 * the file through the OutputTree and appends one summary line to the manifest. material() looks a
 * kind up in a fixed table and falls back to Material defaults for kinds the table does not list.
 */
#include "tools/content/model_catalogue.h"

#include <cstdio>
#include <numbers>

#include "tools/content/x_file_writer.h"

namespace content {

void ModelSink::emit(const std::string& name, const Mesh& mesh) {
    // The file keeps the mesh's own base name inside, as an exporter would.
    const std::size_t slash = name.find_last_of('/');
    // The path keeps any folders in name, but only the part after the last '/' goes to
    // write_x_file, so "a/b" writes data/models/a/b_tbn.x with b inside.
    out_.write_text("data/models/" + name + "_tbn.x",
                    write_x_file(mesh, name.substr(slash == std::string::npos ? 0 : slash + 1)));
    // Bounds start at ±1e9 so the first vertex replaces them; a mesh with no vertices reports min
    // 1e9 and max -1e9.
    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (const Vertex& v : mesh.vertices()) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y),
              std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y),
              std::max(hi.z, v.position.z)};
    }
    char line[512];
    std::snprintf(line, sizeof line,
                  "%s materials=%zu vertices=%zu faces=%zu min=%.3f,%.3f,%.3f max=%.3f,%.3f,%.3f\n",
                  name.c_str(), mesh.materials().size(), mesh.vertices().size(),
                  mesh.faces().size(), static_cast<double>(lo.x), static_cast<double>(lo.y),
                  static_cast<double>(lo.z), static_cast<double>(hi.x), static_cast<double>(hi.y),
                  static_cast<double>(hi.z));
    manifest_ += line;
}

Material material(const std::string& kind) {
    struct Look {
        const char* kind;
        std::uint32_t diffuse;
        float power;
        std::uint32_t specular;
        std::uint32_t emissive;
        float alpha;
    };
    static const Look LOOKS[] = {
        {"floor", 0xFFFFFF, 10, 0x303030, 0, 1},
        {"side", 0xFFFFFF, 10, 0x202020, 0, 1},
        {"plankwood", 0xFFFFFF, 8, 0x202020, 0, 1},
        {"post", 0xFFFFFF, 8, 0x202020, 0, 1},
        {"cratewood", 0xFFFFFF, 8, 0x202020, 0, 1},
        {"paintedmetal", 0xFFFFFF, 30, 0x808080, 0, 1},
        {"rustymetal", 0xFFFFFF, 12, 0x404040, 0, 1},
        {"dullmetal", 0xFFFFFF, 20, 0x606060, 0, 1},
        {"shinymetal", 0xFFFFFF, 60, 0xE0E0E0, 0, 1},
        {"railmetal", 0xFFFFFF, 40, 0xA0A0A0, 0, 1},
        {"plastic", 0xFFFFFF, 40, 0x909090, 0, 1},
        {"stone", 0xFFFFFF, 6, 0x181818, 0, 1},
        {"cloth", 0xFFFFFF, 4, 0x101010, 0, 1},
        {"rope", 0xFFFFFF, 4, 0x101010, 0, 1},
        {"lamp", 0xFFFFFF, 10, 0xFFFFFF, 0xFFE0A0, 1},
        {"glass", 0xFFFFFF, 80, 0xFFFFFF, 0, 0.35f},
        {"marbleball", 0xFFFFFF, 50, 0xE0E0E0, 0, 1},
        {"metalball", 0xFFFFFF, 80, 0xFFFFFF, 0, 1},
        {"airball", 0xFFFFFF, 60, 0xFFFFFF, 0, 0.5f},
        {"airball_core", 0xFFFFFF, 20, 0x808080, 0x204060, 1},
        {"powerball", 0xFFFFFF, 60, 0xC0C0C0, 0, 1},
        {"powerball_core", 0xFFFFFF, 10, 0xFFFFFF, 0xFF9020, 1},
    };
    // Linear search by exact, case-sensitive kind; a kind not in the table keeps Material's
    // default colours and power but still gets its name and texture file.
    for (const Look& l : LOOKS) {
        if (kind == l.kind) {
            Material m;
            m.name = kind;
            // The table's alpha goes only into the diffuse colour, e.g. glass gets a diffuse alpha
            // of 0.35.
            m.diffuse = hex(l.diffuse, l.alpha);
            m.power = l.power;
            m.specular = hex(l.specular);
            m.emissive = hex(l.emissive);
            m.texture = kind + ".dds";
            return m;
        }
    }
    Material m;
    m.name = kind;
    m.texture = kind + ".dds";
    return m;
}

Mesh mesh_with(std::initializer_list<const char*> kinds) {
    Mesh m;
    for (const char* k : kinds) m.add_material(material(k));
    return m;
}

Transform along_x() { return rotate_z(-std::numbers::pi_v<float> / 2); }
Transform along_z() { return rotate_x(std::numbers::pi_v<float> / 2); }

}  // namespace content
