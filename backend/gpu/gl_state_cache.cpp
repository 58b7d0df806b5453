/*
 * Filters GL state calls against a record of what was last sent, so each setter issues its GL call
 * only when the request differs from that record and then stores the new value. Scalar fields
 * start at UNKNOWN and the tuple states carry a separate known flag through differs. Texture and
 * sampler bindings store the name plus one, so a zero slot reads as unknown. forget() restores all
 * of these, after which every next request goes to the driver. The record stays correct only while
 * each change of the covered state passes through these methods.
 */
#include "backend/gpu/gl_state_cache.h"

#include <algorithm>
#include <cstring>

namespace gpu::detail {
namespace {

constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY_KEY = 0x84FE;

// True, with the record updated, when `want` is not what was last sent.
template <class T>
bool differs(T& last, bool& known, const T& want) {
    // On the first call `known` is false, so the value is sent even when it equals the
    // zero-initialised record; only later equal values are skipped. For example polygon_offset(0,
    // 0) right after construction is still sent.
    if (known && last == want) return false;
    last = want;
    known = true;
    return true;
}

}  // namespace

bool GlSamplerSettings::operator==(const GlSamplerSettings& o) const {
    // The four border floats are compared bytewise with memcmp, so 0.0 and -0.0 count as different
    // and make sampler() send the parameters again.
    return min_filter == o.min_filter && mag_filter == o.mag_filter && wrap_s == o.wrap_s &&
           wrap_t == o.wrap_t && wrap_r == o.wrap_r &&
           std::memcmp(border, o.border, sizeof border) == 0 && anisotropy == o.anisotropy &&
           compare_mode == o.compare_mode;
}

// Assigns a default-constructed cache, which puts every field back to UNKNOWN, zero or not-known
// and empties the recorded attribute layout.
void GlStateCache::forget() { *this = GlStateCache{}; }

// Maps the tracked capabilities to slots in enabled_; any other capability gives -1 and is then
// sent on every call without being recorded.
int GlStateCache::capability_index(GLenum capability) {
    switch (capability) {
        case GL_DEPTH_TEST:
            return DEPTH_TEST;
        case GL_BLEND:
            return BLEND;
        case GL_CULL_FACE:
            return CULL_FACE;
        case GL_SCISSOR_TEST:
            return SCISSOR_TEST;
        case GL_STENCIL_TEST:
            return STENCIL_TEST;
        case GL_POLYGON_OFFSET_FILL:
            return POLYGON_OFFSET_FILL;
        case GL_POLYGON_OFFSET_LINE:
            return POLYGON_OFFSET_LINE;
        case GL_POLYGON_OFFSET_POINT:
            return POLYGON_OFFSET_POINT;
        default:
            return -1;
    }
}

void GlStateCache::use_program(GLuint program) {
    if (program_ == program) return;
    glUseProgram(program);
    program_ = program;
}

void GlStateCache::enable(GLenum capability, bool on) {
    const int i = capability_index(capability);
    // Zero-initialised entries mean "unknown": state 1 is off, 2 is on.
    const std::uint32_t want = on ? 2 : 1;
    // Skips only when the slot is tracked and already holds the wanted state; an untracked
    // capability falls through and is always sent.
    if (i >= 0 && enabled_[static_cast<std::size_t>(i)] == want) return;
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
    if (i >= 0) enabled_[static_cast<std::size_t>(i)] = want;
}

void GlStateCache::depth_func(GLenum func) {
    if (depth_func_ == func) return;
    glDepthFunc(func);
    depth_func_ = func;
}

void GlStateCache::depth_mask(bool on) {
    if (depth_mask_ == std::uint32_t(on)) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    depth_mask_ = on;
}

void GlStateCache::color_mask(std::uint32_t mask) {
    // Bits above the four channels are dropped before comparing, so 0x15 and 0x5 are the same
    // request (red and blue).
    mask &= 0xF;
    if (color_mask_ == mask) return;
    glColorMask((mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
    color_mask_ = mask;
}

void GlStateCache::blend_func(GLenum src, GLenum dst, GLenum src_alpha, GLenum dst_alpha) {
    const std::array<std::uint32_t, 4> want{src, dst, src_alpha, dst_alpha};
    if (blend_func_ == want) return;
    glBlendFuncSeparate(src, dst, src_alpha, dst_alpha);
    blend_func_ = want;
}

void GlStateCache::blend_equation(GLenum rgb, GLenum alpha) {
    // The last two slots are fixed fillers that give blend_equation_ the four-entry shape of
    // blend_func_; only rgb and alpha decide a match.
    const std::array<std::uint32_t, 4> want{rgb, alpha, 1, 1};
    if (blend_equation_ == want) return;
    glBlendEquationSeparate(rgb, alpha);
    blend_equation_ = want;
}

void GlStateCache::cull_face(GLenum face) {
    if (cull_face_ == face) return;
    glCullFace(face);
    cull_face_ = face;
}

void GlStateCache::polygon_mode(GLenum mode) {
    if (polygon_mode_ == mode) return;
    glPolygonMode(GL_FRONT_AND_BACK, mode);
    polygon_mode_ = mode;
}

void GlStateCache::polygon_offset(float factor, float units) {
    if (differs(polygon_offset_, polygon_offset_known_, {factor, units}))
        glPolygonOffset(factor, units);
}

void GlStateCache::scissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (differs(scissor_, scissor_known_, {x, y, width, height})) glScissor(x, y, width, height);
}

void GlStateCache::viewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    if (differs(viewport_, viewport_known_, {x, y, width, height})) glViewport(x, y, width, height);
}

void GlStateCache::depth_range(float near, float far) {
    if (differs(depth_range_, depth_range_known_, {near, far})) glDepthRange(near, far);
}

void GlStateCache::active_texture(std::uint32_t unit) {
    if (active_unit_ == unit) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    active_unit_ = unit;
}

void GlStateCache::bind_texture(std::uint32_t unit, GLenum target, GLuint texture) {
    // Names start at 1; a cached 0 means "unknown", so binding 0 is sent as 1 + 0.
    std::uint32_t& bound = textures_[unit][target == GL_TEXTURE_CUBE_MAP ? 1 : 0];
    // Each unit keeps one slot for cube maps and one shared by every other target. For texture 7
    // the slot holds 8; a fresh slot holds 0 and matches no texture, including texture 0, which is
    // stored as 1.
    if (bound == texture + 1) return;
    // glBindTexture acts on the active unit, so the unit is selected first, through the cache, so
    // it is sent only when it changes.
    active_texture(unit);
    glBindTexture(target, texture);
    bound = texture + 1;
}

void GlStateCache::sampler(std::uint32_t unit, GLuint sampler, const GlSamplerSettings& s) {
    // The binding is tracked apart from the settings: a different sampler name is bound here,
    // while its parameters below are sent only when the settings recorded for the unit differ.
    if (sampler_bound_[unit] != sampler + 1) {
        glBindSampler(unit, sampler);
        sampler_bound_[unit] = sampler + 1;
    }
    // Settings are recorded per unit, not per sampler object; a unit whose recorded settings equal
    // `s` sends no parameters.
    if (sampler_known_[unit] && samplers_[unit] == s) return;
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, s.min_filter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, s.mag_filter);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, s.wrap_s);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, s.wrap_t);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, s.wrap_r);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, s.border);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_KEY, s.anisotropy);
    // Reading the error clears the flag, so a rejected anisotropy setting is not reported by a
    // later glGetError check.
    glGetError();  // anisotropy may be missing; nothing else depends on it
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, s.compare_mode);
    // The compare function is always less-or-equal; only compare_mode varies, switching depth
    // comparison on or off.
    glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    samplers_[unit] = s;
    sampler_known_[unit] = true;
}

bool GlStateCache::same_attributes(const std::vector<VertexElement>& elements, GLuint buffer,
                                   std::uintptr_t base, GLsizei stride) {
    const auto same_element = [](const VertexElement& a, const VertexElement& b) {
        return a.stream == b.stream && a.offset == b.offset && a.type == b.type &&
               a.usage == b.usage && a.usage_index == b.usage_index;
    };
    // A hit needs a recorded layout and the same buffer, base, stride, element count and elements
    // in order, each compared on the five fields above.
    if (attributes_known_ && attribute_buffer_ == buffer && attribute_base_ == base &&
        attribute_stride_ == stride && attribute_elements_.size() == elements.size() &&
        std::equal(elements.begin(), elements.end(), attribute_elements_.begin(), same_element))
        return true;
    // On a miss the new layout is stored before the caller sets the attributes, so after a false
    // return the caller must set them or the record is wrong.
    attribute_elements_ = elements;
    attribute_buffer_ = buffer;
    attribute_base_ = base;
    attribute_stride_ = stride;
    attributes_known_ = true;
    return false;
}

void GlStateCache::bind_array_buffer(GLuint buffer) {
    if (array_buffer_ == buffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    array_buffer_ = buffer;
}

}  // namespace gpu::detail
