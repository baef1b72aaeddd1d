/*
 * Builds the stored course document from section rows and reads one section back. Each row is set
 * on one reused object, serialised and appended to "secs", and ReadCourseSection parses one
 * element's text.
 */
#include "data/course_document.h"

CJsonDocument BuildCourseDocument(const std::vector<CCourseSection>& sections) {
    CJsonArrayDocument secs;
    CJsonDocument section;
    for (const CCourseSection& row : sections) {
        section.SetText("name", row.name).SetText("file", row.file).SetText("word", row.word);
        secs.AppendParsed(section.ToBytes());
        // Reset empties the reused object so each row starts from a fresh document.
        section.Reset();
    }
    CJsonDocument document;
    document.SetValue("secs", secs);
    return document;
}

std::optional<CCourseSection> ReadCourseSection(std::string_view sectionText) {
    CJsonDocument section;
    if (!section.Parse(sectionText) || !section.IsObject())
        return std::nullopt;
    return CCourseSection{section.GetText("name"), section.GetText("file"),
                          section.GetText("word")};
}
