#include "commands/marketplace/download_files.h"

#include "base/logging.h"
#include "platform/atomic_file.h"
#include "security/guarded_fetch.h"

namespace zelk::commands::marketplace {

Result<std::uint64_t> download_files_to_dir(const std::filesystem::path& dest_dir,
                                            const std::vector<DownloadTarget>& targets,
                                            const security::Transport& transport) {
    std::error_code ec;
    std::filesystem::create_directories(dest_dir, ec);
    if (ec) return AppError::io(ec);
    std::uint64_t written = 0;
    for (const auto& target : targets) {
        auto body = security::guarded_fetch(target.url, transport);
        if (!body.ok()) {
            base::log_debug(kLogTarget, "skipping {} ({}): {}", target.file_name, target.url, body.error().display());
            continue;
        }
        std::string_view bytes(reinterpret_cast<const char*>(body->data()), body->size());
        if (auto err = platform::write_file_atomically(dest_dir / target.file_name, bytes)) return AppError::io(err);
        ++written;
    }
    if (written == 0) return AppError::message("downloaded 0 files \xE2\x80\x94 the source may be unreachable");
    return written;
}

}  // namespace zelk::commands::marketplace
