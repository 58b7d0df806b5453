// Draws a top-down map of a level from its level file: the road, walls and
// pieces by kind, the machines with a letter each, spawn points, checkpoints,
// the finish, hover paths, ropes and sails, and the route the player takes
// (read from a route file beside the level). Pieces below the scene split
// (the lower tier) are drawn in blue. Writes a PNG.
//
//   zorels_level_map <level.lvl> <route.txt> <out.png>
//
// The route file holds one point per line, "x z label" (the label may be
// empty); lines starting with '#' are comments.
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/file_write.h"
#include "physic/physic_interface.h"
#include "tools/content/canvas.h"
#include "tools/content/image_files.h"

namespace {

using content::Colour;
using content::hex;
using content::Image;

// Each row is a vector in the parent's frame. A local point (a, b, c) lies at a*r + b*u + c*f + p,
// which is how compose and the footprint corners use it.
struct Pose {
    // Rows of the level file's transform: right, up, forward, position.
    float r[3] = {1, 0, 0}, u[3] = {0, 1, 0}, f[3] = {0, 0, 1}, p[3] = {0, 0, 0};
};

// child x parent, as the engine places child set-ups.
Pose compose(const Pose& child, const Pose& parent) {
    // Maps one child row into the parent's frame by weighting the parent's axes with the row's
    // components. The parent's position is added only for the position row (w = 1), so directions
    // turn but don't move. Example: parent right (0,0,-1) and position (5,0,0) take child position
    // (1,0,0) to (5,0,-1).
    auto row = [&](const float v[3], float w, float out[3]) {
        for (int k = 0; k < 3; ++k)
            out[k] = v[0] * parent.r[k] + v[1] * parent.u[k] + v[2] * parent.f[k] +
                     (w != 0.0f ? parent.p[k] : 0.0f);
    };
    Pose out;
    row(child.r, 0, out.r);
    row(child.u, 0, out.u);
    row(child.f, 0, out.f);
    row(child.p, 1, out.p);
    return out;
}

// Kind decides the colour, the draw order and whether a piece is a disc or a quad. The legend
// lists kinds in this enumerator order, because kind_styles is a map keyed by Kind.
enum class Kind {
    road,
    wall,
    pipe,
    piece,
    machine,
    switcher,
    morph,
    checkpoint,
    hover,
    cannon,
    rope,
    decor
};

struct KindStyle {
    const char* legend;
    Colour fill;
    Colour edge;
};

// Built once on the first call. Every Kind needs an entry here, because the drawing loop looks
// styles up with at(), which throws on a missing key.
const std::map<Kind, KindStyle>& kind_styles() {
    static const std::map<Kind, KindStyle> styles = {
        {Kind::road, {"ROAD", hex(0xC9B68C), hex(0x6E5E3C)}},
        {Kind::wall, {"WALL, EDGE", hex(0x5C5C66), hex(0x2C2C33)}},
        {Kind::pipe, {"PIPE", hex(0x9FB8C8), hex(0x41606F)}},
        {Kind::piece, {"MOVING PIECE", hex(0xB77B45), hex(0x5A3415)}},
        {Kind::machine, {"MACHINE", hex(0xE0533D), hex(0x6A1C10)}},
        {Kind::switcher, {"SWITCH", hex(0xF2C230), hex(0x6F540A)}},
        {Kind::morph, {"MORPH STATION", hex(0xB455D8), hex(0x4B1A60)}},
        {Kind::checkpoint, {"CHECKPOINT", hex(0x37B7A8), hex(0x0F4C45)}},
        {Kind::hover, {"HOVER", hex(0x4FA3F0), hex(0x123E66)}},
        {Kind::cannon, {"CANNON", hex(0x333333), hex(0x000000)}},
        {Kind::rope, {"ROPE, SAIL", hex(0xE8E1C8), hex(0x7A6F4C)}},
        {Kind::decor, {"SCENERY", hex(0x9AA67A), hex(0x46502C)}},
    };
    return styles;
}

struct Shape {
    Kind kind;
    float half_x, half_z;  // footprint in the piece's own axes
    float off_z = 0.0f;    // footprint centre along the piece's forward axis
    char letter = 0;       // drawn on machines
};

// Footprints of the models, by base name; platforms and bridges are sized
// from their names.
std::optional<Shape> shape_of(const std::string& base) {
    // In platform_AxB and bridge_AxB, A is the length along the forward axis and B the width:
    // platform_4x2.x gives half_x 1 and half_z 2. A bend uses only A and is square. Names that
    // don't fit a pattern, such as platform_small.x, fall through to the table.
    int a = 0, b = 0;
    if (std::sscanf(base.c_str(), "platform_%dx%d.x", &a, &b) == 2)
        return Shape{Kind::road, b * 0.5f, a * 0.5f};
    if (std::sscanf(base.c_str(), "bridge_%dx%d.x", &a, &b) == 2)
        return Shape{Kind::road, b * 0.5f, a * 0.5f};
    if (std::sscanf(base.c_str(), "bridge_bend_%dx%d.x", &a, &b) == 2)
        return Shape{Kind::road, a * 0.5f, a * 0.5f};
    // Half sizes are in world units. A third number shifts the footprint along forward, so corner
    // edges sit behind their origin. A letter marks a machine.
    static const std::map<std::string, Shape> table = {
        {"bridge_end.x", {Kind::road, 1.0f, 0.5f}},
        {"slope_18_start.x", {Kind::road, 1.0f, 1.0f}},
        {"slope_18_bridge.x", {Kind::road, 1.0f, 1.0f}},
        {"slope_18_end.x", {Kind::road, 1.0f, 1.0f}},
        {"slope_26_start.x", {Kind::road, 1.0f, 1.0f}},
        {"slope_26_bridge.x", {Kind::road, 1.0f, 1.0f}},
        {"slope_26_end.x", {Kind::road, 1.0f, 1.0f}},
        {"slope_45_start.x", {Kind::road, 1.0f, 1.0f}},
        {"slope_45_bridge.x", {Kind::road, 1.0f, 1.0f}},
        {"slope_45_end.x", {Kind::road, 1.0f, 1.0f}},
        {"edge.x", {Kind::wall, 2.0f, 0.1f}},
        {"edge_one.x", {Kind::wall, 1.0f, 0.1f}},
        {"edge_two.x", {Kind::wall, 2.0f, 0.1f}},
        {"post.x", {Kind::wall, 0.4f, 0.2f}},
        {"corner_edge_large.x", {Kind::wall, 0.1f, 1.0f, -0.9f}},
        {"corner_edge_large_mirror.x", {Kind::wall, 0.1f, 1.0f, -0.9f}},
        {"corner_edge_medium.x", {Kind::wall, 0.1f, 0.75f, -0.65f}},
        {"corner_edge_medium_mirror.x", {Kind::wall, 0.1f, 0.75f, -0.65f}},
        {"corner_edge_small.x", {Kind::wall, 0.1f, 0.5f, -0.4f}},
        {"corner_edge_small_mirror.x", {Kind::wall, 0.1f, 0.5f, -0.4f}},
        {"pipe.x", {Kind::pipe, 0.4f, 1.0f}},
        {"glasspipe.x", {Kind::pipe, 0.4f, 1.0f}},
        {"pipe_start.x", {Kind::pipe, 0.75f, 0.75f}},
        {"glasspipe_start.x", {Kind::pipe, 0.75f, 0.75f}},
        {"pipe_bend.x", {Kind::pipe, 0.7f, 0.7f}},
        {"glasspipe_bend.x", {Kind::pipe, 0.7f, 0.7f}},
        {"plank_large.x", {Kind::wall, 0.05f, 2.0f}},
        {"plank_medium.x", {Kind::wall, 0.05f, 1.0f}},
        {"plank_small.x", {Kind::wall, 0.05f, 0.5f}},
        {"board_large.x", {Kind::piece, 1.0f, 2.0f}},
        {"board_medium.x", {Kind::piece, 1.0f, 1.5f}},
        {"board_small.x", {Kind::piece, 0.75f, 1.0f}},
        {"board_one_fit.x", {Kind::piece, 1.0f, 1.0f}},
        {"board_quad_fit.x", {Kind::piece, 2.0f, 2.0f}},
        {"curved_board.x", {Kind::piece, 1.0f, 0.8f}},
        {"balance_stand.x", {Kind::piece, 0.3f, 0.3f}},
        {"balance_board_large.x", {Kind::piece, 0.6f, 2.5f}},
        {"balance_board_medium.x", {Kind::piece, 0.6f, 2.0f}},
        {"balance_board_small.x", {Kind::piece, 0.6f, 1.5f}},
        {"barrel_large.x", {Kind::piece, 0.35f, 0.35f}},
        {"barrel_medium.x", {Kind::piece, 0.27f, 0.27f}},
        {"barrel_small.x", {Kind::piece, 0.2f, 0.2f}},
        {"bar_holder.x", {Kind::piece, 0.06f, 0.15f}},
        {"bar_medium.x", {Kind::piece, 1.0f, 0.05f}},
        {"bar_small.x", {Kind::piece, 0.5f, 0.05f}},
        {"wood_crate_large.x", {Kind::piece, 0.5f, 0.5f}},
        {"wood_crate_medium.x", {Kind::piece, 0.35f, 0.35f}},
        {"wood_crate_small.x", {Kind::piece, 0.25f, 0.25f}},
        {"metal_crate_large.x", {Kind::piece, 0.5f, 0.5f}},
        {"metal_crate_medium.x", {Kind::piece, 0.35f, 0.35f}},
        {"metal_crate_small.x", {Kind::piece, 0.25f, 0.25f}},
        {"cannonball_large.x", {Kind::piece, 0.35f, 0.35f}},
        {"cannonball_medium.x", {Kind::piece, 0.25f, 0.25f}},
        {"cannonball_small.x", {Kind::piece, 0.15f, 0.15f}},
        {"stoneball_large.x", {Kind::piece, 0.5f, 0.5f}},
        {"stoneball_medium.x", {Kind::piece, 0.35f, 0.35f}},
        {"stoneball_small.x", {Kind::piece, 0.25f, 0.25f}},
        {"swingboard_board.x", {Kind::piece, 1.0f, 0.04f}},
        {"swingboard_stand.x", {Kind::piece, 0.25f, 0.25f}},
        {"swingpole_pole.x", {Kind::piece, 1.2f, 0.05f}},
        {"swingpole_stand.x", {Kind::piece, 0.25f, 0.25f}},
        {"pushpole_pole.x", {Kind::piece, 0.18f, 0.8f}},
        {"pushpole_stand.x", {Kind::piece, 0.2f, 0.15f}},
        {"ropebridge_plank.x", {Kind::rope, 0.6f, 0.15f}},
        {"ropebridge_stand.x", {Kind::rope, 0.08f, 0.08f}},
        {"mast.x", {Kind::decor, 0.08f, 0.08f}},
        {"pole.x", {Kind::decor, 0.05f, 0.05f}},
        {"pole_knob.x", {Kind::decor, 0.1f, 0.1f}},
        {"wire.x", {Kind::decor, 0.012f, 2.0f}},
        {"lamp_quad.x", {Kind::decor, 0.45f, 0.45f}},
        {"lamp_small.x", {Kind::decor, 0.1f, 0.1f}},
        {"light_geometry_powerball.x", {Kind::decor, 0.45f, 0.45f}},
        {"light_geometry_switch.x", {Kind::decor, 0.3f, 0.3f}},
        {"engine_small.x", {Kind::decor, 0.35f, 0.35f}},
        {"engine_large.x", {Kind::decor, 0.5f, 0.5f}},
        {"pump.x", {Kind::machine, 0.92f, 0.62f, 0.0f, 'P'}},
        {"magnet.x", {Kind::machine, 0.4f, 0.4f, 0.0f, 'M'}},
        {"fan_body.x", {Kind::machine, 0.3f, 0.3f, 0.0f, 'F'}},
        {"floorfan_body.x", {Kind::machine, 0.4f, 0.4f, 0.0f, 'L'}},
        {"generator.x", {Kind::machine, 0.6f, 0.42f, 0.0f, 'G'}},
        {"powerstation.x", {Kind::machine, 0.6f, 0.42f, 0.0f, 'S'}},
        {"powergenholder.x", {Kind::machine, 0.6f, 0.42f, 0.0f, 'H'}},
        {"switch.x", {Kind::switcher, 0.42f, 0.42f}},
        {"morph.x", {Kind::morph, 0.5f, 0.5f}},
        {"melter.x", {Kind::checkpoint, 0.52f, 0.52f}},
        {"platform_small.x", {Kind::hover, 1.0f, 1.0f}},
        {"platform_large.x", {Kind::hover, 1.5f, 1.5f}},
        {"cannon_foot.x", {Kind::cannon, 0.5f, 0.5f}},
        {"cloth.x", {Kind::rope, 0.0f, 0.0f}},
    };
    // An unknown model returns nothing, so read_objects draws no footprint for it but still reads
    // its children.
    auto it = table.find(base);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// morph_to is kept for morph stations, whose label is its first letter.
struct Piece {
    Pose pose;
    Shape shape;
    std::string morph_to;
};

// Waypoints and fit-points are keyed by id and linked by next, with 0 ending a chain. A later
// object with the same id replaces an earlier one.
struct Level {
    std::vector<Piece> pieces;
    struct Spawn {
        float x, y, z;
        bool first;
        std::string ball;
    };
    std::vector<Spawn> spawns;
    // Only x and z of the first finish point are kept.
    std::optional<std::pair<float, float>> finish;
    struct Point {
        float x, y, z;
        int next;
    };
    std::map<int, Point> waypoints, rope_points, cloth_points;
    std::vector<std::pair<int, int>> hover_paths;  // (hover index in pieces, first waypoint)
    // Ids of fit-points flagged as first, each the start of one chain.
    std::vector<int> rope_starts, cloth_starts;
};

// Returns the fallback when the attribute is missing or isn't a number.
float attr(const TiXmlElement* e, const char* name, float fallback) {
    double v = fallback;
    return e->QueryDoubleAttribute(name, &v) == TIXML_SUCCESS ? static_cast<float>(v) : fallback;
}
// A missing attribute gives 0, which the id links treat as "none".
int attr_int(const TiXmlElement* e, const char* name) {
    int v = 0;
    e->QueryIntAttribute(name, &v);
    return v;
}
// A missing attribute reads as an empty string, so comparisons with "true" fail.
std::string attr_text(const TiXmlElement* e, const char* name) {
    const char* t = e->Attribute(name);
    return t != nullptr ? t : "";
}

// Walks one level of sibling <object> elements and recurses into each one's children, passing its
// world pose. top is true only for the root's children, whose pose is already in world space.
void read_objects(const TiXmlElement* first, const Pose& parent, bool top, Level& level) {
    for (const TiXmlElement* e = first; e != nullptr; e = e->NextSiblingElement("object")) {
        const std::string type = attr_text(e, "type");
        const float x = attr(e, "pos_x", 0), y = attr(e, "pos_y", 0), z = attr(e, "pos_z", 0);
        // Spawn points, waypoints and fit-points keep their raw position attributes, not composed
        // with the parent pose. They also end the iteration early, so their own child objects are
        // not read.
        if (type == "player_spawnpoint") {
            level.spawns.push_back({x, y, z, attr_text(e, "first_spawnpoint") == "true",
                                    attr_text(e, "default_ball")});
            continue;
        }
        // A finish point is not skipped. It goes on to be read as a piece if its mesh is known,
        // and its children are read.
        if (type == "level_finish_point" && !level.finish) level.finish = std::pair{x, z};
        if (type == "waypoint") {
            level.waypoints[attr_int(e, "id")] = {x, y, z, attr_int(e, "next_waypoint_id")};
            continue;
        }
        if (type == "rope_fitpoint" || type == "cloth_fitpoint") {
            auto& points = type == "rope_fitpoint" ? level.rope_points : level.cloth_points;
            points[attr_int(e, "id")] = {x, y, z, attr_int(e, "next_fitpoint_id")};
            if (attr_text(e, "first_fitpoint") == "true")
                (type == "rope_fitpoint" ? level.rope_starts : level.cloth_starts)
                    .push_back(attr_int(e, "id"));
            continue;
        }
        // Missing axis attributes default to the identity rows.
        Pose local;
        local.r[0] = attr(e, "right_x", 1), local.r[1] = attr(e, "right_y", 0),
        local.r[2] = attr(e, "right_z", 0);
        local.u[0] = attr(e, "up_x", 0), local.u[1] = attr(e, "up_y", 1),
        local.u[2] = attr(e, "up_z", 0);
        local.f[0] = attr(e, "forward_x", 0), local.f[1] = attr(e, "forward_y", 0),
        local.f[2] = attr(e, "forward_z", 1);
        local.p[0] = x, local.p[1] = y, local.p[2] = z;
        const Pose world = top ? local : compose(local, parent);
        std::string mesh = attr_text(e, "mesh");
        // mesh_filename is used when mesh is missing. Only the file name after the last slash or
        // backslash is looked up.
        if (mesh.empty()) mesh = attr_text(e, "mesh_filename");
        const std::size_t slash = mesh.find_last_of("/\\");
        const std::string base = slash == std::string::npos ? mesh : mesh.substr(slash + 1);
        if (auto shape = shape_of(base)) {
            // A piece fixed in place (a board laid as a floor, a bar as a rail)
            // is part of the road, not something that moves when hit.
            if (shape->kind == Kind::piece && attr_text(e, "dynamic") == "false")
                shape->kind = Kind::road;
            level.pieces.push_back({world, *shape, attr_text(e, "morph_to")});
            // The hover's index is the one just pushed. A first_waypoint of 0, or none at all,
            // means the hover has no path.
            if (shape->kind == Kind::hover && attr_int(e, "first_waypoint") != 0)
                level.hover_paths.push_back(
                    {static_cast<int>(level.pieces.size()) - 1, attr_int(e, "first_waypoint")});
        }
        // Children are placed through this object's world pose even when its mesh is unknown.
        read_objects(e->FirstChildElement("object"), world, false, level);
    }
}

struct RoutePoint {
    float x, z;
    std::string label;
};

// A file that can't be opened gives an empty route, which draws nothing and adds no legend rows.
// Lines whose first two fields aren't numbers are skipped. The label is the rest of the line
// without leading blanks: "3 -4.5 Cross it" gives x 3, z -4.5, label "Cross it".
std::vector<RoutePoint> read_route(const char* path) {
    std::vector<RoutePoint> route;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        RoutePoint p{};
        if (!(in >> p.x >> p.z)) continue;
        std::getline(in >> std::ws, p.label);
        route.push_back(p);
    }
    return route;
}

// World x to the right, world -z up the picture: the road runs up the page.
struct View {
    float min_x, max_z, scale;
    int left;  // pixels before the map (the legend sits right of it)
    // Example: min_x -10, scale 20 and left 20 put x 0 at pixel 220. py puts max_z at row 0, and
    // rows grow downward as z falls.
    float px(float x) const { return static_cast<float>(left) + (x - min_x) * scale; }
    float py(float z) const { return (max_z - z) * scale; }
};

// The corners must go round a convex quad in order for the max-of-edges distance to hold. Two
// passes are made: the edge colour over the quad grown by one pixel, then the fill over the quad
// shrunk by half a pixel. This leaves an outline ring about 1.5 pixels wide.
void fill_quad(Image& image, const float xs[4], const float ys[4], Colour fill, Colour edge) {
    float x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
    for (int k = 1; k < 4; ++k) {
        x0 = std::min(x0, xs[k]), x1 = std::max(x1, xs[k]);
        y0 = std::min(y0, ys[k]), y1 = std::max(y1, ys[k]);
    }
    auto sd = [&](float px, float py) {
        // Convex quad: the largest signed distance to its four edges.
        float d = -1e9f;
        for (int k = 0; k < 4; ++k) {
            const float ax = xs[k], ay = ys[k], bx = xs[(k + 1) % 4], by = ys[(k + 1) % 4];
            const float ex = bx - ax, ey = by - ay, len = std::hypot(ex, ey);
            // A zero-length edge has no side. If all four corners coincide, d stays at -1e9 and
            // the whole padded box counts as inside.
            if (len <= 0.0f) continue;
            // The cross product divided by the edge length gives the distance. For the square
            // (0,0),(1,0),(1,1),(0,1), the first edge gives -py, which is negative inside.
            d = std::max(d, ((px - ax) * ey - (py - ay) * ex) / len);
        }
        return d;
    };
    // Wind the corners one way so "outside" is positive.
    const float area = (xs[1] - xs[0]) * (ys[2] - ys[0]) - (ys[1] - ys[0]) * (xs[2] - xs[0]);
    // Flipping the sign for the other winding keeps inside negative either way.
    const float sign = area > 0 ? 1.0f : -1.0f;
    image.fill(
        static_cast<int>(x0) - 2, static_cast<int>(y0) - 2, static_cast<int>(x1) + 3,
        static_cast<int>(y1) + 3, [&](float px, float py) { return sign * sd(px, py) - 1.0f; },
        [&](float, float) { return edge; });
    image.fill(
        static_cast<int>(x0) - 2, static_cast<int>(y0) - 2, static_cast<int>(x1) + 3,
        static_cast<int>(y1) + 3, [&](float px, float py) { return sign * sd(px, py) + 0.5f; },
        [&](float, float) { return fill; });
}

// Covers a stroke `width` pixels wide: a pixel is inside where its distance to the segment is
// below half the width. The box is padded by the width plus two to three pixels.
void line(Image& image, float ax, float ay, float bx, float by, float width, Colour c) {
    image.fill(
        static_cast<int>(std::min(ax, bx) - width - 2),
        static_cast<int>(std::min(ay, by) - width - 2),
        static_cast<int>(std::max(ax, bx) + width + 3),
        static_cast<int>(std::max(ay, by) + width + 3),
        [&](float px, float py) {
            return content::sd_segment(px, py, ax, ay, bx, by) - width * 0.5f;
        },
        [&](float, float) { return c; });
}

// Draws a circle 1.5 pixels larger in the edge colour first, then the fill circle of radius r over
// it. Both passes use the box of the larger circle.
void disc(Image& image, float cx, float cy, float r, Colour fill, Colour edge) {
    auto box = [&](float rr) {
        return std::tuple{static_cast<int>(cx - rr - 2), static_cast<int>(cy - rr - 2),
                          static_cast<int>(cx + rr + 3), static_cast<int>(cy + rr + 3)};
    };
    auto [x0, y0, x1, y1] = box(r + 1.5f);
    image.fill(
        x0, y0, x1, y1,
        [&](float px, float py) { return content::sd_circle(px, py, cx, cy, r + 1.5f); },
        [&](float, float) { return edge; });
    image.fill(
        x0, y0, x1, y1, [&](float px, float py) { return content::sd_circle(px, py, cx, cy, r); },
        [&](float, float) { return fill; });
}

// The white outline, 1.5 wide, keeps labels readable over any fill.
content::TextStyle label_style(float scale, Colour colour) {
    content::TextStyle s;
    s.scale = scale;
    s.top = s.bottom = colour;
    s.outline = 1.5f;
    s.outline_colour = hex(0xFFFFFF, 0.9f);
    return s;
}

// Blends 45% of the way toward blue, for pieces at or below the split.
Colour lower_tier(Colour c) { return content::mix(c, hex(0x2D5BD0), 0.45f); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zorels_level_map <level.lvl> <route.txt> <out.png>\n");
        return 2;
    }
    TiXmlDocument doc(argv[1]);
    if (!doc.LoadFile() || doc.RootElement() == nullptr) {
        std::fprintf(stderr, "zorels_level_map: cannot read %s\n", argv[1]);
        return 1;
    }
    Level level;
    // The root's children are read as top level, with the identity pose.
    read_objects(doc.RootElement()->FirstChildElement("object"), Pose{}, true, level);
    const std::vector<RoutePoint> route = read_route(argv[2]);

    // The bounds start inverted so that the first grow sets them. Only pieces and spawn points
    // widen them, each by its larger half size plus a one-unit margin.
    float min_x = 1e9f, max_x = -1e9f, min_z = 1e9f, max_z = -1e9f;
    auto grow = [&](float x, float z, float r) {
        min_x = std::min(min_x, x - r), max_x = std::max(max_x, x + r);
        min_z = std::min(min_z, z - r), max_z = std::max(max_z, z + r);
    };
    for (const Piece& p : level.pieces)
        grow(p.pose.p[0], p.pose.p[2], std::max(p.shape.half_x, p.shape.half_z) + 1.0f);
    for (const auto& s : level.spawns) grow(s.x, s.z, 1.0f);
    // Bounds that are still inverted mean the level had neither pieces nor spawn points.
    if (min_x > max_x) {
        std::fprintf(stderr, "zorels_level_map: no pieces in %s\n", argv[1]);
        return 1;
    }
    // The longest side is fitted to 1400 pixels, with at most 28 pixels per unit. An extent of 100
    // units gives 14; one of 30 stays at 28.
    const float scale = std::min(28.0f, 1400.0f / std::max(max_z - min_z, max_x - min_x));
    const int legend_width = 470;
    const View view{min_x, max_z, scale, 20};
    // The map, a 20-pixel left margin and the 470-pixel legend column sit side by side.
    const int width = static_cast<int>((max_x - min_x) * scale) + view.left + legend_width;
    // Tall enough for the legend: title, one row per kind and mark, the
    // letters' key and one row per labelled stage of the route.
    std::size_t stages = 0;
    for (const RoutePoint& p : route) stages += p.label.empty() ? 0 : 1;
    // 64 pixels cover the title. Each kind gets a 26-pixel row, plus one row for the lower tier
    // and four for the marks (hence size + 5). Then come six 20-pixel key lines, a 32-pixel gap,
    // 20 pixels per stage and a bottom margin. These must change whenever the legend code below
    // changes.
    const int legend_height = 64 + 26 * static_cast<int>(kind_styles().size() + 5) + 6 * 20 + 32 +
                              20 * static_cast<int>(stages) + 20;
    // At least 900 pixels tall, and tall enough for both the map and the legend.
    const int height =
        std::max({static_cast<int>((max_z - min_z) * scale) + 20, 900, legend_height});
    Image image(width, height, hex(0x1B2430));
    // A one-unit grid over the void.
    for (float x = std::ceil(min_x); x <= max_x; x += 1.0f)
        line(image, view.px(x), 0, view.px(x), view.py(min_z), 1.0f,
             hex(0x2A3646, std::fmod(std::fabs(x), 5.0f) < 0.01f ? 1.0f : 0.5f));
    // Grid lines on multiples of five units are drawn at full alpha, the rest at half.
    for (float z = std::ceil(min_z); z <= max_z; z += 1.0f)
        line(image, view.px(min_x), view.py(z), view.px(max_x), view.py(z), 1.0f,
             hex(0x2A3646, std::fmod(std::fabs(z), 5.0f) < 0.01f ? 1.0f : 0.5f));

    // Road first, then walls and pieces over it, machines last; the upper
    // tier is drawn over the lower one.
    const Kind order[] = {Kind::road,  Kind::pipe,       Kind::wall,   Kind::piece,
                          Kind::decor, Kind::rope,       Kind::hover,  Kind::switcher,
                          Kind::morph, Kind::checkpoint, Kind::cannon, Kind::machine};
    // Tier 0 draws every lower piece and tier 1 every upper one, each in the kind order above. So
    // an upper piece always covers a lower one where they overlap.
    for (int tier = 0; tier < 2; ++tier) {
        for (Kind kind : order) {
            for (const Piece& piece : level.pieces) {
                // The split is on height y. A piece exactly at the split counts as lower.
                const bool lower = piece.pose.p[1] <= PHYSIC_SCENE_SPLIT_HIGH;
                if (piece.shape.kind != kind || lower != (tier == 0)) continue;
                const KindStyle& style = kind_styles().at(kind);
                Colour fill = style.fill, edge = style.edge;
                // Example: at y 2 the fill is scaled by 0.91. The factor is clamped to 0.45 at y
                // -3.75 or below and to 1.15 at y 5 or above.
                if (kind == Kind::road) {
                    // Higher floors are lighter.
                    fill = scaled(fill, std::clamp(0.75f + piece.pose.p[1] * 0.08f, 0.45f, 1.15f));
                }
                if (lower) fill = lower_tier(fill), edge = lower_tier(edge);
                const Pose& q = piece.pose;
                // off_z moves the footprint centre along the forward axis, in x and z only.
                const float cx = q.p[0] + q.f[0] * piece.shape.off_z;
                const float cz = q.p[2] + q.f[2] * piece.shape.off_z;
                // Zero sizes, as in cloth.x, are raised to 0.06 so the footprint still shows. A
                // half size of 0.06 is about 1.7 pixels at the largest scale.
                const float hx = std::max(piece.shape.half_x, 0.06f);
                const float hz = std::max(piece.shape.half_z, 0.06f);
                float xs[4], ys[4];
                const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                // The corners go round the local rectangle in order, as fill_quad needs. The y
                // parts of right and forward are dropped, so a tilted piece shows its projection.
                for (int k = 0; k < 4; ++k) {
                    const float lx = corners[k][0] * hx, lz = corners[k][1] * hz;
                    xs[k] = view.px(cx + q.r[0] * lx + q.f[0] * lz);
                    ys[k] = view.py(cz + q.r[2] * lx + q.f[2] * lz);
                }
                // Point-like kinds are drawn as discs sized by the larger half size, whatever
                // their turn.
                if (kind == Kind::machine || kind == Kind::switcher || kind == Kind::morph ||
                    kind == Kind::checkpoint || kind == Kind::hover || kind == Kind::cannon) {
                    disc(image, view.px(cx), view.py(cz), std::max(hx, hz) * scale, fill, edge);
                } else {
                    fill_quad(image, xs, ys, fill, edge);
                }
                // Zero-filled, so a single letter is a complete string; a zero letter draws
                // nothing.
                char text[3] = {piece.shape.letter, 0, 0};
                // A morph station shows the first letter of its target, upper-cased.
                if (kind == Kind::morph && !piece.morph_to.empty())
                    text[0] = static_cast<char>(std::toupper(piece.morph_to[0]));
                if (kind == Kind::checkpoint) text[0] = 'C';
                if (kind == Kind::cannon) text[0] = 'K';
                if (text[0] != 0)
                    content::draw_text_centred(image, view.px(cx), view.py(cz) - 7.0f, text,
                                               label_style(2.0f, hex(0x101010)));
            }
        }
    }

    // Hover paths, ropes and sails.
    for (const auto& [index, first] : level.hover_paths) {
        // Each hover path starts at the hover's own position. It steps through next ids until it
        // reaches 0, an unknown id or 64 steps, so a looping path still stops.
        const Pose& h = level.pieces[static_cast<std::size_t>(index)].pose;
        float x = h.p[0], z = h.p[2];
        int id = first;
        for (int guard = 0; id != 0 && guard < 64; ++guard) {
            auto it = level.waypoints.find(id);
            if (it == level.waypoints.end()) break;
            line(image, view.px(x), view.py(z), view.px(it->second.x), view.py(it->second.z), 2.0f,
                 hex(0x9FD3FF));
            disc(image, view.px(it->second.x), view.py(it->second.z), 4.0f, hex(0x9FD3FF),
                 hex(0x123E66));
            x = it->second.x, z = it->second.z, id = it->second.next;
        }
    }
    // Collects up to 64 linked points, starting from first. closed adds the segment from the last
    // point back to the first, so three sail points make three lines while three rope points make
    // two. A chain of one point draws nothing.
    auto chain = [&](const std::map<int, Level::Point>& points, int first, bool closed) {
        std::vector<Level::Point> list;
        for (int id = first, guard = 0; id != 0 && guard < 64; ++guard) {
            auto it = points.find(id);
            if (it == points.end()) break;
            list.push_back(it->second);
            id = it->second.next;
        }
        for (std::size_t k = 0; k + 1 < list.size() + (closed ? 1 : 0) && list.size() > 1; ++k) {
            const auto& a = list[k];
            const auto& b = list[(k + 1) % list.size()];
            line(image, view.px(a.x), view.py(a.z), view.px(b.x), view.py(b.z), 3.0f,
                 kind_styles().at(Kind::rope).fill);
        }
    };
    // Ropes are drawn open; sails are drawn closed.
    for (int first : level.rope_starts) chain(level.rope_points, first, false);
    for (int first : level.cloth_starts) chain(level.cloth_points, first, true);

    // The route: a dashed line with its stage labels.
    for (std::size_t k = 0; k + 1 < route.size(); ++k) {
        const float ax = view.px(route[k].x), ay = view.py(route[k].z);
        const float bx = view.px(route[k + 1].x), by = view.py(route[k + 1].z);
        const float len = std::hypot(bx - ax, by - ay);
        // Draws dashes 8 pixels long every 14 pixels, and the last dash is cut at the segment's
        // end. A zero-length segment draws no dash and never divides by its length.
        for (float t = 0; t < len; t += 14.0f) {
            const float t1 = std::min(t + 8.0f, len);
            line(image, ax + (bx - ax) * t / len, ay + (by - ay) * t / len,
                 ax + (bx - ax) * t1 / len, ay + (by - ay) * t1 / len, 3.0f, hex(0xFF3B6B));
        }
    }
    // Stages count only labelled points, in file order, as the legend list below does. This keeps
    // the numbers on the map matching the list.
    int stage = 0;
    for (const RoutePoint& p : route) {
        if (p.label.empty()) continue;
        ++stage;
        // The number stands on a tag up and to the left of its point, so that
        // the machine at the point stays in sight.
        const float x = view.px(p.x), y = view.py(p.z);
        const float tx = x - 16.0f, ty = y - 18.0f;
        line(image, x, y, tx, ty, 2.0f, hex(0xFF3B6B));
        // Draws the point's own dot, then the tag's disc over the leader line.
        disc(image, x, y, 3.0f, hex(0xFF3B6B), hex(0xFFFFFF));
        disc(image, tx, ty, 9.0f, hex(0xFF3B6B), hex(0xFFFFFF));
        content::draw_text_centred(image, tx, ty - 7.0f, std::to_string(stage),
                                   label_style(2.0f, hex(0xFFFFFF)));
    }

    // Spawn points, checkpoints' spawn points and the finish.
    for (std::size_t k = 0; k < level.spawns.size(); ++k) {
        const auto& s = level.spawns[k];
        // The first spawn point is bright green; the others are pale.
        disc(image, view.px(s.x), view.py(s.z), 7.0f, s.first ? hex(0x30E060) : hex(0x9BF5B5),
             hex(0x0C4020));
    }
    if (level.finish) {
        const float fx = view.px(level.finish->first), fy = view.py(level.finish->second);
        // Draws a 4 x 4 checkerboard of 6-pixel squares, 24 pixels across, centred on the finish.
        // (i + j) & 1 picks black on odd sums, negative ones included.
        for (int i = -2; i < 2; ++i)
            for (int j = -2; j < 2; ++j) {
                const float xs[4] = {fx + i * 6.0f, fx + (i + 1) * 6.0f, fx + (i + 1) * 6.0f,
                                     fx + i * 6.0f};
                const float ys[4] = {fy + j * 6.0f, fy + j * 6.0f, fy + (j + 1) * 6.0f,
                                     fy + (j + 1) * 6.0f};
                const Colour c = ((i + j) & 1) ? hex(0x000000) : hex(0xFFFFFF);
                fill_quad(image, xs, ys, c, c);
            }
    }

    // Legend.
    const float lx = static_cast<float>(width - legend_width + 20);
    // The legend column starts 20 pixels into the 470 pixels reserved on the right.
    float ly = 20.0f;
    content::draw_text(image, lx, ly, "LEVEL 5", label_style(4.0f, hex(0xFFE9A0)));
    ly += 44.0f;
    // Map order, which is the enumerator order of Kind, gives one swatch row per kind.
    for (const auto& [kind, style] : kind_styles()) {
        const float xs[4] = {lx, lx + 22, lx + 22, lx};
        const float ys[4] = {ly, ly, ly + 16, ly + 16};
        fill_quad(image, xs, ys, style.fill, style.edge);
        content::draw_text(image, lx + 32, ly + 1, style.legend, label_style(2.0f, hex(0xF0F0F0)));
        ly += 26.0f;
    }
    {
        // The lower-tier swatch uses the road colours after lower_tier.
        const float xs[4] = {lx, lx + 22, lx + 22, lx};
        const float ys[4] = {ly, ly, ly + 16, ly + 16};
        fill_quad(image, xs, ys, lower_tier(hex(0xC9B68C)), lower_tier(hex(0x6E5E3C)));
        content::draw_text(image, lx + 32, ly + 1, "LOWER TIER", label_style(2.0f, hex(0xF0F0F0)));
        ly += 26.0f;
    }
    // Marks (drawn by `mark`) and the letters' key, one row each.
    const Colour text_colour = hex(0xF0F0F0);
    // Each mark is drawn by a function that is given the row's top y.
    const std::pair<const char*, std::function<void(float)>> marks[] = {
        {"FIRST SPAWN POINT",
         [&](float y) { disc(image, lx + 11, y + 8, 7.0f, hex(0x30E060), hex(0x0C4020)); }},
        {"CHECKPOINT SPAWN",
         [&](float y) { disc(image, lx + 11, y + 8, 7.0f, hex(0x9BF5B5), hex(0x0C4020)); }},
        {"ROUTE, BY STAGE",
         [&](float y) { line(image, lx, y + 8, lx + 22, y + 8, 3.0f, hex(0xFF3B6B)); }},
        {"HOVER PATH",
         [&](float y) { line(image, lx, y + 8, lx + 22, y + 8, 2.0f, hex(0x9FD3FF)); }},
    };
    for (const auto& [text, mark] : marks) {
        mark(ly);
        content::draw_text(image, lx + 32, ly + 1, text, label_style(2.0f, text_colour));
        ly += 26.0f;
    }
    for (const char* text : {"MACHINES: P PUMP  M MAGNET", "F FAN  L FLOOR FAN  G GENERATOR",
                             "S POWER STATION  H HOLDER", "K CANNON  C CHECKPOINT",
                             "MORPH: A AIR  S STEEL", "P POWER  M MARBLE"}) {
        // These key lines are fixed text. They must be kept in step with the letters in shape_of
        // and the labels chosen above.
        content::draw_text(image, lx, ly + 1, text, label_style(2.0f, text_colour));
        ly += 20.0f;
    }
    ly += 32.0f;
    // Numbered the same way as the tags on the map.
    int n = 0;
    for (const RoutePoint& p : route) {
        if (p.label.empty()) continue;
        content::draw_text(image, lx, ly, std::to_string(++n) + " " + p.label,
                           label_style(2.0f, hex(0xFFB3C6)));
        ly += 20.0f;
    }

    const std::vector<std::uint8_t> png = content::encode_png(image);
    // Written whole or not at all: a failed run leaves the earlier map as it was.
    if (png.empty() || !write_whole_file(argv[3], png.data(), png.size())) {
        std::fprintf(stderr, "zorels_level_map: cannot write %s\n", argv[3]);
        return 1;
    }
    // Reports the image size and the number of pieces drawn.
    std::printf("zorels_level_map: %d x %d, %zu pieces -> %s\n", width, height, level.pieces.size(),
                argv[3]);
    return 0;
}
