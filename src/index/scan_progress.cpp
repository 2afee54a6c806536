/*
 * Turns scan counts into the JSON the front end receives, and sends progress so that an exception
 * while building or emitting an event cannot end the scan.
 */
#include "index/scan_progress.h"

namespace zelk::index {

Json to_json(const ScanProgress& p) {
    Json j = Json::object();
    j["scanned"] = p.scanned;
    j["added"] = p.added;
    j["updated"] = p.updated;
    // Tests presence, not value: a known total of 0 stays the number 0.
    j["total"] = p.total ? Json(*p.total) : Json(nullptr);
    j["currentPath"] = p.current_path;
    return j;
}

Json to_json(const ScanResult& r) {
    Json j = Json::object();
    j["total"] = r.total;
    j["added"] = r.added;
    j["updated"] = r.updated;
    j["failed"] = r.failed;
    // Can be null while failed is above 0, since a file whose records could not be stored is
    // counted but not named.
    j["firstFailed"] = r.first_failed.empty() ? Json(nullptr) : Json(r.first_failed);
    j["missingSources"] = r.missing_sources;
    return j;
}

void emit_scan_progress(const platform::AppHandle& app, const ScanProgress& progress) {
    try {
        app.emit(kScanProgressEvent, to_json(progress));
    } catch (...) {
        // The scan goes on whether or not the window heard about it.
    }
}

}  // namespace zelk::index
