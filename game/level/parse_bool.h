#pragma once
// The boolean spellings of level files: "True", "true", "TRUE", "False",
// "false" and "FALSE". Any other text leaves the target as it was.

inline bool parse_bool(const char* text, bool* out) {
    if (text == nullptr) return false;
    const char* const TRUE_WORDS[] = {"True", "true", "TRUE"};
    const char* const FALSE_WORDS[] = {"False", "false", "FALSE"};
    auto equal = [](const char* a, const char* b) {
        while (*a != 0 && *a == *b) {
            ++a;
            ++b;
        }
        return *a == *b;
    };
    for (const char* word : TRUE_WORDS)
        if (equal(text, word)) {
            *out = true;
            return true;
        }
    for (const char* word : FALSE_WORDS)
        if (equal(text, word)) {
            *out = false;
            return true;
        }
    return false;
}
