#pragma once
#include "mdbuild/MDCellBuilder.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

// "Solvate/Build Cell": species rows (water, the displayed structure, files,
// SMILES) with their counts, the box by lengths and angles, by a density or
// by a distance around the solute, and the Packmol settings. Build packs the
// cell and puts it into the current structure as one undoable edit.
class TFormMDCellBuilder : public QDialog {
    Q_OBJECT
public:
    TFormMDCellBuilder(QWidget* parent, std::function<void()> fitView);

    // Rows; "fixed" keeps the row where it is instead of packing copies.
    void AddRow(const RMDMol& row);
    void AddWater(const QString& count);
    void AddDisplayed(bool fixed);
    bool AddFile(const QString& file, const QString& count);
    bool AddSmiles(const QString& smiles, const QString& count);
    QTableWidget* Species() const { return m_species; }
    QLineEdit* BoxEdit(int i) const { return m_box[i]; }
    QLineEdit* AngleEdit(int i) const { return m_angles[i]; }
    QLineEdit* DensityEdit() const { return m_density; }
    QComboBox* WaterModel() const { return m_water; }
    // The box edge from the density (cubic) or from the distance option.
    bool SetBoxFromDensity();
    bool SetBoxFromDistance();
    RMDCellBuilderConfig Config() const;
    // Packs the cell; false after the message when nothing was built.
    bool Build();

private:
    double TotalMass() const;

    QTableWidget* m_species;
    QComboBox* m_water;
    QLineEdit* m_box[3];
    QLineEdit* m_angles[3];
    QComboBox* m_boxType;
    QLineEdit* m_density;
    QComboBox* m_densityUnit;
    QLineEdit* m_distance;
    QCheckBox* m_byDistance;
    QLineEdit* m_tolerance;
    QLineEdit* m_margin;
    QLineEdit* m_radius;
    QLineEdit* m_seed;
    QCheckBox* m_randomSeed;
    QCheckBox* m_insert;
    QCheckBox* m_centre;
    std::vector<RMDMol> m_rows;
    std::function<void()> m_fitView;
};
