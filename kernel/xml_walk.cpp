#include "kernel/xml_walk.h"

#include <tinyxml.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Each step below makes the decision the parser makes on the same bytes, in
// the same order; the parser's function is named where it helps to compare.
// Positions stand for the parser's pointers and END for its null pointer:
// once the parser gets a null pointer every caller passes it up and the parse
// is over, so the walk is over too.

namespace {

constexpr std::size_t END = SIZE_MAX;

enum class Encoding { UNKNOWN, UTF8, LEGACY };

enum class Node { NONE, DECLARATION, COMMENT, CDATA, UNKNOWN, ELEMENT };

// How many bytes the parser takes for a UTF-8 character with this lead byte;
// invalid leads count one.
std::size_t utf8_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// The parser's own character classes: the C library's in the current locale
// below 127, and every other byte a letter.
bool is_space(unsigned char c) { return std::isspace(c) || c == '\n' || c == '\r'; }
bool is_alpha(unsigned char c) { return c < 127 ? std::isalpha(c) != 0 : true; }
bool is_alnum(unsigned char c) { return c < 127 ? std::isalnum(c) != 0 : true; }
bool is_name_char(unsigned char c) {
    return is_alnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

struct Entity {
    std::string_view text;
    char value;
};
constexpr Entity ENTITIES[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

class XmlWalk {
public:
    XmlWalk(const char* text, std::size_t size, int stop_depth, int stop_attributes)
        : text_(text),
          size_(text == nullptr ? 0 : end_of_text(text, size)),
          stop_depth_(stop_depth),
          stop_attributes_(stop_attributes),
          condense_(TiXmlBase::IsWhiteSpaceCondensed()) {}

    XmlShape run() {
        // TiXmlDocument::Parse: a byte-order mark decides the encoding, then a
        // declaration may, and the parse goes on while nodes are found.
        if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) encoding_ = Encoding::UTF8;
        std::size_t p = skip_space(0);
        while (live(p) && !stopped_) {
            const Node node = identify(p);
            if (node == Node::NONE) break;
            if (node == Node::ELEMENT) {
                p = element(p);
            } else if (node == Node::DECLARATION && encoding_ == Encoding::UNKNOWN) {
                std::string declared;
                p = declaration(p, &declared);
                encoding_ = encoding_named(declared);
            } else {
                p = leaf(node, p);
            }
            p = skip_space(p);
        }
        return shape_;
    }

private:
    static std::size_t end_of_text(const char* text, std::size_t size) {
        const void* zero = std::memchr(text, 0, size);
        return zero == nullptr ? size
                               : static_cast<std::size_t>(static_cast<const char*>(zero) - text);
    }

    // The byte the parser reads at p: past the end it reads the terminator.
    unsigned char at(std::size_t p) const {
        return p < size_ ? static_cast<unsigned char>(text_[p]) : 0;
    }
    // The parser's "p && *p".
    bool live(std::size_t p) const { return p != END && at(p) != 0; }

    // TiXmlBase::ToLower, fed a plain char as the parser feeds it.
    int lower(unsigned char byte) const {
        const int v = static_cast<char>(byte);
        if (encoding_ == Encoding::UTF8) return v < 128 ? std::tolower(v) : v;
        return std::tolower(v);
    }

    // TiXmlBase::StringEqual: does `tag` start at p.
    bool starts(std::size_t p, std::string_view tag, bool ignore_case = false) const {
        if (!live(p)) return false;
        for (std::size_t k = 0; k < tag.size(); ++k) {
            const unsigned char c = at(p + k);
            const auto t = static_cast<unsigned char>(tag[k]);
            if (c == 0) return false;
            if (ignore_case ? lower(c) != lower(t) : c != t) return false;
        }
        return true;
    }

    // TiXmlBase::SkipWhiteSpace; in UTF-8 it also passes over byte-order
    // marks and the two non-characters EF BF BE and EF BF BF.
    std::size_t skip_space(std::size_t p) const {
        if (!live(p)) return END;
        while (at(p) != 0) {
            if (encoding_ == Encoding::UTF8 && at(p) == 0xEF &&
                ((at(p + 1) == 0xBB && at(p + 2) == 0xBF) ||
                 (at(p + 1) == 0xBF && (at(p + 2) == 0xBE || at(p + 2) == 0xBF)))) {
                p += 3;
            } else if (is_space(at(p))) {
                ++p;
            } else {
                break;
            }
        }
        return p;
    }

    // TiXmlBase::ReadName: a letter or '_', then name characters.
    std::size_t read_name(std::size_t p) const {
        if (!live(p) || !(is_alpha(at(p)) || at(p) == '_')) return END;
        while (at(p) != 0 && is_name_char(at(p))) ++p;
        return p;
    }

    // TiXmlBase::GetEntity at an '&'. A character reference jumps to the
    // first ';' after it, over anything between it and the last 'x' or '#'
    // before that ';', so it can carry the parser past quotes and tags.
    std::size_t entity(std::size_t p, std::string* value) const {
        if (at(p + 1) == '#' && at(p + 2) != 0) {
            const bool hex = at(p + 2) == 'x';
            if (hex && at(p + 3) == 0) return END;
            const std::string_view rest(text_ + p + (hex ? 3 : 2), size_ - p - (hex ? 3 : 2));
            const std::size_t semicolon = rest.find(';');
            if (semicolon == std::string_view::npos) return END;
            const std::size_t q = p + (hex ? 3 : 2) + semicolon;
            unsigned long ucs = 0;
            unsigned mult = 1;
            for (std::size_t r = q - 1; at(r) != (hex ? 'x' : '#'); --r) {
                const unsigned char c = at(r);
                unsigned digit = 0;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                else
                    return END;
                ucs += mult * digit;
                mult *= hex ? 16 : 10;
            }
            // Only the declaration's value is kept, read before any encoding
            // is known, when the parser stores the code as one byte.
            if (value != nullptr) value->push_back(static_cast<char>(ucs));
            return q + 1;
        }
        for (const Entity& e : ENTITIES) {
            if (starts(p, e.text)) {
                if (value != nullptr) value->push_back(e.value);
                return p + e.text.size();
            }
        }
        // An unknown '&' is dropped and the parser steps over it.
        return p + 1;
    }

    // TiXmlBase::GetChar: in UTF-8 a lead byte takes its whole sequence, even
    // a quote or '<' inside it.
    std::size_t next_char(std::size_t p, std::string* value) const {
        const std::size_t length = encoding_ == Encoding::UTF8 ? utf8_length(at(p)) : 1;
        if (length == 1) {
            if (at(p) == '&') return entity(p, value);
            if (value != nullptr) value->push_back(static_cast<char>(at(p)));
            return p + 1;
        }
        // Past the terminator the parser reads outside its text.
        if (p + length > size_) return END;
        return p + length;
    }

    // TiXmlBase::ReadText up to and past `end_tag`; END when nothing follows.
    std::size_t read_text(std::size_t p, std::string_view end_tag, bool trim,
                          std::string* value) const {
        if (trim && condense_) p = skip_space(p);
        while (live(p) && !starts(p, end_tag)) {
            // Condensed white space steps a byte at a time, as the character
            // step would.
            if (trim && condense_ && is_space(at(p)))
                ++p;
            else
                p = next_char(p, value);
        }
        if (live(p)) p += end_tag.size();
        return live(p) ? p : END;
    }

    // TiXmlNode::Identify.
    Node identify(std::size_t p) const {
        p = skip_space(p);
        if (!live(p) || at(p) != '<') return Node::NONE;
        if (starts(p, "<?xml", true)) return Node::DECLARATION;
        if (starts(p, "<!--")) return Node::COMMENT;
        if (starts(p, "<![CDATA[")) return Node::CDATA;
        if (starts(p, "<!")) return Node::UNKNOWN;
        if (is_alpha(at(p + 1)) || at(p + 1) == '_') return Node::ELEMENT;
        return Node::UNKNOWN;
    }

    // TiXmlAttribute::Parse; the value is kept only when asked for.
    std::size_t attribute(std::size_t p, std::string_view* name, std::string* value) const {
        p = skip_space(p);
        if (!live(p)) return END;
        const std::size_t name_at = p;
        p = read_name(p);
        if (!live(p)) return END;
        if (name != nullptr) *name = std::string_view(text_ + name_at, p - name_at);
        p = skip_space(p);
        if (!live(p) || at(p) != '=') return END;
        p = skip_space(p + 1);
        if (!live(p)) return END;
        if (at(p) == '\'') return read_text(p + 1, "'", false, value);
        if (at(p) == '"') return read_text(p + 1, "\"", false, value);
        // Unquoted: up to white space, '/' or '>'; a quote in it is an error.
        while (at(p) != 0 && !is_space(at(p)) && at(p) != '/' && at(p) != '>') {
            if (at(p) == '\'' || at(p) == '"') return END;
            if (value != nullptr) value->push_back(static_cast<char>(at(p)));
            ++p;
        }
        return p;
    }

    // TiXmlDeclaration::Parse: ends at the first '>' between its tokens; the
    // values of version, encoding and standalone are read as attributes, so
    // a '>' quoted there does not end it.
    std::size_t declaration(std::size_t p, std::string* encoding) const {
        p = skip_space(p);
        if (!live(p) || !starts(p, "<?xml", true)) return END;
        p += 5;
        while (live(p)) {
            if (at(p) == '>') return p + 1;
            p = skip_space(p);
            if (!live(p)) break;
            if (starts(p, "version", true) || starts(p, "standalone", true)) {
                p = attribute(p, nullptr, nullptr);
            } else if (starts(p, "encoding", true)) {
                std::string value;
                p = attribute(p, nullptr, &value);
                if (encoding != nullptr) *encoding = value;
            } else {
                while (at(p) != 0 && at(p) != '>' && !is_space(at(p))) ++p;
            }
        }
        return END;
    }

    // The document's choice after its first declaration; the parser holds
    // the value as a C string.
    Encoding encoding_named(const std::string& declared) const {
        const std::string name = declared.c_str();
        if (name.empty()) return Encoding::UTF8;
        for (std::string_view utf8 : {"UTF-8", "UTF8"}) {
            std::size_t k = 0;
            while (k < utf8.size() && k < name.size() &&
                   std::tolower(static_cast<int>(name[k])) ==
                       std::tolower(static_cast<int>(utf8[k])))
                ++k;
            if (k == utf8.size()) return Encoding::UTF8;
        }
        return Encoding::LEGACY;
    }

    // TiXmlComment::Parse: to the first "-->"; unterminated, to the end.
    std::size_t comment(std::size_t p) const {
        p = skip_space(p);
        if (!starts(p, "<!--")) return END;
        p += 4;
        while (live(p) && !starts(p, "-->")) ++p;
        if (live(p)) p += 3;
        return p;
    }

    // TiXmlText::Parse of a CDATA section: byte by byte to "]]>".
    std::size_t cdata(std::size_t p) const {
        if (!starts(p, "<![CDATA[")) return END;
        p += 9;
        while (live(p) && !starts(p, "]]>")) ++p;
        return read_text(p, "]]>", false, nullptr);
    }

    // TiXmlUnknown::Parse: to the first '>', quotes or not.
    std::size_t unknown(std::size_t p) const {
        p = skip_space(p);
        if (!live(p) || at(p) != '<') return END;
        ++p;
        while (live(p) && at(p) != '>') ++p;
        return at(p) == '>' ? p + 1 : p;
    }

    // TiXmlText::Parse of plain text: up to the next '<', entities and all.
    std::size_t plain_text(std::size_t p) const {
        p = read_text(p, "<", true, nullptr);
        return live(p) ? p - 1 : END;
    }

    std::size_t leaf(Node node, std::size_t p) const {
        switch (node) {
            case Node::DECLARATION:
                return declaration(p, nullptr);
            case Node::COMMENT:
                return comment(p);
            case Node::CDATA:
                return cdata(p);
            default:
                return unknown(p);
        }
    }

    // The head of TiXmlElement::Parse: '<', the name and the attributes.
    // After '>' the element has content; after "/>" it is complete.
    std::size_t start_tag(std::size_t p, std::string_view* name, bool* has_content) {
        p = skip_space(p);
        if (!live(p) || at(p) != '<') return END;
        p = skip_space(p + 1);
        const std::size_t name_at = p;
        p = read_name(p);
        if (!live(p)) return END;
        *name = std::string_view(text_ + name_at, p - name_at);
        attribute_names_.clear();
        while (live(p)) {
            p = skip_space(p);
            if (!live(p)) return END;
            if (at(p) == '/') {
                if (at(p + 1) != '>') return END;
                *has_content = false;
                return p + 2;
            }
            if (at(p) == '>') {
                *has_content = true;
                return p + 1;
            }
            std::string_view attribute_name;
            p = attribute(p, &attribute_name, nullptr);
            if (!live(p)) return END;
            // A repeated name is an error that ends the parse.
            if (!attribute_names_.insert(attribute_name).second) return END;
            const int count = static_cast<int>(attribute_names_.size());
            if (count > shape_.attributes) shape_.attributes = count;
            if (count >= stop_attributes_) {
                stopped_ = true;
                return END;
            }
        }
        return END;
    }

    // TiXmlElement::ReadValue from p: text and other nodes, up to an end tag
    // ("</") or the start of a child element.
    std::size_t content(std::size_t p, bool* child) const {
        std::size_t with_space = p;
        p = skip_space(p);
        while (live(p)) {
            if (at(p) != '<') {
                p = plain_text(condense_ ? p : with_space);
            } else if (starts(p, "</")) {
                *child = false;
                return p;
            } else {
                const Node node = identify(p);
                if (node == Node::ELEMENT) {
                    *child = true;
                    return p;
                }
                p = leaf(node, p);
            }
            with_space = p;
            p = skip_space(p);
        }
        return END;
    }

    // The tail of TiXmlElement::Parse: "</", the same name, white space, '>'.
    std::size_t end_tag(std::size_t p, std::string_view name) const {
        if (!starts(p, "</") || !starts(p + 2, name)) return END;
        p = skip_space(p + 2 + name.size());
        return live(p) && at(p) == '>' ? p + 1 : END;
    }

    // TiXmlElement::Parse and the recursion through ReadValue, with the
    // parser's call stack kept as the names of the open elements.
    std::size_t element(std::size_t p) {
        std::vector<std::string_view> open;
        for (;;) {
            // The parser has made an element at p and linked it into the tree.
            const int depth = static_cast<int>(open.size()) + 1;
            if (depth > shape_.depth) shape_.depth = depth;
            if (depth >= stop_depth_) {
                stopped_ = true;
                return END;
            }
            std::string_view name;
            bool has_content = false;
            p = start_tag(p, &name, &has_content);
            if (p == END) return END;
            if (has_content) open.push_back(name);
            for (;;) {
                if (open.empty()) return p;
                bool child = false;
                p = content(p, &child);
                if (p == END) return END;
                if (child) break;
                p = end_tag(p, open.back());
                if (p == END) return END;
                open.pop_back();
            }
        }
    }

    const char* text_;
    std::size_t size_;
    int stop_depth_;
    int stop_attributes_;
    bool condense_;
    Encoding encoding_ = Encoding::UNKNOWN;
    XmlShape shape_;
    bool stopped_ = false;
    std::unordered_set<std::string_view> attribute_names_;
};

}  // namespace

XmlShape xml_shape(const char* text, std::size_t size, int stop_depth, int stop_attributes) {
    return XmlWalk(text, size, stop_depth, stop_attributes).run();
}
