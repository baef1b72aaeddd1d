/*
 * Hands tests references to the about form's labels and close button, so each getter shows the
 * form's current state rather than a copy.
 */
#pragma once

#include "update/about_form.h"

// What only tests read of the about form: its controls, reached by reference.
class CAboutFormProbe {
public:
    explicit CAboutFormProbe(CAboutForm& form) : m_form(form) {}

    const CLabel& GetNameCaption() const { return m_form.m_nameCaption; }
    const CLabel& GetNameValue() const { return m_form.m_nameValue; }
    const CLabel& GetVersionCaption() const { return m_form.m_versionCaption; }
    const CLabel& GetVersionValue() const { return m_form.m_versionValue; }
    const CLabel& GetAuthorCaption() const { return m_form.m_authorCaption; }
    const CLabel& GetAuthorValue() const { return m_form.m_authorValue; }
    // The button alone comes back non-const; a const probe allows this because constness does not
    // reach through the stored reference.
    CPushButton& GetCloseButton() const { return m_form.m_closeButton; }

private:
    CAboutForm& m_form;
};
