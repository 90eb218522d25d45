#include "preferences/StaffListPage.h"

#include <QPushButton>

StaffListPage::StaffListPage(Kind kind, WindowCalls calls, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_calls(std::move(calls))
{
}

StaffListPage::~StaffListPage() = default;

void StaffListPage::InitList() { }
void StaffListPage::UpdateList() { }
void StaffListPage::SortList() { }
void StaffListPage::UpdateBtn() { }
void StaffListPage::ReloadList() { }
bool StaffListPage::DoSave() { return false; }
bool StaffListPage::DoCopy() { return false; }
int StaffListPage::rowCount() const { return 0; }
QPushButton *StaffListPage::deleteButton() const { return nullptr; }

bool DoSaveAllStaff(const QList<StaffListPage *> &) { return false; }
bool DoCopyAllStaff(const QList<StaffListPage *> &) { return false; }
