/*
 * Parses the effect text format into an EffectDesc and builds the GLSL source of each pass from
 * it. Parser walks the text once with a single position, dispatching on the leading word of each
 * declaration and appending parameters, samplers, varyings, GLSL blocks and techniques as it goes;
 * once the text ends, resolve checks each sampler's texture and assigns stages. The first failure
 * stores one error with its line and stops the walk. parse_effect wraps this and clears the output
 * on entry and again on failure; the two source builders then put uniform and varying declarations
 * ahead of the GLSL blocks and add a main that calls the pass's entry.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "backend/gpu/effect_desc.h"

namespace gpu {

namespace {

// Bounds on what one file may declare: far above what any effect of ours
// needs, low enough that hostile text cannot make us allocate without end.
constexpr std::size_t MAX_PARAMS = 256;
constexpr std::size_t MAX_TECHNIQUES = 64;
constexpr std::size_t MAX_PASSES = 16;
// Elements per array; with a mat4 at 16 floats the largest parameter holds 16384 floats.
constexpr std::uint32_t MAX_ARRAY = 1024;

// A word and the number it maps to, for the tables below; the first matching entry wins.
struct Named {
    const char* name;
    std::uint32_t value;
};

// Keys accepted inside a pass block, mapped to RenderState values.
constexpr Named RENDER_STATES[] = {
    {"zenable", std::uint32_t(RenderState::ZENABLE)},
    {"zwriteenable", std::uint32_t(RenderState::ZWRITEENABLE)},
    {"zfunc", std::uint32_t(RenderState::ZFUNC)},
    {"cullmode", std::uint32_t(RenderState::CULLMODE)},
    {"fillmode", std::uint32_t(RenderState::FILLMODE)},
    {"alphablendenable", std::uint32_t(RenderState::ALPHABLENDENABLE)},
    {"srcblend", std::uint32_t(RenderState::SRCBLEND)},
    {"destblend", std::uint32_t(RenderState::DESTBLEND)},
    {"blendop", std::uint32_t(RenderState::BLENDOP)},
    {"alphatestenable", std::uint32_t(RenderState::ALPHATESTENABLE)},
    {"alpharef", std::uint32_t(RenderState::ALPHAREF)},
    {"alphafunc", std::uint32_t(RenderState::ALPHAFUNC)},
    {"colorwriteenable", std::uint32_t(RenderState::COLORWRITEENABLE)},
    {"stencilenable", std::uint32_t(RenderState::STENCILENABLE)},
    {"depthbias", std::uint32_t(RenderState::DEPTHBIAS)},
    {"slopescaledepthbias", std::uint32_t(RenderState::SLOPESCALEDEPTHBIAS)},
};

// Keys accepted inside a sampler block, mapped to SamplerState values.
constexpr Named SAMPLER_STATES[] = {
    {"addressu", std::uint32_t(SamplerState::ADDRESSU)},
    {"addressv", std::uint32_t(SamplerState::ADDRESSV)},
    {"addressw", std::uint32_t(SamplerState::ADDRESSW)},
    {"bordercolor", std::uint32_t(SamplerState::BORDERCOLOR)},
    {"magfilter", std::uint32_t(SamplerState::MAGFILTER)},
    {"minfilter", std::uint32_t(SamplerState::MINFILTER)},
    {"mipfilter", std::uint32_t(SamplerState::MIPFILTER)},
    {"maxanisotropy", std::uint32_t(SamplerState::MAXANISOTROPY)},
};

// Words a state value may be written as.
constexpr Named VALUE_WORDS[] = {
    {"true", 1},
    {"false", 0},
    {"none", CULL_NONE},
    {"cw", CULL_CW},
    {"ccw", CULL_CCW},
    {"point", FILL_POINT},
    {"wireframe", FILL_WIREFRAME},
    {"solid", FILL_SOLID},
    {"never", CMP_NEVER},
    {"less", CMP_LESS},
    {"equal", CMP_EQUAL},
    {"lessequal", CMP_LESSEQUAL},
    {"greater", CMP_GREATER},
    {"notequal", CMP_NOTEQUAL},
    {"greaterequal", CMP_GREATEREQUAL},
    {"always", CMP_ALWAYS},
    {"zero", BLEND_ZERO},
    {"one", BLEND_ONE},
    {"srccolor", BLEND_SRCCOLOR},
    {"invsrccolor", BLEND_INVSRCCOLOR},
    {"srcalpha", BLEND_SRCALPHA},
    {"invsrcalpha", BLEND_INVSRCALPHA},
    {"destalpha", BLEND_DESTALPHA},
    {"invdestalpha", BLEND_INVDESTALPHA},
    {"destcolor", BLEND_DESTCOLOR},
    {"invdestcolor", BLEND_INVDESTCOLOR},
    {"add", BLENDOP_ADD},
    {"subtract", BLENDOP_SUBTRACT},
    {"revsubtract", BLENDOP_REVSUBTRACT},
    {"min", BLENDOP_MIN},
    {"max", BLENDOP_MAX},
};

// Filter and address words (their numbers clash with the words above).
constexpr Named SAMPLER_WORDS[] = {
    {"none", TEXF_NONE},       {"point", TEXF_POINT},
    {"linear", TEXF_LINEAR},   {"anisotropic", TEXF_ANISOTROPIC},
    {"wrap", TADDRESS_WRAP},   {"mirror", TADDRESS_MIRROR},
    {"clamp", TADDRESS_CLAMP}, {"border", TADDRESS_BORDER},
};

// Linear search, exact and case-sensitive: 'Linear' does not match 'linear'.
std::optional<std::uint32_t> find_named(const Named* table, std::size_t n, std::string_view word) {
    for (std::size_t i = 0; i < n; ++i)
        if (word == table[i].name) return table[i].value;
    return std::nullopt;
}
// Takes the table's length from its array type.
template <std::size_t N>
std::optional<std::uint32_t> find_named(const Named (&table)[N], std::string_view word) {
    return find_named(table, N, word);
}

// Maps a declaration keyword to its type; SAMPLER has no keyword here because samplers have their
// own declaration words.
std::optional<EffectParamType> param_type(std::string_view word) {
    if (word == "float") return EffectParamType::FLOAT;
    if (word == "vec2") return EffectParamType::VEC2;
    if (word == "vec3") return EffectParamType::VEC3;
    if (word == "vec4") return EffectParamType::VEC4;
    if (word == "mat4") return EffectParamType::MAT4;
    if (word == "int") return EffectParamType::INT;
    if (word == "bool") return EffectParamType::BOOL;
    if (word == "texture") return EffectParamType::TEXTURE;
    return std::nullopt;
}

// Casting to unsigned char keeps bytes above 127 out of the negative range the ctype functions do
// not accept.
bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Keeps references to the name and the output, so it lives only inside the parse_effect call that
// makes it.
class Parser {
public:
    Parser(std::string_view text, const std::string& name, EffectDesc& out)
        : text_(text), name_(name), out_(out) {}

    // skip_space runs before each test, so trailing whitespace or comments end the loop instead of
    // failing as an empty word. Each branch consumes a whole declaration, terminator included.
    bool run() {
        while (skip_space(), pos_ < text_.size()) {
            std::string_view w = word();
            // A character that cannot start an identifier, such as '{' or a digit, lands here.
            if (w.empty()) return fail("expected a declaration");
            bool ok = false;
            if (w == "sampler" || w == "shadow_sampler")
                ok = sampler(w == "shadow_sampler");
            else if (w == "varying")
                ok = varying();
            else if (w == "common")
                ok = glsl_block(out_.common);
            else if (w == "vertex")
                ok = glsl_block(out_.vertex);
            else if (w == "fragment")
                ok = glsl_block(out_.fragment);
            else if (w == "technique")
                ok = technique();
            else if (auto type = param_type(w))
                ok = parameter(*type);
            else
                return fail("unknown declaration '" + std::string(w) + "'");
            if (!ok) return false;
        }
        // Runs only after the whole text, so a sampler may name a texture parameter declared
        // further down.
        return resolve();
    }

    const std::string& error() const { return error_; }

private:
    bool fail(const std::string& message) {
        if (error_.empty())
            error_ = name_ + "(" + std::to_string(line_at(pos_)) + "): error: " + message;
        return false;
    }
    // Moves pos_ first so the reported line is the one at where, such as the start of a bad word
    // rather than the position after it.
    bool fail_at(std::size_t where, const std::string& message) {
        pos_ = where;
        return fail(message);
    }

    std::uint32_t line_at(std::size_t at) const {
        at = std::min(at, text_.size());
        return 1 + static_cast<std::uint32_t>(std::count(text_.begin(), text_.begin() + at, '\n'));
    }

    void skip_space() {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (std::isspace(static_cast<unsigned char>(c)) != 0) {
                ++pos_;
            } else if (c == '#' || text_.substr(pos_, 2) == "//") {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    // Gives an empty view and consumes nothing when the next character cannot start an identifier,
    // so a leading digit yields an empty word.
    std::string_view word() {
        skip_space();
        std::size_t start = pos_;
        if (pos_ < text_.size() && ident_start(text_[pos_]))
            while (pos_ < text_.size() && ident_char(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }

    bool peek(char c) {
        skip_space();
        return pos_ < text_.size() && text_[pos_] == c;
    }
    // Consumes the character only when it is the next one after whitespace and comments.
    bool accept(char c) {
        if (!peek(c)) return false;
        ++pos_;
        return true;
    }
    bool expect(char c) {
        if (accept(c)) return true;
        return fail(std::string("expected '") + c + "'");
    }

    // Letters are part of the copied run so exponents like 1e-3 stay whole, and pos_ advances only
    // over what strtod read. Example: '0.5, 1' copies '0.5' and advances 3.
    bool number(double& value) {
        skip_space();
        const char* begin = text_.data() + pos_;
        // strtod needs a terminator; copy the longest numeric-looking run.
        std::size_t end = pos_;
        while (end < text_.size() && end - pos_ < 64 &&
               (std::isalnum(static_cast<unsigned char>(text_[end])) != 0 || text_[end] == '.' ||
                text_[end] == '-' || text_[end] == '+'))
            ++end;
        std::string run(begin, end - pos_);
        char* stop = nullptr;
        value = std::strtod(run.c_str(), &stop);
        // No number at the start, such as a word where a number was wanted, fails here without
        // moving pos_.
        if (stop == run.c_str()) return fail("expected a number");
        pos_ += static_cast<std::size_t>(stop - run.c_str());
        return true;
    }

    // Parameters and samplers share one set of names, since both are later found by name in the
    // effect's single parameter list; technique names are checked apart.
    bool unique_name(std::string_view n) {
        auto taken = [&](const auto& list) {
            return std::any_of(list.begin(), list.end(),
                               [&](const auto& e) { return e.name == n; });
        };
        if (taken(out_.params) || taken(out_.samplers))
            return fail("'" + std::string(n) + "' is declared twice");
        return true;
    }

    // Grammar: name, an optional [n], an optional '= v, v, ...', then ';'.
    bool parameter(EffectParamType type) {
        if (out_.params.size() >= MAX_PARAMS) return fail("too many parameters");
        EffectParamDesc p;
        p.type = type;
        std::string_view n = word();
        if (n.empty()) return fail("expected a parameter name");
        if (!unique_name(n)) return false;
        p.name = std::string(n);
        if (accept('[')) {
            double count = 0;
            if (!number(count)) return false;
            // Rejects 0, negatives, more than 1024 and fractions, so '[2.5]' fails because 2.5
            // differs from 2; the range test comes first, so the cast only sees values within
            // range.
            if (count < 1 || count > MAX_ARRAY || count != static_cast<std::uint32_t>(count))
                return fail("bad array size");
            p.array_size = static_cast<std::uint32_t>(count);
            p.is_array = true;
            if (!expect(']')) return false;
        }
        if (type == EffectParamType::TEXTURE && p.is_array)
            return fail("texture arrays are not supported");
        // Zero-filled up front: vec2 g_offsets[16] has 32 floats, and '= 1, 2' sets only the first
        // two.
        p.initial.assign(std::size_t(effect_type_floats(type)) * p.array_size, 0.0f);
        if (accept('=')) {
            if (type == EffectParamType::TEXTURE) return fail("a texture takes no initial value");
            std::size_t i = 0;
            do {
                double v = 0;
                std::string_view w;
                // Saved so that a word other than true or false can be undone and the text read
                // again as a number.
                std::size_t at = pos_;
                if ((w = word()) == "true" || w == "false") {
                    v = w == "true" ? 1.0 : 0.0;
                } else {
                    pos_ = at;
                    if (!number(v)) return false;
                }
                // A mat4 takes at most 16 values; the 17th fails here.
                if (i >= p.initial.size()) return fail("too many initial values for " + p.name);
                p.initial[i++] = static_cast<float>(v);
            } while (accept(','));
        }
        if (!expect(';')) return false;
        out_.params.push_back(std::move(p));
        return true;
    }

    // Grammar: name '=' then a texture name or 'stage N', then either a '{ key = value; ... }'
    // block or ';'. The texture name is only recorded here; resolve checks it.
    bool sampler(bool shadow) {
        EffectSamplerDesc s;
        s.shadow = shadow;
        std::string_view n = word();
        if (n.empty()) return fail("expected a sampler name");
        if (!unique_name(n)) return false;
        s.name = std::string(n);
        if (!expect('=')) return false;
        std::size_t at = pos_;
        std::string_view source = word();
        if (source == "stage") {
            double stage = 0;
            if (!number(stage)) return false;
            // A device stage must be a whole number from 0 up to MAX_STAGES minus 1.
            if (stage < 0 || stage >= MAX_STAGES || stage != static_cast<int>(stage))
                return fail("bad stage number");
            s.device_stage = static_cast<int>(stage);
        } else if (!source.empty()) {
            s.texture = std::string(source);
        } else {
            return fail_at(at, "expected a texture parameter or 'stage'");
        }
        if (accept('{')) {
            // Loops until '}'; reaching the end of text inside the block fails as an unknown
            // sampler state with an empty name.
            while (!accept('}')) {
                std::string_view key = word();
                auto state = find_named(SAMPLER_STATES, key);
                if (!state) return fail("unknown sampler state '" + std::string(key) + "'");
                if (!expect('=')) return false;
                std::uint32_t value = 0;
                if (!state_value(SAMPLER_WORDS, value)) return false;
                s.states.emplace_back(static_cast<SamplerState>(*state), value);
                if (!expect(';')) return false;
            }
        } else if (!expect(';')) {
            return false;
        }
        out_.samplers.push_back(std::move(s));
        return true;
    }

    // A word must be in the given table; otherwise the text is read as a number. With as_float the
    // value is stored as float_bits of the number, so '0.5' keeps its fraction; other numbers must
    // fit in 32 unsigned bits and are truncated, so 2.7 becomes 2.
    template <std::size_t N>
    bool state_value(const Named (&words)[N], std::uint32_t& value, bool as_float = false) {
        std::size_t at = pos_;
        std::string_view w = word();
        if (!w.empty()) {
            auto v = find_named(words, w);
            if (!v) return fail_at(at, "unknown value '" + std::string(w) + "'");
            value = *v;
            return true;
        }
        double d = 0;
        if (!number(d)) return false;
        if (as_float) {
            value = float_bits(static_cast<float>(d));
        } else {
            if (d < 0 || d > 4294967295.0) return fail("value out of range");
            value = static_cast<std::uint32_t>(d);
        }
        return true;
    }

    // Only numeric types are allowed; the stored text, such as 'vec2 v_uv', is later written with
    // 'out' or 'in' in front.
    bool varying() {
        std::string_view type = word();
        auto t = param_type(type);
        if (!t || *t == EffectParamType::TEXTURE || *t == EffectParamType::BOOL)
            return fail("bad varying type");
        std::string_view n = word();
        if (n.empty()) return fail("expected a varying name");
        out_.varyings.push_back(std::string(type) + " " + std::string(n));
        return expect(';');
    }

    // Raw GLSL up to the matching brace; braces inside comments do not count.
    bool glsl_block(std::string& into) {
        // start is just past '{', so the copied text and its #line both begin on the brace's line.
        if (!expect('{')) return false;
        std::size_t start = pos_;
        int depth = 1;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (text_.substr(pos_, 2) == "//") {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
                continue;
            }
            if (text_.substr(pos_, 2) == "/*") {
                std::size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string_view::npos) return fail("unterminated comment");
                pos_ = end + 2;
                continue;
            }
            if (c == '{') ++depth;
            if (c == '}' && --depth == 0) {
                // Keep the line count of the source so compiler lines stay readable.
                into += "#line " + std::to_string(line_at(start)) + "\n";
                into.append(text_.substr(start, pos_ - start));
                into += "\n";
                ++pos_;
                return true;
            }
            ++pos_;
        }
        // Reported at the block's start, since pos_ now sits at the end of the text.
        return fail_at(start, "unterminated block");
    }

    // Grammar: name '{', then one or more 'pass name { key = value; ... }', then '}'; technique
    // names must differ only from other technique names.
    bool technique() {
        if (out_.techniques.size() >= MAX_TECHNIQUES) return fail("too many techniques");
        EffectTechniqueDesc t;
        std::string_view n = word();
        if (n.empty()) return fail("expected a technique name");
        for (const auto& other : out_.techniques)
            if (other.name == n)
                return fail("technique '" + std::string(n) + "' is declared twice");
        t.name = std::string(n);
        if (!expect('{')) return false;
        while (!accept('}')) {
            if (word() != "pass") return fail("expected 'pass'");
            if (t.passes.size() >= MAX_PASSES) return fail("too many passes");
            EffectPassDesc p;
            p.name = std::string(word());
            if (!expect('{')) return false;
            while (!accept('}')) {
                std::size_t at = pos_;
                std::string_view key = word();
                if (key.empty()) return fail("expected a pass state");
                if (!expect('=')) return false;
                // Entry names are not checked against the GLSL here; an unknown function only
                // fails when the device compiles the generated main.
                if (key == "vertex_shader" || key == "fragment_shader") {
                    std::string_view entry = word();
                    if (entry.empty()) return fail("expected an entry function");
                    (key == "vertex_shader" ? p.vertex_entry : p.fragment_entry) =
                        std::string(entry);
                } else if (auto state = find_named(RENDER_STATES, key)) {
                    auto rs = static_cast<RenderState>(*state);
                    // Depth bias values are fractional, so they are stored as float bits rather
                    // than as integers.
                    bool as_float =
                        rs == RenderState::DEPTHBIAS || rs == RenderState::SLOPESCALEDEPTHBIAS;
                    std::uint32_t value = 0;
                    if (!state_value(VALUE_WORDS, value, as_float)) return false;
                    p.states.emplace_back(rs, value);
                } else {
                    return fail_at(at, "unknown pass state '" + std::string(key) + "'");
                }
                if (!expect(';')) return false;
            }
            // A pass may leave out its vertex entry to use the fixed vertex stage, but it needs a
            // fragment entry.
            if (p.fragment_entry.empty()) return fail("pass without a fragment_shader");
            t.passes.push_back(std::move(p));
        }
        if (t.passes.empty()) return fail("technique '" + t.name + "' has no pass");
        out_.techniques.push_back(std::move(t));
        return true;
    }

    // Samplers name their texture parameters and get their stages.
    bool resolve() {
        // Every 'stage N' stage is marked first so that effect-chosen stages go around them.
        // Example: one sampler on stage 0 and two texture samplers give those two stages 1 and 2.
        bool claimed[MAX_STAGES] = {};
        for (const auto& s : out_.samplers)
            if (s.device_stage >= 0) claimed[s.device_stage] = true;
        std::uint32_t next = 0;
        for (auto& s : out_.samplers) {
            if (s.device_stage >= 0) {
                s.stage = static_cast<std::uint32_t>(s.device_stage);
                continue;
            }
            auto it = std::find_if(out_.params.begin(), out_.params.end(),
                                   [&](const EffectParamDesc& p) { return p.name == s.texture; });
            // Reported at the end of the text, so the error names the last line.
            if (it == out_.params.end() || it->type != EffectParamType::TEXTURE)
                return fail_at(
                    text_.size(),
                    "sampler '" + s.name + "' names no texture parameter '" + s.texture + "'");
            while (next < MAX_STAGES && claimed[next]) ++next;
            // More effect-chosen samplers than free stages fail here.
            if (next >= MAX_STAGES) return fail_at(text_.size(), "too many samplers");
            s.stage = next;
            claimed[next] = true;
        }
        return true;
    }

    std::string_view text_;
    const std::string& name_;
    EffectDesc& out_;
    std::size_t pos_ = 0;
    std::string error_;
};

// Declares each non-texture parameter as a GLSL uniform, with [n] for arrays, then each sampler as
// sampler2D or sampler2DShadow; 'vec2 g_offsets[16];' becomes 'uniform vec2 g_offsets[16];'.
// Textures get no uniform, as their samplers stand for them.
void append_uniforms(const EffectDesc& desc, std::string& s) {
    for (const auto& p : desc.params) {
        if (p.type == EffectParamType::TEXTURE) continue;
        s += "uniform ";
        s += effect_type_glsl(p.type);
        s += " " + p.name;
        if (p.is_array) s += "[" + std::to_string(p.array_size) + "]";
        s += ";\n";
    }
    for (const auto& smp : desc.samplers)
        s += std::string("uniform ") + (smp.shadow ? "sampler2DShadow " : "sampler2D ") + smp.name +
             ";\n";
}

}  // namespace

// FLOAT, INT and BOOL fall to the default of 1, so ints and bools are stored as one float each.
std::uint32_t effect_type_floats(EffectParamType type) {
    switch (type) {
        case EffectParamType::VEC2:
            return 2;
        case EffectParamType::VEC3:
            return 3;
        case EffectParamType::VEC4:
            return 4;
        case EffectParamType::MAT4:
            return 16;
        case EffectParamType::TEXTURE:
        case EffectParamType::SAMPLER:
            return 0;
        default:
            return 1;
    }
}

// Empty for textures and samplers; append_uniforms never asks for those.
const char* effect_type_glsl(EffectParamType type) {
    switch (type) {
        case EffectParamType::FLOAT:
            return "float";
        case EffectParamType::VEC2:
            return "vec2";
        case EffectParamType::VEC3:
            return "vec3";
        case EffectParamType::VEC4:
            return "vec4";
        case EffectParamType::MAT4:
            return "mat4";
        case EffectParamType::INT:
            return "int";
        case EffectParamType::BOOL:
            return "bool";
        case EffectParamType::TEXTURE:
        case EffectParamType::SAMPLER:
            return "";
    }
    return "";
}

bool parse_effect(std::string_view text, const std::string& name, EffectDesc& out,
                  std::string* errors) {
    // Cleared first so that a failure never leaves a part-filled description behind.
    out = EffectDesc{};
    if (text.size() > EFFECT_SOURCE_MAX) {
        if (errors != nullptr) *errors = name + "(0): error: effect source too large";
        return false;
    }
    Parser parser(text, name, out);
    if (parser.run()) return true;
    if (errors != nullptr) *errors = parser.error();
    // Cleared again because the parser appends to out as it goes.
    out = EffectDesc{};
    return false;
}

std::string effect_vertex_source(const EffectDesc& desc, const EffectPassDesc& pass) {
    // An empty result means the pass has no vertex entry and uses the device's fixed vertex stage.
    // Otherwise the order is uniforms, 'out' varyings, common, the vertex block, then a main
    // calling the entry.
    if (pass.vertex_entry.empty()) return std::string();
    std::string s;
    append_uniforms(desc, s);
    for (const auto& v : desc.varyings) s += "out " + v + ";\n";
    s += desc.common;
    s += desc.vertex;
    s += "void main() { " + pass.vertex_entry + "(); }\n";
    return s;
}

std::string effect_fragment_source(const EffectDesc& desc, const EffectPassDesc& pass) {
    // Order: uniforms, varyings, the fixed stage's outputs when needed, common, the fragment
    // block, then a main calling the entry.
    std::string s;
    append_uniforms(desc, s);
    // Behind the fixed vertex stage the device declares the inputs itself; the
    // effect's own varyings become plain globals there, so that functions of
    // other passes in the same file still compile.
    for (const auto& v : desc.varyings) s += (pass.vertex_entry.empty() ? "" : "in ") + v + ";\n";
    // And the fixed stage's outputs are globals behind the effect's own vertex stage.
    if (!pass.vertex_entry.empty()) {
        // Each of the four fixed-stage names becomes a global unless one of the effect's varyings
        // already has that name. The name is the text after the 5-character type, so 'vec4
        // v_color0' gives 'v_color0'.
        for (const char* v : {"vec4 v_color0", "vec4 v_color1", "vec2 v_tex0", "vec2 v_tex1"}) {
            const std::string name = std::string(v).substr(5);
            bool own =
                std::any_of(desc.varyings.begin(), desc.varyings.end(), [&](const std::string& d) {
                    // Matches a varying that ends in a space and the name, so 'vec4 v_color0'
                    // matches v_color0 but 'vec4 my_v_color0' does not.
                    return d.size() > name.size() &&
                           d.compare(d.size() - name.size(), name.size(), name) == 0 &&
                           d[d.size() - name.size() - 1] == ' ';
                });
            if (!own) s += std::string(v) + ";\n";
        }
    }
    s += desc.common;
    s += desc.fragment;
    s += "void main() { " + pass.fragment_entry + "(); }\n";
    return s;
}

}  // namespace gpu
