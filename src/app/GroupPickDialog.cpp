/*
 * A multi-selection list dialog that records the rows in the order they were selected. Each
 * selection change first drops picked rows that are no longer selected. It then appends the newly
 * selected rows at the end, so earlier picks keep their places.
 */
#include "app/GroupPickDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

TGroupPickDialog::TGroupPickDialog(const QString& caption, const QString& prompt, const QStringList& groups,
                                   QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this))
{
    setWindowTitle(caption);
    m_list->setObjectName("GroupList");
    m_list->addItems(groups);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(prompt, this));
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &TGroupPickDialog::SelectionChanged);
}

void TGroupPickDialog::SelectionChanged()
{
    // Example: selecting row 2 and then row 0 gives [2, 0]. Deselecting 2 gives [0], and selecting
    // 2 again gives [0, 2]. Rows selected together in one change are appended in row order.
    std::erase_if(m_picked, [this](int row) { return !m_list->item(row)->isSelected(); });
    for (int row = 0; row < m_list->count(); ++row)
        if (m_list->item(row)->isSelected() && std::find(m_picked.begin(), m_picked.end(), row) == m_picked.end())
            m_picked.push_back(row);
}
