#include "panels/product_panel.h"

bool FillProductCombo(std::string_view, CComboBox& box) {
    box.Clear();
    box.AddItem("选择商品", -1);
    return true;
}

CProductPanel::CProductPanel() : m_target(this) {
    Bind(EVT_CREATED, m_target, &CProductPanel::OnCreate);
}

CProductPanel::~CProductPanel() {
    m_target.Detach();
}

int CProductPanel::OnCreate(CObjectBase&, int) {
    return 0;
}
int CProductPanel::OnRefresh(CObjectBase&, int) {
    return 0;
}
int CProductPanel::OnProductSelected(CObjectBase&, int) {
    return 0;
}
int CProductPanel::OnButton(CObjectBase&, int) {
    return 0;
}
void CProductPanel::ReloadProducts() {}
bool CProductPanel::LoadProduct(std::int32_t) {
    return false;
}
void CProductPanel::ShowImagePreviews() {}
void CProductPanel::DrawLayoutPreview() {}
void CProductPanel::UpdateButtons() {}
bool CProductPanel::ShowProduct() {
    return false;
}
void CProductPanel::StepTo(int) {}
