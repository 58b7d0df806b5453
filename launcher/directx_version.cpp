/*
 * Works out the installed DirectX level as a major, a minor and a letter, then packs it into one
 * integer and formats it as text. query_directx_version first tries the diagnostics answer. Only
 * when that answer lacks one of its three parts does it fall back to reading file versions in the
 * system folder and testing them against the probe table. Packed values sort in the same order as
 * versions, so a single integer comparison judges the result.
 */
#include "launcher/directx_version.h"

#include <cctype>
#include <cstdio>
#include <string>

namespace launcher {

// guess_version_from_files scans these rows from top to bottom, and each row whose file reads and
// passes sets all three outputs, so the last passing row decides. The rows run in non-decreasing
// major, minor and letter order for that reason.
const DirectXVersionProbe DIRECTX_VERSION_PROBES[16] = {
    {"ddraw.dll", ProbeTest::AT_LEAST, file_version(4, 2, 0, 95), 0, 1, 0, ' '},
    {"ddraw.dll", ProbeTest::AT_LEAST, file_version(4, 3, 0, 1096), 0, 2, 0, ' '},
    {"ddraw.dll", ProbeTest::AT_LEAST, file_version(4, 4, 0, 68), 0, 3, 0, ' '},
    {"d3drg8x.dll", ProbeTest::AT_LEAST, file_version(4, 4, 0, 70), 0, 3, 0, 'a'},
    {"ddraw.dll", ProbeTest::AT_LEAST, file_version(4, 5, 0, 155), 0, 5, 0, ' '},
    {"ddraw.dll", ProbeTest::AT_LEAST, file_version(4, 6, 0, 318), 0, 6, 0, ' '},
    {"ddraw.dll", ProbeTest::AT_LEAST, file_version(4, 6, 0, 436), 0, 6, 1, ' '},
    {"dplayx.dll", ProbeTest::AT_LEAST, file_version(4, 6, 3, 518), 0, 6, 1, 'a'},
    {"ddraw.dll", ProbeTest::AT_LEAST, file_version(4, 7, 0, 700), 0, 7, 0, ' '},
    {"dinput.dll", ProbeTest::AT_LEAST, file_version(4, 7, 0, 716), 0, 7, 0, 'a'},
    {"ddraw.dll", ProbeTest::AT_LEAST_BY_FIRST_PART, file_version(4, 8, 0, 400),
     file_version(5, 1, 2258, 400), 8, 0, ' '},
    {"d3d8.dll", ProbeTest::AT_LEAST_BY_FIRST_PART, file_version(4, 8, 1, 881),
     file_version(5, 1, 2600, 881), 8, 1, ' '},
    {"d3d8.dll", ProbeTest::AT_LEAST_BY_FIRST_PART, file_version(4, 8, 1, 901),
     file_version(5, 1, 2600, 901), 8, 1, 'a'},
    {"mpg2splt.ax", ProbeTest::AT_LEAST, file_version(6, 3, 1, 885), 0, 8, 1, 'b'},
    {"dpnet.dll", ProbeTest::AT_LEAST_BY_FIRST_PART, file_version(4, 9, 0, 134),
     file_version(5, 2, 3677, 134), 8, 2, ' '},
    {"d3d9.dll", ProbeTest::READABLE, 0, 0, 9, 0, ' '},
};

namespace {

bool probe_passes(const DirectXVersionProbe& probe, std::uint64_t version) {
    switch (probe.test) {
        case ProbeTest::AT_LEAST:
            return compare_versions(version, probe.min_version) >= 0;
        case ProbeTest::AT_LEAST_BY_FIRST_PART: {
            // The top 16 bits choose the threshold: a first part of 4 uses min_version, 5 uses
            // min_version_5, and any other value fails. Example: 5.1.2600.881 passes the d3d8
            // rows, since it is at least 5.1.2600.881 and 5.1.2600.901 fails only the later one.
            std::uint64_t first_part = version >> 48;
            if (first_part == 4) return compare_versions(version, probe.min_version) >= 0;
            if (first_part == 5) return compare_versions(version, probe.min_version_5) >= 0;
            return false;
        }
        // The file's version was read successfully to get here, so any value passes.
        case ProbeTest::READABLE:
            return true;
    }
    return false;
}

void set_outputs(std::uint32_t* major, std::uint32_t* minor, char* letter,
                 std::uint32_t major_value, std::uint32_t minor_value, char letter_value) {
    if (major) *major = major_value;
    if (minor) *minor = minor_value;
    if (letter) *letter = letter_value;
}

}  // namespace

// Example: 9, 0, 'C' lowers to 'c' and adds 3, giving 0x90003. A space or any other non-letter
// adds nothing, so 9.0 packs to 0x90000, just below 9.0c.
std::uint32_t pack_directx_version(std::uint32_t major, std::uint32_t minor, char letter) {
    std::uint32_t packed = (major << 16) | (minor << 8);
    char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (lower >= 'a' && lower <= 'z') packed += static_cast<std::uint32_t>(lower - 'a' + 1);
    return packed;
}

// Compares the unsigned high halves first and then the low halves, which orders file_version
// values part by part from the first.
int compare_versions(std::uint64_t a, std::uint64_t b) {
    std::uint32_t a_high = static_cast<std::uint32_t>(a >> 32);
    std::uint32_t b_high = static_cast<std::uint32_t>(b >> 32);
    if (a_high != b_high) return a_high > b_high ? 1 : -1;
    std::uint32_t a_low = static_cast<std::uint32_t>(a);
    std::uint32_t b_low = static_cast<std::uint32_t>(b);
    if (a_low != b_low) return a_low > b_low ? 1 : -1;
    return 0;
}

VersionResult read_dxdiag_version(VersionSource& source, std::uint32_t* major, std::uint32_t* minor,
                                  char* letter) {
    DiagnosticsInfo info;
    if (!source.read_diagnostics(info)) return VersionResult::FAIL;

    int counted = 0;
    // A part that is present is written out even when the result ends up FAIL. The fallback
    // overwrites all three outputs at its start.
    if (info.major) {
        if (major) *major = *info.major;
        ++counted;
    }
    if (info.minor) {
        if (minor) *minor = *info.minor;
        ++counted;
    }
    // An empty letter string counts as missing, and only its first character is used.
    if (info.letter && !info.letter->empty()) {
        if (letter) *letter = (*info.letter)[0];
        ++counted;
    }
    return counted == 3 ? VersionResult::OK : VersionResult::FAIL;
}

VersionResult guess_version_from_files(VersionSource& source, std::uint32_t* major,
                                       std::uint32_t* minor, char* letter) {
    // Starts from 0.0 with no letter, so a folder with no passing probe reports version 0, which
    // launcher_main treats as not installed.
    set_outputs(major, minor, letter, 0, 0, ' ');
    std::string directory;
    // A missing system folder is not an error: the zeros stand, and the result is still OK.
    if (!source.get_system_directory(directory)) return VersionResult::OK;

    for (const DirectXVersionProbe& probe : DIRECTX_VERSION_PROBES) {
        std::string path = directory + "/" + probe.file;
        std::uint64_t version = 0;
        // A file that is missing or has no version information is skipped, and the previous match
        // stays.
        if (source.read_file_version(path.c_str(), &version) != VersionResult::OK) continue;
        if (probe_passes(probe, version))
            set_outputs(major, minor, letter, probe.major, probe.minor, probe.letter);
    }
    return VersionResult::OK;
}

VersionResult query_directx_version(VersionSource& source, std::uint32_t* packed, char* text,
                                    int text_size) {
    bool has_text = text != nullptr && text_size > 0;
    if (packed) *packed = 0;
    if (has_text) text[0] = '\0';

    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    char letter = ' ';
    if (read_dxdiag_version(source, &major, &minor, &letter) != VersionResult::OK &&
        guess_version_from_files(source, &major, &minor, &letter) != VersionResult::OK) {
        return VersionResult::FAIL;
    }

    // Lowered once so the packed value and the text agree; for example, 'C' gives 9.0c in both.
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (packed) *packed = pack_directx_version(major, minor, letter);
    if (has_text) {
        std::size_t size = static_cast<std::size_t>(text_size);
        if (letter >= 'a' && letter <= 'z')
            std::snprintf(text, size, "%u.%u%c", major, minor, letter);
        else
            std::snprintf(text, size, "%u.%u", major, minor);
    }
    return VersionResult::OK;
}

}  // namespace launcher
