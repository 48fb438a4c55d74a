/*
 * Lists preset names so they can be reordered, renamed and deleted. Each row carries its index in
 * the given list as user data, so after any moves and deletions Entries can report which original
 * preset each remaining row came from and what it is now called.
 */
#include "app/FormWFlowPresetList.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormWFlowPresetList::TFormWFlowPresetList(const std::vector<std::string>& names, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget)
{
    setWindowTitle("Edit preset list");
    for (size_t i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(names[i]), m_list);
        // The stored index survives moves and renames. With A, B, C, deleting B and then moving C
        // up gives Entries {2,"C"},{0,"A"}.
        item->setData(Qt::UserRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_list->setToolTip("Double-click a preset to rename it");
    auto* up = new QPushButton("Up");
    auto* down = new QPushButton("Down");
    auto* remove = new QPushButton("Delete");
    auto* side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addWidget(remove);
    side->addStretch();
    auto* row = new QHBoxLayout;
    row->addWidget(m_list);
    row->addLayout(side);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    connect(up, &QPushButton::clicked, this, [this] { MoveCurrent(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveCurrent(1); });
    connect(remove, &QPushButton::clicked, this, &TFormWFlowPresetList::DeleteCurrent);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::vector<std::pair<int, std::string>> TFormWFlowPresetList::Entries() const
{
    std::vector<std::pair<int, std::string>> entries;
    for (int row = 0; row < m_list->count(); ++row)
        entries.emplace_back(m_list->item(row)->data(Qt::UserRole).toInt(), m_list->item(row)->text().toStdString());
    return entries;
}

void TFormWFlowPresetList::MoveCurrent(int by)
{
    const int row = m_list->currentRow();
    const int target = row + by;
    // Nothing happens when there is no current row or the move would pass either end. Moving the
    // top row up gives a target of -1, which is ignored.
    if (row < 0 || target < 0 || target >= m_list->count()) return;
    // takeItem removes the row without deleting it, so the same item, with its stored index and
    // edited name, is reinserted at the target.
    m_list->insertItem(target, m_list->takeItem(row));
    m_list->setCurrentRow(target);
}

void TFormWFlowPresetList::DeleteCurrent()
{
    // takeItem hands ownership of the item back, so it is deleted here and drops out of Entries.
    if (const int row = m_list->currentRow(); row >= 0) delete m_list->takeItem(row);
}
