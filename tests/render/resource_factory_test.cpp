/*
 * Tests the texture size table, the tangent-space model name, and the textures, models, sky boxes,
 * mesh parts and particle parts the resource factory makes. The table tests feed raw records built
 * by size_record through parse() or read_file(). The factory tests run against a RecordingDevice
 * that FactoryTest registers with the VertexDeclarationCache singleton for its lifetime, inside a
 * scratch folder where the data files are written first. MeshPartTest builds on that fixture with
 * a loaded cube and a three-part object, and the particle test shows that separate parts reach one
 * shared effect manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "backend/gpu/image_io.h"
#include "backend/gpu/recording_device.h"
#include "kernel/results.h"
#include "render/render_handles.h"
#include "render/render_mesh_part.h"
#include "render/render_particle_part.h"
#include "render/render_resource_factory.h"
#include "render/vertex_declaration_cache.h"
#include "render_test_util.h"
#include "scene/engine_record.h"
#include "scene/object_parts.h"

namespace {

using render_test::RepositoryScope;
using render_test::ScratchFolder;

// One table record: the path is copied into a zero-filled field of TEX_SIZE_PATH_BYTES, cut with
// no terminator when longer, then width and height follow as native 4-byte integers at offsets 260
// and 264.
std::vector<std::uint8_t> size_record(const std::string& path, std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> r(TEX_SIZE_RECORD_BYTES, 0);
    std::memcpy(r.data(), path.data(), std::min(path.size(), TEX_SIZE_PATH_BYTES));
    std::memcpy(r.data() + 260, &w, 4);
    std::memcpy(r.data() + 264, &h, 4);
    return r;
}

void append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

TEST(TextureSizeTable, KeepsTheLastRecordPerPathAndSkipsMenuPictures) {
    std::vector<std::uint8_t> bytes;
    // The second a.png record replaces the first and the menu picture is dropped. The
    // 300-character path is stored as its first 260 characters, and the 100 trailing bytes, short
    // of a record, are ignored, which leaves two entries.
    append(bytes, size_record("data\\a.png", 512, 256));
    append(bytes, size_record("data\\levels\\menu\\m.png", 64, 64));
    append(bytes, size_record("data\\a.png", 100, 30));
    append(bytes, size_record(std::string(300, 'x'), 8, 8));  // no terminator in its field
    bytes.resize(bytes.size() + 100, 0x41);                   // a trailing partial record
    TextureSizeTable table;
    table.parse(bytes);
    EXPECT_EQ(table.size(), 2u);
    ASSERT_NE(table.find("data\\a.png"), nullptr);
    EXPECT_EQ(table.find("data\\a.png")->width, 100u);
    EXPECT_EQ(table.find("data\\levels\\menu\\m.png"), nullptr);
    EXPECT_NE(table.find(std::string(260, 'x')), nullptr);
}

// A row no image of ours could have would make the loader ask for a huge
// texture (32768 x 32768 took 12.8 GB): such rows are left out, with one
// error naming the file; an oversized table is refused whole.
TEST(TextureSizeTable, RefusesSizesBeyondTheImageBudget) {
    // Of these five rows, the zero-width, the 8192-wide and the 32768-square ones are refused,
    // while 4096 by 1024 and 512 by 256 stay. So the log counts 3 refused rows and names huge.dds
    // with its size.
    std::vector<std::uint8_t> bytes;
    append(bytes, size_record("huge.dds", 32768, 32768));
    append(bytes, size_record("flat.dds", 0, 16));
    append(bytes, size_record("long.dds", 8192, 8));
    append(bytes, size_record("strip.dds", 4096, 1024));
    append(bytes, size_record("ok.dds", 512, 256));
    const std::string path = testing::TempDir() + "damaged_tex_sizes.cfg";
    render_test::write_file(path, bytes);
    TextureSizeTable table;
    testing::internal::CaptureStderr();
    table.read_file(path);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(table.size(), 2u);
    EXPECT_NE(table.find("strip.dds"), nullptr);
    EXPECT_NE(table.find("ok.dds"), nullptr);
    EXPECT_NE(log.find("damaged_tex_sizes.cfg\": 3 rows refused"), std::string::npos) << log;
    EXPECT_NE(log.find("\"huge.dds\" 32768 x 32768"), std::string::npos) << log;

    // Padding the file to one record past TEX_SIZE_FILE_LIMIT makes read_file refuse it whole. The
    // two entries from the previous read are gone too, so a refused file leaves the table empty.
    bytes.resize(TEX_SIZE_FILE_LIMIT + TEX_SIZE_RECORD_BYTES);
    render_test::write_file(path, bytes);
    testing::internal::CaptureStderr();
    table.read_file(path);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is refused"), std::string::npos);
    EXPECT_EQ(table.size(), 0u);
    std::remove(path.c_str());
}

TEST(TextureSizeTable, RequestSizesFollowQualityAndVertexProcessing) {
    TextureSizeTable table;
    std::vector<std::uint8_t> bytes;
    append(bytes, size_record("big.png", 512, 256));
    append(bytes, size_record("odd.png", 100, 30));
    table.parse(bytes);
    // Quality 1 halves each side and quality 2 quarters it, as does software vertex processing at
    // quality 0. Quality 0 on hardware, quality 7 and a name missing from the table all give
    // gpu::DEFAULT_SIZE. Sides divide as integers, so 30 / 4 gives 7.
    const std::uint32_t D = gpu::DEFAULT_SIZE;
    struct Case {
        const char* name;
        std::uint32_t quality;
        bool software;
        std::uint32_t w, h;
    } cases[] = {
        {"big.png", 1, false, 256, 128}, {"big.png", 2, false, 128, 64},
        {"big.png", 0, false, D, D},     {"big.png", 7, false, D, D},
        {"big.png", 0, true, 128, 64},   {"none.png", 2, false, D, D},
        {"odd.png", 2, false, 25, 7},
    };
    for (const Case& c : cases) {
        std::uint32_t w = 0, h = 0;
        texture_request_size(table, c.name, texture_size_divisor(c.quality, c.software), &w, &h);
        EXPECT_EQ(w, c.w) << c.name << " quality " << c.quality << " sw " << c.software;
        EXPECT_EQ(h, c.h) << c.name << " quality " << c.quality << " sw " << c.software;
    }
}

TEST(ModelNames, TangentSpaceNameReplacesTheExtension) {
    std::string out = "unchanged";
    // The extension is replaced by _tbn plus the same extension. A name with no extension, or one
    // of 3000 characters, gives false.
    EXPECT_TRUE(make_tbn_name("data/models/ball.x", &out));
    EXPECT_EQ(out, "data/models/ball_tbn.x");
    EXPECT_FALSE(make_tbn_name("x", &out));
    EXPECT_FALSE(make_tbn_name(std::string(3000, 'a'), &out));
}

class FactoryTest : public ::testing::Test {
protected:
    // The cache needs the device before mesh parts can copy geometry, as
    // NoCopyBeforeTheDeviceIsKnown shows. The destructor removes it so the singleton keeps no
    // pointer past the test.
    FactoryTest() : device(gpu::Ref<gpu::Device>::adopt(new gpu::RecordingDevice())) {
        VertexDeclarationCache::instance()->set_device(device.get());
    }
    ~FactoryTest() override { VertexDeclarationCache::instance()->forget_device(device.get()); }

    std::unique_ptr<RenderResourceFactory> make_factory() {
        auto f = std::make_unique<RenderResourceFactory>();
        f->set_device(device.get(), false);
        return f;
    }

    ScratchFolder folder;
    RepositoryScope scope;
    gpu::Ref<gpu::Device> device;
};

void write_image(const std::string& name, std::uint32_t w, std::uint32_t h) {
    gpu::Image image;
    image.width = w;
    image.height = h;
    image.pixels.assign(std::size_t(w) * h, 0xFF808080);
    render_test::write_file(name, gpu::encode_bmp(image));
}

TEST_F(FactoryTest, TexturesLoadAtTheQualitySizeAndMissingOnesStillGiveAHandle) {
    write_image("data/tex/wall.bmp", 64, 32);
    std::vector<std::uint8_t> sizes = size_record("data\\tex\\wall.bmp", 64, 32);
    // The table lists the file by its backslash name while the file sits on disk under forward
    // slashes. Quality 0 loads the file's own 64 by 32, quality 1 halves it and quality 2 quarters
    // it.
    render_test::write_file(TEXTURE_SIZE_FILE, sizes);
    struct Case {
        std::uint32_t quality, w, h;
    } cases[] = {{0, 64, 32}, {1, 32, 16}, {2, 16, 8}};
    for (const Case& c : cases) {
        scope.repository.set_number("Render - TextureQuality", c.quality);
        // Each case gets a new factory, made after the quality is set.
        auto factory = make_factory();
        TextureRecord record;
        record.name = "data\\tex\\wall.bmp";
        ASSERT_EQ(factory->load_texture(&record), RESULT_OK);
        gpu::Texture* texture = handle_texture(record.handle);
        ASSERT_NE(texture, nullptr) << c.quality;
        EXPECT_EQ(texture->width(), c.w);
        EXPECT_EQ(texture->height(), c.h);
    }
    auto factory = make_factory();
    TextureRecord missing;
    missing.name = "data\\tex\\none.bmp";
    // A missing file still returns RESULT_OK with a handle, but that handle carries no texture.
    EXPECT_EQ(factory->load_texture(&missing), RESULT_OK);
    ASSERT_NE(missing.handle, nullptr);
    EXPECT_EQ(handle_texture(missing.handle), nullptr);
}

TEST_F(FactoryTest, ModelsLoadTheTangentFileIntoOneSubsetPerMaterial) {
    // Only the _tbn file exists: loading cube.x rewrites record.name to it, and the same file
    // serves both render paths, with normal maps only on path 1.
    render_test::write_file("data/models/cube_tbn.x", render_test::cube_model_x());
    for (std::uint32_t path : {0u, 1u}) {
        scope.repository.set_number("Render - Renderpath", path);
        auto factory = make_factory();
        ModelRecord record;
        record.name = "data\\models\\cube.x";
        ASSERT_EQ(factory->load_model(&record), RESULT_OK);
        EXPECT_EQ(record.name, "data\\models\\cube_tbn.x");
        ModelHandle* model = record.handle;
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->material_count, 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            // Material 0 names red.png, which is never written, so every diffuse slot stays null.
            EXPECT_EQ(model->material_type_ids[i], 0u);
            EXPECT_EQ(model->diffuse[i], nullptr);
        }
        EXPECT_EQ(model->normal_maps != nullptr, path > 0);
        gpu::Mesh* mesh = model_mesh(model);
        ASSERT_NE(mesh, nullptr);
        // The material list gives four faces to each of the three materials, so the mesh holds one
        // subset per material, in order.
        EXPECT_EQ(mesh->face_count(), 12u);
        ASSERT_EQ(mesh->attribute_table().size(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(mesh->attribute_table()[i].attribute_id, i);
            EXPECT_EQ(mesh->attribute_table()[i].face_count, 4u);
        }
    }
}

TEST_F(FactoryTest, BadOrMissingModelsFail) {
    // A header that promises 9999 vertices and then ends. The loop also tries a model with no file
    // and the name "x", which has no _tbn form.
    render_test::write_file("data/models/broken_tbn.x", "xof 0302txt 0032\nMesh m { 9999;");
    auto factory = make_factory();
    for (const char* name : {"data\\models\\broken.x", "data\\models\\absent.x", "x"}) {
        ModelRecord record;
        record.name = name;
        EXPECT_EQ(factory->load_model(&record), RESULT_FAIL) << name;
        EXPECT_EQ(record.handle, nullptr);
    }
}

TEST_F(FactoryTest, SkyBoxHasSixFaceSubsetsAndTwelveTextures) {
    // The face order up, front, right, back, left, down is the order the sky box's subsets and
    // textures are checked in below, which makes back subset 3.
    for (const char* face : {"up", "front", "right", "back", "left", "down"}) {
        write_image(std::string("data/sky/") + face + ".bmp", 4, 4);
    }
    // Our sky folders hold the faces under their .dds names; any image form reads.
    for (const char* face : {"up", "front", "right", "back", "left", "down"}) {
        std::filesystem::rename(std::string("data/sky/") + face + ".bmp",
                                std::string("data/sky/") + face + ".dds");
    }
    auto factory = make_factory();
    SkyBoxRecord record;
    record.name = "data\\sky";
    ASSERT_EQ(factory->create_sky_box(&record), RESULT_OK);
    auto* sky = dynamic_cast<RenderSkyBoxHandle*>(record.handle);
    ASSERT_NE(sky, nullptr);
    ASSERT_TRUE(sky->cube);
    ASSERT_EQ(sky->cube->attribute_table().size(), 6u);
    // Each face is two triangles, so subset 3 starts at face 3 × 2 = 6, and its indices start at 6
    // × 3 = 18.
    EXPECT_EQ(sky->cube->attribute_table()[3].face_start, 6u);
    // Subset 3 is the back face: every vertex has z = -1.
    const auto* vertices = reinterpret_cast<const float*>(sky->cube->vertex_data());
    const std::uint16_t* indices = sky->cube->index_data();
    for (std::uint32_t k = 0; k < 6; ++k) {
        EXPECT_FLOAT_EQ(vertices[indices[18 + k] * 5 + 2], -1.0f);
    }
    for (std::uint32_t i = 0; i < 6; ++i) {
        // Twelve textures means a face and an alpha slot for each of the six faces; only the faces
        // load here.
        EXPECT_TRUE(sky->faces[i]) << i;
        EXPECT_FALSE(sky->alpha[i]) << i;  // no alpha files written
    }
}

class MeshPartTest : public FactoryTest {
protected:
    void SetUp() override {
        render_test::write_file("data/models/cube_tbn.x", render_test::cube_model_x());
        factory = make_factory();
        ModelRecord record;
        record.name = "data/models/cube.x";
        ASSERT_EQ(factory->load_model(&record), RESULT_OK);
        model = record.handle;
        // Three parts: part 0 holds the cube, part 1 has no model, and part 2 has a model handle
        // with no mesh. That gives one valid build and two failing ones.
        parts.part_count = 3;
        part.attach(&parts);
        part.set_model(model, 0);
        part.set_model(model, 2);
        part.entries[2].model = &empty_model;  // a model handle without a mesh
    }
    std::unique_ptr<RenderResourceFactory> factory;
    ModelHandle* model = nullptr;
    RenderModelHandle empty_model;
    ObjectParts parts;
    RenderMeshPart part;
};

TEST_F(MeshPartTest, BuildQueryRelease) {
    EXPECT_EQ(part.build(3), RESULT_FAIL);  // index equal to the count
    EXPECT_EQ(part.build(2), RESULT_FAIL);  // a model without a mesh
    ASSERT_EQ(part.build(0), RESULT_OK);
    EXPECT_EQ(part.build(0), RESULT_FAIL);  // built twice: the first copy stays
    void* indices = nullptr;
    void* vertices = nullptr;
    std::uint32_t vertex_count = 0, face_count = 0;
    ASSERT_EQ(part.get_geometry(&indices, &vertices, &vertex_count, &face_count), RESULT_OK);
    EXPECT_EQ(face_count, 12u);
    EXPECT_EQ(vertex_count, model_mesh(model)->vertex_count());
    const auto* positions = static_cast<const float*>(vertices);
    const auto* source = reinterpret_cast<const float*>(model_mesh(model)->vertex_data());
    // The copy holds 3 floats per vertex, and these match the first 3 of the 14 floats per source
    // vertex.
    for (std::uint32_t v = 0; v < vertex_count; ++v) {  // 12-byte positions of the model
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(positions[v * 3 + k], source[v * 14 + k]);
    }
    // 12 faces × 3 indices × 2 bytes: the copy's 16-bit indices match the model's.
    EXPECT_EQ(std::memcmp(indices, model_mesh(model)->index_data(), 36 * 2), 0);

    Vector3 lo, hi;
    ASSERT_EQ(part.get_bounding_box(&lo, &hi), RESULT_OK);
    EXPECT_FLOAT_EQ(lo.x, -0.5f);
    EXPECT_FLOAT_EQ(hi.z, 0.5f);
    Vector3 centre;
    float radius = 0;
    ASSERT_EQ(part.get_bounding_sphere(&centre, &radius), RESULT_OK);
    // Only the two opposite corners (-0.5, -0.5, -0.5) and (0.5, 0.5, 0.5) are checked to lie
    // within the sphere, with a 1e-5 allowance for rounding.
    for (float x : {-0.5f, 0.5f}) {
        const float d =
            std::sqrt((x - centre.x) * (x - centre.x) + (x - centre.y) * (x - centre.y) +
                      (x - centre.z) * (x - centre.z));
        EXPECT_LE(d, radius + 1e-5f);
    }

    part.release();
    part.release();  // harmless
    // The outputs are pointed at a live address first, so the check shows that get_geometry writes
    // null on failure.
    indices = vertices = &radius;
    EXPECT_EQ(part.get_geometry(&indices, &vertices, &vertex_count, &face_count), RESULT_FAIL);
    EXPECT_EQ(indices, nullptr);
    EXPECT_EQ(vertices, nullptr);
    EXPECT_EQ(part.get_bounding_box(&lo, &hi), RESULT_FAIL);
}

TEST_F(MeshPartTest, CountsAnswerWithoutABuild) {
    // Counts come from the model, so they work before any build. Parts without a model or mesh,
    // and indexes past the count, give 0.
    EXPECT_EQ(part.get_face_count(0), 12u);
    EXPECT_GT(part.get_vertex_count(0), 0u);
    EXPECT_EQ(part.get_face_count(1), 0u);  // no model
    EXPECT_EQ(part.get_face_count(2), 0u);  // no mesh
    EXPECT_EQ(part.get_vertex_count(9), 0u);
}

TEST_F(MeshPartTest, NoCopyBeforeTheDeviceIsKnown) {
    // With the device forgotten, neither a direct clone nor a build can copy the mesh. The device
    // is set again so the fixture's destructor has one to forget.
    VertexDeclarationCache::instance()->forget_device(device.get());
    gpu::Ref<gpu::Mesh> out;
    EXPECT_EQ(VertexDeclarationCache::instance()->clone_position_mesh(model_mesh(model), &out),
              RESULT_FAIL);
    EXPECT_EQ(part.build(0), RESULT_FAIL);
    VertexDeclarationCache::instance()->set_device(device.get());
}

// Parts given back are freed and their pointers cleared (a double free or a
// leak shows under the sanitizers); parts of another builder stay.
TEST_F(FactoryTest, PartsGivenBackAreFreedAndOthersKept) {
    // release_parts frees both parts this factory made and nulls the pointers. The object is then
    // given a stack mesh part and a particle part from this factory, and a second factory leaves
    // both alone.
    auto factory = make_factory();
    ObjectParts parts;
    factory->create_mesh_part(&parts.mesh);
    factory->create_particle_part(&parts.particles);
    ASSERT_NE(parts.mesh, nullptr);
    ASSERT_NE(parts.particles, nullptr);
    parts.mesh->attach(&parts);
    factory->release_parts(&parts);
    EXPECT_EQ(parts.mesh, nullptr);
    EXPECT_EQ(parts.particles, nullptr);

    RenderMeshPart foreign;
    parts.mesh = &foreign;
    factory->create_particle_part(&parts.particles);  // kept by the factory until it goes
    auto other = make_factory();
    other->release_parts(&parts);
    EXPECT_EQ(parts.mesh, &foreign);
    EXPECT_NE(parts.particles, nullptr);
}

TEST(ParticleParts, ShareOneManagerAcrossObjects) {
    RenderParticlePart a, b;
    // Effects made through different parts get different ids, and either part reaches the same
    // params for an id; an unknown id gives null.
    const int first = a.create_effect("fan effect", false);
    const int second = b.create_effect("magnet left", false);
    EXPECT_NE(first, second);
    EXPECT_EQ(a.get_effect_params(second, false), b.get_effect_params(second, false));
    EXPECT_EQ(a.get_effect_params(9999, false), nullptr);
    EffectParams* params = b.get_effect_params(first, false);
    ASSERT_NE(params, nullptr);
    params->command = EFFECT_COMMAND_START;
    params->emit_radius = 0.5f;
    // Applying the params consumes the start command, leaving EFFECT_COMMAND_NONE, while the emit
    // radius stays for both parts to see.
    a.apply_effect_params(first, false, params);
    EXPECT_EQ(params->command, EFFECT_COMMAND_NONE);
    EXPECT_FLOAT_EQ(b.get_effect_params(first, false)->emit_radius, 0.5f);
}

}  // namespace
