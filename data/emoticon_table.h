#pragma once

#include "util/sql_statement.h"

#include <cstdint>
#include <string>

// Table live_tx: one row per emoticon with its name (txName), its emoticon document (tx) and
// its place in the gallery (px, higher first; a new row gets 1, moving a row to the top gives
// it the highest px + 1).
//
// The name and the edited row come from the program-wide current emoticon, which the
// controller keeps; they are passed in so that this layer does not reach up to it.

// id 0: every row, highest px first; otherwise the row with that _id. Columns: 0 _id, 1 txName,
// 2 tx, 3 px. The caller steps and finalises the statement.
CSqlStatement SelectEmoticons(std::int32_t id);
// The highest px; 0 for an empty table.
std::int32_t SelectMaxEmoticonOrder();
// The highest _id; 0 for an empty table. Read right after InsertEmoticon, the new row's key.
std::int32_t SelectLastEmoticonId();

bool InsertEmoticon(const std::string& name, const std::string& document);
// Rewrites the name and document of the row editedId; false when no row has that _id any more
// (deleted meanwhile).
bool UpdateEmoticon(const std::string& name, const std::string& document, std::int32_t editedId);
// False when no row has that _id any more.
bool UpdateEmoticonOrder(std::int32_t id, std::int32_t order);
bool DeleteEmoticon(std::int32_t id);
