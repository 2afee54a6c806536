// Large bodies between the page and the shell in the real window: a big reply is fetched from a
// one-time address and arrives exactly as the dispatcher wrote it, file bytes in any form a view
// holds go up as a request body and land on disk unchanged, and neither address answers twice.
#include <gtest/gtest.h>

#include "base/sha256.h"
#include "support/catalog_fixture.h"
#include "support/e2e.h"
#include "support/files.h"
#include "support/session_bus.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {
namespace fs = std::filesystem;

// Every fetch the page makes, by address and method, from here on.
constexpr const char* kRecordFetches = R"JS(
  if (!window.__fetches) {
    window.__fetches = [];
    const plain = window.fetch.bind(window);
    window.fetch = (url, init) => {
      window.__fetches.push({ url: String(url), method: (init && init.method) || 'GET' });
      return plain(url, init);
    };
  }
  window.__fetches.length = 0;
  return true;
)JS";

// Runs `body` (an async function body of `bridge`) in the page and returns what it returns, or
// {error} with the rejection.
Json in_page(WebDriverSession& wd, const std::string& body) {
    return wd.execute_async("const done = arguments[0]; const bridge = window.__ZELK__;"
                            "(async () => {" + body + "})().then(done, (e) => done({ error: String(e) }));");
}

TEST(BridgeHandoffEndToEnd, BigRepliesAndUploadsTakeOneTimeAddresses) {
    if (!gui_available()) GTEST_SKIP() << "needs a display and WebKitWebDriver (run through scripts/dev.sh test)";
    TempDir tmp;
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.ok());
    const auto env = private_app_env(tmp.path(), bus.address());
    fs::create_directories(tmp / "windows" / "Fonts");
    fs::create_directories(tmp / "out");
    const fs::path data_dir = tmp / "appdata" / "com.zelk.ombrix";
    // Replies of 16 MiB and more are fetched: this many rows make one.
    constexpr int kRows = 12000;
    fs::create_directories(data_dir);
    {
        // Rows with texts that JSON and scripts treat specially.
        auto db = db::Db::open(data_dir / "zelk.db").value();
        std::vector<db::FontRecord> rows;
        for (int i = 0; i < kRows; ++i) {
            auto row = sample_font(base::sha256_hex(std::to_string(i)), "Family \u2028\"" + std::to_string(i % 97) + "\" ✓",
                                   i % 2 ? "Bold" : "Regular");
            row.path = (tmp / "fonts" / (std::to_string(i) + ".ttf")).string();
            row.file_size = 40000 + static_cast<std::uint64_t>(i);  // a size a script number holds exactly
            rows.push_back(std::move(row));
        }
        add_fonts(*db, rows);
    }
    const Json expected = invoke_cli(data_dir, "list_fonts", {{"limit", 50000}});
    ASSERT_EQ(expected.size(), static_cast<size_t>(kRows));
    ASSERT_GT(expected.dump().size(), std::size_t{16} << 20) << "the list must be large enough to be fetched";

    std::string error;
    auto wd = WebDriverSession::start(ZELK_APP_PATH, {"--automation"}, env, error);
    ASSERT_TRUE(wd) << error;
    // The Library's own load is over before the page's fetches are counted.
    ASSERT_EQ(wait_for(*wd, "!!window.__ZELK__ && (document.querySelector('[data-library-count]')?.textContent ?? '')"
                            ".replace(/\\D/g, '') === '" + std::to_string(kRows) + "'"),
              true);
    ASSERT_EQ(wd->execute(kRecordFetches), true);

    // The whole list through the bridge is the dispatcher's list, value for value, fetched once.
    const Json listed = in_page(*wd, "return await bridge.invoke('list_fonts', { limit: 50000 });");
    ASSERT_TRUE(listed.is_array()) << listed.dump().substr(0, 300);
    // Compared as values: the page hands records back with their members in another order.
    EXPECT_TRUE(nlohmann::json::parse(listed.dump()) == nlohmann::json::parse(expected.dump()))
        << "the fetched reply differs from the dispatcher's: " << Json::diff(expected, listed).dump().substr(0, 500);
    const Json fetches = wd->execute("return window.__fetches;");
    ASSERT_EQ(fetches.size(), 1u) << fetches.dump();
    const std::string reply_url = fetches[0]["url"];
    EXPECT_TRUE(reply_url.starts_with("zelk://localhost/__reply/")) << reply_url;
    EXPECT_EQ(reply_url.size(), std::string("zelk://localhost/__reply/").size() + 32) << reply_url;

    // A second read of the same address, or of a made-up one, finds nothing.
    const std::string status_of = "const r = await fetch(arguments_url, arguments_init); return r.status;";
    auto status = [&](const std::string& url, const std::string& init = "{}") {
        std::string body = status_of;
        body.replace(body.find("arguments_url"), 13, Json(url).dump());
        body.replace(body.find("arguments_init"), 14, init);
        return in_page(*wd, body);
    };
    EXPECT_EQ(status(reply_url), 404);
    EXPECT_EQ(status("zelk://localhost/__reply/0123456789abcdef0123456789abcdef"), 404);

    // A small reply still comes in the message itself.
    ASSERT_EQ(wd->execute(kRecordFetches), true);
    EXPECT_EQ(in_page(*wd, "return (await bridge.invoke('list_fonts', { limit: 1 })).length;"), 1);
    EXPECT_EQ(wd->execute("return window.__fetches.length;"), 0);

    // Three MiB of every byte value go up as a request body and land on disk as they were.
    ASSERT_EQ(wd->execute(kRecordFetches), true);
    const fs::path target = tmp / "out" / "export.bin";
    const Json saved = in_page(*wd, "const bytes = new Uint8Array(3 << 20);"
                                    "for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7 + (i >> 11)) & 255;"
                                    "return await bridge.invoke('write_file', { path: " +
                                        Json(target.string()).dump() + ", data: bytes });");
    EXPECT_EQ(saved, nullptr) << saved.dump();
    std::string wanted(3 << 20, '\0');
    for (size_t i = 0; i < wanted.size(); ++i) wanted[i] = static_cast<char>((i * 7 + (i >> 11)) & 255);
    EXPECT_TRUE(read_all(target) == wanted) << "the saved bytes differ";
    const Json uploads = wd->execute("return window.__fetches;");
    ASSERT_EQ(uploads.size(), 1u) << uploads.dump();
    EXPECT_EQ(uploads[0]["method"], "POST");
    const std::string upload_url = uploads[0]["url"];
    const std::string token = upload_url.substr(upload_url.rfind('/') + 1);

    // An upload is used once: naming its token again writes nothing.
    const Json again = in_page(*wd, "return await bridge.invoke('write_file', { path: " +
                                        Json((tmp / "out" / "again.bin").string()).dump() +
                                        ", data: { $upload: " + Json(token).dump() + " } });");
    EXPECT_EQ(again.value("error", ""),
              "the bytes of `data` did not arrive: their upload was already used, has expired or failed");
    EXPECT_FALSE(fs::exists(tmp / "out" / "again.bin"));
    // Uploads need a well-formed token and a POST; a reply address takes no body.
    EXPECT_EQ(status("zelk://localhost/__upload/not-a-token", "{ method: 'POST', body: 'x' }"), 400);
    EXPECT_EQ(status(upload_url), 405);
    EXPECT_EQ(status(reply_url, "{ method: 'POST', body: 'x' }"), 405);

    // Every form of bytes a view may hold saves exactly its bytes: a Blob, a bare buffer, a view
    // over part of a larger buffer (not the whole buffer), and a wider typed array (its bytes).
    const std::string out = Json((tmp / "out").string()).dump();
    const Json forms = in_page(*wd, "const base = " + out + ";"
                                    "const all = new Uint8Array(1 << 20);"
                                    "for (let i = 0; i < all.length; i++) all[i] = (i * 13 + (i >> 9)) & 255;"
                                    "const save = (name, data) =>"
                                    "  bridge.invoke('write_file', { path: base + name, data });"
                                    "await save('/blob.bin', new Blob([all]));"
                                    "await save('/buffer.bin', all.buffer);"
                                    "await save('/part.bin', all.subarray(1000, 1000 + 70001));"
                                    "const wide = new Uint16Array([0x0201, 0xfffe]);"
                                    "await save('/wide.bin', wide);"
                                    "return true;");
    EXPECT_EQ(forms, true) << forms.dump();
    std::string all(1 << 20, '\0');
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>((i * 13 + (i >> 9)) & 255);
    EXPECT_TRUE(read_all(tmp / "out" / "blob.bin") == all) << "a Blob's bytes differ";
    EXPECT_TRUE(read_all(tmp / "out" / "buffer.bin") == all) << "an ArrayBuffer's bytes differ";
    EXPECT_TRUE(read_all(tmp / "out" / "part.bin") == all.substr(1000, 70001)) << "a view must send only its own bytes";
    EXPECT_EQ(read_all(tmp / "out" / "wide.bin"), std::string("\x01\x02\xfe\xff", 4));

    // Too many bytes are refused before they travel, naming the argument; an upload announcing
    // too many is refused before its body is read.
    const Json huge = in_page(*wd, "return await bridge.invoke('write_file', { path: " + out +
                                       " + '/huge.bin', data: new Uint8Array((512 << 20) + 1) });");
    EXPECT_EQ(huge.value("error", ""), "the bytes of `data` are larger than 512 MiB") << huge.dump();
    EXPECT_FALSE(fs::exists(tmp / "out" / "huge.bin"));
    const Json announced = in_page(*wd, "const r = await fetch('zelk://localhost/__upload/" + std::string(32, 'a') +
                                            "', { method: 'POST', headers: { 'X-Upload-Length': '" +
                                            std::to_string((512u << 20) + 1) + "' }, body: 'x' });"
                                            "return [r.status, await r.text()];");
    EXPECT_EQ(announced, (Json{413, "the upload is larger than 512 MiB"}));

    // The older forms of file contents still save.
    const Json older = in_page(*wd, "await bridge.invoke('write_file', { path: " + Json((tmp / "out" / "b64.bin").string()).dump() +
                                        ", data: 'AAF//w==' }); await bridge.invoke('write_file', { path: " +
                                        Json((tmp / "out" / "list.bin").string()).dump() + ", data: [0, 1, 127, 255] });"
                                        "return true;");
    EXPECT_EQ(older, true) << older.dump();
    EXPECT_EQ(read_all(tmp / "out" / "b64.bin"), std::string("\x00\x01\x7f\xff", 4));
    EXPECT_EQ(read_all(tmp / "out" / "list.bin"), std::string("\x00\x01\x7f\xff", 4));
}

}  // namespace
}  // namespace zelk::test
