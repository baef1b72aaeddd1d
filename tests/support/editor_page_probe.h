#pragma once

#include "manager/editor_page.h"

// What only tests read of the editor page: its list panel, reached by reference.
class CEditorPageProbe {
public:
    explicit CEditorPageProbe(CEditorPage& page) : m_page(page) {}

    CQueryListPanel& GetListPanel() const { return m_page.m_listPanel; }

private:
    CEditorPage& m_page;
};
