// The .X reader: what it refuses (other forms, damaged counts, runaway
// nesting) and what it reads beyond our generator's layout (frames,
// references, polygons, declared tangents, unknown templates).
#include "backend/gpu/x_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "backend/gpu/mesh.h"
#include "backend/gpu/model_vertices.h"

using namespace gpu;

namespace {

// Every valid case starts with this text header; the refused cases swap it for binary, compressed,
// unknown or missing headers.
const std::string TEXT = "xof 0303txt 0032\n";
// A triangle with everything a mesh may carry; the cases below damage one piece.
const std::string TRIANGLE = R"(Mesh tri {
 3;
 0.0;0.0;0.0;,
 1.0;0.0;0.0;,
 0.0;1.0;0.0;;
 1;
 3;0,1,2;;
 MeshNormals { 1; 0.0;0.0;-1.0;; 1; 3;0,0,0;; }
 MeshTextureCoords { 3; 0.0;0.0;, 1.0;0.0;, 0.0;1.0;; }
 MeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }
}
)";

// Only the first match is replaced, and s comes back unchanged when from is absent, so each case
// must name text that occurs.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// A failed load must leave materials empty, which is checked for every refused case.
std::string load_error(const std::string& file) {
    std::vector<MeshMaterial> materials;
    std::string error;
    auto mesh = load_mesh_x(file.data(), file.size(), materials, &error);
    if (mesh) return "(loaded)";
    EXPECT_TRUE(materials.empty());
    return error;
}

TEST(XFile, RefusesOtherFormsAndDamagedFilesSayingWhy) {
    ASSERT_EQ(load_error(TEXT + TRIANGLE), "(loaded)");
    std::string nested;
    // Forty frames around the mesh go past the depth of 32 named in the expected error.
    for (int i = 0; i < 40; ++i) nested += "Frame f {\n";
    nested += TRIANGLE;
    for (int i = 0; i < 40; ++i) nested += "}\n";
    // Each case damages one piece of TRIANGLE and names a substring the error must hold; for
    // example a vertex count of 60000 promises more numbers than follow, and 1e39 is past the
    // largest float.
    const struct {
        std::string file;
        const char* reason;
    } cases[] = {
        {"xof 0303bin 0032" + TRIANGLE, "binary .X files are not read"},
        {"xof 0303tzip0032" + TRIANGLE, "compressed .X files are not read"},
        {"xof 0303bzip0032" + TRIANGLE, "compressed .X files are not read"},
        {"xof 0303abcd0032" + TRIANGLE, "unknown .X format"},
        {TRIANGLE, "not a .X file"},
        {TEXT + replaced(TRIANGLE, " 3;\n 0.0", " 4294967295;\n 0.0"), "at most 65535"},
        {TEXT + replaced(TRIANGLE, " 3;\n 0.0", " 60000;\n 0.0"), "more than the file holds"},
        {TEXT + replaced(TRIANGLE, "3;0,1,2;;", "2;0,1;;"), "a face of 2 corners"},
        {TEXT + replaced(TRIANGLE, "3;0,1,2;;", "3;0,1,3;;"), "index 3 of 3"},
        {TEXT + replaced(TRIANGLE, "1; 3;0,0,0;;", "2; 3;0,0,0;, 3;0,0,0;;"),
         "2 normal faces for 1"},
        {TEXT + replaced(TRIANGLE, "3;0,0,0;;", "4;0,0,0,0;;"), "other corners than its face"},
        {TEXT + replaced(TRIANGLE, "{ 3; 0.0;0.0;,", "{ 2;"), "2 texture coordinates for 3"},
        {TEXT + replaced(TRIANGLE, "1; 1; 0;;", "1; 1; 1;;"), "material 1 of 1"},
        {TEXT + replaced(TRIANGLE, "1; 1; 0;;", "2; 1; 0;;"), "counts 2 materials but holds 1"},
        {TEXT + replaced(TRIANGLE, "Material {", "{ Nowhere } Material {"),
         "holds more than its 1"},
        {TEXT + replaced(TRIANGLE, "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }", "{ Nowhere }"),
         "no material named \"Nowhere\""},
        {TEXT + replaced(TRIANGLE, "0.0;1.0;0.0;;", "0.0;1e39;0.0;;"), "bad number \"1e39\""},
        {TEXT + replaced(TRIANGLE, "0;0;0;; } }", "0;0;0;; TextureFilename { \"open; } } }"),
         "closing quote"},
        {TEXT + replaced(TRIANGLE, "MeshNormals",
                         "DeclData { 1; 2;0;6;0;; 5; 1,2,3,4,5;; }\n MeshNormals"),
         "5 declared words for 3 vertices"},
        {TEXT + replaced(TRIANGLE, "MeshNormals",
                         "DeclData { 1; 2;0;6;0;; 9; 0,0,0,0,0,0,0,0,2139095040;; }\n MeshNormals"),
         "not a number"},
        {TEXT + TRIANGLE.substr(0, 40), "the file ends inside an object"},
        {TEXT + TRIANGLE + "@", "an unexpected character"},
        {TEXT + nested, "objects nest deeper than 32"},
        {TEXT + "Header { 1; 0; 1; }\n", "model has no triangles"},
    };
    for (const auto& c : cases) {
        // Matching a substring lets errors carry more detail than the reason checked.
        const std::string error = load_error(c.file);
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.reason << " <- " << error;
    }
}

// The triangle budget counts every mesh of a file, and the merged model
// must stay within 16-bit indices however its meshes split the vertices.
TEST(XFile, BudgetsHoldAcrossMeshes) {
    // Vertex i sits at (i, 0, 0), so no two vertices share a position and none can be welded
    // together.
    auto mesh_of = [](int triangles) {
        std::string m = "Mesh m {\n " + std::to_string(triangles * 3) + ";\n";
        for (int i = 0; i < triangles * 3; ++i)
            m += " " + std::to_string(i) + ";0;0;" + (i + 1 < triangles * 3 ? ",\n" : ";\n");
        m += " " + std::to_string(triangles) + ";\n";
        for (int f = 0; f < triangles; ++f)
            m += " 3;" + std::to_string(3 * f) + "," + std::to_string(3 * f + 1) + "," +
                 std::to_string(3 * f + 2) + (f + 1 < triangles ? ";,\n" : ";;\n");
        return m + "}\n";
    };
    // Each mesh alone has 33000 vertices, but merged they make 66000, more than 16-bit indices can
    // name.
    EXPECT_NE(load_error(TEXT + mesh_of(11000) + mesh_of(11000)).find("16-bit"), std::string::npos);
    // 21000 * 3 + 3000 = 66000 triangles across four meshes, over the budget of 65535.
    EXPECT_NE(load_error(TEXT + mesh_of(21000) + mesh_of(21000) + mesh_of(21000) + mesh_of(3000))
                  .find("more than 65535 triangles"),
              std::string::npos);
}

// DeclData holds 32-bit words, so a float is written as the decimal value of its bits.
std::string float_word(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return std::to_string(u);
}

TEST(XFile, ReadsFramesReferencesPolygonsAndDeclaredTangentsSkippingTheRest) {
    // Four vertices of six words each, 24 in all as the DeclData count says: the tangent element
    // (0, 0, 1) then the binormal element (1, 0, 0).
    std::string declared;
    for (int i = 0; i < 4; ++i)
        declared += float_word(0) + "," + float_word(0) + "," + float_word(1) + "," +
                    float_word(1) + "," + float_word(0) + "," + float_word(0) +
                    (i < 3 ? "," : ";;");
    const std::string file = TEXT + R"(
template Odd { <11111111-2222-3333-4444-555555555555> DWORD n; array FLOAT v[n]; [...] }
Header { 1; 0; 1; }
# a comment, and another
// Material Fake { }
Material Shared { 0;1;0;1;; 5; 0;0;0;; 0;0;0;; TextureFilename { "shared.dds"; } }
Unknown thing { "braces } and { in text"; 3; { Shared } Nested { 1; { <AAAAAAAA-0000-0000-0000-000000000000> } } }
Frame Root {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }
 Frame Child {
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,5,0,1;; }
  Mesh tri { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;
   MeshMaterialList { 1; 1; 0;; { Shared } }
  }
 }
}
Mesh quad {
 4; 0;0;1;, 1;0;1;, 1;1;1;, 0;1;1;;
 1; 4;0,3,2,1;;
 MeshMaterialList { 1; 1; 0;; Material Red { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } }
 DeclData { 2; 2;0;6;0;, 2;0;7;0;; 24; )" +
                             declared + R"( }
}
)";
    std::vector<MeshMaterial> materials;
    std::string error;
    // The file also holds a template, comments, an unknown object with braces inside a string and
    // a reference, all of which must be skipped.
    auto mesh = load_mesh_x(file.data(), file.size(), materials, &error);
    ASSERT_TRUE(mesh) << error;
    // Shared is reached through a reference in the triangle's list and Red is written inline in
    // the quad's, giving two materials.
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[0].texture_file, "shared.dds");
    EXPECT_FLOAT_EQ(materials[0].diffuse.g, 1.0f);
    EXPECT_FLOAT_EQ(materials[1].diffuse.r, 1.0f);
    // Three faces: the triangle plus the quad split into two.
    EXPECT_EQ(mesh->face_count(), 3u);  // the quad is two triangles
    // Seven vertices: three from the triangle and four from the quad.
    EXPECT_EQ(mesh->vertex_count(), 7u);
    ASSERT_EQ(mesh->attribute_table().size(), 2u);
    // The second attribute range holds the quad's two faces.
    EXPECT_EQ(mesh->attribute_table()[1].face_count, 2u);

    const auto* v = reinterpret_cast<const ModelVertex*>(mesh->vertex_data());
    // The triangle went through the child's scale and lift, then the root's shift.
    const float expected[3][3] = {{10, 5, 0}, {12, 5, 0}, {10, 7, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(v[i].position.x, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].position.y, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].position.z, expected[i][2]);
        // No normals in the file: made from the face, which winds clockwise seen from +z.
        EXPECT_NEAR(v[i].normal.z, 1.0f, 1e-6f);
    }
    // The quad's tangents are the ones it declares, not ones worked out.
    for (int i = 3; i < 7; ++i) {
        EXPECT_FLOAT_EQ(v[i].tangent.z, 1.0f);
        EXPECT_FLOAT_EQ(v[i].binormal.x, 1.0f);
    }
}

TEST(ModelVertices, TangentAlongUBinormalAlongVAndWeldWithinRounding) {
    // A square in the xy plane, u along +x and v along -y (rows run down the screen).
    std::vector<ModelVertex> corners(6);
    // Each row is x, y, u, v; the six rows are two triangles of the square.
    const float square[6][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {1, 0, 1, 1},
                                {1, 0, 1, 1}, {0, 1, 0, 0}, {1, 1, 1, 0}};
    for (int i = 0; i < 6; ++i) {
        corners[i].position = {square[i][0], square[i][1], 0};
        corners[i].normal = {0, 0, -1};
        corners[i].u = square[i][2];
        corners[i].v = square[i][3];
    }
    // compute_tangent_frames fills in tangent and binormal from positions and texture coordinates.
    compute_tangent_frames(corners);
    for (const auto& c : corners) {
        EXPECT_NEAR(c.tangent.x, 1.0f, 1e-6f);
        EXPECT_NEAR(c.binormal.y, -1.0f, 1e-6f);
    }
    corners[3].u += 1e-6f;    // rounding apart: still the same vertex
    corners[4].normal.z = 1;  // a crease: a vertex of its own
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;
    weld_corners(corners, vertices, indices);
    EXPECT_EQ(vertices.size(), 5u);
    // Trace: corners 0, 1 and 2 are new (0, 1, 2); corner 3 welds with corner 2; corner 4 shares
    // corner 1's position but not its normal, so it becomes 3; corner 5 is new (4), giving five
    // vertices.
    EXPECT_EQ((std::vector<std::uint32_t>{0, 1, 2, 2, 3, 4}), indices);
}

}  // namespace
