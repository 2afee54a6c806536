#include "index/variations.h"

#include <algorithm>

namespace zelk::index {

namespace {

constexpr std::size_t kAxisRecordSize = 20;

struct FvarHeader {
    Bytes table;
    std::size_t axes_at = 0;
    std::size_t axis_count = 0;
    std::size_t axis_size = 0;
    std::size_t instance_count = 0;
    std::size_t instance_size = 0;
};

std::optional<FvarHeader> read_header(const FaceTables& face) {
    auto t = face.table(make_tag("fvar"));
    if (!t || t->size() < 16) return std::nullopt;
    return FvarHeader{*t, *read_u16(*t, 4), *read_u16(*t, 8), *read_u16(*t, 10), *read_u16(*t, 12),
                      *read_u16(*t, 14)};
}

// Tags of the axis array, or none when it does not fit.
std::vector<std::uint32_t> axis_tags(const FvarHeader& h) {
    std::vector<std::uint32_t> tags;
    if (!fits(h.table, h.axes_at, h.axis_count * kAxisRecordSize)) return tags;
    for (std::size_t i = 0; i < h.axis_count; ++i) tags.push_back(*read_u32(h.table, h.axes_at + i * kAxisRecordSize));
    return tags;
}

}  // namespace

bool is_variable_face(const FaceTables& face) {
    auto h = read_header(face);
    return h && h->axis_count != 0;
}

std::vector<db::VariationAxis> variation_axes(const FaceTables& face, const NameIndex& names) {
    std::vector<db::VariationAxis> axes;
    auto h = read_header(face);
    if (!h || !fits(h->table, h->axes_at, h->axis_count * kAxisRecordSize)) return axes;
    for (std::size_t i = 0; i < h->axis_count; ++i) {
        std::size_t at = h->axes_at + i * kAxisRecordSize;
        axes.push_back({tag_text(*read_u32(h->table, at)), *read_fixed(h->table, at + 4),
                        *read_fixed(h->table, at + 8), *read_fixed(h->table, at + 12),
                        names.get(*read_u16(h->table, at + 18)).value_or("")});
    }
    return axes;
}

std::vector<db::NamedInstance> named_instances(const FaceTables& face, const NameIndex& names) {
    std::vector<db::NamedInstance> instances;
    auto h = read_header(face);
    if (!h) return instances;
    auto tags = axis_tags(*h);
    std::size_t coords = std::min(tags.size(), h->axis_count);
    std::size_t first = h->axes_at + h->axis_count * h->axis_size;
    // Coordinates must lie inside their own record, which bounds the work by the table size.
    if (h->instance_size < 4 + coords * 4) return instances;
    for (std::size_t i = 0; i < h->instance_count; ++i) {
        std::size_t at = first + i * h->instance_size;
        if (!fits(h->table, at, h->instance_size)) continue;
        db::NamedInstance inst;
        inst.name = names.get(*read_u16(h->table, at)).value_or("");
        for (std::size_t a = 0; a < coords; ++a) {
            inst.coordinates.emplace_back(tag_text(tags[a]), *read_fixed(h->table, at + 4 + a * 4));
        }
        instances.push_back(std::move(inst));
    }
    return instances;
}

}  // namespace zelk::index
