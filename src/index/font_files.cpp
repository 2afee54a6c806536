#include "index/font_files.h"

#include "base/font_extensions.h"

namespace zelk::index {

bool is_font_file_name(const fs::path& path) {
    const std::string name = path.filename().native();
    auto ext = base::file_name_extension(name);
    return ext && base::is_font_extension(*ext);
}

bool folder_readable(const fs::path& root) {
    std::error_code ec;
    if (!fs::is_directory(fs::status(root, ec))) return false;
    fs::directory_iterator it(root, ec);
    return !ec;
}

std::vector<fs::path> collect_font_files(const fs::path& root, bool recursive) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(fs::status(root, ec))) return files;

    // Our own stack instead of recursive_directory_iterator: that one ends the whole walk at the
    // first unreadable folder, while a bad folder must only cost its own files.
    std::vector<fs::directory_iterator> stack;
    fs::directory_iterator top(root, ec);
    if (ec) return files;
    stack.push_back(std::move(top));
    while (!stack.empty()) {
        auto& it = stack.back();
        if (it == fs::directory_iterator()) {
            stack.pop_back();
            continue;
        }
        const fs::directory_entry entry = *it;
        it.increment(ec);
        if (ec) it = fs::directory_iterator();  // a broken listing ends that folder only
        // The type the listing gave is used as it is: a stat per entry cost more than the walk.
        // Only a link's type would need one, and links are dropped.
        std::error_code type_ec;
        if (entry.is_symlink(type_ec) || type_ec) continue;
        const bool is_dir = entry.is_directory(type_ec);
        if (type_ec) continue;
        if (is_dir) {
            if (!recursive) continue;
            fs::directory_iterator sub(entry.path(), type_ec);
            if (!type_ec) stack.push_back(std::move(sub));
        } else if (entry.is_regular_file(type_ec) && !type_ec && is_font_file_name(entry.path())) {
            files.push_back(entry.path());
        }
    }
    return files;
}

std::vector<fs::path> collect_font_files(const db::Source& source) {
    return collect_font_files(fs::path(source.path), source.recursive);
}

std::vector<fs::path> collect_all_source_files(const std::vector<db::Source>& sources) {
    std::vector<fs::path> files;
    for (const auto& source : sources) {
        auto more = collect_font_files(source);
        files.insert(files.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return files;
}

}  // namespace zelk::index
