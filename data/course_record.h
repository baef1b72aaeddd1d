#pragma once

#include "platform/core/object_base.h"
#include "util/json_document.h"
#include "util/sql_statement.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One course (a row of live_edu) in memory: its title, its course document and, taken from the
// document, one JSON text per section in course order. The course panel steps through the
// sections; the course editor writes the title and the document and saves with Insert or
// Update, neither of which changes the record.
class CCourseRecord : public CObjectBase {
public:
    std::int32_t _id = 0; // 0: not stored yet
    std::string eduname;
    CJsonDocument edujson;                 // course document
    std::vector<std::string> sectionTexts; // the elements of "secs", in order
    std::int64_t edutime = 0;
    std::int32_t edustate = 0; // 0 enabled, 1 disabled

    std::string GetRecordName() const { return eduname; }
    CJsonDocument GetDocument() const { return edujson; }

    // Back to a new course (_id 0); an object document stays an empty object.
    void Clear();
    // Parses the text into the document and, when it parses, takes the section texts from its
    // "secs". False for an empty text (nothing changes) and for a text that does not parse
    // (the section texts stay).
    bool ParseDocument(std::string_view text);
    // Reads the row with the record's _id; false, with nothing changed, when there is no such
    // row or no database. A row whose document is empty or damaged loads without sections.
    bool Load();

    // "file" or "word" of the section at a 0-based position; empty outside the sections, for a
    // section that does not parse and for a missing member.
    std::string GetSectionFile(std::int32_t index) const;
    std::string GetSectionWord(std::int32_t index) const;

    // Writes a new row from the title and the document, stamped now.
    bool Insert();
    // Rewrites the row with _id from the title and the document, stamped now and enabled; false
    // when no row has that _id any more.
    bool Update();

    // Copies every field from another course record; 0 (nothing copied) for another class.
    int CopyFrom(const CObjectBase& other);
    // A record equals only itself: the document is compared by identity.
    bool Equals(const CObjectBase& other) const;
};

// Enabled courses by ascending _id; columns 0 _id, 1 eduname, 2 edutime. The caller steps and
// finalises the statement.
CSqlStatement SelectActiveCourses();
CSqlStatement SelectCourse(std::int32_t id);
bool InsertCourse(const std::string& eduname, const std::string& edujson, std::int64_t edutime);
// Also enables the course (edustate 0).
bool UpdateCourse(const std::string& eduname, const std::string& edujson, std::int64_t edutime,
                  std::int32_t id);
bool UpdateCourseState(std::int32_t state, std::int32_t id);
bool DeleteCourse(std::int32_t id);
// The bulk forms run one prepared statement for all ids (inside the caller's transaction). A
// state change fails when a row is gone (deleted meanwhile by another user of live.db); a
// delete of a row that is gone succeeds.
bool UpdateCourseStates(std::int32_t state, const std::vector<std::int32_t>& ids);
bool DeleteCourses(const std::vector<std::int32_t>& ids);
