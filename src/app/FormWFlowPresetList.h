#pragma once
#include <QDialog>

#include <string>
#include <utility>
#include <vector>

class QListWidget;

// "Edit preset list...": the presets in order, renamed in place, moved up or
// down, or deleted.
class TFormWFlowPresetList : public QDialog {
    Q_OBJECT
public:
    explicit TFormWFlowPresetList(const std::vector<std::string>& names, QWidget* parent = nullptr);

    // Each preset kept, in the new order: its index in the list given and its name.
    std::vector<std::pair<int, std::string>> Entries() const;
    QListWidget* List() const { return m_list; }
    void MoveCurrent(int by);
    void DeleteCurrent();

private:
    QListWidget* m_list;
};
