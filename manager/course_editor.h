#pragma once

#include "data/course_record.h"
#include "manager/editor_page.h"
#include "manager/stored_text_field.h"
#include "platform/controls/button_base.h"
#include "platform/controls/edit_box.h"
#include "platform/controls/group_box.h"
#include "platform/controls/label.h"
#include "platform/controls/list_view.h"
#include "widgets/media_preview.h"
#include "widgets/playable_picks.h"

#include <cstdint>
#include <string>

// The data manager's page of courses: the stored courses listed on the left, one course (a
// title and an ordered list of sections, each a name, a picture or video and a script) edited
// on the right.
class CCourseEditor : public CEditorPage {
public:
    // Button tags.
    static constexpr int TAG_PICK_MATERIAL = 1;
    static constexpr int TAG_ADD_SECTION = 2;
    static constexpr int TAG_SAVE = 3;
    static constexpr int TAG_MOVE_UP = 10;
    static constexpr int TAG_MOVE_DOWN = 11;
    static constexpr int TAG_CLEAR_SECTIONS = 12;
    static constexpr int TAG_CANCEL_EDIT = 13;
    static constexpr int TAG_CANCEL_SECTION = 14;
    static constexpr int TAG_DELETE_SECTION = 15;

    CCourseEditor();
    ~CCourseEditor() override;
    CCourseEditor(const CCourseEditor&) = delete;
    CCourseEditor& operator=(const CCourseEditor&) = delete;

    void UpdateSectionButtons();
    void ResetFields();

    int OnCreate(CObjectBase& sender, int tag);
    int OnResize(CObjectBase& sender, int tag);
    int OnButton(CObjectBase& sender, int tag);
    int OnSectionDoubleClick(CObjectBase& sender, int tag);
    int OnSectionClicked(CObjectBase& sender, int tag);

    // Tests reach the controls and the edited record through their own probe.
    friend class CCourseEditorProbe;

protected:
    void LayOutBesideList(int left, int top, int width, int height) override;
    void OpenRow(std::int32_t id) override;
    void ForgetDeletedRows(const CIntArray& ids) override;

private:
    // Tag 0 before the window exists, the real tags from its creation on.
    void BindControlEvents(bool created);
    void PickMaterial();
    void AddSection();
    void MoveSection(bool up);
    void DeleteSection();
    void ClearSections();
    void CancelSection();
    void SaveCourse();

    CLabel m_titleCaption;
    CEditBox m_titleBox;
    CGroupBox m_sectionGroup;
    CLabel m_sectionCaption; // the group's caption, in lines as wide as the group
    CListView m_sectionList;
    CPushButton m_moveUpButton;
    CEditBox m_rowsBox;
    CPushButton m_moveDownButton;
    CPushButton m_deleteButton;
    CPushButton m_clearButton;
    CLabel m_nameCaption;
    CEditBox m_sectionNameBox;
    CMediaPreview m_preview;
    CPushButton m_pickButton;
    CPushButton m_addButton;
    CPushButton m_sectionCancelButton;
    CLabel m_scriptCaption;
    CEditBox m_scriptBox;
    CPushButton m_saveButton;
    CPushButton m_cancelEditButton;
    CStoredTextField m_titleField{m_titleBox, "课标题"};
    CStoredTextField m_sectionNameField{m_sectionNameBox, "节名"};
    CStoredTextField m_scriptField{m_scriptBox, "教案"};
    std::int32_t m_editedSection = -1;
    CCourseRecord m_course;
    // Declared last: gone first, so no answer comes to an editor being destroyed.
    CPlayablePick m_videoPick;
};

// Refills the list view (columns 序号, 节名, 资料, 教案) with one row per section of the course
// that parses, numbered from 1 without gaps; true when the list holds a row.
bool FillSectionList(CListView& list, const CCourseRecord& course);
