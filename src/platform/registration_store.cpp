#include "platform/registration_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "base/bounded_file.h"
#include "base/json.h"
#include "base/logging.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace zelk::platform {
namespace {

std::mutex g_store_mutex;

// One path per font registered for the session: thousands of fonts fit in a few megabytes.
constexpr std::uintmax_t kMaxRegistrationStoreBytes = std::uintmax_t{16} << 20;

std::error_code write_store(const RegistrationStore& store) {
    Json doc = Json::object();
    for (const auto& [name, data] : store.values) doc[name] = data;
    std::string text;
    try {
        text = doc.dump(2) + "\n";
    } catch (const Json::exception&) {
        return std::make_error_code(std::errc::illegal_byte_sequence);
    }
    std::error_code ec;
    std::filesystem::create_directories(store.file.parent_path(), ec);
    if (ec) return ec;
    return write_file_atomically(store.file, text);
}

std::error_code lock_store_file(const std::filesystem::path& file, StoreFileLock& out) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return ec;
    std::string lock_path = file.string() + ".lock";
    int fd = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return {errno, std::generic_category()};
    while (flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        return {err, std::generic_category()};
    }
    out = StoreFileLock();
    out.fd = fd;
    return {};
}

}  // namespace

StoreFileLock& StoreFileLock::operator=(StoreFileLock&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) ::close(fd);
        fd = std::exchange(other.fd, -1);
    }
    return *this;
}

StoreFileLock::~StoreFileLock() {
    if (fd >= 0) ::close(fd);
}

void RegistrationStore::close() {
    file_lock = StoreFileLock();
    if (lock.owns_lock()) lock.unlock();
}

std::filesystem::path registration_store_path() { return config_dir() / kRegistrationStoreName; }

std::error_code open_registration_store(RegistrationStore& store) {
    store.lock = std::unique_lock(g_store_mutex);
    store.file = registration_store_path();
    store.values.clear();
    if (auto ec = lock_store_file(store.file, store.file_lock)) return ec;
    auto text = base::read_bounded_file_if_present(store.file, kMaxRegistrationStoreBytes);
    if (!text.ok()) {
        base::log_warn("zelk_app_lib::platform", "font registration store unreadable: {}", text.error().display());
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (!text.value()) return {};
    Json doc = Json::parse(*text.value(), nullptr, false);
    bool valid = doc.is_object();
    for (auto it = doc.begin(); valid && it != doc.end(); ++it) {
        if (!it.value().is_string()) valid = false;
        else store.values[it.key()] = it.value().get<std::string>();
    }
    if (!valid) {
        store.values.clear();
        base::log_warn("zelk_app_lib::platform", "font registration store {} is not a JSON object of paths",
                      store.file.string());
        return std::make_error_code(std::errc::invalid_argument);
    }
    return {};
}

std::error_code set_registration_value(RegistrationStore& store, const std::string& name, const std::string& data) {
    auto before = store.values;
    store.values[name] = data;
    if (auto ec = write_store(store)) {
        store.values = std::move(before);
        return ec;
    }
    return {};
}

std::error_code delete_registration_value(RegistrationStore& store, const std::string& name,
                                          const std::string& data) {
    auto it = store.values.find(name);
    if (it == store.values.end() || it->second != data) return {};
    auto before = store.values;
    store.values.erase(name);
    if (auto ec = write_store(store)) {
        store.values = std::move(before);
        return ec;
    }
    return {};
}

}  // namespace zelk::platform
