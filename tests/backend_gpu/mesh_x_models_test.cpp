// Every generated model loads through our .X reader as it always has: the
// same merged vertices, 16-bit indices, attribute table and materials.
// Each model's load is held as a fingerprint in x_model_fingerprints.txt
// (first taken from the model library the game used to read them with);
// after a deliberate change to the models or the reader, rewrite that file
// by running this test with ZORELS_WRITE_MODEL_FINGERPRINTS set to its path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "backend/gpu/mesh.h"
#include "backend/gpu/model_vertices.h"

namespace {

constexpr int VALUES = sizeof(gpu::ModelVertex) / sizeof(float);  // floats per model vertex

const std::filesystem::path MODELS = std::filesystem::path(ZORELS_CONTENT_DIR) / "data/models";

std::vector<std::filesystem::path> generated_models() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(MODELS))
        if (e.path().extension() == ".x") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

std::string model_name(const std::filesystem::path& p) {
    return std::filesystem::relative(p, MODELS).generic_string();
}

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What a load gave, in a line of text: counts, a hash of the indices, the
// attribute table, each vertex value summed plain and with weights that
// follow the vertex order, and the materials.
std::string fingerprint(const gpu::Mesh& mesh, const std::vector<gpu::MeshMaterial>& materials) {
    std::ostringstream out;
    out.precision(9);
    out << mesh.vertex_count() << ' ' << mesh.face_count() << ' ';
    std::uint64_t hash = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(mesh.index_data());
    for (std::size_t i = 0; i < std::size_t(mesh.face_count()) * 6; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    out << 'h' << std::hex << hash << std::dec;
    for (const auto& r : mesh.attribute_table())
        out << " a" << r.attribute_id << ':' << r.face_start << ':' << r.face_count << ':'
            << r.vertex_start << ':' << r.vertex_count;
    const auto* v = reinterpret_cast<const float*>(mesh.vertex_data());
    for (int k = 0; k < VALUES; ++k) {
        double plain = 0, weighted = 0;
        for (std::uint32_t i = 0; i < mesh.vertex_count(); ++i) {
            plain += v[std::size_t(i) * VALUES + k];
            weighted += v[std::size_t(i) * VALUES + k] * double(i % 97 + 1);
        }
        out << " s" << plain << " s" << weighted;
    }
    for (const auto& m : materials) {
        out << " m";
        for (float f : {m.diffuse.r, m.diffuse.g, m.diffuse.b, m.diffuse.a, m.specular.r,
                        m.specular.g, m.specular.b, m.specular.a, m.emissive.r, m.emissive.g,
                        m.emissive.b, m.emissive.a, m.power})
            out << ' ' << f;
        out << " \"" << m.texture_file << '"';
    }
    return out.str();
}

// Words equal, and sums equal to within what summing a model's vertices
// rounds away (a tangent turned at even one vertex shows).
bool same_fingerprint(const std::string& a, const std::string& b, std::string& why) {
    std::istringstream sa(a), sb(b);
    std::string wa, wb;
    for (int word = 0;; ++word) {
        const bool more_a = bool(sa >> wa), more_b = bool(sb >> wb);
        if (!more_a || !more_b) {
            if (more_a != more_b) why = "lengths differ";
            return more_a == more_b;
        }
        if (wa == wb) continue;
        if (wa[0] == 's' && wb[0] == 's') {
            char* end_a = nullptr;
            char* end_b = nullptr;
            const double da = std::strtod(wa.c_str() + 1, &end_a);
            const double db = std::strtod(wb.c_str() + 1, &end_b);
            if (*end_a == '\0' && *end_b == '\0' &&
                std::fabs(da - db) <= 1e-3 + 1e-6 * std::fabs(db))
                continue;
        }
        why = "word " + std::to_string(word) + ": " + wa + " vs " + wb;
        return false;
    }
}

std::map<std::string, std::string> pinned() {
    const char* root = std::getenv("ZORELS_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") +
                     "/tests/backend_gpu/x_model_fingerprints.txt");
    std::map<std::string, std::string> out;
    std::string name, rest;
    while (in >> name && std::getline(in, rest)) out[name] = rest.substr(1);
    return out;
}

TEST(MeshXModels, EveryGeneratedModelLoadsAsPinned) {
    const auto models = generated_models();
    ASSERT_GT(models.size(), 100u);
    if (const char* out = std::getenv("ZORELS_WRITE_MODEL_FINGERPRINTS")) {
        std::ofstream file(out);
        for (const auto& path : models) {
            const std::string bytes = read(path);
            std::vector<gpu::MeshMaterial> materials;
            auto mesh = gpu::load_mesh_x(bytes.data(), bytes.size(), materials, nullptr);
            ASSERT_TRUE(mesh) << model_name(path);
            file << model_name(path) << ' ' << fingerprint(*mesh, materials) << '\n';
        }
        return;
    }
    const auto pins = pinned();
    ASSERT_EQ(pins.size(), models.size()) << "models added or removed: rewrite the fingerprints";
    for (const auto& path : models) {
        const std::string name = model_name(path);
        SCOPED_TRACE(name);
        const std::string bytes = read(path);
        std::vector<gpu::MeshMaterial> materials;
        std::string error;
        auto mesh = gpu::load_mesh_x(bytes.data(), bytes.size(), materials, &error);
        ASSERT_TRUE(mesh) << error;
        auto pin = pins.find(name);
        ASSERT_NE(pin, pins.end());
        std::string why;
        EXPECT_TRUE(same_fingerprint(fingerprint(*mesh, materials), pin->second, why)) << why;
    }
}

}  // namespace
