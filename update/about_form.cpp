/*
 * Sets up the about box. BuildControls binds the form's events, then sets the caption texts and
 * the alignment of both label columns. OnCreate drops the maximize and minimize boxes, sets the
 * title, and creates the six labels and the close button at 1×1. OnResized places them all from
 * the name caption's measured text and fixes the form's size, and OnButton closes it.
 */
#include "update/about_form.h"

#include "config/constants.h"
#include "util/base64.h"

CAboutForm::CAboutForm() : m_target(this) {}

CAboutForm::~CAboutForm() {
    m_target.Detach();
}

void CAboutForm::BuildControls() {
    BindEvents();
    m_nameCaption.SetText("软件名称:");
    m_versionCaption.SetText("软件版本:");
    m_authorCaption.SetText("作者:");
    for (CLabel* caption : {&m_nameCaption, &m_versionCaption, &m_authorCaption})
        caption->SetAlignment(CLabel::ALIGN_RIGHT);
    for (CLabel* value : {&m_nameValue, &m_versionValue, &m_authorValue})
        value->SetAlignment(CLabel::ALIGN_LEFT);
    m_closeButton.SetText("关闭");
}

void CAboutForm::BindEvents() {
    Bind(EVT_CREATED, m_target, &CAboutForm::OnCreate);
    Bind(EVT_DESTROYING, m_target, &CAboutForm::OnDestroying);
    Bind(EVT_RESIZED, m_target, &CAboutForm::OnResized);
    m_closeButton.Bind(EVT_CLICKED, m_target, &CAboutForm::OnButton);
}

int CAboutForm::OnCreate(CObjectBase&, int) {
    SetMaximizeBox(false);
    UpdateCaptionStyles();
    SetMinimizeBox(false);
    UpdateCaptionStyles();
    // Decoded once and used both in the window title and as the name value.
    const std::string productName = DecodeBase64Text(g_productName);
    SetCaption(g_aboutTitle + "-" + productName);

    for (CLabel* caption : {&m_nameCaption, &m_versionCaption, &m_authorCaption})
        caption->Create(*this, 0, 0, 1, 1);
    m_nameValue.SetText(productName);
    m_versionValue.SetText(TEXT_ABOUT_VERSION);
    m_authorValue.SetText(TEXT_ABOUT_AUTHOR);
    for (CLabel* value : {&m_nameValue, &m_versionValue, &m_authorValue})
        value->Create(*this, 0, 0, 1, 1);
    m_closeButton.Create(*this, 0, 0, 1, 1);
    // Only this binding carries TAG_CLOSE_BUTTON, and OnButton acts on no other tag.
    m_closeButton.Bind(EVT_CLICKED, m_target, &CAboutForm::OnButton, TAG_CLOSE_BUTTON);
    return 0;
}

int CAboutForm::OnDestroying(CObjectBase&, int) {
    return 0;
}

int CAboutForm::OnResized(CObjectBase&, int) {
    const int w = m_nameCaption.MeasureTextWidth();
    // Rows are twice the caption's text height. For example, w = 40 and a text height of 12 give d
    // = 24, rows at y 10, 44 and 78, and values at x 60 with width 120. They also give the button
    // at (140, 314) and an outer size of 320 by 388.
    const int d = 2 * m_nameCaption.MeasureTextHeight();
    // Integer division truncating towards zero: negative when the caption is wider than 60.
    const int a = (60 - w) / 2;

    m_nameCaption.Move(10, 10, w, d);
    m_nameValue.Move(w + 20, 10, 3 * w, d);
    m_versionCaption.Move(10, d + 20, w, d);
    m_versionValue.Move(w + 20, d + 20, 3 * w, d);
    m_authorCaption.Move(10, 2 * d + 30, w, d);
    m_authorValue.Move(w + 20, m_authorCaption.GetTop(), 3 * w, d);
    m_closeButton.Move(a + 3 * w + 10, 11 * d + 50, w, d);

    // Setting the same size again raises no further resize, which ends the chain.
    SetOuterSize(6 * w + 80, 12 * d + 100);
    return 0;
}

int CAboutForm::OnButton(CObjectBase&, int tag) {
    if (tag == TAG_CLOSE_BUTTON)
        Destroy();
    return 0;
}
