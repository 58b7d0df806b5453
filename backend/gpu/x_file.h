#pragma once
// The text form of DirectX .X models, read into what the model loader needs:
// frames with their matrices, meshes with their normals, texture
// coordinates, declared tangents and material lists, and materials with
// their texture names. Other templates are skipped. The binary and
// compressed forms are refused.
//
// Models are outside data: every count is checked against a fixed budget and
// against the bytes still unread before anything is allocated, objects nest
// no deeper than a fixed bound, and every number must be finite. A damaged
// file costs a little memory and time and ends in an error, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "backend/gpu/types.h"

namespace gpu::xfile {

// Our largest model is about 190 KB of text; a file forty times that is not a model of ours.
constexpr std::size_t MAX_FILE_BYTES = std::size_t(8) << 20;
// 16-bit indices reach 65535 vertices; a mesh (and the merged model) keeps below that.
constexpr std::uint32_t MAX_VERTICES = 65535;
// Triangles of one model once polygons are split (ours have at most about 1,300).
constexpr std::uint32_t MAX_TRIANGLES = 65535;
// Entries of any other list: normals, face corners, declared vertex words.
constexpr std::uint32_t MAX_LIST = 1u << 20;
// Corners of one polygon; modelling tools write triangles and quads.
constexpr std::uint32_t MAX_FACE_CORNERS = 64;
// Vertex elements of one declaration, as Direct3D's longest declaration.
constexpr std::uint32_t MAX_DECL_ELEMENTS = 64;
// Materials of one file, meshes of one file, frames of one file.
constexpr std::uint32_t MAX_MATERIALS = 1024;
constexpr std::uint32_t MAX_MESHES = 256;
constexpr std::uint32_t MAX_FRAMES = 4096;
// Depth of nested objects (frames in frames, lists in meshes): the parser
// recurses only into frames, never deeper than this.
constexpr int MAX_NESTING = 32;
// Characters of a name or a texture file name.
constexpr std::size_t MAX_TEXT = 1024;

struct Material {
    std::string name;
    ColorValue diffuse{1, 1, 1, 1};
    float power = 0;
    ColorValue specular{0, 0, 0, 1};
    ColorValue emissive{0, 0, 0, 1};
    std::string texture;  // empty when the material names none
};

// Faces of any corner count: face f has corners[starts[f]] to corners[starts[f + 1] - 1].
struct Polygons {
    std::vector<std::uint32_t> starts{0};
    std::vector<std::uint32_t> corners;

    std::uint32_t count() const { return std::uint32_t(starts.size() - 1); }
    std::uint32_t size(std::uint32_t f) const { return starts[f + 1] - starts[f]; }
};

struct Mesh {
    int frame = -1;  // index into File::frames; -1 at the top level
    std::vector<Vector3> positions;
    Polygons faces;
    std::vector<Vector3> normals;    // empty when the mesh has none
    Polygons normal_faces;           // the normal of each face corner, when normals are given
    std::vector<float> uvs;          // u, v per position; empty when none
    std::vector<Vector3> tangents;   // declared, per position; empty when not declared
    std::vector<Vector3> binormals;  // declared, per position; empty when not declared
    std::vector<std::uint32_t> face_materials;  // per face; empty without a material list
    std::vector<Material> materials;
};

struct Frame {
    int parent = -1;
    Matrix local = identity_matrix();
};

struct File {
    std::vector<Frame> frames;  // parents come before their children
    std::vector<Mesh> meshes;   // in file order
};

// False, with `error` saying why, on anything but a well-formed text .X file within the budgets.
bool parse(const std::uint8_t* data, std::size_t size, File& out, std::string* error);

}  // namespace gpu::xfile
