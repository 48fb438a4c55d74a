#pragma once
#include <QDialog>

#include <vector>

class QListWidget;

// Lets the user pick several registered groups and remembers the order in
// which they were picked (the order matters when groups are interleaved).
class TGroupPickDialog : public QDialog {
    Q_OBJECT
public:
    TGroupPickDialog(const QString& caption, const QString& prompt, const QStringList& groups, QWidget* parent);
    // Rows in the order they were picked.
    const std::vector<int>& Picked() const { return m_picked; }
    QListWidget* List() const { return m_list; }

private:
    void SelectionChanged();

    QListWidget* m_list;
    std::vector<int> m_picked;
};
