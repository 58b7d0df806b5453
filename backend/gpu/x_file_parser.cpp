// The text .X reader: a lexer over the bytes (names, numbers, strings,
// GUIDs, braces and separators) and a parser of the templates the model
// loader needs. Separators between values are skipped rather than counted:
// the values' counts come from the file's own (checked) counts.

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <string_view>

#include "backend/gpu/x_file.h"

namespace gpu::xfile {
namespace {

// Token kinds. A BAD token's text holds the reason it was refused, not text from the file; END is
// returned at the end of the input and on every later call.
enum class Tok { END, NAME, NUMBER, STRING, GUID, OPEN, CLOSE, SEPARATOR, BRACKET, BAD };

// The text points into the input bytes, or for BAD into a fixed message, so a token is usable only
// while the caller's buffer lives.
struct Token {
    Tok kind = Tok::END;
    std::string_view text;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_start(char c) { return is_alpha(c) || c == '_'; }
// After the first character a name may also hold digits, '-' and '.', so "my-mesh.01" is one name.
bool is_name_char(char c) { return is_name_start(c) || is_digit(c) || c == '-' || c == '.'; }
// Any run of these characters becomes one NUMBER token, even a malformed one like "1-2e";
// decimal_to_float or from_chars later decides whether it is a number.
bool is_number_char(char c) {
    return is_digit(c) || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
}

// A GUID between angle brackets is 36 characters; a little slack for spaces.
constexpr std::size_t MAX_GUID = 64;
// Longest number: a float with every digit written out.
constexpr std::size_t MAX_NUMBER = 64;

class Lexer {
public:
    Lexer(const char* begin, const char* end) : p(begin), end(end) {}

    // Returns the next token and moves past it, choosing the kind by its first character. Callers
    // turn any BAD token into an error, so lexing never continues past one.
    Token next() {
        skip_space();
        if (p >= end) return {Tok::END, {}};
        const char* start = p;
        const char c = *p++;
        auto token = [&](Tok kind) { return Token{kind, std::string_view(start, p - start)}; };
        if (c == '{') return token(Tok::OPEN);
        if (c == '}') return token(Tok::CLOSE);
        if (c == ';' || c == ',') return token(Tok::SEPARATOR);
        if (c == '[' || c == ']') return token(Tok::BRACKET);
        if (c == '"') {
            while (p < end && *p != '"' && std::size_t(p - start) <= MAX_TEXT) ++p;
            // A string that reaches MAX_TEXT characters without a closing quote also stops here,
            // so an overlong string is reported as an unclosed one.
            if (p >= end || *p != '"') return bad("a string without its closing quote");
            ++p;
            // The STRING text leaves out both quotes. There are no escapes, so a string cannot
            // contain a quote character.
            return Token{Tok::STRING, std::string_view(start + 1, p - start - 2)};
        }
        if (c == '<') {
            while (p < end && *p != '>' && std::size_t(p - start) <= MAX_GUID) ++p;
            // A GUID must close within about MAX_GUID characters; its contents are not checked.
            if (p >= end || *p != '>') return bad("a GUID without its closing bracket");
            ++p;
            return token(Tok::GUID);
        }
        // A leading sign or dot starts a number, so "-" or "." alone becomes a NUMBER token and is
        // refused only when converted.
        if (is_digit(c) || c == '-' || c == '+' || c == '.') {
            while (p < end && is_number_char(*p)) ++p;
            // The length is checked after the whole run is consumed, so a run longer than
            // MAX_NUMBER is refused however long it is.
            if (std::size_t(p - start) > MAX_NUMBER) return bad("a number too long");
            return token(Tok::NUMBER);
        }
        if (is_name_start(c)) {
            while (p < end && is_name_char(*p)) ++p;
            if (std::size_t(p - start) > MAX_TEXT) return bad("a name too long");
            return token(Tok::NAME);
        }
        return bad("an unexpected character");
    }

    // Works on a copy, so the position and line count stay unchanged. The parser uses it to look
    // one token ahead for an optional GUID.
    Token peek() const {
        Lexer copy = *this;
        return copy.next();
    }

    // Bytes not yet consumed; read_count and polygons bound counts by this before allocating.
    std::size_t remaining() const { return std::size_t(end - p); }
    int line() const { return line_; }

private:
    // Newlines are counted for error messages. Every other byte up to the space character (tabs,
    // carriage returns, control bytes) is skipped. Bytes 0x80 and above are not space, so they
    // become an unexpected character.
    void skip_space() {
        while (p < end) {
            const char c = *p;
            if (c == '\n') {
                ++line_;
                ++p;
            } else if (static_cast<unsigned char>(c) <= ' ') {
                ++p;
            } else if (c == '#' || (c == '/' && p + 1 < end && p[1] == '/')) {
                while (p < end && *p != '\n') ++p;
            } else {
                break;
            }
        }
    }

    // The reason is a string literal, so the view stays valid after the lexer is gone.
    Token bad(std::string_view why) { return Token{Tok::BAD, why}; }

    const char* p;
    const char* end;
    int line_ = 1;
};

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Bytes per vertex element type, counted in 32-bit words (Direct3D's
// declaration types 0 to 16: FLOAT1..FLOAT4, D3DCOLOR, UBYTE4, SHORT2,
// SHORT4, UBYTE4N, SHORT2N, SHORT4N, USHORT2N, USHORT4N, UDEC3, DEC3N,
// FLOAT16_2, FLOAT16_4).
constexpr std::uint32_t DECL_TYPE_WORDS[] = {1, 2, 3, 4, 1, 1, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1, 2};
// Only these types hold at least three floats, so only they can carry a tangent or binormal.
constexpr std::uint32_t DECL_FLOAT3 = 2, DECL_FLOAT4 = 3;
constexpr std::uint32_t DECL_USAGE_TANGENT = 6, DECL_USAGE_BINORMAL = 7;

// Negative powers of ten for up to 15 fraction digits; further digits are ignored.
constexpr double FRACTION_SCALE[16] = {0.0,
                                       0.1,
                                       0.01,
                                       0.001,
                                       0.0001,
                                       0.00001,
                                       0.000001,
                                       0.0000001,
                                       0.00000001,
                                       0.000000001,
                                       0.0000000001,
                                       0.00000000001,
                                       0.000000000001,
                                       0.0000000000001,
                                       0.00000000000001,
                                       0.000000000000001};

// "[+-]digits[.digits][e[+-]digits]" as a finite float. The whole part and
// the fraction are each rounded to float and then added, which is how our
// models' numbers have always been read: it can land one step beside the
// nearest float, and that step matters, because the tangent smoothing of our
// generated spheres meets its 45-degree limit exactly and rounding decides
// which corners share a group.
bool decimal_to_float(std::string_view s, float& out) {
    std::size_t i = 0;
    // The sign is remembered and applied at the end, so "-0" gives negative zero.
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    std::uint64_t whole = 0, fraction = 0;
    std::size_t whole_digits = 0, fraction_digits = 0;
    for (; i < s.size() && is_digit(s[i]); ++i, ++whole_digits) {
        // Eighteen digits keep whole below 10^18, well inside 64 bits; a longer whole part is
        // refused rather than wrapping.
        if (whole_digits >= 18) return false;
        whole = whole * 10 + std::uint64_t(s[i] - '0');
    }
    if (i < s.size() && s[i] == '.') {
        for (++i; i < s.size() && is_digit(s[i]); ++i) {
            // Digits after the fifteenth are still consumed so the token stays valid, but they add
            // nothing. This keeps the FRACTION_SCALE index at 15 or below.
            if (fraction_digits >= 15) continue;
            fraction = fraction * 10 + std::uint64_t(s[i] - '0');
            ++fraction_digits;
        }
    }
    // A digit is needed on one side of the dot: ".5" and "5." pass, while "." and "-" fail.
    if (whole_digits == 0 && fraction_digits == 0) return false;
    float value = float(whole);
    // E.g. "-2.25": whole 2, fraction 25 with two digits, 25 * 0.01 = 0.25, so value = 2 + 0.25
    // and out becomes -2.25.
    if (fraction_digits > 0) value += float(double(fraction) * FRACTION_SCALE[fraction_digits]);
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negative_exponent = i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        int exponent = 0, digits = 0;
        for (; i < s.size() && is_digit(s[i]); ++i, ++digits) {
            // At most four exponent digits. Even so an exponent like e9999 gives infinity or zero,
            // and infinity is refused by the finite check at the end.
            if (digits >= 4) return false;
            exponent = exponent * 10 + (s[i] - '0');
        }
        if (digits == 0) return false;
        // The power is applied in float after the mantissa was rounded, e.g. "1.5e2" gives 1.5 *
        // 100 = 150.
        value *= std::pow(10.0f, float(negative_exponent ? -exponent : exponent));
    }
    // Anything left over, such as a second dot or a sign in the middle, means the token is not a
    // number.
    if (i != s.size()) return false;
    out = negative ? -value : value;
    return std::isfinite(out);
}

using ChildFn = std::function<bool(std::string_view type)>;

// Recursive-descent reader that fills the File as it goes. Each object handler starts right after
// open_object has read the brace. It reads its fixed values, then calls children or no_children,
// which consume up to the closing brace. Frames and meshes are found again by index, since nested
// reads grow their vectors. Material references are collected and resolved only after the whole
// file.
class Parser {
public:
    Parser(const char* begin, const char* end, File& file) : lex(begin, end), file(file) {}

    // The top level is a run of objects and template declarations, possibly with stray ';' or ','.
    // A top-level Material is read only so its name can be referenced; the value itself is
    // dropped.
    bool run() {
        for (;;) {
            const Token t = lex.next();
            if (t.kind == Tok::END) break;
            if (t.kind == Tok::SEPARATOR) continue;
            if (t.kind != Tok::NAME) return unexpected(t);
            if (t.text == "template") {
                if (!template_declaration()) return false;
                continue;
            }
            if (!open_object(t.text)) return false;
            bool ok;
            if (t.text == "Frame") {
                ok = frame(-1);
            } else if (t.text == "Mesh") {
                ok = mesh(-1);
            } else if (t.text == "Material") {
                Material m;
                ok = material(m);
            } else {
                ok = skip_object();
            }
            if (!ok) return false;
        }
        // This runs after everything was read, so a material list may name a material defined
        // later in the file as well as earlier.
        return resolve_references();
    }

    // Empty on success; otherwise holds the first failure, prefixed with the line where it was
    // found.
    std::string error;

private:
    bool fail(const std::string& why) {
        if (error.empty()) error = "line " + std::to_string(lex.line()) + ": " + why;
        return false;
    }

    bool unexpected(const Token& t) {
        if (t.kind == Tok::BAD) return fail(std::string(t.text));
        if (t.kind == Tok::END) return fail("the file ends inside an object");
        return fail("unexpected " + quoted(t.text));
    }

    bool expected(const Token& t, const char* what) {
        if (t.kind == Tok::BAD || t.kind == Tok::END) return unexpected(t);
        return fail(std::string("expected ") + what + ", found " + quoted(t.text));
    }

    // "template Name { ... }": declarations of the file's own templates; the
    // reader knows the ones it needs.
    bool template_declaration() {
        const Token name = lex.next();
        if (name.kind != Tok::NAME) return unexpected(name);
        const Token open = lex.next();
        if (open.kind != Tok::OPEN) return unexpected(open);
        // The brace was read here rather than through open_object, so depth is raised by hand to
        // match the decrement in skip_object.
        ++depth;
        return skip_object();
    }

    // After an object's type: its optional name, the opening brace and an
    // optional GUID.
    bool open_object(std::string_view type) {
        Token t = lex.next();
        // Reset for every object, so an unnamed object doesn't inherit the previous name. The view
        // points into the input bytes.
        object_name = {};
        if (t.kind == Tok::NAME) {
            object_name = t.text;
            t = lex.next();
        }
        if (t.kind != Tok::OPEN) return expected(t, ("{ after " + quoted(type)).c_str());
        // Each brace read here raises depth, and the matching close lowers it in children or
        // skip_object. Braces inside skipped objects and references are not counted.
        if (++depth > MAX_NESTING)
            return fail("objects nest deeper than " + std::to_string(MAX_NESTING));
        // A token that is not a GUID stays in place as the object's first value.
        if (lex.peek().kind == Tok::GUID) lex.next();
        return true;
    }

    // Skips the rest of an object whose opening brace was read, whatever it
    // nests, without recursing.
    bool skip_object() {
        // Plain brace counting lets skipped objects nest to any depth with no recursion. A BAD
        // token inside, such as an unclosed string, still fails.
        std::size_t open = 1;
        while (open > 0) {
            const Token t = lex.next();
            if (t.kind == Tok::OPEN) ++open;
            if (t.kind == Tok::CLOSE) --open;
            if (t.kind == Tok::END || t.kind == Tok::BAD) return unexpected(t);
        }
        --depth;
        return true;
    }

    // "{ Name }", "{ Name <GUID> }" or "{ <GUID> }" once the brace was read.
    bool reference(std::string_view& name) {
        name = {};
        // Accepts one or two tokens, each a name or GUID, then the closing brace; "{ }" and three
        // tokens are refused. The last name seen is returned, and a GUID-only reference leaves it
        // empty.
        for (int tokens = 0;; ++tokens) {
            const Token t = lex.next();
            if (t.kind == Tok::CLOSE && tokens > 0) return true;
            if (tokens >= 2 || (t.kind != Tok::NAME && t.kind != Tok::GUID)) return unexpected(t);
            if (t.kind == Tok::NAME) name = t.text;
        }
    }

    // What follows an object's values up to its closing brace: nested
    // objects go to `child` (which reads or skips each whole), references to
    // `on_reference`, stray separators are passed over.
    bool children(const ChildFn& child,
                  const std::function<bool(std::string_view)>& on_reference = nullptr) {
        // Loops until this object's own closing brace, which ends its depth.
        for (;;) {
            const Token t = lex.next();
            if (t.kind == Tok::CLOSE) {
                --depth;
                return true;
            }
            if (t.kind == Tok::SEPARATOR) continue;
            if (t.kind == Tok::OPEN) {
                std::string_view name;
                // Without on_reference the reference is still read, then dropped.
                if (!reference(name)) return false;
                if (on_reference && !on_reference(name)) return false;
                continue;
            }
            if (t.kind != Tok::NAME) return unexpected(t);
            // open_object raises depth, and the child handler must consume through the closing
            // brace so that depth comes back down.
            if (!open_object(t.text) || !child(t.text)) return false;
        }
    }

    // Reads to the closing brace, skipping nested objects whole and dropping references.
    bool no_children() {
        return children([this](std::string_view) { return skip_object(); });
    }

    // Any number of separators may appear between values; they are not checked against the
    // template.
    Token value() {
        Token t = lex.next();
        while (t.kind == Tok::SEPARATOR) t = lex.next();
        return t;
    }

    bool read_float(float& out) {
        const Token t = value();
        if (t.kind != Tok::NUMBER) return expected(t, "a number");
        if (!decimal_to_float(t.text, out)) return fail("bad number " + quoted(t.text));
        return true;
    }

    bool read_floats(float* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            if (!read_float(out[i])) return false;
        return true;
    }

    bool read_vector(Vector3& v) { return read_floats(&v.x, 3); }

    bool read_uint(std::uint32_t& out) {
        const Token t = value();
        if (t.kind != Tok::NUMBER) return expected(t, "a number");
        // For an unsigned type from_chars accepts only decimal digits, so "-1", "+1", "3.0" or a
        // value past 2^32 - 1 fail here.
        const auto [end, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), out);
        if (ec != std::errc() || end != t.text.data() + t.text.size())
            return fail("expected a whole number, found " + quoted(t.text));
        return true;
    }

    // A count, checked against its budget and against the bytes left (each
    // of the values it announces takes at least one byte) before anything is
    // allocated for it.
    bool read_count(std::uint32_t& n, std::uint32_t max, std::uint32_t values_each,
                    const char* what) {
        if (!read_uint(n)) return false;
        if (n > max)
            return fail(std::to_string(n) + " " + what + " (at most " + std::to_string(max) + ")");
        // The product is formed in 64 bits so it can't wrap. E.g. 1000 vertices at 3 values each
        // need at least 3000 bytes, so with 2000 left the count fails before anything is resized.
        // A values_each of 0 checks only the budget.
        if (std::uint64_t(n) * values_each > lex.remaining())
            return fail(std::to_string(n) + " " + what + ", more than the file holds");
        return true;
    }

    // Faces of `count` polygons; `new_triangles` counts them against the
    // model's triangle budget (normal faces repeat the faces' shape, so they don't).
    bool polygons(Polygons& out, std::uint32_t count, std::uint32_t index_limit,
                  bool new_triangles) {
        // The Polygons are reset first, so a repeated template replaces the earlier faces rather
        // than appending.
        out.starts.assign(1, 0);
        out.corners.clear();
        out.starts.reserve(std::size_t(count) + 1);
        // Reserves room for all-triangle faces; count has already passed read_count, which keeps
        // this bounded.
        out.corners.reserve(std::size_t(count) * 3);
        for (std::uint32_t f = 0; f < count; ++f) {
            std::uint32_t corners = 0;
            if (!read_uint(corners)) return false;
            // Every face needs between 3 and MAX_FACE_CORNERS corners.
            if (corners < 3 || corners > MAX_FACE_CORNERS)
                return fail("a face of " + std::to_string(corners) + " corners");
            if (out.corners.size() + corners > MAX_LIST || corners > lex.remaining())
                return fail("more face corners than the file holds");
            // A running count over all meshes of the file: a triangle adds 1, a quad 2, an n-gon n
            // - 2.
            if (new_triangles) triangles += corners - 2;
            if (triangles > MAX_TRIANGLES)
                return fail("more than " + std::to_string(MAX_TRIANGLES) + " triangles");
            for (std::uint32_t k = 0; k < corners; ++k) {
                std::uint32_t index = 0;
                if (!read_uint(index)) return false;
                // index_limit is the number of positions or normals; with none, every index fails.
                if (index >= index_limit)
                    return fail("index " + std::to_string(index) + " of " +
                                std::to_string(index_limit));
                out.corners.push_back(index);
            }
            // Records where this face ends, so face f spans starts[f] to starts[f + 1] - 1.
            out.starts.push_back(std::uint32_t(out.corners.size()));
        }
        return true;
    }

    bool frame(int parent) {
        if (file.frames.size() >= MAX_FRAMES)
            return fail("more than " + std::to_string(MAX_FRAMES) + " frames");
        // The frame is pushed before its children are read, so a parent always has a smaller index
        // than its children. The lambda keeps the index because nested frames grow the vector.
        const int index = int(file.frames.size());
        file.frames.push_back(Frame{parent, identity_matrix()});
        return children([this, index](std::string_view type) {
            if (type == "FrameTransformMatrix") {
                Matrix m{};
                // Reads as many floats as the Matrix holds, in the file's order. If a frame has
                // several such objects, the last one wins.
                if (!read_floats(m.data(), m.size())) return false;
                file.frames[std::size_t(index)].local = m;
                return no_children();
            }
            // Nested frames recurse; open_object bounds the depth by MAX_NESTING.
            if (type == "Frame") return frame(index);
            if (type == "Mesh") return mesh(index);
            return skip_object();
        });
    }

    bool mesh(int frame_index) {
        if (file.meshes.size() >= MAX_MESHES)
            return fail("more than " + std::to_string(MAX_MESHES) + " meshes");
        const std::size_t index = file.meshes.size();
        file.meshes.emplace_back();
        // m is used only until children starts; after that the lambda looks the mesh up again by
        // index.
        Mesh& m = file.meshes.back();
        m.frame = frame_index;
        std::uint32_t vertices = 0, faces = 0;
        if (!read_count(vertices, MAX_VERTICES, 3, "vertices")) return false;
        m.positions.resize(vertices);
        for (Vector3& p : m.positions)
            if (!read_vector(p)) return false;
        // A face takes at least a corner count and three indices, hence 4 values each. Its indices
        // are checked against the vertex count just read.
        if (!read_count(faces, MAX_TRIANGLES, 4, "faces") ||
            !polygons(m.faces, faces, vertices, true))
            return false;
        return children([this, index](std::string_view type) {
            Mesh& mesh = file.meshes[index];
            if (type == "MeshNormals") return normals(mesh);
            if (type == "MeshTextureCoords") return texture_coords(mesh);
            if (type == "MeshMaterialList") return material_list(index);
            if (type == "DeclData") return declared_data(mesh);
            return skip_object();
        });
    }

    bool normals(Mesh& m) {
        std::uint32_t count = 0, faces = 0;
        if (!read_count(count, MAX_LIST, 3, "normals")) return false;
        m.normals.resize(count);
        for (Vector3& n : m.normals)
            if (!read_vector(n)) return false;
        if (!read_count(faces, MAX_TRIANGLES, 4, "normal faces")) return false;
        // Normal faces must match the faces one for one, in number and corners per face, so corner
        // k of face f has exactly one normal.
        if (faces != m.faces.count())
            return fail(std::to_string(faces) + " normal faces for " +
                        std::to_string(m.faces.count()) + " faces");
        if (!polygons(m.normal_faces, faces, count, false)) return false;
        for (std::uint32_t f = 0; f < faces; ++f)
            if (m.normal_faces.size(f) != m.faces.size(f))
                return fail("normal face " + std::to_string(f) +
                            " has other corners than its face");
        return no_children();
    }

    bool texture_coords(Mesh& m) {
        std::uint32_t count = 0;
        if (!read_count(count, MAX_VERTICES, 2, "texture coordinates")) return false;
        // uvs must hold exactly one u, v pair per position.
        if (count != m.positions.size())
            return fail(std::to_string(count) + " texture coordinates for " +
                        std::to_string(m.positions.size()) + " vertices");
        m.uvs.resize(std::size_t(count) * 2);
        return read_floats(m.uvs.data(), m.uvs.size()) && no_children();
    }

    bool material_list(std::size_t mesh_index) {
        std::uint32_t count = 0, indexes = 0;
        // Materials pass 0 values each: a list filled by short references takes few bytes, so only
        // the budget limits it.
        if (!read_count(count, MAX_MATERIALS, 0, "materials") ||
            !read_count(indexes, MAX_LIST, 1, "face materials"))
            return false;
        // materials_total adds up every list of the file, so many small lists together still stay
        // within MAX_MATERIALS.
        if (materials_total + count > MAX_MATERIALS)
            return fail("more than " + std::to_string(MAX_MATERIALS) + " materials");
        materials_total += count;
        Mesh& m = file.meshes[mesh_index];
        const std::uint32_t faces = m.faces.count();
        // An empty list is allowed only for a mesh without faces, since each face needs an index
        // below count.
        if (count == 0 && faces > 0) return fail("a material list without materials");
        m.face_materials.assign(faces, 0);
        // last starts at 0, so a list with no indexes gives every face material 0. E.g. four faces
        // with indexes 0, 1 give 0, 1, 1, 1.
        std::uint32_t last = 0;
        for (std::uint32_t i = 0; i < indexes; ++i) {
            if (!read_uint(last)) return false;
            if (last >= count)
                return fail("material " + std::to_string(last) + " of " + std::to_string(count));
            // Indexes past the face count are still read and checked, but not stored.
            if (i < faces) m.face_materials[i] = last;
        }
        // A shorter list gives the remaining faces its last material.
        for (std::uint32_t i = indexes; i < faces; ++i) m.face_materials[i] = last;
        m.materials.clear();
        // Checked before each inline material or reference, so the list never grows past count.
        auto room = [&]() {
            return file.meshes[mesh_index].materials.size() < count
                       ? true
                       : fail("a material list holds more than its " + std::to_string(count) +
                              " materials");
        };
        const bool ok = children(
            [&](std::string_view type) {
                if (type != "Material") return skip_object();
                if (!room()) return false;
                Material mat;
                if (!material(mat)) return false;
                file.meshes[mesh_index].materials.push_back(std::move(mat));
                return true;
            },
            [&](std::string_view name) {
                if (!room()) return false;
                references.push_back(
                    {mesh_index, file.meshes[mesh_index].materials.size(), std::string(name)});
                file.meshes[mesh_index].materials.emplace_back();
                return true;
            });
        if (!ok) return false;
        // Inline materials and references together must fill exactly count slots.
        if (file.meshes[mesh_index].materials.size() != count)
            return fail("a material list counts " + std::to_string(count) +
                        " materials but holds " +
                        std::to_string(file.meshes[mesh_index].materials.size()));
        return true;
    }

    // Reads a material whose opening brace was read; a named one can be
    // referenced by later material lists.
    bool material(Material& m) {
        // Copied first, because nested objects reset object_name in open_object.
        m.name = std::string(object_name);
        float diffuse[4], specular[3], emissive[3];
        if (!read_floats(diffuse, 4) || !read_float(m.power) || !read_floats(specular, 3) ||
            !read_floats(emissive, 3))
            return false;
        m.diffuse = {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
        // The file gives specular and emissive as three components, and alpha is set to 1.
        m.specular = {specular[0], specular[1], specular[2], 1};
        m.emissive = {emissive[0], emissive[1], emissive[2], 1};
        const bool ok = children([&](std::string_view type) {
            // Both spellings of the template are accepted; if there are several, the last texture
            // read wins.
            if (type != "TextureFilename" && type != "TextureFileName") return skip_object();
            const Token t = value();
            if (t.kind != Tok::STRING) return expected(t, "a file name");
            m.texture = std::string(t.text);
            return no_children();
        });
        if (!ok) return false;
        if (!m.name.empty()) {
            if (named_materials.size() >= MAX_MATERIALS) return fail("too many named materials");
            // emplace keeps the first material stored under a name, so references receive that
            // one. The copy includes the texture read above.
            named_materials.emplace(m.name, m);
        }
        return true;
    }

    // Vertex elements and their words, one run of words per vertex; only the
    // tangents and binormals are kept (normals and texture coordinates come
    // from their own templates).
    bool declared_data(Mesh& m) {
        std::uint32_t elements = 0, words = 0;
        // Each element is four numbers, hence 4 values each.
        if (!read_count(elements, MAX_DECL_ELEMENTS, 4, "vertex elements")) return false;
        std::uint32_t stride = 0;
        int tangent_at = -1, binormal_at = -1;
        for (std::uint32_t e = 0; e < elements; ++e) {
            std::uint32_t v[4];
            for (auto& x : v)
                if (!read_uint(x)) return false;
            // v[1] is read but not used.
            const std::uint32_t type = v[0], usage = v[2], usage_index = v[3];
            if (type >= std::size(DECL_TYPE_WORDS))
                return fail("vertex element type " + std::to_string(type));
            const bool vector = type == DECL_FLOAT3 || type == DECL_FLOAT4;
            // Only usage index 0 counts, and a later matching element replaces an earlier one's
            // position. For FLOAT4 the fourth word is skipped.
            if (vector && usage_index == 0 && usage == DECL_USAGE_TANGENT) tangent_at = int(stride);
            if (vector && usage_index == 0 && usage == DECL_USAGE_BINORMAL)
                binormal_at = int(stride);
            // stride is the words per vertex so far, which is also where the next element starts.
            // E.g. FLOAT2 then a FLOAT3 tangent: tangent_at = 2, stride = 5, and 100 vertices need
            // 500 words.
            stride += DECL_TYPE_WORDS[type];
        }
        if (!read_count(words, MAX_LIST, 1, "declared words")) return false;
        const std::size_t vertices = m.positions.size();
        // Formed in 64 bits so the product can't wrap.
        if (std::uint64_t(stride) * vertices != words)
            return fail(std::to_string(words) + " declared words for " + std::to_string(vertices) +
                        " vertices of " + std::to_string(stride));
        m.tangents.assign(tangent_at >= 0 ? vertices : 0, Vector3{});
        m.binormals.assign(binormal_at >= 0 ? vertices : 0, Vector3{});
        for (std::size_t i = 0; i < vertices; ++i) {
            for (std::uint32_t w = 0; w < stride; ++w) {
                std::uint32_t word = 0;
                if (!read_uint(word)) return false;
                auto put = [&](int at, std::vector<Vector3>& out) {
                    // A word is taken only if it is one of the three words starting at the
                    // element's position.
                    if (at < 0 || w < std::uint32_t(at) || w >= std::uint32_t(at) + 3) return true;
                    // The word's bits become a float through bits_float, and a value that is not
                    // finite is refused.
                    const float f = bits_float(word);
                    if (!std::isfinite(f)) return false;
                    (&out[i].x)[w - std::uint32_t(at)] = f;
                    return true;
                };
                if (!put(tangent_at, m.tangents) || !put(binormal_at, m.binormals))
                    return fail("a declared tangent that is not a number");
            }
        }
        return no_children();
    }

    bool resolve_references() {
        for (const Reference& r : references) {
            auto found = named_materials.find(r.name);
            if (found == named_materials.end()) return fail("no material named " + quoted(r.name));
            // The reserved slot gets a copy, so the mesh's material carries the named material's
            // name and texture.
            file.meshes[r.mesh].materials[r.slot] = found->second;
        }
        return true;
    }

    // A reference seen in a material list: the mesh, the slot in its materials, and the name to
    // look up.
    struct Reference {
        std::size_t mesh;
        std::size_t slot;
        std::string name;
    };

    Lexer lex;
    File& file;
    // The number of objects open right now, limited by MAX_NESTING.
    int depth = 0;
    std::string_view object_name;
    // Running triangle count over all meshes, kept within MAX_TRIANGLES.
    std::uint32_t triangles = 0;
    std::uint32_t materials_total = 0;
    // std::less<> lets lookups compare without building a key of the map's own type.
    std::map<std::string, Material, std::less<>> named_materials;
    std::vector<Reference> references;
};

}  // namespace

bool parse(const std::uint8_t* data, std::size_t size, File& out, std::string* error) {
    // Cleared first and again on failure, so the caller never sees a partly filled File.
    out = File{};
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        out = File{};
        return false;
    };
    // The header takes the first 16 bytes. Only the "xof " mark and the format in bytes 8 to 11
    // are checked.
    if (data == nullptr || size < 16 || std::memcmp(data, "xof ", 4) != 0)
        return fail("not a .X file");
    // The size is checked before any text is read.
    if (size > MAX_FILE_BYTES)
        return fail("a .X file of " + std::to_string(size) + " bytes (at most " +
                    std::to_string(MAX_FILE_BYTES) + ")");
    const std::string_view format(reinterpret_cast<const char*>(data) + 8, 4);
    if (format == "bin ") return fail("binary .X files are not read, only the text form");
    if (format == "tzip" || format == "bzip")
        return fail("compressed .X files are not read, only the text form");
    if (format != "txt ") return fail("unknown .X format " + quoted(format));
    const char* text = reinterpret_cast<const char*>(data);
    // The text starts after the 16-byte header. The parser reads the caller's bytes in place, so
    // its name views stay in them until they are copied.
    Parser parser(text + 16, text + size, out);
    if (!parser.run()) return fail(parser.error);
    return true;
}

}  // namespace gpu::xfile
