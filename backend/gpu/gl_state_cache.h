#pragma once
// Internal to backend/gpu: what the OpenGL device last told the driver, so a
// draw sends only the states, bindings and sampler settings that changed
// since the draw before. Every GL state the device sets per draw goes through
// here; whatever changes GL state behind its back calls forget().

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <array>
#include <cstdint>
#include <vector>

#include "backend/gpu/resources.h"
#include "backend/gpu/types.h"

namespace gpu::detail {

// A GL sampler object's settings, as the device derives them from a stage's
// Direct3D sampler states and its texture.
struct GlSamplerSettings {
    GLint min_filter = GL_NEAREST_MIPMAP_LINEAR;
    GLint mag_filter = GL_LINEAR;
    GLint wrap_s = GL_REPEAT, wrap_t = GL_REPEAT, wrap_r = GL_REPEAT;
    float border[4] = {0, 0, 0, 0};
    float anisotropy = 1;
    GLint compare_mode = GL_NONE;

    bool operator==(const GlSamplerSettings& o) const;
};

class GlStateCache {
public:
    // Nothing known: the next request of each kind is sent.
    void forget();

    void use_program(GLuint program);
    void enable(GLenum capability, bool on);
    void depth_func(GLenum func);
    void depth_mask(bool on);
    void color_mask(
        std::uint32_t mask);  // Direct3D's channel bits: 1 red, 2 green, 4 blue, 8 alpha
    void blend_func(GLenum src, GLenum dst, GLenum src_alpha, GLenum dst_alpha);
    void blend_equation(GLenum rgb, GLenum alpha);
    void cull_face(GLenum face);
    void polygon_mode(GLenum mode);
    void polygon_offset(float factor, float units);
    void scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    void viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void depth_range(float near, float far);
    void bind_texture(std::uint32_t unit, GLenum target, GLuint texture);
    void active_texture(std::uint32_t unit);
    void sampler(std::uint32_t unit, GLuint sampler, const GlSamplerSettings& settings);
    void bind_array_buffer(GLuint buffer);
    // True when the vertex attributes were last pointed at this layout in this
    // buffer at this offset and stride; otherwise records them as the ones
    // the caller is about to set.
    bool same_attributes(const std::vector<VertexElement>& elements, GLuint buffer,
                         std::uintptr_t base, GLsizei stride);

private:
    static constexpr std::uint32_t UNKNOWN = 0xFFFFFFFFu;
    // Tri-state enables: UNKNOWN, 0 or 1, by the capabilities the device uses.
    enum Capability {
        DEPTH_TEST,
        BLEND,
        CULL_FACE,
        SCISSOR_TEST,
        STENCIL_TEST,
        POLYGON_OFFSET_FILL,
        POLYGON_OFFSET_LINE,
        POLYGON_OFFSET_POINT,
        CAPABILITY_COUNT
    };
    static int capability_index(GLenum capability);

    std::uint32_t program_ = UNKNOWN;
    std::array<std::uint32_t, CAPABILITY_COUNT> enabled_{};
    std::uint32_t depth_func_ = UNKNOWN, depth_mask_ = UNKNOWN, color_mask_ = UNKNOWN;
    std::array<std::uint32_t, 4> blend_func_{UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN};
    std::array<std::uint32_t, 4> blend_equation_{UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN};
    std::uint32_t cull_face_ = UNKNOWN, polygon_mode_ = UNKNOWN;
    std::array<float, 2> polygon_offset_{};
    bool polygon_offset_known_ = false;
    std::array<GLint, 4> scissor_{}, viewport_{};
    bool scissor_known_ = false, viewport_known_ = false;
    std::array<float, 2> depth_range_{};
    bool depth_range_known_ = false;
    // Per unit: the 2D and the cube texture bound.
    std::array<std::array<std::uint32_t, 2>, MAX_STAGES> textures_{};
    std::uint32_t active_unit_ = UNKNOWN;
    std::array<GlSamplerSettings, MAX_STAGES> samplers_{};
    std::array<std::uint32_t, MAX_STAGES> sampler_bound_{};
    std::array<bool, MAX_STAGES> sampler_known_{};
    std::uint32_t array_buffer_ = UNKNOWN;
    std::vector<VertexElement> attribute_elements_;
    GLuint attribute_buffer_ = 0;
    std::uintptr_t attribute_base_ = 0;
    GLsizei attribute_stride_ = 0;
    bool attributes_known_ = false;
};

}  // namespace gpu::detail
