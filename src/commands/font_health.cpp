/*
 * Examines the first face of a font and collects what is wrong with it. If no face opens, the
 * report holds a single error. Otherwise each check appends to one shared list, so the order of
 * calls is the order of issues. Tables, names and weight are read directly, while the ligature and
 * Arabic checks compare shaped glyphs with the character map's own choice. The summary has to run
 * last, because it is derived from the finished list.
 */
#include "commands/font_health.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "base/text_case.h"
#include "glyph/nominal_glyph.h"
#include "index/cmap_table.h"
#include "index/name_table.h"
#include "index/sfnt.h"
#include "index/table_health.h"
#include "index/script_letters.h"
#include "shaping/shape_run.h"

namespace zelk::commands::fonts {

namespace {

// The tag must have exactly four characters, as tag_of reads indexes 0 to 3.
struct RequiredTable {
    std::string_view tag;
    std::string_view description;
};

// Outline tables are not listed, so a font without them gets no missing-table issue. The order
// here is the order in the report.
constexpr std::array<RequiredTable, 8> REQUIRED_TABLES = {{
    {"cmap", "Character to glyph mapping"},
    {"head", "Font header"},
    {"hhea", "Horizontal header"},
    {"hmtx", "Horizontal metrics"},
    {"maxp", "Maximum profile"},
    {"name", "Naming table"},
    {"post", "PostScript name mapping"},
    {"OS/2", "OS/2 and Windows metrics"},
}};

// Packs the first character into the highest byte: "cmap" becomes 0x636D6170. The step through
// uint8_t keeps a negative char from spreading its sign bits.
std::uint32_t tag_of(std::string_view t) {
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
           (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

// healthy is still at its default of true here, so the caller must run summarise on the result.
HealthReport single_error(std::string code, std::string message) {
    HealthReport report;
    report.issues.push_back({std::move(code), Severity::Error, std::move(message)});
    return report;
}

// A collection whose header reads is a font file even when its first face can't be read.
bool collection_header_reads(std::span<const std::uint8_t> bytes) {
    // The version follows the four-byte collection tag and the face count follows the version. The
    // count only has to be present, its value is not looked at, and a file too short for either
    // gives false.
    auto version = index::read_u32(bytes, 4);
    return index::is_collection(bytes) && version && index::read_u32(bytes, 8) &&
           (*version == 0x00010000 || *version == 0x00020000);
}

void check_required_tables(const index::FaceTables& face, std::vector<HealthIssue>& issues) {
    for (const auto& row : REQUIRED_TABLES) {
        // A table that is present but unreadable is reported as missing too.
        if (index::table_readable(face, tag_of(row.tag))) continue;
        issues.push_back({fmt::format("missing-table-{}", row.tag), Severity::Error,
                          fmt::format("missing required '{}' table ({})", row.tag, row.description)});
    }
}

// 'A' stands in for ASCII as a whole. Digits are only judged when it is mapped, so a symbol font
// gets no-ascii alone and not no-digits as well.
void check_coverage(const std::vector<std::uint32_t>& mapped, std::vector<HealthIssue>& issues) {
    if (mapped.empty()) {
        issues.push_back({"empty-cmap", Severity::Error, "cmap maps zero codepoints — font has no usable glyphs"});
        return;
    }
    auto has = [&](std::uint32_t cp) { return std::find(mapped.begin(), mapped.end(), cp) != mapped.end(); };
    bool letter_a = has('A');
    if (letter_a && !has('0')) issues.push_back({"no-digits", Severity::Info, "no digit coverage (0–9)"});
    if (!letter_a) {
        issues.push_back(
            {"no-ascii", Severity::Warning, "no ASCII coverage — may be a symbol or display-only font"});
    }
}

std::vector<std::uint32_t> nominal_glyphs(const index::FaceTables& face, std::u32string_view text) {
    std::vector<std::uint32_t> out;
    // An unmapped character counts as glyph 0, which the shaper also gives for it, so a gap in the
    // map is not taken for a substitution.
    for (char32_t c : text) out.push_back(glyph::nominal_glyph(face, c).value_or(0));
    return out;
}

// No glyph left the character map's choice: as many glyphs as characters, all nominal.
bool shaped_nominally(const std::vector<shaping::ShapedGlyphPosition>& shaped,
                      const std::vector<std::uint32_t>& nominal) {
    // Fewer glyphs than characters means some merged: "fi" drawn as one ligature gives 1 against
    // 2.
    if (shaped.size() < nominal.size()) return false;
    // Tests membership and not position, because right-to-left runs come back in visual order.
    return std::all_of(shaped.begin(), shaped.end(), [&](const auto& g) {
        return std::find(nominal.begin(), nominal.end(), g.glyph_id) != nominal.end();
    });
}

void check_ligatures(const index::FaceTables& face, const shaping::ShapingFace& shaper,
                     std::vector<HealthIssue>& issues) {
    // A font that does not claim the feature is not at fault for having no ligatures.
    if (!index::gsub_lists_feature(face, index::make_tag("liga"))) return;
    // Each sample is held twice, as UTF-8 for the shaper and as code points for the map lookup.
    const std::pair<std::string_view, std::u32string_view> samples[] = {{"fi", U"fi"}, {"ffl", U"ffl"}};
    for (const auto& [text, chars] : samples) {
        auto shaped = shaping::shape_run(shaper, {}, text, HB_SCRIPT_LATIN, HB_DIRECTION_LTR);
        if (!shaped_nominally(shaped, nominal_glyphs(face, chars))) continue;
        issues.push_back({"claimed-liga-no-substitution", Severity::Warning,
                          fmt::format("advertises the 'liga' feature but shaping '{}' produced no ligature "
                                      "substitution — the lookup may be mis-wired",
                                      text)});
        // The first sample left unsubstituted ends the check, so this code appears at most once.
        return;
    }
}

void check_arabic_joining(const index::FaceTables& face, const shaping::ShapingFace& shaper,
                          const std::vector<std::uint32_t>& mapped, std::vector<HealthIssue>& issues) {
    // Only Arabic letters join: a format character such as U+FEFF in an Arabic block, or
    // punctuation Arabic shares with other scripts, says nothing about joining.
    if (index::letters_of_script(mapped, "arabic") == 0) return;
    // Beh followed by reh: the first should take its initial form and the second its final form,
    // so one glyph outside the nominal pair is enough to pass.
    auto shaped = shaping::shape_run(shaper, {}, "\u0628\u0631", HB_SCRIPT_ARABIC, HB_DIRECTION_RTL);
    if (!shaped_nominally(shaped, nominal_glyphs(face, U"\u0628\u0631"))) return;
    issues.push_back({"arabic-joining-inactive", Severity::Warning,
                      "maps Arabic codepoints but shaping produced no joining forms — Arabic GSUB features may "
                      "be absent or broken"});
}

// An absent record and one holding only white space count the same.
bool blank(const std::optional<std::string>& name) {
    return !name || base::trim_unicode_white_space(*name).empty();
}

void check_names(const index::FaceTables& face, std::vector<HealthIssue>& issues) {
    auto family = index::name_string(face, 16);
    // Record 1 is the fallback even when record 16 exists but is blank.
    if (blank(family)) family = index::name_string(face, 1);
    if (blank(family)) {
        issues.push_back(
            {"missing-family-name", Severity::Error, "no family name record — many apps won't list this font"});
    }
    if (blank(index::name_string(face, 6))) {
        issues.push_back(
            {"missing-postscript-name", Severity::Warning, "no PostScript name record — may break in Adobe apps"});
    }
}

void check_weight(const index::FaceTables& face, std::vector<HealthIssue>& issues) {
    auto weight = index::os2_weight_class(face);
    // Both ends are allowed, so 0 and 1001 are reported but 1 and 1000 are not. A weight that
    // can't be read adds nothing here.
    if (!weight || (*weight >= 1 && *weight <= 1000)) return;
    issues.push_back({"bad-weight-class", Severity::Warning,
                      fmt::format("invalid weight class {} (expected 1–1000)", *weight)});
}

// Info issues alone leave a font healthy but still set highest_severity; one Info and one Warning
// give unhealthy and Warning. With no issues the font is healthy and the severity stays empty.
void summarise(HealthReport& report) {
    report.healthy = std::none_of(report.issues.begin(), report.issues.end(),
                                  [](const HealthIssue& i) { return i.severity != Severity::Info; });
    report.highest_severity.reset();
    for (const auto& issue : report.issues) {
        // Smaller enum values are more severe, so this keeps the worst; reordering Severity would
        // reverse it.
        if (!report.highest_severity || issue.severity < *report.highest_severity) {
            report.highest_severity = issue.severity;
        }
    }
}

std::string_view severity_name(Severity s) {
    switch (s) {
        case Severity::Error: return "error";
        case Severity::Warning: return "warning";
        case Severity::Info: return "info";
    }
    // Reached only by a value outside the enumeration.
    return "error";
}

}  // namespace

HealthReport run_health_checks(std::span<const std::uint8_t> bytes) {
    auto opened = index::open_face(bytes, 0);
    if (!opened) {
        HealthReport report = collection_header_reads(bytes)
                                  ? single_error("no-faces", "file contains no parseable faces")
                                  : single_error("unparseable", "file is not a valid font: " + opened.error().detail);
        summarise(report);
        return report;
    }
    const auto& face = *opened;
    HealthReport report;
    auto& issues = report.issues;
    check_required_tables(face, issues);

    // An unreadable cmap is already reported as a missing table, so coverage and Arabic are
    // skipped instead of adding empty-cmap for the same cause.
    bool cmap_readable = index::table_readable(face, index::make_tag("cmap"));
    std::vector<std::uint32_t> mapped;
    if (cmap_readable) {
        // A readable cmap with no usable map leaves the list empty, which check_coverage reports
        // as empty-cmap.
        if (auto map = index::best_char_map(face)) mapped = index::mapped_code_points(*map);
        check_coverage(mapped, issues);
    }
    shaping::ShapingFace shaper(bytes, 0);
    check_ligatures(face, shaper, issues);
    if (cmap_readable) check_arabic_joining(face, shaper, mapped, issues);
    check_names(face, issues);
    check_weight(face, issues);
    summarise(report);
    return report;
}

Json health_report_json(const HealthReport& report) {
    Json issues = Json::array();
    for (const auto& issue : report.issues) {
        issues.push_back({{"code", issue.code}, {"severity", severity_name(issue.severity)}, {"message", issue.message}});
    }
    Json out;
    out["issues"] = std::move(issues);
    out["healthy"] = report.healthy;
    // Written as null when there are no issues, so the key is present in every report.
    out["highestSeverity"] = report.highest_severity ? Json(severity_name(*report.highest_severity)) : Json();
    return out;
}

}  // namespace zelk::commands::fonts
