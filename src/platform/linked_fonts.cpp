#include "platform/linked_fonts.h"

#include <fcntl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>

#include "platform/font_folders.h"
#include "platform/fontconfig_snippet.h"
#include "base/sha256.h"
#include "base/text_case.h"

namespace zelk::platform {
namespace {

std::mutex g_links_mutex;
// Link path -> ids of this process that use it.
std::map<fs::path, std::set<std::string, std::less<>>>& link_users() {
    static std::map<fs::path, std::set<std::string, std::less<>>> users;
    return users;
}

bool plain_name(std::string_view s) {
    if (s.empty() || s.size() > 128 || s.front() == '.') return false;
    for (unsigned char c : s) {
        if (!std::isalnum(c) && c != '-' && c != '_' && c != '.') return false;
    }
    return true;
}

std::string link_extension(const fs::path& file) {
    std::string ext = base::ascii_lower(file.extension().string());
    bool plain = ext.size() >= 2 && ext.size() <= 9;
    for (size_t i = 1; plain && i < ext.size(); ++i) plain = std::isalnum(static_cast<unsigned char>(ext[i]));
    return plain ? ext : std::string();
}

Status make_link(const fs::path& link, const fs::path& target) {
    struct stat st {};
    if (lstat(link.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) return AppError::io("not a font link: " + link.string());
        std::error_code ec;
        if (fs::read_symlink(link, ec) == target && !ec) return base::ok_status();
        // Same font, moved file: point the link at the new place in one step.
        fs::path tmp = link.string() + ".new-" + std::to_string(getpid());
        unlink(tmp.c_str());
        if (symlink(target.c_str(), tmp.c_str()) != 0) return AppError::io_errno(errno);
        if (rename(tmp.c_str(), link.c_str()) != 0) {
            int err = errno;
            unlink(tmp.c_str());
            return AppError::io_errno(err);
        }
        return base::ok_status();
    }
    if (errno != ENOENT) return AppError::io_errno(errno);
    if (symlink(target.c_str(), link.c_str()) != 0) return AppError::io_errno(errno);
    return base::ok_status();
}

// FreeType reads through the descriptor: mapping each file, as opening it by name does, and
// unmapping it again costs more than the check itself when a profile links hundreds.
unsigned long read_at(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
    if (count == 0) return offset > stream->size ? 1 : 0;  // a seek: non-zero refuses it
    const ssize_t n = pread(static_cast<int>(stream->descriptor.value), buffer, count, static_cast<off_t>(offset));
    return n < 0 ? 0 : static_cast<unsigned long>(n);
}

// Face index -1 asks FreeType only whether it knows the file's format and how many faces it
// holds: the file's header and table directory are read, no face is loaded.
bool font_format_known(int fd, unsigned long size) {
    static std::mutex library_mutex;
    static FT_Library library = nullptr;
    std::lock_guard lock(library_mutex);
    if (!library && FT_Init_FreeType(&library) != 0) return false;
    FT_StreamRec stream{};
    stream.descriptor.value = fd;
    stream.size = size;
    stream.read = read_at;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    FT_Face face = nullptr;
    if (FT_Open_Face(library, &args, -1, &face) != 0) return false;
    const bool has_faces = face->num_faces > 0;
    FT_Done_Face(face);
    return has_faces;
}

}  // namespace

fs::path font_link_folder(FontLinkFolder folder) {
    return folder == FontLinkFolder::Login ? login_fonts_dir() : user_fonts_dir();
}

std::string font_link_name(std::string_view font_id, const fs::path& file) {
    std::string_view base = font_id.substr(0, font_id.find('#'));
    std::string name = plain_name(base) ? std::string(base) : "id-" + base::sha256_hex(base);
    return name + link_extension(file);
}

bool is_loadable_font_file(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const bool known = regular && font_format_known(fd, static_cast<unsigned long>(st.st_size));
    close(fd);
    return known;
}

Status link_font(FontLinkFolder folder, std::string_view font_id, const fs::path& file) {
    if (!is_loadable_font_file(file)) return AppError::message("not a readable font file: " + file.string());
    fs::path dir = font_link_folder(folder);
    ZELK_CHECK(create_font_folder(dir, folder == FontLinkFolder::Login));
    if (folder == FontLinkFolder::Login) ZELK_CHECK(ensure_fontconfig_dir_snippet(dir));
    fs::path link = dir / font_link_name(font_id, file);
    std::lock_guard lock(g_links_mutex);
    ZELK_CHECK(make_link(link, fs::absolute(file)));
    link_users()[link].emplace(font_id);
    return base::ok_status();
}

Status unlink_font(FontLinkFolder folder, std::string_view font_id, const fs::path& file) {
    fs::path link = font_link_folder(folder) / font_link_name(font_id, file);
    std::lock_guard lock(g_links_mutex);
    auto users = link_users().find(link);
    if (users != link_users().end()) {
        if (auto it = users->second.find(font_id); it != users->second.end()) users->second.erase(it);
        if (!users->second.empty()) return base::ok_status();
        link_users().erase(users);
    }
    struct stat st {};
    if (lstat(link.c_str(), &st) != 0) {
        return errno == ENOENT ? base::ok_status() : Status(AppError::io_errno(errno));
    }
    if (!S_ISLNK(st.st_mode)) return AppError::io("not a font link: " + link.string());
    if (unlink(link.c_str()) != 0) return AppError::io_errno(errno);
    return base::ok_status();
}

}  // namespace zelk::platform
