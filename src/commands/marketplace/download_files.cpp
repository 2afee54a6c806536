#include "commands/marketplace/download_files.h"

#include "base/logging.h"
#include "platform/atomic_file.h"
#include "platform/write_places.h"
#include "security/guarded_fetch.h"
#include "security/write_guard.h"

namespace zelk::commands::marketplace {

Result<std::uint64_t> download_files_to_dir(const std::filesystem::path& dest_dir,
                                            const std::vector<DownloadTarget>& targets,
                                            const security::Transport& transport) {
    // Judged again where the files land: the verdict holds for the descriptor they are written through.
    ZELK_TRY(auto folder, security::guard_open_folder(dest_dir.string(), platform::write_places()));
    std::uint64_t written = 0;
    for (const auto& target : targets) {
        auto body = security::guarded_fetch(target.url, transport);
        if (!body.ok()) {
            base::log_debug(kLogTarget, "skipping {} ({}): {}", target.file_name, target.url, body.error().display());
            continue;
        }
        std::string_view bytes(reinterpret_cast<const char*>(body->data()), body->size());
        if (auto err = platform::replace_file_at(folder.fd.get(), target.file_name, bytes)) return AppError::io(err);
        ++written;
    }
    if (written == 0) return AppError::message("downloaded 0 files \xE2\x80\x94 the source may be unreachable");
    return written;
}

}  // namespace zelk::commands::marketplace
