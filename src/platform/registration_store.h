#pragma once
// The per-user font registrations: value name -> font file path, kept in one small JSON file in
// the configuration folder and replaced as a whole on every change. Holding an open store locks
// out other writers of this process until it is closed.
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace zelk::platform {

inline constexpr const char* kRegistrationStoreName = "font-registrations.json";

std::filesystem::path registration_store_path();

// An exclusive lock on the store's lock file, which keeps other processes (zelk-cli beside the
// app) from writing the store in between.
struct StoreFileLock {
    int fd = -1;
    StoreFileLock() = default;
    StoreFileLock(StoreFileLock&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    StoreFileLock& operator=(StoreFileLock&& other) noexcept;
    ~StoreFileLock();
};

struct RegistrationStore {
    std::unique_lock<std::mutex> lock;
    StoreFileLock file_lock;
    std::filesystem::path file;
    std::map<std::string, std::string> values;

    // Lets other writers in again; the values stay readable.
    void close();
};

// Opens the store (a missing file is an empty store). A file that cannot be read or is not a
// JSON object of texts gives an error code and is left untouched.
std::error_code open_registration_store(RegistrationStore& store);
// Sets one value and writes the store.
std::error_code set_registration_value(RegistrationStore& store, const std::string& name, const std::string& data);
// Deletes `name` only when it holds `data`, so a font never drops another font's registration.
// Deleting what is not there succeeds.
std::error_code delete_registration_value(RegistrationStore& store, const std::string& name, const std::string& data);

}  // namespace zelk::platform
