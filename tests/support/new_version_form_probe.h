#pragma once

#include "update/new_version_form.h"

// What only tests read of the new version form: its panel and its update check, reached by
// reference.
class CNewVersionFormProbe {
public:
    explicit CNewVersionFormProbe(CNewVersionForm& form) : m_form(form) {}

    CUpdatePanel& GetPanel() const { return m_form.m_panel; }
    CUpdateCheck& GetUpdateCheck() const { return m_form.m_updateCheck; }

private:
    CNewVersionForm& m_form;
};
