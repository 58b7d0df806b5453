#pragma once
// The order a lighting pass draws the visible parts of the scene in. The
// pass draws with the depth test on and writes depth, so among opaque parts
// the nearest fragment of each pixel is kept whatever order they come in:
// drawn far side last, the fragments of parts further back fail the depth
// test before they are shaded. A part that blends with what lies behind it
// shows what was drawn before it, and hides from what comes after it, so it
// keeps its place among the parts it overlaps on the screen; an opaque part
// that lies wholly in front of it, or nowhere behind it on the screen, is
// drawn before it, which lets the sky that goes in just before the first
// such part fill only what the opaque parts leave open. A part whose
// materials draw with the textures left by the part before keeps the
// scene's own order for the whole pass.

#include <cstddef>
#include <vector>

#include "render/visible_part.h"
#include "scene/vector3.h"

class LitPassOrder {
public:
    // `eye`: where the camera is.
    explicit LitPassOrder(const Vector3& eye) : eye_(eye) {}

    // The next part in the scene's own order. `see_through`: it blends with
    // what lies behind it.
    void add(const VisiblePart& part, bool see_through);

    // Draws every part added: `draw` draws one part, `before_see_through`
    // runs just before each part that blends.
    template <class Draw, class BeforeSeeThrough>
    void draw(Draw&& draw, BeforeSeeThrough&& before_see_through) const {
        auto draw_one = [&](const Entry& e) {
            if (e.see_through) before_see_through(static_cast<const VisiblePart&>(e.part));
            draw(static_cast<const VisiblePart&>(e.part));
        };
        // With nothing that blends, or a part that must keep its place, the
        // scene's own order is the order.
        if (in_own_order_ || !any_see_through_) {
            for (const Entry& e : entries_) draw_one(e);
            return;
        }
        for (std::size_t i : order()) draw_one(entries_[i]);
    }

    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        VisiblePart part;
        bool see_through = false;
    };
    // Where a part lies, as seen from the eye.
    struct Bounds {
        bool bounded = false;  // the sphere below encloses what the part draws
        Vector3 centre;
        float radius = 0.0f;
        float distance = 0.0f;  // from the eye to the centre
    };
    Bounds bounds_of(const Entry& e) const;
    // Entry indices in the order to draw them.
    std::vector<std::size_t> order() const;
    // True when opaque part `o` may be drawn before see-through part `t` that
    // comes earlier in the scene's order: at no pixel does `t` show it.
    bool may_go_before(const Bounds& o, const Bounds& t) const;

    Vector3 eye_;
    std::vector<Entry> entries_;
    bool in_own_order_ = false;
    bool any_see_through_ = false;
};
