#pragma once

#include "platform/core/object_base.h"
#include "util/json_document.h"
#include "util/sql_statement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One product (a row of live_sps) in memory. The product panel loads it to put the product on
// air; the product editor writes the fields directly and saves with Insert or Update, neither
// of which changes the record.
class CProductRecord : public CObjectBase {
public:
    std::int32_t _id = 0; // 0: not stored yet
    std::string spname;   // unique in the table
    std::string bgpimg;   // background picture of the layout
    std::string price;    // reference price as typed
    std::int32_t way = 0; // layout 0 to 7
    CJsonDocument spimgs; // product image set, stored whole
    std::string spword;   // live script
    std::int64_t sptime = 0;
    std::int32_t spstate = 0; // 0 on air, 1 off

    std::string GetRecordName() const { return spname; }
    std::string GetBackground() const { return bgpimg; }
    std::string GetPrice() const { return price; }
    std::string GetScript() const { return spword; }
    CJsonDocument GetImageSet() const { return spimgs; }

    // A non-empty text is parsed into the image set; a given document then replaces it.
    void SetImageSet(std::string_view text = {}, const CJsonDocument* document = nullptr);

    // Reads the row with the record's _id; false, with nothing changed, when there is no such
    // row or no database. The image set is read afresh from the row, so a row whose set is
    // empty or damaged never shows the pictures of the product loaded before it.
    bool Load();
    // Writes a new row from the fields as they are (sptime included; the new row is on air).
    // False for a name another row holds.
    bool Insert();
    // Rewrites the row with _id from the fields and puts it back on air; false when no row has
    // that _id any more (deleted meanwhile).
    bool Update();

    // Copies every field from another product record; 0 (nothing copied) for another class.
    int CopyFrom(const CObjectBase& other);
    // A record equals only itself: the image set is compared by identity.
    bool Equals(const CObjectBase& other) const;
};

// On-air products by _id in the given direction ("ASC"); columns 0 _id, 1 spname, 2 spstate.
// The caller steps and finalises the statement.
CSqlStatement SelectActiveProducts(std::string_view direction);
CSqlStatement SelectProduct(std::int32_t id);
bool InsertProduct(const std::string& spname, const std::string& bgpimg, const std::string& price,
                   std::int32_t way, const std::string& spimgs, const std::string& spword,
                   std::int64_t sptime);
// Also puts the product back on air (spstate 0).
bool UpdateProduct(const std::string& spname, const std::string& bgpimg, const std::string& price,
                   std::int32_t way, const std::string& spimgs, const std::string& spword,
                   std::int64_t sptime, std::int32_t id);
bool UpdateProductState(std::int32_t state, std::int32_t id);
bool DeleteProduct(std::int32_t id);
// The bulk forms run one prepared statement for all ids (inside the caller's transaction). A
// state change fails when a row is gone (deleted meanwhile by another user of live.db); a
// delete of a row that is gone succeeds.
bool UpdateProductStates(std::int32_t state, const std::vector<std::int32_t>& ids);
bool DeleteProducts(const std::vector<std::int32_t>& ids);
