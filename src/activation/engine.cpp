#include "activation/engine.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "base/logging.h"
#include "platform/app_fonts.h"
#include "platform/font_change.h"
#include "platform/linked_fonts.h"
#include "platform/registration_store.h"

namespace zelk::activation {
namespace {

constexpr std::string_view kTarget = "zelk_app_lib::activation";

using platform::FontLinkFolder;

bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        for (size_t k = 1; k < len; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        static const std::uint32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// The last normal component; "." components and trailing separators do not count.
std::optional<std::string_view> file_name(std::string_view path) {
    std::optional<std::string_view> last;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        auto part = path.substr(start, end - start);
        if (!part.empty() && part != ".") last = part;
        start = end + 1;
    }
    if (!last || *last == "..") return std::nullopt;
    return last;
}

std::string store_error(const char* what, const std::error_code& ec) {
    return std::string(what) + ": " + ec.message();
}

// Checked first, so a deleted file or an unplugged drive is named as such rather than as a
// refusal of the font folder.
std::optional<AppError> missing_file(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) || (ec && ec != std::errc::no_such_file_or_directory)) return std::nullopt;
    return AppError::message("font file is missing: " + path);
}

Result<ActiveFont> install_permanent(const std::string& font_id, const std::string& path) {
    if (auto linked = platform::link_font(FontLinkFolder::User, font_id, path); !linked.ok()) {
        base::log_warn(kTarget, "load of {} refused: {}", path, linked.error().display());
        return AppError::message("cannot link the font into the user font folder: " + path);
    }
    // Without its registration a permanent font would come back at no later login and could
    // no longer be removed through the app: undo the load and fail.
    auto undo = [&](std::string text) -> Result<ActiveFont> {
        (void)platform::unlink_font(FontLinkFolder::User, font_id, path);
        return AppError::message(std::move(text));
    };
    platform::RegistrationStore store;
    if (auto ec = platform::open_registration_store(store)) return undo(store_error("cannot open the font registration store", ec));
    if (auto ec = platform::set_registration_value(store, registration_value_name(path), path)) {
        return undo(store_error("cannot record the font registration", ec));
    }
    store.close();
    platform::broadcast_font_change(platform::font_link_folder(FontLinkFolder::User));
    return ActiveFont{font_id, path, ActivationScope::Permanent};
}

void uninstall_permanent(const ActiveFont& font) {
    auto unlinked = platform::unlink_font(FontLinkFolder::User, font.font_id, font.path);
    if (!unlinked.ok()) base::log_warn(kTarget, "unload of {} refused: {}", font.path, unlinked.error().display());
    platform::RegistrationStore store;
    if (!platform::open_registration_store(store)) {
        if (auto ec = platform::delete_registration_value(store, registration_value_name(font.path), font.path)) {
            base::log_warn(kTarget, "registration of {} not deleted: {}", font.path, ec.message());
        }
    }
    store.close();
    if (unlinked.ok()) platform::broadcast_font_change(platform::font_link_folder(FontLinkFolder::User));
}

}  // namespace

std::string registration_value_name(const std::string& path) {
    std::string stem = "Font";
    if (auto name = file_name(path)) {
        auto dot = name->rfind('.');
        std::string_view s = (dot == std::string_view::npos || dot == 0) ? *name : name->substr(0, dot);
        if (valid_utf8(s)) stem = std::string(s);
    }
    return stem + " (OpenType)";
}

Result<ActiveFont> install_font(const std::string& font_id, const std::string& path, ActivationScope scope) {
    if (auto missing = missing_file(path)) return std::move(*missing);
    switch (scope) {
        case ActivationScope::Process:
            if (auto added = platform::add_app_font(font_id, path); !added.ok()) {
                base::log_warn(kTarget, "private load of {} refused: {}", path, added.error().display());
                return AppError::message("cannot load the font into this program: " + path);
            }
            return ActiveFont{font_id, path, scope};
        case ActivationScope::Temporary:
            if (auto linked = platform::link_font(FontLinkFolder::Login, font_id, path); !linked.ok()) {
                base::log_warn(kTarget, "load of {} refused: {}", path, linked.error().display());
                return AppError::message("cannot link the font into the session font folder: " + path);
            }
            platform::broadcast_font_change(platform::font_link_folder(FontLinkFolder::Login));
            return ActiveFont{font_id, path, scope};
        case ActivationScope::Permanent: return install_permanent(font_id, path);
    }
    return AppError::message("invalid scope");
}

Status uninstall_font(const ActiveFont& font) {
    switch (font.scope) {
        case ActivationScope::Process:
            if (auto removed = platform::remove_app_font(font.font_id, font.path); !removed.ok()) {
                base::log_warn(kTarget, "private unload of {} refused: {}", font.path, removed.error().display());
                return AppError::message("cannot unload the font from this program: " + font.path);
            }
            return base::ok_status();
        case ActivationScope::Temporary:
            if (auto unlinked = platform::unlink_font(FontLinkFolder::Login, font.font_id, font.path); !unlinked.ok()) {
                base::log_warn(kTarget, "unload of {} refused: {}", font.path, unlinked.error().display());
                return AppError::message("cannot remove the font's link from the session font folder: " + font.path);
            }
            platform::broadcast_font_change(platform::font_link_folder(FontLinkFolder::Login));
            return base::ok_status();
        case ActivationScope::Permanent: uninstall_permanent(font); return base::ok_status();
    }
    return base::ok_status();
}

}  // namespace zelk::activation
