#pragma once

#include "util/json_document.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The course document: the JSON object kept in live_edu.edujson, {"secs":[...]} with one
// section object per course section in presentation order. Each section has the text members
// "file" (picture or video material), "name" and "word" (teaching script), stored in that key
// order, compact, characters outside ASCII as themselves.

struct CCourseSection {
    std::string name;
    std::string file;
    std::string word;
};

// Builds the document the course editor stores, sections in list order.
CJsonDocument BuildCourseDocument(const std::vector<CCourseSection>& sections);

// Reads one section text of the document's "secs"; nothing when the text is not a JSON object.
// A missing member reads as the empty text.
std::optional<CCourseSection> ReadCourseSection(std::string_view sectionText);
