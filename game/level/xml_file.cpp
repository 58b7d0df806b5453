#include "game/level/xml_file.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "kernel/data_file.h"
#include "kernel/xml.h"

namespace {

// Position after the first occurrence of `end` at or after `from`; `size`
// when there is none.
std::size_t skip_past(const char* text, std::size_t size, std::size_t from, std::string_view end) {
    std::string_view view(text, size);
    std::size_t at = view.find(end, from);
    return at == std::string_view::npos ? size : at + end.size();
}

bool starts_with_at(const char* text, std::size_t size, std::size_t at, std::string_view what) {
    return at + what.size() <= size && std::memcmp(text + at, what.data(), what.size()) == 0;
}

}  // namespace

bool is_valid_utf8(const char* text, std::size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < size) {
        const unsigned char lead = bytes[i];
        std::size_t length = 0;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        else
            return false;
        if (i + length > size) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

int xml_nesting_depth(const char* text, std::size_t size, int stop_at) {
    int depth = 0;
    int deepest = 0;
    std::size_t i = 0;
    while (i < size) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        if (starts_with_at(text, size, i, "<!--")) {
            i = skip_past(text, size, i + 4, "-->");
        } else if (starts_with_at(text, size, i, "<![CDATA[")) {
            i = skip_past(text, size, i + 9, "]]>");
        } else if (starts_with_at(text, size, i, "<?")) {
            i = skip_past(text, size, i + 2, "?>");
        } else if (starts_with_at(text, size, i, "<!")) {
            i = skip_past(text, size, i + 2, ">");
        } else if (starts_with_at(text, size, i, "</")) {
            if (depth > 0) --depth;
            i = skip_past(text, size, i + 2, ">");
        } else {
            // A start tag: find its end outside quoted attribute values.
            char quote = 0;
            std::size_t j = i + 1;
            bool self_closing = false;
            for (; j < size; ++j) {
                char c = text[j];
                if (quote != 0) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    self_closing = text[j - 1] == '/';
                    break;
                }
            }
            if (!self_closing) {
                ++depth;
                if (depth > deepest) deepest = depth;
                if (deepest >= stop_at) return deepest;
            }
            i = j + 1;
        }
    }
    return deepest;
}

bool parse_xml_text(const char* text, std::size_t size, TiXmlDocument* document,
                    std::string* reason) {
    if (size > XML_FILE_MAX_BYTES) {
        if (reason != nullptr) *reason = "file too large";
        return false;
    }
    if (xml_nesting_depth(text, size, XML_MAX_DEPTH + 1) > XML_MAX_DEPTH) {
        if (reason != nullptr) *reason = "elements nested too deep";
        return false;
    }
    // The parser trusts the length that a UTF-8 lead byte announces and can
    // step over the end of the text on a cut or stray sequence.
    if (!is_valid_utf8(text, size)) {
        if (reason != nullptr) *reason = "not UTF-8 text";
        return false;
    }
    // The parser wants a terminated string; the file's bytes have none, and
    // an embedded zero would silently end the text early.
    if (std::memchr(text, 0, size) != nullptr) {
        if (reason != nullptr) *reason = "not a text file";
        return false;
    }
    document->Clear();
    if (!parse_xml(text, size, document)) {
        if (reason != nullptr) {
            *reason = "not well-formed XML (";
            *reason += document->ErrorDesc() != nullptr ? document->ErrorDesc() : "parse error";
            *reason += ")";
        }
        document->Clear();
        return false;
    }
    return true;
}

bool load_xml_file(const std::string& name, TiXmlDocument* document, std::string* reason) {
    std::vector<std::uint8_t> bytes;
    if (!load_data_file(name, bytes)) {
        if (reason != nullptr) *reason = "missing or unreadable";
        return false;
    }
    return parse_xml_text(reinterpret_cast<const char*>(bytes.data()), bytes.size(), document,
                          reason);
}

const char* xml_attribute(const TiXmlElement* element, const char* name) {
    if (element == nullptr) return nullptr;
    return element->Attribute(name);
}

std::string xml_text(const TiXmlElement* element, const char* name, const std::string& fallback) {
    const char* text = xml_attribute(element, name);
    return text != nullptr ? std::string(text) : fallback;
}
