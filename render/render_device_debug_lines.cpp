/*
 * Keeps one vertex buffer of physics debug lines: create_debug_lines sizes it, fill_debug_lines
 * copies a slice of a DebugLineList into it, and draw_debug_lines draws what was filled as a line
 * list. Each line is two DebugLineVertex entries of 16 bytes, so a line costs 32 bytes. Capacity
 * and count are zeroed whenever the buffer is made or dropped, so a fill or draw with no buffer
 * does nothing and still returns RESULT_OK.
 */
#include <algorithm>
#include <cstring>

#include "kernel/results.h"
#include "physic/contact.h"
#include "render/render_device.h"

// Drops any old buffer before the size check, so a failed call leaves no buffer. The size is lines
// × 2 × 16 bytes, e.g. DEBUG_LINE_CHUNK (32000 lines) takes 1,024,000 bytes.
std::uint32_t RenderDevice::create_debug_lines(std::uint32_t lines) {
    debug_line_buffer.reset();
    debug_line_capacity = 0;
    debug_line_count = 0;
    if (!device || lines == 0) return RESULT_FAIL;
    debug_line_buffer =
        device->create_vertex_buffer(lines * 2 * sizeof(DebugLineVertex), gpu::USAGE_WRITEONLY,
                                     DEBUG_LINE_FVF, gpu::Pool::MANAGED);
    if (!debug_line_buffer) return RESULT_FAIL;
    debug_line_capacity = lines;
    return RESULT_OK;
}

std::uint32_t RenderDevice::fill_debug_lines(const DebugLineList* list, std::uint32_t first,
                                             std::uint32_t count) {
    // Returns RESULT_OK even when nothing is filled, so callers cannot tell a skipped fill from a
    // done one.
    if (!debug_line_buffer || debug_line_capacity == 0 || list == nullptr) return RESULT_OK;
    // Never read past the lines the list holds, whatever the caller asked for.
    const std::uint32_t held =
        std::min({list->count, list->capacity(), static_cast<std::uint32_t>(list->colours.size())});
    // With 100 lines held and first 90, only 10 are available. A first at or past held gives 0,
    // and the count becomes 0.
    const std::uint32_t available = first < held ? held - first : 0;
    // Also capped by the buffer's capacity, e.g. count 50 with 10 available fills 10 lines.
    const std::uint32_t n = std::min({count, debug_line_capacity, available});
    auto* vertices =
        static_cast<DebugLineVertex*>(debug_line_buffer->lock(0, 0, gpu::LOCK_DISCARD));
    // A failed lock keeps the previous count and contents.
    if (vertices == nullptr) return RESULT_OK;
    for (std::uint32_t i = 0; i < n; ++i) {
        const DebugLineSegment& segment = list->segments[first + i];
        const std::uint32_t colour = list->colours[first + i];
        vertices[2 * i] = {segment.from.x, segment.from.y, segment.from.z, colour};
        vertices[2 * i + 1] = {segment.to.x, segment.to.y, segment.to.z, colour};
    }
    debug_line_buffer->unlock();
    // Set only after the vertices are written, and replaces rather than adds to the old count.
    debug_line_count = n;
    return RESULT_OK;
}

std::uint32_t RenderDevice::draw_debug_lines() {
    if (!device || !debug_line_buffer || debug_line_count == 0) return RESULT_OK;
    device->set_transform(gpu::TransformType::WORLD, gpu::identity_matrix());
    device->set_texture_stage_state(0, gpu::TextureStageState::COLOROP, gpu::TOP_SELECTARG1);
    device->set_texture_stage_state(0, gpu::TextureStageState::COLORARG1, gpu::TA_DIFFUSE);
    device->set_texture_stage_state(1, gpu::TextureStageState::COLOROP, gpu::TOP_DISABLE);
    // 0 comes from a device without pixel shader 2.0. Other paths turn the depth test off instead
    // of biasing it.
    if (render_path_capability == 0) {
        // Lines drawn over the geometry they outline lose the depth test
        // without a small pull towards the camera.
        device->set_render_state(gpu::RenderState::DEPTHBIAS, gpu::float_bits(0.0001f));
    } else {
        device->set_render_state(gpu::RenderState::ZENABLE, 0);
    }
    device->set_fvf(DEBUG_LINE_FVF);
    device->set_stream_source(debug_line_buffer.get(), 0, sizeof(DebugLineVertex));
    // The primitive count is in lines, so this reads 2 × debug_line_count vertices.
    device->draw_primitive(gpu::PrimitiveType::LINELIST, 0, debug_line_count);
    return RESULT_OK;
}

// After this, fills and draws do nothing until create_debug_lines runs again.
void RenderDevice::release_debug_lines() {
    debug_line_buffer.reset();
    debug_line_capacity = 0;
    debug_line_count = 0;
}
