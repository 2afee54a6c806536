/*
 * Turns the manifest's JSON text into an UpdateManifest for one platform. The top-level members
 * are checked first, then the platform's entry, and the first problem ends the parse with an
 * error, so a caller never gets a half-filled manifest. Checking the signature itself is not done
 * here; it is only carried along as text.
 */
#include "updater/manifest.h"

#include <fmt/format.h>

#include "base/bounded_json.h"
#include "security/url.h"

namespace zelk::updater {
namespace {

AppError malformed(std::string_view what) { return AppError::message(fmt::format("malformed update manifest: {}", what)); }

// `where` is put in front of the member's name in the error, which tells a top-level member from
// one inside a platform entry.
Result<std::string> text_member(const Json& object, const char* name, std::string_view where) {
    auto it = object.find(name);
    // The type is tested before get_ref, which throws on a value that is not a string. An empty
    // text counts as missing.
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        return malformed(fmt::format("{}\"{}\" is missing or not a text", where, name));
    return it->get<std::string>();
}

}  // namespace

Result<UpdateManifest> parse_update_manifest(std::string_view text, std::string_view platform) {
    auto parsed = base::parse_json_bounded<Json>(text, 16);
    if (!parsed.ok()) return malformed(parsed.error().detail);
    UpdateManifest m;
    // Moved in before the lookups, because `platforms` and `entry` below point into m.raw;
    // changing it while they are in use would invalidate them.
    m.raw = std::move(parsed).value();
    if (!m.raw.is_object()) return malformed("not a JSON object");
    ZELK_TRY(m.version, text_member(m.raw, "version", ""));
    auto version = parse_version(m.version);
    if (!version) return malformed(fmt::format("\"{}\" is not a semantic version", m.version));
    m.parsed_version = *version;
    // Notes and date are required too: an empty one refuses the whole manifest.
    ZELK_TRY(m.notes, text_member(m.raw, "notes", ""));
    ZELK_TRY(m.pub_date, text_member(m.raw, "pub_date", ""));
    auto platforms = m.raw.find("platforms");
    if (platforms == m.raw.end() || !platforms->is_object()) return malformed("\"platforms\" is missing or not an object");
    auto entry = platforms->find(std::string(platform));
    // Not reported as malformed, since a manifest may be well formed and simply lack this
    // platform.
    if (entry == platforms->end() || !entry->is_object())
        return AppError::message(fmt::format("the update manifest has no package for {}", platform));
    std::string where = fmt::format("platform {}: ", platform);
    ZELK_TRY(m.package_url, text_member(*entry, "url", where));
    ZELK_TRY(m.signature, text_member(*entry, "signature", where));
    // Parsed only to test the scheme; package_url keeps the text as the manifest gave it.
    auto url = security::parse_url(m.package_url);
    if (!url.ok() || url->scheme != "https")
        return AppError::message(fmt::format("refused update package URL {}: only https is allowed", m.package_url));
    return m;
}

}  // namespace zelk::updater
