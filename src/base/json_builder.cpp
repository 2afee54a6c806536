/*
 * Grows one Json tree from a run of calls. Each value goes through place, which makes it the root,
 * the member named by key_, or the last element of the innermost open array. The begin calls also
 * push the new container's address on open_, and the end calls pop it, so each end needs an open
 * begin and each object member needs its key call first.
 */
#include "base/json_builder.h"

#include <utility>

#include "base/utf8.h"

namespace zelk::base {

Json& JsonBuilder::place(Json value) {
    if (open_.empty()) return root_ = std::move(value);
    Json& parent = *open_.back();
    if (parent.is_object()) return parent[key_] = std::move(value);
    parent.push_back(std::move(value));
    return parent.back();
}

JsonBuilder& JsonBuilder::begin_object() {
    open_.push_back(&place(Json::object()));
    return *this;
}

JsonBuilder& JsonBuilder::end_object() {
    open_.pop_back();
    return *this;
}

JsonBuilder& JsonBuilder::begin_array() {
    open_.push_back(&place(Json::array()));
    return *this;
}

JsonBuilder& JsonBuilder::end_array() {
    open_.pop_back();
    return *this;
}

JsonBuilder& JsonBuilder::key(std::string_view name) {
    key_.assign(name);
    return *this;
}

JsonBuilder& JsonBuilder::string(std::string_view text) {
    place(is_valid_utf8(text) ? Json(text) : Json(lossy_utf8(text)));
    return *this;
}

JsonBuilder& JsonBuilder::f32(float value) {
    place(json_f32(value));
    return *this;
}

JsonBuilder& JsonBuilder::u64(std::uint64_t value) {
    place(value);
    return *this;
}

JsonBuilder& JsonBuilder::i64(std::int64_t value) {
    place(value);
    return *this;
}

JsonBuilder& JsonBuilder::boolean(bool value) {
    place(value);
    return *this;
}

JsonBuilder& JsonBuilder::null() {
    place(nullptr);
    return *this;
}

Json JsonBuilder::take() {
    // These pointers lead into root_, so they must not outlive the move below.
    open_.clear();
    return std::exchange(root_, Json());
}

}  // namespace zelk::base
