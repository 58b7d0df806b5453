// Particle textures and models read straight from loose data files.

#include "render/particles/particle_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "backend/gpu/recording_device.h"

namespace {

namespace fs = std::filesystem;

// A working folder of its own, with the particle folder in it.
class ParticleResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        root =
            fs::temp_directory_path() /
            ("particles_data_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(root / "data/levels/skyworld/textures/particle");
        fs::current_path(root);
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(root);
    }
    // An uncompressed 32-bit 2x2 TGA.
    void write_tga(const std::string& name) {
        std::vector<std::uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8};
        for (int i = 0; i < 4; ++i)
            bytes.insert(bytes.end(), {255, 255, 255, std::uint8_t(i * 80)});
        std::ofstream(root / "data/levels/skyworld/textures/particle" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    fs::path previous, root;
};

TEST_F(ParticleResourcesTest, TexturesAreReadOncePerDevice) {
    write_tga("torch.tga");
    auto device = gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    DataParticleResources resources;
    const std::string name = "data\\levels\\skyworld\\textures\\particle\\TORCH.tga";
    gpu::Ref<gpu::Texture> texture = resources.load_texture(device.get(), name);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 2u);
    EXPECT_EQ(resources.load_texture(device.get(), name), texture);
    EXPECT_FALSE(resources.load_texture(nullptr, name));
    // Missing or undecodable files give no texture, and stay that way.
    std::ofstream(root / "data/levels/skyworld/textures/particle/water.tga") << "not an image";
    EXPECT_FALSE(
        resources.load_texture(device.get(), "data/levels/skyworld/textures/particle/water.tga"));
    EXPECT_FALSE(
        resources.load_texture(device.get(), "data/levels/skyworld/textures/particle/f17.BMP"));
    EXPECT_FALSE(resources.load_texture(device.get(), "../outside.tga"));
    // A device that goes away takes its textures with it.
    resources.forget_device(device.get());
    EXPECT_NE(resources.load_texture(device.get(), name), texture);
}

TEST_F(ParticleResourcesTest, MissingOrBadModelsAreEmpty) {
    fs::create_directories(root / "data/models");
    std::ofstream(root / "data/models/broken_tbn.x") << "xof 0303txt 0032\nMesh { 3;";
    DataParticleResources resources;
    for (const char* file : {"data/models/airball.x", "data/models/broken.x"}) {
        const ParticleModel model = resources.get_model(file);
        EXPECT_FALSE(model.mesh) << file;
        EXPECT_EQ(model.material_count, 0u) << file;
    }
}

// A mesh keeps its drawing copy on the device it was last drawn on, so a
// device that goes away takes the models with it as well as its textures.
TEST_F(ParticleResourcesTest, ModelsAreReadOnceUntilADeviceGoes) {
    fs::create_directories(root / "data/models");
    std::ofstream(root / "data/models/tri_tbn.x")
        << "xof 0302txt 0032\nMesh tri {\n 3;\n 0;0;0;,\n 1;0;0;,\n 0;1;0;;\n 1;\n 3;0,1,2;;\n}\n";
    auto device = gpu::Ref<gpu::RecordingDevice>::adopt(new gpu::RecordingDevice());
    DataParticleResources resources;
    const ParticleModel model = resources.get_model("data/models/tri.x");
    ASSERT_TRUE(model.mesh);
    EXPECT_EQ(model.material_count, 1u);
    EXPECT_EQ(resources.get_model("data/models/tri.x").mesh, model.mesh);
    resources.forget_device(device.get());
    const ParticleModel again = resources.get_model("data/models/tri.x");
    ASSERT_TRUE(again.mesh);
    EXPECT_NE(again.mesh, model.mesh);
}

}  // namespace
