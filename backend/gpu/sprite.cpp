/*
 * Batches sprite quads so that each texture is drawn with one client-memory draw. begin() records
 * the device state and switches to depth-free, unlit fixed-function settings. draw() appends six
 * pre-transformed vertices per quad. flush() sends them whenever the texture changes and when
 * end() is reached, and end() puts the recorded state back. Calls must run begin, any draws, then
 * end; draw and end return false outside that span.
 */
#include "backend/gpu/sprite.h"

namespace gpu {

bool Sprite::begin(std::uint32_t flags) {
  // A second begin before end is refused, so the state saved by the first one is not overwritten.
  if (active_) return false;
  saved_ = device_.state();
  active_ = true;
  Device& d = device_;
  // With no program bound, the quads go through the fixed-function stages configured below.
  d.set_program(nullptr);
  d.set_render_state(RenderState::ZENABLE, 0);
  d.set_render_state(RenderState::LIGHTING, 0);
  d.set_render_state(RenderState::CULLMODE, CULL_NONE);
  d.set_render_state(RenderState::FILLMODE, FILL_SOLID);
  d.set_render_state(RenderState::ALPHATESTENABLE, 0);
  d.set_render_state(RenderState::COLORWRITEENABLE, 0xF);
  bool blend = (flags & SPRITE_ALPHABLEND) != 0;
  d.set_render_state(RenderState::ALPHABLENDENABLE, blend ? 1 : 0);
  // The blend factors are set even when blending is off, so SPRITE_ALPHABLEND only toggles the
  // enable.
  d.set_render_state(RenderState::SRCBLEND, BLEND_SRCALPHA);
  d.set_render_state(RenderState::DESTBLEND, BLEND_INVSRCALPHA);
  d.set_texture_stage_state(0, TextureStageState::COLOROP, TOP_MODULATE);
  d.set_texture_stage_state(0, TextureStageState::COLORARG1, TA_TEXTURE);
  d.set_texture_stage_state(0, TextureStageState::COLORARG2, TA_DIFFUSE);
  d.set_texture_stage_state(0, TextureStageState::ALPHAOP, TOP_MODULATE);
  d.set_texture_stage_state(0, TextureStageState::ALPHAARG1, TA_TEXTURE);
  d.set_texture_stage_state(0, TextureStageState::ALPHAARG2, TA_DIFFUSE);
  // Disabling stage 1 keeps any later stage from altering stage 0's texture-times-diffuse result.
  d.set_texture_stage_state(1, TextureStageState::COLOROP, TOP_DISABLE);
  d.set_sampler_state(0, SamplerState::MINFILTER, TEXF_LINEAR);
  d.set_sampler_state(0, SamplerState::MAGFILTER, TEXF_LINEAR);
  // Without mip filtering only level 0 is sampled, which matches the level-0 rectangles draw()
  // computes.
  d.set_sampler_state(0, SamplerState::MIPFILTER, TEXF_NONE);
  d.set_sampler_state(0, SamplerState::ADDRESSU, TADDRESS_CLAMP);
  d.set_sampler_state(0, SamplerState::ADDRESSV, TADDRESS_CLAMP);
  return true;
}

bool Sprite::draw(Texture* texture, const Rect* source, const Vector3* centre,
                  const Vector3* position, Color color) {
  if (!active_ || texture == nullptr) return false;
  // Each flush draws with a single texture, so a new texture first sends what was queued for the
  // old one; the Ref keeps that texture alive until then.
  if (texture != texture_.get()) {
    flush();
    texture_ = Ref<Texture>::share(texture);
  }
  Rect src = source != nullptr ? *source
                               : Rect{0, 0, std::int32_t(texture->width()),
                                      std::int32_t(texture->height())};
  float tw = float(texture->width()), th = float(texture->height());
  float cx = centre != nullptr ? centre->x : 0.0f, cy = centre != nullptr ? centre->y : 0.0f;
  float px = position != nullptr ? position->x : 0.0f, py = position != nullptr ? position->y : 0.0f;
  float w = float(src.right - src.left), h = float(src.bottom - src.top);
  const Matrix& m = transform_;
  // With the identity transform, centre (16,16), position (100,100) and a 32-wide source put the
  // left edge at 100-16+0 = 84, or 83.5 after the half-pixel shift.
  auto corner = [&](float dx, float dy, float u, float v) {
    float x = px - cx + dx, y = py - cy + dy;
    // Pixel edges sit half a pixel before the centres.
    return Vertex{x * m[0] + y * m[4] + m[12] - 0.5f, x * m[1] + y * m[5] + m[13] - 0.5f, 0.0f,
                  1.0f, color, u, v};
  };
  // Texel edges are divided by the texture size, so a source left edge of 64 in a 256-wide texture
  // gives u0 = 0.25.
  float u0 = float(src.left) / tw, u1 = float(src.right) / tw;
  float v0 = float(src.top) / th, v1 = float(src.bottom) / th;
  Vertex a = corner(0, 0, u0, v0), b = corner(w, 0, u1, v0), c = corner(0, h, u0, v1),
         d = corner(w, h, u1, v1);
  // Two triangles, a-b-c and b-d-c, cover the quad.
  vertices_.insert(vertices_.end(), {a, b, c, b, d, c});
  return true;
}

void Sprite::flush() {
  // With nothing queued or no texture, the vertices are dropped without drawing.
  if (vertices_.empty() || !texture_) {
    vertices_.clear();
    return;
  }
  device_.set_texture(0, texture_.get());
  // Positions with rhw 1 are already in screen space, and every three vertices make one listed
  // triangle.
  device_.set_fvf(FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1);
  device_.draw_primitive_up(PrimitiveType::TRIANGLELIST, std::uint32_t(vertices_.size() / 3),
                            vertices_.data(), sizeof(Vertex));
  vertices_.clear();
}

bool Sprite::end() {
  if (!active_) return false;
  flush();
  // Releasing the texture means the next batch compares its first texture against none.
  texture_.reset();
  device_.apply_state(saved_);
  saved_ = DeviceState{};
  active_ = false;
  return true;
}

}  // namespace gpu
