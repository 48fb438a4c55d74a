#pragma once
#include "crystal/Crystal.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;

// The crystal builder: crystal system, space group and setting (chosen by
// number or found by symbol), lattice constants, the asymmetric-unit atoms
// in fractional coordinates, repetitions and boundary copies. The preview
// counts the atoms the crystal will have; Build puts it into the current
// structure as one undoable edit.
class TFormCrystalBuilder : public QDialog {
    Q_OBJECT
public:
    explicit TFormCrystalBuilder(QWidget* parent = nullptr);

    // The crystal as the controls describe it (not expanded).
    TCrystal Crystal() const;
    // The atom count and formula the crystal will have, as shown.
    QString PreviewText() const;
    // False after a message when the table holds a bad entry.
    bool Build();

    QComboBox* SystemBox() const { return m_system; }
    QSpinBox* GroupBox() const { return m_group; }
    QComboBox* SettingBox() const { return m_setting; }
    QLineEdit* SymbolEdit() const { return m_symbol; }
    QDoubleSpinBox* Constant(int i) const { return m_constants[i]; }
    QTableWidget* AtomTable() const { return m_atoms; }
    QSpinBox* Repeat(int i) const { return m_repeat[i]; }
    QCheckBox* BoundaryCopies() const { return m_boundary; }
    // Finds the group and setting of the symbol in the symbol box.
    bool FindSymbol();
    void AddAtomRow(const QString& element, double x, double y, double z);

private:
    void GroupChanged();
    void SystemChanged();
    void UpdatePreview();
    // The atoms of the table; false with the first bad cell named.
    bool ReadAtoms(TGroup<RAtom>& atoms, QString& error) const;

    QComboBox* m_system;
    QSpinBox* m_group;
    QComboBox* m_setting;
    QLineEdit* m_symbol;
    QDoubleSpinBox* m_constants[6];
    QTableWidget* m_atoms;
    QSpinBox* m_repeat[3];
    QCheckBox* m_boundary;
    QLabel* m_preview;
};
