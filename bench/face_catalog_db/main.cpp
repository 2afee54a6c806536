// Writes the 50,000-face benchmark catalog as an application-data folder the window can start
// on, for bench/startup_paint.py.
//
//     zelk_face_catalog DATA_DIR SOURCE_DIR
//
// SOURCE_DIR becomes the catalog's one source, so a start on DATA_DIR indexes nothing.
#include <cstdio>
#include <filesystem>

#include "db/source_store.h"
#include "face_catalog.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zelk_face_catalog DATA_DIR SOURCE_DIR\n");
        return 2;
    }
    const std::filesystem::path data = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(data, ec);
    auto db = zelk::db::Db::open(data / "zelk.db");
    if (!db.ok()) {
        std::fprintf(stderr, "cannot open the catalog in %s: %s\n", argv[1], db.error().display().c_str());
        return 1;
    }
    zelk::bench::fill(*db.value());
    auto conn = db.value()->conn();
    if (auto id = zelk::db::insert_source(*conn, argv[2], true); !id.ok()) {
        std::fprintf(stderr, "cannot add the source %s: %s\n", argv[2], id.error().display().c_str());
        return 1;
    }
    std::printf("%d faces in %s\n", zelk::bench::kFaces, (data / "zelk.db").c_str());
    return 0;
}
