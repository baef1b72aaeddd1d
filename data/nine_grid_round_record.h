#pragma once

#include "platform/core/object_base.h"
#include "util/json_document.h"
#include "util/sql_statement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One preset nine-grid round (a row of live_ju) in memory: the fields taken from its round
// document, the document itself, its prizes as JSON texts and the draw mode the nine-grid panel
// chose. The panel and the round editor read and write the fields directly; Insert and Update
// change nothing in the record.
class CNineGridRoundRecord : public CObjectBase {
public:
    std::int32_t _id = 0;               // 0: not stored yet
    std::int64_t juday = 0;             // day stamp, as the document's "day"
    std::int32_t juindex = 0;           // round number within its day, as "index"
    std::string juname;                 // as "name"
    CJsonDocument jujson;               // round document
    std::vector<std::string> itemTexts; // the elements of "imgs", each as a JSON object text
    std::string notes;                  // as "msg"
    std::int32_t drawMode = 0;          // -1 true random, 0 to 8 the winning cell; never stored

    std::string GetName() const { return juname; }
    std::string GetNotes() const { return notes; }
    CJsonDocument GetDocument() const { return jujson; }

    // Takes a copy of the document when one is given, then, for a non-empty text, what parsing
    // the text leaves (parsed over the given document, or over a null one). When the result is
    // not empty, the day, name, round number, notes and item texts are read from it; otherwise
    // they keep their values.
    void ApplyDocument(const CJsonDocument* document, std::string_view text);

    // Reads the row with the record's _id; false, with nothing changed, when there is no such
    // row or no database.
    bool Load();
    // Takes over the round a list of the day showed: the enabled round with that _id and number
    // on the date's day (an OLE date). A day may hold one number twice, so the _id tells them
    // apart, and a round disabled, renumbered or moved since the list was read is not found.
    // Without such a round the record keeps every field, _id included; the result (false then)
    // lets the nine-grid panel tell that the round it listed is gone instead of mounting the
    // one loaded before.
    bool LoadByDayAndIndex(double date, std::int32_t index, std::int32_t id);
    // Writes a new row from the record (the round is enabled).
    bool Insert();
    // Rewrites the row with _id from the record and enables it; false when no row has that _id
    // any more.
    bool Update();

    // Copies every field from another round record; 0 (nothing copied) for another class.
    int CopyFrom(const CObjectBase& other);
    // A record equals only itself: the document and the items are compared by identity.
    bool Equals(const CObjectBase& other) const;
};

// The enabled rounds of a day by number, ascending, rounds sharing a number in the order they
// were stored; column 0 juindex, column 1 _id.
CSqlStatement SelectRoundIndexesOfDay(std::int64_t dayStart, std::int64_t dayEnd);
// Every column in table order: _id, juday, juindex, jujson, juname, justate.
CSqlStatement SelectRound(std::int32_t id);
// Columns 0 _id, 1 jujson of the enabled round with that _id and number on the day.
CSqlStatement SelectRoundOfDay(std::int64_t dayStart, std::int64_t dayEnd, std::int32_t index,
                               std::int32_t id);
// The highest round number of the day, enabled or not; 0 for a day without rounds.
std::int32_t SelectMaxRoundIndex(std::int64_t dayStart, std::int64_t dayEnd);
bool InsertRound(std::int64_t day, std::int32_t index, const std::string& name,
                 const std::string& document);
// Also enables the round (justate 0).
bool UpdateRound(std::int64_t day, std::int32_t index, const std::string& name,
                 const std::string& document, std::int32_t id);
// State 1 disables the round. Any other state also moves the round to the moment of the call
// (juday = now), so it is listed under today; its document keeps its own "day".
bool UpdateRoundState(std::int32_t id, std::int32_t state);
bool DeleteRound(std::int32_t id);
// The bulk forms run one prepared statement for all ids (inside the caller's transaction). A
// state change fails when a row is gone (deleted meanwhile by another user of live.db); a
// delete of a row that is gone succeeds.
bool UpdateRoundStates(const std::vector<std::int32_t>& ids, std::int32_t state);
bool DeleteRounds(const std::vector<std::int32_t>& ids);
