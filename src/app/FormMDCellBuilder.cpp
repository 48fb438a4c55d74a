/*
 * Builds the Solvate/Build Cell dialog. The species table is mirrored row by row in m_rows, which
 * keeps each row's full RMDMol; the table holds only the count and the fixed flag the user may
 * edit. Config gathers every widget and table row into an RMDCellBuilderConfig. The box helpers,
 * the mass sum and Build all start from Config. Build runs TMDCellBuilderCore::GenerateSystem
 * under a progress dialog and puts the result into the current structure through
 * EditCommand::Apply, keeping its file path.
 */
#include "app/FormMDCellBuilder.h"
#include "fileio/OpenFile.h"
#include "fileio/Smiles.h"
#include "jobs/Env.h"
#include "model/EditCommandPattern.h"
#include "model/Message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QCoreApplication>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Column indexes of the species table: COL_COUNT is the "Number" column, and COL_COUNT_OF_COLUMNS
// must stay last because it gives the number of columns.
enum EColumn { COL_NAME, COL_COUNT, COL_FIXED, COL_COMPOSITION, COL_SITES, COL_FILE, COL_COUNT_OF_COLUMNS };

// Each edit gets an object name, so it can be found by that name.
QLineEdit* Edit(QWidget* parent, const std::string& text, const char* name)
{
    auto* edit = new QLineEdit(QString::fromStdString(text), parent);
    edit->setObjectName(name);
    return edit;
}

std::string Text(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

} // namespace

TFormMDCellBuilder::TFormMDCellBuilder(QWidget* parent, std::function<void()> fitView)
    : QDialog(parent), m_fitView(std::move(fitView))
{
    setWindowTitle(tr("Solvate/Build Cell"));
    // A default-constructed config supplies the starting box lengths, angles, distance, margin,
    // radius and seed.
    const RMDCellBuilderConfig defaults;

    m_species = new QTableWidget(0, COL_COUNT_OF_COLUMNS, this);
    m_species->setObjectName("species");
    m_species->setHorizontalHeaderLabels({tr("Molecule"), tr("Number"), tr("Fixed"), tr("Composition"),
                                          tr("Atoms"), tr("File")});
    m_species->horizontalHeader()->setStretchLastSection(true);
    auto* addWater = new QPushButton(tr("Add Water"), this);
    auto* addDisplayed = new QPushButton(tr("Add Displayed"), this);
    auto* addFile = new QPushButton(tr("Add File..."), this);
    auto* addSmiles = new QPushButton(tr("Add SMILES..."), this);
    auto* remove = new QPushButton(tr("Remove"), this);
    // Water rows start at 100 molecules and file or SMILES rows at 10; the displayed structure
    // goes in as one fixed copy.
    connect(addWater, &QPushButton::clicked, this, [this] { AddWater("100"); });
    connect(addDisplayed, &QPushButton::clicked, this, [this] { AddDisplayed(true); });
    connect(addFile, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(this, tr("Molecule file"));
        if (!file.isEmpty()) AddFile(file, "10");
    });
    connect(addSmiles, &QPushButton::clicked, this, [this] {
        const QString smiles = QInputDialog::getText(this, tr("SMILES"), tr("SMILES string:"));
        if (!smiles.trimmed().isEmpty()) AddSmiles(smiles.trimmed(), "10");
    });
    // The table row and the m_rows entry are removed at the same index, because Config pairs table
    // row r with m_rows[r].
    connect(remove, &QPushButton::clicked, this, [this] {
        const int row = m_species->currentRow();
        if (row < 0) return;
        m_species->removeRow(row);
        m_rows.erase(m_rows.begin() + row);
    });
    auto* rowButtons = new QHBoxLayout;
    for (QPushButton* b : {addWater, addDisplayed, addFile, addSmiles, remove}) rowButtons->addWidget(b);

    m_water = new QComboBox(this);
    m_water->setObjectName("waterModel");
    for (EWaterModel w : {WATER_SPCE, WATER_TIP4P, WATER_TIP5P})
        m_water->addItem(QString::fromStdString(TWaterModel::WaterModelToLabel(w)));
    // The starting model comes from the program settings rather than the default config.
    m_water->setCurrentText(QString::fromStdString(TEnv::Settings().Values().m_md.m_waterModel));

    auto* box = new QGroupBox(tr("Box"), this);
    auto* grid = new QGridLayout(box);
    // Index i pairs edge a with alpha (angle between b and c), b with beta and c with gamma; the
    // lengths and angles arrays follow that order. Labels sit in even grid columns and edits in
    // odd ones.
    const char* boxNames[3] = {"boxA", "boxB", "boxC"};
    const char* angleNames[3] = {"alpha", "beta", "gamma"};
    const std::string lengths[3] = {defaults.strBoxA, defaults.strBoxB, defaults.strBoxC};
    const std::string angles[3] = {defaults.strAnglesBC, defaults.strAnglesCA, defaults.strAnglesAB};
    for (int i = 0; i < 3; ++i) {
        m_box[i] = Edit(box, lengths[i], boxNames[i]);
        m_angles[i] = Edit(box, angles[i], angleNames[i]);
        grid->addWidget(new QLabel(QString("%1 (nm)").arg(QChar('a' + i)), box), 0, 2 * i);
        grid->addWidget(m_box[i], 0, 2 * i + 1);
        grid->addWidget(new QLabel(QString::fromUtf8(i == 0 ? "α (°)" : i == 1 ? "β (°)" : "γ (°)"), box), 1, 2 * i);
        grid->addWidget(m_angles[i], 1, 2 * i + 1);
    }
    m_boxType = new QComboBox(box);
    m_boxType->addItems({"cubic", "triclinic"});
    grid->addWidget(new QLabel(tr("Box type"), box), 2, 0);
    grid->addWidget(m_boxType, 2, 1);
    m_density = Edit(box, "1.0", "density");
    m_densityUnit = new QComboBox(box);
    // SetBoxFromDensity casts the selected index straight to EDensityUnit, so the order of these
    // items is the order of that enum's values.
    m_densityUnit->addItems({QString::fromUtf8("g/cm³"), QString::fromUtf8("kg/m³"), "mol/L"});
    auto* fromDensity = new QPushButton(tr("Box from density"), box);
    fromDensity->setObjectName("fromDensity");
    connect(fromDensity, &QPushButton::clicked, this, [this] { SetBoxFromDensity(); });
    grid->addWidget(new QLabel(tr("Density"), box), 3, 0);
    grid->addWidget(m_density, 3, 1);
    grid->addWidget(m_densityUnit, 3, 2);
    grid->addWidget(fromDensity, 3, 3);
    m_byDistance = new QCheckBox(tr("Distance to the faces (nm)"), box);
    m_distance = Edit(box, defaults.strDistance, "distance");
    // Only ticking recomputes the edges; unticking leaves them as they are. SetBoxFromDistance
    // unticks the box again when it fails.
    connect(m_byDistance, &QCheckBox::toggled, this, [this](bool on) {
        if (on) SetBoxFromDistance();
    });
    grid->addWidget(m_byDistance, 4, 0, 1, 2);
    grid->addWidget(m_distance, 4, 2);
    m_insert = new QCheckBox(tr("Insert into the cell of the displayed structure"), box);
    m_centre = new QCheckBox(tr("Centre the box on the origin"), box);
    grid->addWidget(m_insert, 5, 0, 1, 4);
    grid->addWidget(m_centre, 6, 0, 1, 4);

    auto* packmol = new QGroupBox(tr("Packmol"), this);
    auto* form = new QFormLayout(packmol);
    // The tolerance default comes from the program settings, while the other Packmol fields use
    // the default config.
    m_tolerance = Edit(packmol, TEnv::Settings().Values().m_md.m_packmolTolerance, "tolerance");
    m_margin = Edit(packmol, defaults.strPackmolMargin, "margin");
    m_radius = Edit(packmol, defaults.strPackmolTolFix, "radius");
    m_seed = Edit(packmol, defaults.strSeed, "seed");
    m_randomSeed = new QCheckBox(tr("Random seed"), packmol);
    form->addRow(tr("Tolerance (Å)"), m_tolerance);
    form->addRow(tr("Margin to the faces (Å)"), m_margin);
    form->addRow(tr("Radius of the fixed part (Å)"), m_radius);
    form->addRow(tr("Seed"), m_seed);
    form->addRow(m_randomSeed);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    auto* build = buttons->addButton(tr("Build"), QDialogButtonBox::AcceptRole);
    build->setObjectName("build");
    // Build carries the accept role, so the dialog closes only after a successful build; otherwise
    // it stays open for changes.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Build()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_species, 1);
    layout->addLayout(rowButtons);
    auto* waterRow = new QFormLayout;
    waterRow->addRow(tr("Water model"), m_water);
    layout->addLayout(waterRow);
    layout->addWidget(box);
    layout->addWidget(packmol);
    layout->addWidget(buttons);
    resize(720, 640);
}

void TFormMDCellBuilder::AddRow(const RMDMol& row)
{
    const int r = m_species->rowCount();
    m_species->insertRow(r);
    // Cells are read-only apart from the count, so the user can change how many copies are packed
    // but not what a row is.
    auto item = [](const std::string& text, bool editable) {
        auto* cell = new QTableWidgetItem(QString::fromStdString(text));
        if (!editable) cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
        return cell;
    };
    m_species->setItem(r, COL_NAME, item(row.Name, false));
    m_species->setItem(r, COL_COUNT, item(row.Nmol, true));
    // The Fixed cell is a check box only: ticked means bInsertRandom is false, and Config reads it
    // back the same way.
    auto* fixed = item("", false);
    fixed->setFlags(fixed->flags() | Qt::ItemIsUserCheckable);
    fixed->setCheckState(row.bInsertRandom ? Qt::Unchecked : Qt::Checked);
    m_species->setItem(r, COL_FIXED, fixed);
    m_species->setItem(r, COL_COMPOSITION, item(row.Composition, false));
    m_species->setItem(r, COL_SITES, item(std::to_string(row.Nsite), false));
    m_species->setItem(r, COL_FILE, item(row.Filename, false));
    // Keeps m_rows parallel to the table rows.
    m_rows.push_back(row);
}

void TFormMDCellBuilder::AddWater(const QString& count)
{
    // A fresh config set to the chosen water model supplies one water molecule for the row.
    RMDCellBuilderConfig config;
    config.strWaterModel = m_water->currentText().toStdString();
    AddRow(RMDCellBuilderConfig::MakeRow("WATER", "", config.GetModelWaterOne(), count.toStdString(), true));
}

void TFormMDCellBuilder::AddDisplayed(bool fixed)
{
    const TMainModel& displayed = EditCommand::Current();
    // The displayed structure's file path fills the file column; fixed=true gives bInsertRandom
    // false, so it is placed once and not packed.
    AddRow(RMDCellBuilderConfig::MakeRow("[DISPLAYED]", displayed.GetFilePath(), displayed, "1", !fixed));
}

bool TFormMDCellBuilder::AddFile(const QString& file, const QString& count)
{
    TMainModel model;
    // A file that cannot be opened adds no row and shows no message here.
    if (!OpenFile(file.toStdString(), model)) return false;
    AddRow(RMDCellBuilderConfig::MakeRow(model.GetFileNameNoExt(), file.toStdString(), model, count.toStdString(),
                                         true));
    return true;
}

bool TFormMDCellBuilder::AddSmiles(const QString& smiles, const QString& count)
{
    TMainModel model;
    std::string error;
    // On a parse error the reader's message is shown and no row is added; on success the name
    // column holds the SMILES string and the file column the word SMILES.
    if (!ReadSMILES(smiles.toStdString(), ESmilesBuilder::Library, model, error)) {
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    AddRow(RMDCellBuilderConfig::MakeRow(smiles.toStdString(), "SMILES", model, count.toStdString(), true));
    return true;
}

RMDCellBuilderConfig TFormMDCellBuilder::Config() const
{
    RMDCellBuilderConfig config;
    config.strWaterModel = m_water->currentText().toStdString();
    config.strPackmolTol = Text(m_tolerance);
    config.strPackmolMargin = Text(m_margin);
    config.strPackmolTolFix = Text(m_radius);
    config.strSeed = Text(m_seed);
    config.bSeed = m_randomSeed->isChecked();
    config.strBoxA = Text(m_box[0]);
    config.strBoxB = Text(m_box[1]);
    config.strBoxC = Text(m_box[2]);
    config.strAnglesBC = Text(m_angles[0]);
    config.strAnglesCA = Text(m_angles[1]);
    config.strAnglesAB = Text(m_angles[2]);
    config.strBoxType = m_boxType->currentText().toStdString();
    config.strDistance = Text(m_distance);
    config.bDistance = m_byDistance->isChecked();
    config.bInsertMol = m_insert->isChecked();
    config.bShiftOrigin = m_centre->isChecked();
    for (int r = 0; r < m_species->rowCount(); ++r) {
        // Name, composition, mass and atoms come from the stored row; the count and fixed flag
        // come from the table, which the user may have edited. The count text is trimmed but not
        // checked here.
        RMDMol row = m_rows[r];
        row.Nmol = m_species->item(r, COL_COUNT)->text().trimmed().toStdString();
        row.bInsertRandom = m_species->item(r, COL_FIXED)->checkState() != Qt::Checked;
        config.MDmol.push_back(row);
    }
    // Runs after MDmol is filled, with the model chosen in the combo box.
    config.ChangeWaterModel(config.strWaterModel);
    return config;
}

double TFormMDCellBuilder::TotalMass() const
{
    double mass = 0;
    // Packed rows count dMass times their number, fixed rows once: 100 waters of mass 18 plus a
    // fixed solute of 500 give 1800 + 500 = 2300.
    for (const RMDMol& row : Config().MDmol)
        mass += row.dMass * static_cast<double>(row.bInsertRandom ? RMDCellBuilderConfig::GetNmol(row) : 1);
    return mass;
}

bool TFormMDCellBuilder::SetBoxFromDensity()
{
    const RMDCellBuilderConfig config = Config();
    const std::optional<double> volume = TMDCellBuilderCore::VolumeFromDensity(
        m_density->text().trimmed().toDouble(), static_cast<EDensityUnit>(m_densityUnit->currentIndex()), TotalMass(),
        config.GetNmolTotal());
    // An empty result, a zero or negative volume, and NaN (which fails "> 0") all count as invalid
    // settings.
    if (!volume || !(*volume > 0)) {
        ShowMessage("ERROR: Found invalid settings.", EMsgType::Error);
        return false;
    }
    // The cube root is divided by 10 to match the nm the edits show: a volume of 27000 gives 30,
    // shown as 3.000000.
    const QString edge = QString::number(std::cbrt(*volume) / 10, 'f', 6);
    for (QLineEdit* e : m_box) e->setText(edge);
    // A density box is always cubic, so the type and all three angles are forced as well.
    m_boxType->setCurrentText("cubic");
    for (QLineEdit* e : m_angles) e->setText("90");
    return true;
}

bool TFormMDCellBuilder::SetBoxFromDistance()
{
    TMainModel solute;
    // The solute is the displayed structure only when a fixed "[DISPLAYED]" row exists; otherwise
    // an empty model is passed.
    for (const RMDMol& row : Config().MDmol)
        if (!row.bInsertRandom && row.Name == "[DISPLAYED]") solute = EditCommand::Current();
    const std::optional<double> edge = TMDCellBuilderCore::EdgeFromDistance(
        m_boxType->currentText().toStdString(), solute, m_distance->text().trimmed().toDouble());
    if (!edge) {
        // Unticking fires toggled(false), which the handler ignores, so this does not recurse.
        m_byDistance->setChecked(false);
        return false;
    }
    // All three edges get the same value.
    for (QLineEdit* e : m_box) e->setText(QString::number(*edge, 'f', 6));
    return true;
}

bool TFormMDCellBuilder::Build()
{
    // A 0 to 0 range shows a busy bar, and it only appears when the run takes longer than 500 ms.
    QProgressDialog progress(tr("Running Packmol..."), tr("Cancel"), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const TMainModel built =
        TMDCellBuilderCore::GenerateSystem(Config(), EditCommand::Current(), [&progress](const std::string& line) {
            if (!line.empty()) progress.setLabelText(QString::fromStdString(line));
            QCoreApplication::processEvents();
            return !progress.wasCanceled();
        });
    progress.reset();
    // A result with no atoms counts as failure and leaves the current structure unchanged.
    if (built.GetAtomCount() == 0) return false;
    const bool applied = EditCommand::Apply([&](TMainModel& m) {
        const std::string path = m.GetFilePath();
        // AssignStruct replaces the whole structure, so its file path is saved first and restored
        // after.
        m.AssignStruct(built, true);
        m.SetFilePath(path);
    });
    if (!applied) return false;
    // m_fitView may be empty, so it is called only when set.
    if (m_fitView) m_fitView();
    ShowMessage("The system has been sucessfully built.", EMsgType::Information);
    return true;
}
