#include "support/fake_file_manager.h"

#include <future>

namespace zelk::test {
namespace {

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
    <method name="ShowItemProperties"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>)";

constexpr guint32 kPrimaryOwner = 1;
constexpr guint32 kDoNotQueue = 4;

}  // namespace

FakeFileManager::FakeFileManager(const std::string& bus_address) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    std::promise<void> ready;
    auto ready_future = ready.get_future();
    thread_ = std::thread([this, &ready, &bus_address] {
        g_main_context_push_thread_default(context_);
        serve(bus_address);
        ready.set_value();
        if (started_) g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
    });
    ready_future.wait();
}

void FakeFileManager::serve(const std::string& bus_address) {
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        bus_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection_) {
        failure_ = error ? error->message : "cannot connect";
        if (error) g_error_free(error);
        return;
    }
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {&FakeFileManager::on_method_call, nullptr, nullptr, {}};
    guint id = g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1", node->interfaces[0],
                                                 &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.FileManager1", kDoNotQueue), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    guint32 outcome = 0;
    if (reply) {
        g_variant_get(reply, "(u)", &outcome);
        g_variant_unref(reply);
    }
    if (id == 0 || outcome != kPrimaryOwner) {
        failure_ = error ? error->message : "the file manager name is taken";
        if (error) g_error_free(error);
        return;
    }
    started_ = true;
}

void FakeFileManager::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
    auto* fm = static_cast<FakeFileManager*>(self);
    FileManagerCall call{method, {}};
    GVariantIter* iter = nullptr;
    const gchar* startup_id = nullptr;
    g_variant_get(parameters, "(as&s)", &iter, &startup_id);
    const gchar* uri = nullptr;
    while (g_variant_iter_next(iter, "&s", &uri)) call.uris.emplace_back(uri);
    g_variant_iter_free(iter);
    {
        std::lock_guard lock(fm->mutex_);
        fm->calls_.push_back(std::move(call));
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

std::vector<FileManagerCall> FakeFileManager::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

FakeFileManager::~FakeFileManager() {
    // Queued on the loop's own context, so a quit asked before the loop runs is not lost.
    if (loop_) {
        g_main_context_invoke(
            context_,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            loop_);
    }
    if (thread_.joinable()) thread_.join();
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    if (loop_) g_main_loop_unref(loop_);
    if (context_) g_main_context_unref(context_);
}

}  // namespace zelk::test
