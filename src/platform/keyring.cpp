#include "platform/keyring.h"

#include <libsecret/secret.h>

#include <memory>
#include <optional>
#include <string>

namespace zelk::platform {
namespace {

const SecretSchema kSchema = {
    .name = "com.zelk.ombrix.Secret",
    .flags = SECRET_SCHEMA_NONE,
    .attributes = {{"name", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    .reserved = 0,
    .reserved1 = nullptr,
    .reserved2 = nullptr,
    .reserved3 = nullptr,
    .reserved4 = nullptr,
    .reserved5 = nullptr,
    .reserved6 = nullptr,
    .reserved7 = nullptr,
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, decltype(&g_object_unref)>;
using AttributesPtr = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;
using ValuePtr = std::unique_ptr<SecretValue, decltype(&secret_value_unref)>;

AppError unavailable(GError* err, std::string_view fallback) {
    std::string text = err ? err->message : std::string(fallback);
    g_clear_error(&err);
    return AppError::message("desktop keyring unavailable: " + text);
}

struct OpenCollection {
    GObjectPtr<SecretService> service{nullptr, g_object_unref};
    GObjectPtr<SecretCollection> collection{nullptr, g_object_unref};
    // Set when there is no keyring to use: the service or the default collection is missing.
    std::optional<AppError> missing;
};

// Fails only for a keyring that is there but locked.
Result<OpenCollection> open_default_collection() {
    GError* err = nullptr;
    OpenCollection out;
    out.service.reset(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &err));
    if (!out.service) {
        out.missing = unavailable(err, "no Secret Service");
        return out;
    }
    out.collection.reset(secret_collection_for_alias_sync(out.service.get(), SECRET_COLLECTION_DEFAULT,
                                                          SECRET_COLLECTION_NONE, nullptr, &err));
    if (!out.collection) {
        out.missing = unavailable(err, "no default keyring");
        return out;
    }
    if (secret_collection_get_locked(out.collection.get())) return AppError::message("the desktop keyring is locked");
    return out;
}

AttributesPtr attributes(std::string_view name) {
    std::string owned(name);
    return {secret_attributes_build(&kSchema, "name", owned.c_str(), nullptr), g_hash_table_unref};
}

}  // namespace

Result<KeyringText> keyring_lookup(std::string_view name) {
    ZELK_TRY(auto open, open_default_collection());
    if (open.missing) return KeyringText{false, std::nullopt, open.missing->display()};
    GError* err = nullptr;
    GList* items = secret_collection_search_sync(open.collection.get(), &kSchema, attributes(name).get(),
                                                 SECRET_SEARCH_LOAD_SECRETS, nullptr, &err);
    if (err) return unavailable(err, "");
    std::unique_ptr<GList, void (*)(GList*)> list(items, [](GList* l) { g_list_free_full(l, g_object_unref); });
    if (!items) return KeyringText{true, std::nullopt, ""};
    ValuePtr value(secret_item_get_secret(static_cast<SecretItem*>(items->data)), secret_value_unref);
    if (!value) return unavailable(nullptr, "the stored item could not be read");
    gsize size = 0;
    const gchar* bytes = secret_value_get(value.get(), &size);
    return KeyringText{true, std::string(bytes, size), ""};
}

Status keyring_store(std::string_view name, std::string_view label, std::string_view secret) {
    ZELK_TRY(auto open, open_default_collection());
    if (open.missing) return *open.missing;
    GError* err = nullptr;
    ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"),
                   secret_value_unref);
    std::string owned_label(label);
    GObjectPtr<SecretItem> item(secret_item_create_sync(open.collection.get(), &kSchema, attributes(name).get(),
                                                        owned_label.c_str(), value.get(),
                                                        SECRET_ITEM_CREATE_REPLACE, nullptr, &err),
                                g_object_unref);
    if (!item) return unavailable(err, "the item was not stored");
    return base::ok_status();
}

}  // namespace zelk::platform
