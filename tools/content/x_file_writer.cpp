/*
 * Serializes a mesh into text DirectX model data held in a string. It writes the vertex positions
 * and faces, then normals, texture coordinates and a material list, each taken in order from the
 * mesh's own arrays. Every float goes through num, so it always has six decimals. Names go through
 * identifier, so they are legal X identifiers. item_end closes each list on its last entry with
 * ';' instead of ','.
 */
#include "tools/content/x_file_writer.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace content {

namespace {

// Values smaller than 5e-7 in size would round to zero, so they are snapped to 0 first: -3e-7
// prints as 0.000000.
std::string num(float v) {
    char buf[32];
    // A fixed six decimals keeps the files stable and lets "-0.000000" never appear.
    if (std::fabs(v) < 5e-7f) v = 0.0f;
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(v));
    return buf;
}

// Every character that isn't a letter or digit becomes '_'. A name that is empty or starts with a
// digit gets 'm_' in front: '3 crate' becomes 'm_3_crate'.
std::string identifier(const std::string& name) {
    std::string out;
    for (char c : name) out += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0]))) out.insert(0, "m_");
    return out;
}

// Items of an X list are separated by commas; the last one closes the list.
const char* item_end(std::size_t i, std::size_t count) { return i + 1 < count ? ",\n" : ";\n"; }

// Each channel ends with ';' and one more ';' closes the record: opaque white with alpha writes
// 1.000000;1.000000;1.000000;1.000000;;.
void write_colour(std::string& out, const Colour& c, bool alpha) {
    out += "   " + num(c.r) + ";" + num(c.g) + ";" + num(c.b) + ";";
    if (alpha) out += num(c.a) + ";";
    out += ";\n";
}

}  // namespace

std::string write_x_file(const Mesh& mesh, const std::string& mesh_name) {
    const auto& vertices = mesh.vertices();
    const auto& faces = mesh.faces();
    const auto& subsets = mesh.face_subsets();
    std::string out = "xof 0303txt 0032\n\n";
    out += "Mesh " + identifier(mesh_name) + " {\n";
    out += " " + std::to_string(vertices.size()) + ";\n";
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vec3& p = vertices[i].position;
        out +=
            " " + num(p.x) + ";" + num(p.y) + ";" + num(p.z) + ";" + item_end(i, vertices.size());
    }
    // Used by both the mesh and its normals block. Normals are one per vertex, so the normal faces
    // repeat the vertex indices.
    auto write_faces = [&](const char* indent) {
        out += std::string(indent) + std::to_string(faces.size()) + ";\n";
        for (std::size_t i = 0; i < faces.size(); ++i) {
            out += std::string(indent) + "3;" + std::to_string(faces[i][0]) + "," +
                   std::to_string(faces[i][1]) + "," + std::to_string(faces[i][2]) + ";" +
                   item_end(i, faces.size());
        }
    };
    write_faces(" ");
    out += "\n MeshNormals {\n  " + std::to_string(vertices.size()) + ";\n";
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vec3& n = vertices[i].normal;
        out +=
            "  " + num(n.x) + ";" + num(n.y) + ";" + num(n.z) + ";" + item_end(i, vertices.size());
    }
    write_faces("  ");
    out += " }\n\n MeshTextureCoords {\n  " + std::to_string(vertices.size()) + ";\n";
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        out += "  " + num(vertices[i].u) + ";" + num(vertices[i].v) + ";" +
               item_end(i, vertices.size());
    }
    // Writes the material count and the face count, then the entries of face_subsets. Those
    // entries name materials by their place in the list written after them.
    out += " }\n\n MeshMaterialList {\n  " + std::to_string(mesh.materials().size()) + ";\n  " +
           std::to_string(faces.size()) + ";\n";
    for (std::size_t i = 0; i < subsets.size(); ++i) {
        out += "  " + std::to_string(subsets[i]) + item_end(i, subsets.size());
    }
    for (const Material& m : mesh.materials()) {
        out += "\n  Material " + identifier(m.name) + " {\n";
        write_colour(out, m.diffuse, true);
        out += "   " + num(m.power) + ";\n";
        write_colour(out, m.specular, false);
        write_colour(out, m.emissive, false);
        // The texture name is written inside quotes as it stands.
        if (!m.texture.empty()) out += "   TextureFilename {\n    \"" + m.texture + "\";\n   }\n";
        out += "  }\n";
    }
    out += " }\n}\n";
    return out;
}

}  // namespace content
