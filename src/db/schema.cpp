/*
 * Holds the SQL script that creates the catalog's tables and indexes. Each statement has IF NOT
 * EXISTS, so running the script on an existing database adds what is absent and leaves present
 * tables as they are; a column added to a CREATE TABLE here does not reach a table that already
 * exists. Tables that refer to a face do so by its text id without a foreign key to `fonts`. That
 * matters because rows there are written with INSERT OR REPLACE, which removes the old row before
 * inserting the new one: a cascading key would take tags and collection entries with it.
 */
#include "db/db.h"

namespace zelk::db {

// The raw string ends only at `)SQL"`, so quotes and parentheses inside need no escaping. A table
// must stand before its indexes. The NOCASE collations of idx_fonts_list_order have to match the
// ORDER BY of the list queries, or SQLite cannot use the index for that order. Deleting a tag or
// collection cascades to its links, and for a collection also to its children, but SQLite enforces
// this only on connections where foreign keys are switched on, which this script does not do. In
// `pairs` the key is ordered: (a, b) and (b, a) are two rows.
const char* const SCHEMA_SQL = R"SQL(
-- One row per font face. Column order here is not the record order: license_url, license_type
-- and origin were added later and sit before indexed_at.
CREATE TABLE IF NOT EXISTS fonts (
    id               TEXT PRIMARY KEY,      -- sha256 of the file, "#<face>" for faces after the first
    path             TEXT NOT NULL,
    sha256           TEXT NOT NULL,
    family_name      TEXT NOT NULL,
    subfamily_name   TEXT NOT NULL DEFAULT '',
    full_name        TEXT NOT NULL DEFAULT '',
    postscript_name  TEXT NOT NULL DEFAULT '',
    vendor_id        TEXT NOT NULL DEFAULT '',
    manufacturer     TEXT NOT NULL DEFAULT '',
    designer         TEXT NOT NULL DEFAULT '',
    license          TEXT NOT NULL DEFAULT '',
    version          TEXT NOT NULL DEFAULT '',
    category         TEXT NOT NULL DEFAULT 'sans-serif', -- serif|sans-serif|display|handwriting|monospace
    is_serif         INTEGER NOT NULL DEFAULT 0,
    is_mono          INTEGER NOT NULL DEFAULT 0,
    is_italic        INTEGER NOT NULL DEFAULT 0,
    is_variable      INTEGER NOT NULL DEFAULT 0,
    panose           BLOB NOT NULL,         -- 10 bytes
    units_per_em     INTEGER NOT NULL DEFAULT 1000,
    weight_class     INTEGER NOT NULL DEFAULT 400,
    width_class      INTEGER NOT NULL DEFAULT 5,
    x_height_em      REAL NOT NULL DEFAULT 0,
    cap_height_em    REAL NOT NULL DEFAULT 0,
    ascender_em      REAL NOT NULL DEFAULT 0,
    descender_em     REAL NOT NULL DEFAULT 0,
    format           TEXT NOT NULL DEFAULT 'ttf',
    script_support   BLOB NOT NULL,         -- script names joined with ','
    unicode_blocks   BLOB NOT NULL DEFAULT x'', -- one bit per curated Unicode block
    num_glyphs       INTEGER NOT NULL DEFAULT 0,
    file_size        INTEGER NOT NULL DEFAULT 0,
    axes_json        TEXT NOT NULL DEFAULT '[]',
    instances_json   TEXT NOT NULL DEFAULT '[]',
    features_json    TEXT NOT NULL DEFAULT '{}',
    -- stroke contrast, stem width, counter aperture, texture spread; NULL on rows from before
    -- version 2 until the face is indexed again
    outline_metrics_json TEXT,
    license_url      TEXT,                  -- name id 14
    license_type     TEXT,                  -- ofl|apache|mit|cc-by|cc0|itf-ffl|commercial|unknown
    origin           TEXT,                  -- 'system', 'user-import' or 'marketplace:<source>'
    indexed_at       TEXT NOT NULL          -- RFC 3339 UTC
);
CREATE INDEX IF NOT EXISTS idx_fonts_family ON fonts(family_name);
CREATE INDEX IF NOT EXISTS idx_fonts_category ON fonts(category);
CREATE INDEX IF NOT EXISTS idx_fonts_weight ON fonts(weight_class);
CREATE INDEX IF NOT EXISTS idx_fonts_path ON fonts(path);
CREATE INDEX IF NOT EXISTS idx_fonts_sha ON fonts(sha256);
-- near-duplicate detection
CREATE INDEX IF NOT EXISTS idx_fonts_dupsig ON fonts(family_name, subfamily_name, vendor_id);
-- the list order: pages of a big library come without sorting the whole table
CREATE INDEX IF NOT EXISTS idx_fonts_list_order
    ON fonts(family_name COLLATE NOCASE, subfamily_name COLLATE NOCASE);

CREATE TABLE IF NOT EXISTS tags (
    id    INTEGER PRIMARY KEY AUTOINCREMENT,
    name  TEXT NOT NULL UNIQUE,
    color TEXT NOT NULL DEFAULT ''
);

-- font_id has no foreign key: links outlive re-indexing
CREATE TABLE IF NOT EXISTS font_tags (
    font_id TEXT NOT NULL,
    tag_id  INTEGER NOT NULL,
    PRIMARY KEY (font_id, tag_id),
    FOREIGN KEY (tag_id) REFERENCES tags(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_font_tags_tag ON font_tags(tag_id);

CREATE TABLE IF NOT EXISTS collections (
    id         INTEGER PRIMARY KEY AUTOINCREMENT,
    name       TEXT NOT NULL,
    type       TEXT NOT NULL DEFAULT 'static', -- 'static' or 'smart'
    rule_json  TEXT,
    parent_id  INTEGER,                        -- NULL for a root
    created_at TEXT NOT NULL,
    FOREIGN KEY (parent_id) REFERENCES collections(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_collections_parent ON collections(parent_id);

CREATE TABLE IF NOT EXISTS collection_fonts (
    collection_id INTEGER NOT NULL,
    font_id       TEXT NOT NULL,
    PRIMARY KEY (collection_id, font_id),
    FOREIGN KEY (collection_id) REFERENCES collections(id) ON DELETE CASCADE
);
CREATE INDEX IF NOT EXISTS idx_collection_fonts_font ON collection_fonts(font_id);

-- library folders the indexer scans
CREATE TABLE IF NOT EXISTS sources (
    id        INTEGER PRIMARY KEY AUTOINCREMENT,
    path      TEXT NOT NULL UNIQUE,
    recursive INTEGER NOT NULL DEFAULT 1,
    added_at  TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS settings (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS pairs (
    a_id        TEXT NOT NULL,
    b_id        TEXT NOT NULL,
    score       REAL NOT NULL DEFAULT 0,
    score_json  TEXT,
    source      TEXT NOT NULL DEFAULT 'algo', -- 'seed', 'user' or 'algo'
    user_rating INTEGER NOT NULL DEFAULT 0,   -- -1, 0 or +1
    PRIMARY KEY (a_id, b_id)
);

-- fonts made available to the system, restored at the next start
CREATE TABLE IF NOT EXISTS activation_state (
    font_id      TEXT PRIMARY KEY,
    scope        TEXT NOT NULL,              -- 'temporary' or 'permanent'
    activated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS favorites (
    font_id  TEXT PRIMARY KEY,
    added_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS font_user_data (
    font_id        TEXT PRIMARY KEY,
    sample_text    TEXT NOT NULL DEFAULT '',
    last_viewed_at TEXT NOT NULL DEFAULT ''  -- '' when never viewed
);

-- one row per font and model version
CREATE TABLE IF NOT EXISTS font_embeddings (
    font_id       TEXT NOT NULL,
    model_version TEXT NOT NULL,
    source        TEXT NOT NULL DEFAULT 'onnx', -- 'fontjoy' cold-start or 'onnx'
    dim           INTEGER NOT NULL,
    embedding     BLOB NOT NULL,                -- little-endian f32 x dim
    computed_at   TEXT NOT NULL,
    PRIMARY KEY (font_id, model_version)
);
CREATE INDEX IF NOT EXISTS idx_font_embeddings_model ON font_embeddings(model_version);
)SQL";

}  // namespace zelk::db
