#pragma once
// Screen-space textured quads, as the render code's sprite drawing expects:
// begin() saves the device state and sets up unlit, depth-free drawing;
// draw() places a texture's level-0 rectangle (or a part of it) at a position,
// through a 2D transform, modulated by a colour; end() restores the state.
// At scale 1 texels land on pixels one to one.

#include <vector>

#include "backend/gpu/device.h"

namespace gpu {

constexpr std::uint32_t SPRITE_ALPHABLEND = 0x10;

class Sprite {
 public:
  explicit Sprite(Device& device) : device_(device) {}
  bool begin(std::uint32_t flags);
  void set_transform(const Matrix& m) { transform_ = m; }
  const Matrix& transform() const { return transform_; }
  // `source` in texels (null: the whole texture); `centre` the point of the
  // source placed at `position` (null: its top-left corner).
  bool draw(Texture* texture, const Rect* source, const Vector3* centre, const Vector3* position,
            Color color);
  // Draws what is queued; called by end() and whenever the texture changes.
  void flush();
  bool end();

 private:
  struct Vertex {
    float x, y, z, rhw;
    Color color;
    float u, v;
  };
  Device& device_;
  DeviceState saved_;
  Matrix transform_ = identity_matrix();
  Ref<Texture> texture_;
  std::vector<Vertex> vertices_;
  bool active_ = false;
};

}  // namespace gpu
