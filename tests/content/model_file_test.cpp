// The generated models: text .X files that parse, whose counts agree, whose
// winding agrees with their normals, and whose sizes and anchors are the ones
// the game's physics and machines rely on.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/content/content_files.h"

namespace {

struct V3 {
    double x = 0, y = 0, z = 0;
};

// Parsed results of one model; faces and normal_faces hold three indices per triangle, subsets
// holds one material index per face, uv_count keeps only the count because the coordinates are
// read and discarded, and textures counts the materials that carry a TextureFilename.
struct XModel {
    std::vector<V3> positions, normals;
    std::vector<std::array<long, 3>> faces, normal_faces;
    std::size_t uv_count = 0;
    std::vector<long> subsets;
    std::size_t materials = 0;
    std::size_t textures = 0;
};

// Reads only the layout our generator writes; any surprise fails the parse.
class XReader {
public:
    explicit XReader(std::string text) : text_(std::move(text)) {}

    // Walks the file in one fixed order: header, Mesh positions and faces, MeshNormals,
    // MeshTextureCoords, MeshMaterialList with its per-face indices and Material blocks, then the
    // closing braces; the first token out of place returns false and leaves m partly filled.
    bool read(XModel& m) {
        // rfind at position 0 only matches when the text starts with the header; pos_ then skips
        // its 16 characters.
        if (text_.rfind("xof 0303txt 0032", 0) != 0) return false;
        pos_ = 16;
        // The mesh must carry a name, so an empty word after "Mesh" fails.
        if (!expect("Mesh") || word().empty() || !expect("{")) return false;
        if (!vectors(m.positions) || !faces(m.faces)) return false;
        if (!expect("MeshNormals") || !expect("{") || !vectors(m.normals) ||
            !faces(m.normal_faces) || !expect("}"))
            return false;
        if (!expect("MeshTextureCoords") || !expect("{")) return false;
        long uvs = 0;
        if (!integer(uvs) || uvs < 0) return false;
        m.uv_count = static_cast<std::size_t>(uvs);
        // Two coordinates per vertex, so 4 vertices means 8 numbers to consume.
        for (long i = 0; i < uvs * 2; ++i) {
            double d;
            if (!number(d)) return false;
        }
        if (!expect("}") || !expect("MeshMaterialList") || !expect("{")) return false;
        long count = 0, face_count = 0;
        // The material count comes first, then the number of per-face indices that follow it.
        if (!integer(count) || !integer(face_count) || face_count < 0) return false;
        m.materials = static_cast<std::size_t>(count);
        for (long i = 0; i < face_count; ++i) {
            long s;
            if (!integer(s)) return false;
            m.subsets.push_back(s);
        }
        for (long i = 0; i < count; ++i) {
            if (!expect("Material") || word().empty() || !expect("{")) return false;
            // Each .X Material holds eleven numbers: RGBA face colour, specular power, specular
            // RGB and emissive RGB.
            for (int k = 0; k < 11; ++k) {
                double d;
                if (!number(d)) return false;
            }
            // peek looks ahead without consuming, so a material without a texture goes straight to
            // its closing brace.
            if (peek() == "TextureFilename") {
                word();
                // word returns a quoted name with its quotes, so any quoted filename is at least
                // two characters long.
                if (!expect("{") || word().size() < 2 || !expect("}")) return false;
                ++m.textures;
            }
            if (!expect("}")) return false;
        }
        // These braces close MeshMaterialList and Mesh; the empty word afterwards requires that
        // only separators remain in the file.
        return expect("}") && expect("}") && word().empty();
    }

private:
    // Semicolons and commas count as whitespace, so the .X list punctuation such as "3;0,1,2;;"
    // never reaches the token checks.
    void skip() {
        while (pos_ < text_.size() && (std::isspace(static_cast<unsigned char>(text_[pos_])) ||
                                       text_[pos_] == ';' || text_[pos_] == ','))
            ++pos_;
    }
    // Braces are single-character tokens, a quoted string comes back with its quotes, and any
    // other token runs up to the next separator or brace; an unterminated quote gives an empty
    // word.
    std::string word() {
        skip();
        if (pos_ >= text_.size()) return {};
        if (text_[pos_] == '{' || text_[pos_] == '}') return std::string(1, text_[pos_++]);
        if (text_[pos_] == '"') {
            const std::size_t end = text_.find('"', pos_ + 1);
            if (end == std::string::npos) return {};
            std::string s = text_.substr(pos_, end + 1 - pos_);
            pos_ = end + 1;
            return s;
        }
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
               text_[pos_] != ';' && text_[pos_] != ',' && text_[pos_] != '{' && text_[pos_] != '}')
            ++pos_;
        return text_.substr(start, pos_ - start);
    }
    // Restoring pos_ makes the call side-effect free, so the following word() returns the same
    // token.
    std::string peek() {
        const std::size_t saved = pos_;
        std::string w = word();
        pos_ = saved;
        return w;
    }
    bool expect(const char* w) { return word() == w; }
    // strtod must consume the whole token, so "1.5x" fails, and an empty token fails too.
    bool number(double& d) {
        const std::string w = word();
        char* end = nullptr;
        d = std::strtod(w.c_str(), &end);
        return !w.empty() && end && *end == 0;
    }
    // Whole-valued numbers are accepted, so "3" and "3.0" pass while "2.5" fails.
    bool integer(long& v) {
        double d;
        if (!number(d) || d != std::floor(d)) return false;
        v = static_cast<long>(d);
        return true;
    }
    bool vectors(std::vector<V3>& out) {
        long n = 0;
        // The upper bound keeps a corrupt count from running a near-endless loop.
        if (!integer(n) || n < 0 || n > 1000000) return false;
        for (long i = 0; i < n; ++i) {
            V3 v;
            if (!number(v.x) || !number(v.y) || !number(v.z)) return false;
            out.push_back(v);
        }
        return true;
    }
    bool faces(std::vector<std::array<long, 3>>& out) {
        long n = 0;
        if (!integer(n) || n < 0 || n > 1000000) return false;
        for (long i = 0; i < n; ++i) {
            long k = 0;
            std::array<long, 3> f{};
            // Each face must begin with 3, so quads or other polygons fail the parse.
            if (!integer(k) || k != 3 || !integer(f[0]) || !integer(f[1]) || !integer(f[2]))
                return false;
            out.push_back(f);
        }
        return true;
    }

    std::string text_;
    std::size_t pos_ = 0;
};

// Looks up data/models/<name>_tbn.x; ok carries the parse result, and the model is only meaningful
// when ok is true.
XModel load(const std::string& name, bool& ok) {
    XModel m;
    ok = XReader(content_test::read_generated_text("data/models/" + name + "_tbn.x")).read(m);
    return m;
}

std::vector<std::string> manifest_names() {
    std::vector<std::string> names;
    std::istringstream in(content_test::read_generated_text("models.txt"));
    std::string line;
    while (std::getline(in, line)) names.push_back(line.substr(0, line.find(' ')));
    return names;
}

V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(GeneratedModels, EveryModelParsesAndHoldsTogether) {
    const auto names = manifest_names();
    // Every row of the model table but one stands for a type the game places.
    ASSERT_GE(names.size(), 127u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        bool ok = false;
        const XModel m = load(name, ok);
        ASSERT_TRUE(ok);
        const std::size_t n = m.positions.size();
        ASSERT_GT(n, 0u);
        EXPECT_LE(n, 65535u);  // physics reads 16-bit indices
        // Normals and texture coordinates are per vertex, and the normal faces must repeat the
        // position faces exactly, index for index.
        EXPECT_EQ(m.normals.size(), n);
        EXPECT_EQ(m.uv_count, n);
        EXPECT_EQ(m.normal_faces, m.faces);
        ASSERT_EQ(m.subsets.size(), m.faces.size());
        EXPECT_EQ(m.textures, m.materials);
        std::vector<bool> used(m.materials, false);
        for (std::size_t f = 0; f < m.faces.size(); ++f) {
            const auto& face = m.faces[f];
            // Indices are checked before the positions and normals below are read through them.
            for (long i : face) ASSERT_TRUE(i >= 0 && static_cast<std::size_t>(i) < n);
            ASSERT_TRUE(m.subsets[f] >= 0 && static_cast<std::size_t>(m.subsets[f]) < m.materials);
            used[static_cast<std::size_t>(m.subsets[f])] = true;
            // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out.
            const V3 geo = cross(sub(m.positions[face[1]], m.positions[face[0]]),
                                 sub(m.positions[face[2]], m.positions[face[0]]));
            // Summing the three vertex normals gives the direction the shading expects. For
            // a=(0,0,0), b=(1,0,0), c=(0,0,1), the cross product is (0,-1,0), so the face passes
            // only if its normals lean downward.
            V3 sum;
            for (long i : face)
                sum = {sum.x + m.normals[i].x, sum.y + m.normals[i].y, sum.z + m.normals[i].z};
            ASSERT_GT(dot(geo, sum), 0.0) << "face " << f;
        }
        // An empty subset would leave the model with fewer materials than the
        // level configuration gives it.
        for (std::size_t s = 0; s < used.size(); ++s) EXPECT_TRUE(used[s]) << "subset " << s;
        // Every normal must have unit length within 0.001.
        for (const V3& v : m.normals) EXPECT_NEAR(std::sqrt(dot(v, v)), 1.0, 1e-3);
    }
}

// One expected model: its material count and the corners of its axis-aligned bounding box.
struct Shape {
    const char* name;
    std::size_t materials;
    V3 min, max;
};

class ModelShape : public testing::TestWithParam<Shape> {};

TEST_P(ModelShape, HasItsSizeAndMaterials) {
    const Shape& s = GetParam();
    bool ok = false;
    const XModel m = load(s.name, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m.materials, s.materials);
    // The starting bounds are replaced by the first position; a model with no positions would keep
    // them and fail every tolerance.
    V3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const V3& p : m.positions) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    constexpr double tol = 1e-4;
    EXPECT_NEAR(lo.x, s.min.x, tol);
    EXPECT_NEAR(lo.y, s.min.y, tol);
    EXPECT_NEAR(lo.z, s.min.z, tol);
    EXPECT_NEAR(hi.x, s.max.x, tol);
    EXPECT_NEAR(hi.y, s.max.y, tol);
    EXPECT_NEAR(hi.z, s.max.z, tol);
}

// Ball radii set the ball masses; platform tops must meet the collision slab
// (2.0 above the origin, 3.025 for 6 x 8); boxes fitted to a model sit at its
// origin, so those models are centred.
INSTANTIATE_TEST_SUITE_P(
    Anchors, ModelShape,
    testing::Values(Shape{"marbleball", 1, {-0.2, -0.2, -0.2}, {0.2, 0.2, 0.2}},
                    Shape{"airball", 2, {-0.3, -0.3, -0.3}, {0.3, 0.3, 0.3}},
                    Shape{"metal_ball", 1, {-0.25, -0.25, -0.25}, {0.25, 0.25, 0.25}},
                    Shape{"power_ball", 2, {-0.2, -0.2, -0.2}, {0.2, 0.2, 0.2}},
                    Shape{"platform_8x8", 2, {-4, 1.5, -4}, {4, 2.0, 4}},
                    Shape{"platform_4x4", 2, {-2, 1.5, -2}, {2, 2.0, 2}},
                    Shape{"platform_6x8", 2, {-4, 2.525, -3}, {4, 3.025, 3}},
                    Shape{"platform_4x12", 2, {-6, 1.5, -2}, {6, 2.0, 2}},
                    Shape{"plank_large", 1, {-0.05, -0.15, -2}, {0.05, 0.15, 2}},
                    Shape{"post", 1, {-0.4, -0.3, -0.2}, {0.4, 0.3, 0.2}},
                    Shape{"magnet", 3, {-0.4, 0, -0.4}, {0.4, 1.0, 0.4}},
                    Shape{"switch_button", 1, {-0.2, -0.02, -0.2}, {0.2, 0.02, 0.2}}),
    [](const testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

TEST(GeneratedModels, MachinesHaveTheMaterialsTheirCodeTints) {
    // pump: material 4 glows; switch: material 0 is tinted; checkpoint:
    // material 3 is tinted; generator, power station and quad lamp: four or more.
    const std::pair<const char*, std::size_t> minimum[] = {{"pump", 5},
                                                           {"switch", 1},
                                                           {"melter", 4},
                                                           {"generator", 4},
                                                           {"powerstation", 4},
                                                           {"powergenholder", 4},
                                                           {"lamp_quad", 4},
                                                           {"lamp_small", 1},
                                                           {"morph", 4},
                                                           {"gen/side_a/generator", 4},
                                                           {"gen/lift/generator", 4},
                                                           {"ps/side_b/powerstation", 4}};
    // Each count is a lower bound, because the code only needs the materials it tints to exist.
    for (const auto& [name, count] : minimum) {
        bool ok = false;
        const XModel m = load(name, ok);
        ASSERT_TRUE(ok) << name;
        EXPECT_GE(m.materials, count) << name;
    }
    // The moving parts of a catching machine share its set-up, so their
    // material count must equal the base's.
    bool ok = false;
    // The other moving part, side_b, is compared against the base generator's count.
    const std::size_t base = load("generator", ok).materials;
    EXPECT_EQ(load("gen/side_b/generator", ok).materials, base);
}

TEST(GeneratedModels, PlatformFloorIsTheFirstSubsetAndFacesUp) {
    bool ok = false;
    const XModel m = load("platform_8x8", ok);
    ASSERT_TRUE(ok);
    int floor_faces = 0;
    // Only subset 0 faces are the floor: each of their vertices must sit at y = 2.0, the platform
    // top, with a normal pointing straight up.
    for (std::size_t f = 0; f < m.faces.size(); ++f) {
        if (m.subsets[f] != 0) continue;
        ++floor_faces;
        for (long i : m.faces[f]) {
            EXPECT_NEAR(m.positions[i].y, 2.0, 1e-6);
            EXPECT_NEAR(m.normals[i].y, 1.0, 1e-6);
        }
    }
    // Two triangles make one rectangular floor quad.
    EXPECT_EQ(floor_faces, 2);
}

}  // namespace
