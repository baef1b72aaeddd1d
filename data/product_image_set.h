#pragma once

#include "data/product_layout.h"
#include "util/json_document.h"

#include <array>
#include <string>

// The product image set: the JSON object kept in live_sps.spimgs with the paths of a product's
// five slots, members "main", "one", "two", "three" and "four" (empty for an empty slot).

// One path per slot, in slot order (main, one, two, three, four).
using CProductSlotPaths = std::array<std::string, PRODUCT_SLOT_COUNT>;

// Builds the set the product editor stores; all five members are always written.
CJsonDocument BuildProductImageSet(const CProductSlotPaths& paths);

// Reads the five paths by member name; a missing member, and every slot of a set that is not
// a JSON object, reads as an empty path. Other members are ignored.
CProductSlotPaths ReadProductImageSet(const CJsonDocument& set);
