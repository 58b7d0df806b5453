/*
 * Draws the menu, HUD and tutorial bitmaps in code and writes each one as a DDS file into the
 * output tree, all under one folder. The helpers build on each other. Text styles set fill,
 * outline and shadow. `panel` lays a rounded border shape and then a gradient interior over it.
 * `button` and `tutorial_page` combine panels, text and optional pictures into fixed-size images.
 * Each image is drawn in painter's order, so later calls land on top of earlier ones, and
 * `emit_menu_textures` is the only entry point.
 */
#include "tools/content/menu_textures.h"

#include <functional>
#include <string>

#include "tools/content/bitmap_font.h"
#include "tools/content/image_files.h"
#include "tools/content/noise.h"

namespace content {

namespace {

// Every name passed to save is joined to this prefix, so all outputs land in the same folder.
const std::string FOLDER = "data/levels/menu/";

const Colour DEEP_TEAL = hex(0x0F4E66);
const Colour GOLD = hex(0xFFC94A);
const Colour WARM = hex(0xFF8A2A);

// Encodes the image as DDS and stores it at FOLDER plus name, so the image must be finished before
// this call.
void save(OutputTree& out, const std::string& name, const Image& img) {
    out.write(FOLDER + name, encode_dds(img));
}

// Heading style with an outline 0.35 × scale wide and a shadow offset of half the scale, truncated
// to an int. Scale 7 gives outline 2.45 and shadow 3, and scale 5 gives shadow 2.
TextStyle label_style(float scale) {
    TextStyle s;
    s.scale = scale;
    s.top = hex(0xFFFFFF);
    s.bottom = hex(0xCFE4F0);
    s.outline = scale * 0.35f;
    s.outline_colour = hex(0x0A1526);
    s.shadow = static_cast<int>(scale * 0.5f);
    return s;
}

// Small-text style with no outline, only a one-pixel shadow at 60% black whatever the scale.
TextStyle body_style(float scale) {
    TextStyle s;
    s.scale = scale;
    s.top = hex(0xEAF4FA);
    s.bottom = hex(0xC8DCE8);
    s.shadow = 1;
    s.shadow_colour = hex(0x000000, 0.6f);
    return s;
}

// A rounded panel with a vertical gradient, a lit top edge and a border.
void panel(Image& img, float x0, float y0, float x1, float y1, float radius, Colour top,
           Colour bottom, Colour border, float border_width) {
    // Centre and half extents of the box, in the form the rounded-box distance takes.
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f, hw = (x1 - x0) * 0.5f,
                hh = (y1 - y0) * 0.5f;
    // The whole outer shape is filled in the border colour over a region padded a pixel or two
    // beyond the box, so its rounded edge pixels fall inside. The interior drawn next leaves only
    // a ring border_width wide showing.
    img.fill(
        static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1) + 2,
        static_cast<int>(y1) + 2,
        [&](float px, float py) { return sd_round_box(px, py, cx, cy, hw, hh, radius); },
        [&](float, float) { return border; });
    img.fill(
        static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1) + 1,
        static_cast<int>(y1) + 1,
        [&](float px, float py) {
            // The interior shrinks by border_width on each half extent, and its corner radius
            // shrinks too but is kept at least 1, so a thick border never yields a zero or
            // negative radius.
            return sd_round_box(px, py, cx, cy, hw - border_width, hh - border_width,
                                std::max(1.0f, radius - border_width));
        },
        [&](float, float py) {
            // t runs from 0 at the top edge to 1 at the bottom, clamped so the padding rows take
            // the end colours.
            const float t = clamp01((py - y0) / (y1 - y0));
            Colour c = mix(top, bottom, t);
            // A glassy highlight over the upper half.
            if (t < 0.45f) c = mix(c, hex(0xFFFFFF, c.a), 0.18f * (1.0f - t / 0.45f));
            return c;
        });
}

Image button(const char* label, bool lit) {
    Image img(310, 128);
    if (lit) {
        // A warm halo around the lit button.
        Mask halo(310, 128);
        // Coverage is sampled at pixel centres (+0.5) for a rounded box of half size 140 × 46
        // around (155, 64), a few pixels larger than the panel's 137 × 42, before the blur spreads
        // it outward.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 310; ++x)
                halo.at(x, y) = coverage(sd_round_box(x + 0.5f, y + 0.5f, 155, 64, 140, 46, 30));
        halo = blur(halo, 6);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 310; ++x) img.blend(x, y, hex(0xFFB040, 0.9f), halo.at(x, y));
    }
    const Colour top = lit ? hex(0xFFD77A) : hex(0x39B3C8);
    const Colour bottom = lit ? hex(0xE0731E) : DEEP_TEAL;
    const Colour border = lit ? hex(0xFFF4D0) : hex(0x9EE6F2);
    // The panel spans 18..292 × 22..106, centred on (155, 64), the same point the halo and the
    // label use.
    panel(img, 18, 22, 292, 106, 30, top, bottom, border, 4);
    TextStyle s = label_style(7);
    // The lit variant changes only the outline colour, so size and shadow stay as label_style set
    // them.
    if (lit) s.outline_colour = hex(0x6A2A00);
    // 64 − 3.5 × 7 = 39.5 places the scale-7 label so it centres on the panel's middle row. The
    // same 3.5 × scale offset centres every single-line label in this file.
    draw_text_centred(img, 155, 64 - 3.5f * 7, label, s);
    return img;
}

// Check box and close box that every tutorial page carries at fixed places:
// close at 370..450 x 384..464 and the box at 53..71 x 428..446 (page pixels).
void tutorial_controls(Image& img) {
    // Close box, 80 × 80 pixels around (410, 424). Its X goes at 424 − 3.5 × 6 so the scale-6
    // glyph centres on it.
    panel(img, 370, 384, 450, 464, 14, hex(0xE55A4A), hex(0x9A2020), hex(0xFFD0C8), 3);
    TextStyle x = label_style(6);
    draw_text_centred(img, 410, 424 - 21, "X", x);
    // The check box is 18 × 18 pixels, the same size as the tutorial_checkbox_marker image.
    panel(img, 53, 428, 71, 446, 3, hex(0xF4F8FA), hex(0xC8D4DC), hex(0x203040), 2);
    draw_text(img, 80, 430, "SHOW TIPS", body_style(2));
    draw_text(img, 230, 452, "ENTER CLOSES", body_style(1.5f));
}

// Builds one 512 × 512 page. picture may be an empty std::function, and then nothing is drawn
// between the divider and the text.
Image tutorial_page(const char* title, const char* text,
                    const std::function<void(Image&)>& picture) {
    Image img(512, 512);
    // Both gradient ends are 94% opaque, so the page is slightly see-through.
    panel(img, 4, 4, 508, 508, 28, hex(0x16304F, 0.94f), hex(0x0B1628, 0.94f), hex(0x7FD6E8), 4);
    TextStyle t = label_style(5);
    t.top = GOLD;
    t.bottom = WARM;
    draw_text_centred(img, 256, 28, title, t);
    // A divider under the title.
    img.fill(
        40, 74, 472, 78, [](float, float) { return -1.0f; },
        [](float, float) { return hex(0x7FD6E8, 0.6f); });
    // The picture comes before the paragraph and the controls, so text and boxes land on top
    // wherever they overlap it.
    if (picture) picture(img);
    draw_paragraph(img, 40, 212, 432, 7, text, body_style(2.5f));
    // Controls are drawn last so page content never covers the close box or the check box.
    tutorial_controls(img);
    return img;
}

// Kinds 0 to 2 get their own colours, and any other value, negative ones included, gets the power
// colour.
Colour ball_base(int kind) {
    switch (kind) {
        case 0:
            return hex(0x30B8A8);  // marble
        case 1:
            return hex(0xA8B4C0);  // metal
        case 2:
            return hex(0xA8DCFF);  // air
        default:
            return hex(0xFF9A30);  // power
    }
}

void four_balls(Image& img, float y, float radius, float gap) {
    // Centres are spaced gap apart and centred on x = 256. With gap 104 they fall at 100, 204, 308
    // and 412.
    const float start = 256.0f - 1.5f * gap;
    for (int k = 0; k < 4; ++k) {
        draw_ball_icon(img, start + gap * static_cast<float>(k), y, radius, ball_base(k),
                       hex(0xFFFFFF));
    }
}

}  // namespace

// Each block builds its own image from nothing, so the blocks share no state and their order fixes
// only the order of writes.
void emit_menu_textures(OutputTree& out) {
    // Each label yields a plain and a lit button, e.g. button_start.dds and button_start_lit.dds,
    // which makes eight files in all.
    for (const auto& [name, label] : {std::pair{"start", "START"}, std::pair{"resume", "RESUME"},
                                      std::pair{"exit", "EXIT"}, std::pair{"restart", "RESTART"}}) {
        save(out, std::string("button_") + name + ".dds", button(label, false));
        save(out, std::string("button_") + name + "_lit.dds", button(label, true));
    }

    {
        // The backdrop behind the buttons: a tall translucent column with glowing edges.
        Image img(512, 1200);
        img.shade([](float x, float y) {
            // edge is the distance to the nearer vertical side: 0 at x = 0 or 512, and 256 in the
            // middle.
            const float edge = std::min(x, 512.0f - x);
            Colour c = mix(hex(0x12304E, 0.82f), hex(0x081222, 0.9f), y / 1200.0f);
            // Noise on a 64-pixel scale sets the brightness factor 0.9 + 0.25 n on the next line.
            const float n = fbm2(x / 64.0f, y / 64.0f, 0, 4, 301);
            c = scaled(c, 0.9f + 0.25f * n);
            // The smoothstep edges are given high to low, so the glow weight is largest at the
            // side (0.9 there) and gone six pixels in.
            c = mix(c, hex(0x7FD6E8, 0.95f), smoothstep(6.0f, 0.0f, edge) * 0.9f);
            // Alpha fades out over the last three pixels at each side, and the max keeps it from
            // going negative.
            c.a = std::max(c.a * smoothstep(0.0f, 3.0f, edge), 0.0f);
            return c;
        });
        save(out, "background.dds", img);
    }
    {
        Image img(1024, 256);
        TextStyle s = title_style(26);
        s.shadow_colour = hex(0x000000, 0.5f);
        s.glow = 10;
        s.glow_colour = hex(0xFFC860, 0.55f);
        draw_text_centred(img, 512, 28, "ZORELS", s);
        TextStyle sub = label_style(4);
        draw_text_centred(img, 512, 222, "ROLL - BALANCE - REACH THE END", sub);
        save(out, "logo.dds", img);
    }
    {
        Image img(512, 512);
        panel(img, 16, 16, 496, 496, 30, hex(0x16304F, 0.9f), hex(0x0B1628, 0.9f), hex(0x7FD6E8),
              3);
        TextStyle t = label_style(5);
        t.top = GOLD;
        t.bottom = WARM;
        draw_text_centred(img, 256, 44, "FOUR BALLS", t);
        // With gap 104 the balls sit at x = 100, 204, 308 and 412. The name loop below uses 256 −
        // 156 + 104 k, the same centres, so each name lands under its ball.
        four_balls(img, 160, 42, 104);
        const char* names[] = {"MARBLE", "STEEL", "AIR", "POWER"};
        for (int k = 0; k < 4; ++k) {
            draw_text_centred(img, 256.0f - 156.0f + 104.0f * static_cast<float>(k), 214, names[k],
                              body_style(2));
        }
        draw_paragraph(img, 48, 262, 416, 10,
                       "FANS, MAGNETS, PUMPS, CANNONS AND HOVERING PLATFORMS STAND IN YOUR WAY. "
                       "CHANGE YOUR BALL AT MORPH STATIONS AND ROLL ON TO THE FINISH.",
                       body_style(3));
        save(out, "features.dds", img);
    }
    {
        // Finish banner: a ribbon with stars either side.
        Image img(1024, 256);
        // The ribbon spans 50..206 vertically, centred on y = 128, the row the title and both
        // stars use.
        panel(img, 40, 50, 984, 206, 60, hex(0x2A9CB8, 0.95f), hex(0x0F4E66, 0.95f), hex(0xFFE9A0),
              6);
        TextStyle s = label_style(8);
        s.top = hex(0xFFF6C8);
        s.bottom = GOLD;
        s.outline = 4;
        s.glow = 6;
        s.glow_colour = hex(0xFFE080, 0.6f);
        // 128 − 3.5 × 8 = 100 centres the scale-8 title on the ribbon.
        draw_text_centred(img, 512, 128 - 28.0f, "LEVEL COMPLETE!", s);
        // One star at each end, with centres 100 and 924 mirrored about x = 512.
        for (float cx : {100.0f, 924.0f}) {
            // The fill box reaches about 40 pixels around (cx, 128), enough for 36-pixel tips. The
            // colour blends from py 92 to 164, which are the star's own top and bottom.
            img.fill(
                static_cast<int>(cx) - 40, 88, static_cast<int>(cx) + 41, 170,
                [&](float px, float py) {
                    // A five-pointed star by angle-modulated radius.
                    const float dx = px - cx, dy = py - 128.0f;
                    // The added quarter turn makes a = 0 straight above the centre (image y grows
                    // downward), so one point faces up.
                    const float a = std::atan2(dy, dx) + 1.5707963f;
                    // |cos(2.5 a)| repeats every 72°, giving five lobes, and cubing sharpens them.
                    // The radius swings from 36 × 0.55 = 19.8 between points to 36 at each tip.
                    const float r =
                        36.0f * (0.55f + 0.45f * std::pow(std::fabs(std::cos(a * 2.5f)), 3.0f));
                    return std::hypot(dx, dy) - r;
                },
                [&](float, float py) { return mix(hex(0xFFF6C8), GOLD, (py - 92.0f) / 72.0f); });
        }
        save(out, "level_complete.dds", img);
    }
    {
        Image img(200, 32);
        // Right-aligns the word with a 24-pixel gap to the image edge, measured at the same scale
        // 4 it is drawn with.
        draw_text(img, 200 - text_width("LIVES", 4) - 24, 2, "LIVES", label_style(4));
        save(out, "lives_icon.dds", img);
    }
    {
        Image img(64, 64);
        draw_ball_icon(img, 32, 32, 26, ball_base(0), hex(0xFFFFFF));
        save(out, "life.dds", img);
    }
    for (const auto& [name, text] : {std::pair{"press_to_fire.dds", "PRESS SPACE TO FIRE"},
                                     std::pair{"press_to_boost.dds", "PRESS SPACE TO BOOST"}}) {
        Image img(512, 64);
        // The panel is centred on y = 32, so the label at 32 − 14 (3.5 × 4) centres on it.
        panel(img, 4, 6, 508, 58, 24, hex(0x16304F, 0.9f), hex(0x0B1628, 0.9f), hex(0xFFC94A), 3);
        TextStyle s = label_style(4);
        s.top = hex(0xFFF2C0);
        s.bottom = GOLD;
        draw_text_centred(img, 256, 32 - 14, text, s);
        save(out, name, img);
    }
    {
        Image img(18, 18);
        img.fill(
            0, 0, 18, 18,
            [](float px, float py) {
                // A tick made of two segments joined at (7.5, 14). Subtracting 1.7 turns their
                // centre lines into strokes about 3.4 pixels wide.
                return std::min(sd_segment(px, py, 3.5f, 9.5f, 7.5f, 14.0f),
                                sd_segment(px, py, 7.5f, 14.0f, 15.0f, 3.5f)) -
                       1.7f;
            },
            [](float, float) { return hex(0x23A040); });
        save(out, "tutorial_checkbox_marker.dds", img);
    }
    {
        // Arrow pointer with its tip (the hot spot) at the top-left pixel.
        Image img(32, 32);
        auto arrow = [](float px, float py) {
            // A triangle (0,0) (0,24) (17,17) by its three edges, and a tail.
            const float body =
                std::max({-px, (px - py) * 0.7071f, (py + 0.4118f * px - 24.0f) * 0.9245f});
            const float tail = sd_segment(px, py, 8.0f, 17.0f, 13.0f, 27.0f) - 2.5f;
            return std::min(body, tail);
        };
        // First pass: the arrow grown by 1.5 pixels in the outline colour. The 1.5-pixel shift
        // keeps that outline from being cut off at the left and top edges.
        img.fill(
            0, 0, 32, 32, [&](float px, float py) { return arrow(px - 1.5f, py - 1.5f) - 1.5f; },
            [](float, float) { return hex(0x0A1526); });
        // Second pass: the arrow shrunk by 0.5, so about two pixels of the first pass remain
        // visible as the outline.
        img.fill(
            0, 0, 32, 32, [&](float px, float py) { return arrow(px - 1.5f, py - 1.5f) + 0.5f; },
            [](float, float py) { return mix(hex(0xFFFFFF), hex(0xFFE08A), py / 28.0f); });
        save(out, "cursor.dds", img);
    }

    // Each page pairs a file name with a title, body text and a picture callback that
    // tutorial_page runs before the text.
    const struct {
        const char* file;
        const char* title;
        const char* text;
        std::function<void(Image&)> picture;
    } pages[] = {
        {"tutorial_welcome.dds", "WELCOME!",
         "STEER THE BALL WITH THE ARROW KEYS OR THE MOUSE AND ROLL ALONG THE ROAD TO THE FINISH. "
         "A FALL COSTS ONE OF YOUR THREE LIVES. ESC OPENS THE MENU.",
         [](Image& img) { four_balls(img, 150, 34, 90); }},
        {"tutorial_switch.dds", "SWITCHES",
         "ROLL ONTO THE BUTTON OF A SWITCH TO PRESS IT. SWITCHES TURN FANS, MAGNETS AND OTHER "
         "MACHINES ON OR OFF.",
         [](Image& img) {
             panel(img, 176, 120, 336, 200, 40, hex(0xFFE08A), hex(0xE0A030), hex(0xFFF6C8), 4);
             panel(img, 206, 104, 306, 150, 20, hex(0xF0F4F8), hex(0xA8B8C8), hex(0xFFFFFF), 3);
         }},
        {"tutorial_pump.dds", "PUMPS",
         "AS AN AIR BALL, REST ON A PUMP TO FILL UP. A FULL AIR BALL GROWS AND FLOATS FOR A WHILE.",
         [](Image& img) {
             draw_ball_icon(img, 256, 140, 50, ball_base(2), hex(0xFFFFFF));
             panel(img, 200, 190, 312, 214, 10, hex(0x8A98A8), hex(0x505C6A), hex(0xC8D4DC), 2);
         }},
        {"tutorial_morph.dds", "MORPH STATIONS",
         "ROLL INTO A MORPH STATION TO BECOME ANOTHER BALL: MARBLE, STEEL, AIR OR POWER. "
         "EACH ONE ROLLS, WEIGHS AND BOUNCES IN ITS OWN WAY.",
         [](Image& img) {
             draw_ball_icon(img, 170, 150, 40, ball_base(0), hex(0xFFFFFF));
             draw_text_centred(img, 256, 136, ">", label_style(5));
             draw_ball_icon(img, 342, 150, 40, ball_base(1), hex(0xFFFFFF));
         }},
        {"tutorial_generator.dds", "GENERATORS",
         "A POWER BALL IN A GENERATOR TAKES A CHARGE. WITH A BOOST CHARGE, PRESS SPACE TO SHOOT "
         "FORWARD.",
         [](Image& img) { draw_ball_icon(img, 256, 150, 50, ball_base(3), hex(0xFFF6C8)); }},
        {"tutorial_checkpoint.dds", "CHECKPOINTS",
         "ROLL INTO A CHECKPOINT. AFTER A FALL YOU START AGAIN FROM THE LAST ONE YOU REACHED.",
         [](Image& img) {
             panel(img, 236, 96, 246, 206, 3, hex(0xC8D4DC), hex(0x8A98A8), hex(0xFFFFFF), 1);
             panel(img, 246, 96, 326, 146, 8, hex(0x5ADC7A), hex(0x23A040), hex(0xD8FFE0), 2);
         }},
        {"tutorial_cannon.dds", "CANNONS",
         "ROLL INTO THE MOUTH OF A CANNON. AIM WITH THE MOUSE OR THE ARROW KEYS AND PRESS SPACE "
         "TO FIRE.",
         [](Image& img) {
             panel(img, 160, 130, 340, 180, 25, hex(0x8A98A8), hex(0x3A4450), hex(0xC8D4DC), 3);
             draw_ball_icon(img, 380, 150, 22, ball_base(0), hex(0xFFFFFF));
         }},
    };
    // Every page gets the same frame, title placement and controls, and only the content differs.
    for (const auto& p : pages) save(out, p.file, tutorial_page(p.title, p.text, p.picture));
}

}  // namespace content
