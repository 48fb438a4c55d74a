#pragma once
#include "crystal/SlabBuilder.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TThreeView3D;

// The slab builder: Miller indices, slab size in layers or angstrom, the
// c-axis and conventional-cell options and the in-plane repetitions; Generate
// runs the slab script and lists the terminations it found, each shown when
// selected; OK puts the chosen one into the current structure, c rescaled to
// the total length and the slab placed as chosen, as one undoable edit.
class TFormSlabBuilder : public QDialog {
    Q_OBJECT
public:
    TFormSlabBuilder(QWidget* parent, std::function<void()> fitView);

    QLineEdit* Miller(int i) const { return m_miller[i]; }
    QLineEdit* SlabSize() const { return m_size; }
    QComboBox* SizeUnit() const { return m_unit; }
    QLineEdit* Super(int i) const { return m_super[i]; }
    QLineEdit* Total() const { return m_total; }
    QComboBox* Placement() const { return m_place; }
    QListWidget* Candidates() const { return m_list; }
    RSlabRequest Request() const;
    // False after the script's message; the list is emptied then.
    bool Generate();
    // False after a message; the structure stays as it was then.
    bool Apply();

private:
    void ShowCandidate(int row);

    QLineEdit* m_miller[3];
    QLineEdit* m_size;
    QComboBox* m_unit;
    QCheckBox* m_cAxis;
    QCheckBox* m_convHex;
    QLineEdit* m_super[2];
    QLineEdit* m_total;
    QComboBox* m_place;
    QListWidget* m_list;
    TThreeView3D* m_view;
    TGroup<TMainModel> m_models;
    std::vector<double> m_range;
    std::function<void()> m_fitView;
};
