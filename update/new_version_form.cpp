#include "update/new_version_form.h"

#include "config/settings.h"
#include "platform/core/clock.h"
#include "update/update_texts.h"
#include "widgets/auto_layout.h"

#include <algorithm>

CNewVersionForm::CNewVersionForm() : m_target(this) {
    m_panel.Bind(EVT_UPDATE_CLOSE, m_target, &CNewVersionForm::OnPanelClose, 0);
    m_panel.Bind(EVT_UPDATE_LAYOUT, m_target, &CNewVersionForm::OnPanelLayout, 0);
    m_panel.Bind(EVT_UPDATE_INSTALLING, m_target, &CNewVersionForm::OnPanelInstalling, TAG_PANEL);
}

CNewVersionForm::~CNewVersionForm() {
    m_target.Detach();
}

void CNewVersionForm::BindEvents() {
    Bind(EVT_CREATED, m_target, &CNewVersionForm::OnCreate);
    Bind(EVT_RESIZED, m_target, &CNewVersionForm::OnResized);
}

void CNewVersionForm::ShowUpdate(const std::string& verns, const std::string& day,
                                 std::int64_t size, const std::string& md5, const std::string& body,
                                 const std::string& url) {
    m_panel.ShowUpdateInfo(verns, day, size, md5, body, url);
    Open();
}

void CNewVersionForm::CheckForUpdate() {
    m_updateCheck.Start([this](CServerRequest& request) { OnUpdateFetched(request); });
}

void CNewVersionForm::OnUpdateFetched(CServerRequest& request) {
    CJsonDocument& document = request.GetUpdateDocument();
    if (document.GetInt("ver") <= 1)
        return;
    const std::string url = document.GetText("url");
    const std::string body = document.GetText("body");
    const std::string md5 = document.GetText("md5");
    const std::int64_t size = document.GetInt64("size");
    // The size bounds the download; without a sensible one there is nothing safe to offer.
    if (size <= 0)
        return;
    const std::string day = document.GetText("day");
    const std::string verns = document.GetText("verns");
    ShowUpdate(verns, day, size, md5, body, url);
    WriteConfigText("update_day", FormatDayText(GetCurrentDateTime()));
}

int CNewVersionForm::OnCreate(CObjectBase&, int) {
    SetOuterSize(SIZE_OUTER_WIDTH, SIZE_OUTER_HEIGHT);
    SetMaximizeBox(false);
    SetMinimizeBox(false);
    SetCloseBox(true);
    UpdateCaptionStyles();
    SetDragByBody(true);
    SetCaption("发现新版本");
    CreateControlAt(*this, m_panel, 0, 0, GetWidth(), 0, "", false);
    m_panel.Bind(EVT_UPDATE_CLOSE, m_target, &CNewVersionForm::OnPanelClose, TAG_PANEL);
    m_panel.Bind(EVT_UPDATE_LAYOUT, m_target, &CNewVersionForm::OnPanelLayout, TAG_PANEL);
    // The panel reported its height before the form listened: fit it now.
    FitPanel(m_panel.GetHeight());
    return 0;
}

void CNewVersionForm::FitPanel(int panelHeight) {
    // Grown, never shrunk below the form's own height, so that the buttons always show.
    const int frame = GetHeight() - GetClientHeight();
    const int needed = m_panel.GetTop() + panelHeight + frame;
    SetOuterSize(SIZE_OUTER_WIDTH, std::max(SIZE_OUTER_HEIGHT, needed));
}

int CNewVersionForm::OnResized(CObjectBase&, int) {
    if (!m_panel.HasWindow())
        return 0;
    // The window manager's frame is known only once it framed the window, and it is taken from
    // the outer size asked before: the panel keeps inside the client area, and the form grows
    // again where the frame left the buttons below it.
    const int width = std::max(1, GetClientWidth() - m_panel.GetLeft());
    if (m_panel.GetWidth() > width)
        m_panel.SetWidth(width);
    if (m_panel.GetTop() + m_panel.GetHeight() > GetClientHeight())
        FitPanel(m_panel.GetHeight());
    return 0;
}

int CNewVersionForm::OnPanelClose(CObjectBase&, int tag) {
    if (tag == TAG_PANEL)
        Destroy();
    return 0;
}

int CNewVersionForm::OnPanelLayout(CObjectBase&, int tag, int height) {
    if (tag == TAG_PANEL)
        FitPanel(height);
    return 0;
}

int CNewVersionForm::OnPanelInstalling(CObjectBase&, int tag) {
    if (tag == TAG_PANEL)
        Raise(EVT_NEW_VERSION_INSTALLING);
    return 0;
}
