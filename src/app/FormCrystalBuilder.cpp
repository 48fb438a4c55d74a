/*
 * Builds a crystal from a space group and setting, six lattice constants, the asymmetric-unit
 * atoms typed into a table, repetition counts and a boundary option. Every input change ends in
 * UpdatePreview, which rereads the table, assembles a TCrystal through Crystal(), checks the cell
 * and runs TCrystalMaker::Execute to show the symbol, expanded atom count and formula.
 * GroupChanged keeps the system combo and setting list in step with the group number, with signals
 * blocked so they do not echo back, while SystemChanged moves the number only when it falls
 * outside the chosen system. Build repeats the checks with message boxes and hands the unexpanded
 * crystal to TEditCrystal::BuildCrystalC.
 */
#include "app/FormCrystalBuilder.h"
#include "crystal/CellLengthAngle.h"
#include "crystal/CrystalMaker.h"
#include "crystal/HermannMauguin.h"
#include "crystal/InternationalTable.h"
#include "model/EditCrystal.h"
#include "model/Message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace {

// The first group of each crystal system (1 triclinic .. 7 cubic), and one past the last.
constexpr int kFirstGroup[8] = {1, 3, 16, 75, 143, 168, 195, 231};

// The setting's table entry is found through the Hall number of the (group, setting) pair; the
// label is the setting number, a colon and the full symbol, with the entry's choice in parentheses
// only when it is non-empty.
std::string SettingLabel(int sg, int st)
{
    const RSpaceGroupEntry* e = TInternationalTable::Entry(TInternationalTable::HallNumber(sg, st));
    std::string label = std::to_string(st) + ": " + e->fullHM;
    if (!e->choice.empty()) label += " (" + e->choice + ")";
    return label;
}

// The spin-box ranges bound each length and angle separately; whether the six together make a cell
// is left to RCellLengthAngle::IsValid.
bool HasValidCell(const TCrystal& c)
{
    return RCellLengthAngle{c.m_aa, c.m_bb, c.m_cc, c.m_al, c.m_be, c.m_ga}.IsValid();
}

// std::map orders elements by string comparison and counts of one are left out, so atoms O, Si, O
// give "O2Si"; an empty group gives an empty string.
std::string Formula(const TGroup<RAtom>& atoms)
{
    std::map<std::string, int> counts;
    for (const RAtom& a : atoms) ++counts[a.GetElement()];
    std::string text;
    for (const auto& [element, n] : counts) text += element + (n > 1 ? std::to_string(n) : "");
    return text;
}

} // namespace

TFormCrystalBuilder::TFormCrystalBuilder(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Crystal Builder"));
    auto* form = new QFormLayout;
    m_system = new QComboBox;
    m_system->addItems({tr("Triclinic"), tr("Monoclinic"), tr("Orthorhombic"), tr("Tetragonal"), tr("Trigonal"),
                        tr("Hexagonal"), tr("Cubic")});
    form->addRow(tr("Crystal system"), m_system);
    m_group = new QSpinBox;
    m_group->setRange(1, 230);
    form->addRow(tr("Space group number"), m_group);
    m_setting = new QComboBox;
    form->addRow(tr("Setting"), m_setting);
    auto* symbolRow = new QHBoxLayout;
    m_symbol = new QLineEdit;
    m_symbol->setPlaceholderText("P 21/c");
    auto* find = new QPushButton(tr("&Find"));
    symbolRow->addWidget(m_symbol);
    symbolRow->addWidget(find);
    form->addRow(tr("Symbol"), symbolRow);

    const char* names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
    auto* constants = new QHBoxLayout;
    for (int i = 0; i < 6; ++i) {
        m_constants[i] = new QDoubleSpinBox;
        m_constants[i]->setDecimals(5);
        // The first three are lengths (0.1 to 1000, default 5) and the last three are angles in
        // degrees (1 to 179, default 90), so a fresh dialog starts with equal 5 A edges at right
        // angles.
        m_constants[i]->setRange(i < 3 ? 0.1 : 1.0, i < 3 ? 1000.0 : 179.0);
        m_constants[i]->setValue(i < 3 ? 5.0 : 90.0);
        m_constants[i]->setObjectName(names[i]);
        constants->addWidget(new QLabel(names[i]));
        constants->addWidget(m_constants[i]);
    }
    form->addRow(tr("Lattice constants (A, degrees)"), constants);

    m_atoms = new QTableWidget(0, 4);
    m_atoms->setHorizontalHeaderLabels({tr("Element"), "x", "y", "z"});
    m_atoms->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* rowButtons = new QHBoxLayout;
    auto* add = new QPushButton(tr("&Add Atom"));
    auto* remove = new QPushButton(tr("&Remove Atom"));
    rowButtons->addWidget(add);
    rowButtons->addWidget(remove);
    rowButtons->addStretch();

    auto* repeats = new QHBoxLayout;
    // Repetitions along a, b and c, each 1 to 50; Crystal() reads them in this order as m_nA, m_nB
    // and m_nC.
    for (QSpinBox*& r : m_repeat) {
        r = new QSpinBox;
        r->setRange(1, 50);
        repeats->addWidget(r);
    }
    m_boundary = new QCheckBox(tr("Copy atoms on the cell faces to the opposite faces"));
    repeats->addWidget(m_boundary);
    form->addRow(tr("Repetitions"), repeats);
    m_preview = new QLabel;

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* build = buttons->addButton(tr("&Build"), QDialogButtonBox::ApplyRole);
    build->setObjectName("BuildC");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(tr("Asymmetric unit (fractional coordinates)")));
    layout->addWidget(m_atoms);
    layout->addLayout(rowButtons);
    layout->addWidget(m_preview);
    layout->addWidget(buttons);

    // Every input leads to UpdatePreview, either directly or, for the system and group, through
    // SystemChanged and GroupChanged.
    connect(m_system, &QComboBox::currentIndexChanged, this, [this] { SystemChanged(); });
    connect(m_group, &QSpinBox::valueChanged, this, [this] { GroupChanged(); });
    connect(m_setting, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
    connect(find, &QPushButton::clicked, this, [this] { FindSymbol(); });
    connect(m_symbol, &QLineEdit::returnPressed, this, [this] { FindSymbol(); });
    for (QDoubleSpinBox* c : m_constants) connect(c, &QDoubleSpinBox::valueChanged, this, [this] { UpdatePreview(); });
    for (QSpinBox* r : m_repeat) connect(r, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
    connect(m_boundary, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    connect(m_atoms, &QTableWidget::cellChanged, this, [this] { UpdatePreview(); });
    connect(add, &QPushButton::clicked, this, [this] { AddAtomRow("C", 0, 0, 0); });
    connect(remove, &QPushButton::clicked, this, [this] {
        // The preview is refreshed here because the cellChanged connection reacts to cell edits,
        // not to removed rows.
        if (m_atoms->currentRow() >= 0) m_atoms->removeRow(m_atoms->currentRow());
        UpdatePreview();
    });
    connect(build, &QPushButton::clicked, this, [this] { Build(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Runs after all connections exist: the group spin starts at 1, its range minimum, and this
    // fills the system, the setting list and the first preview for it.
    GroupChanged();
}

void TFormCrystalBuilder::SystemChanged()
{
    const int cs = m_system->currentIndex() + 1;
    const int sg = m_group->value();
    // kFirstGroup[cs - 1] is the system's first group and kFirstGroup[cs] is one past its last.
    // For example, choosing Tetragonal (cs 4) while group 14 is set moves the group to 75, whereas
    // group 80 is kept. The setValue then runs GroupChanged through the spin box's signal.
    if (sg < kFirstGroup[cs - 1] || sg >= kFirstGroup[cs]) m_group->setValue(kFirstGroup[cs - 1]);
}

void TFormCrystalBuilder::GroupChanged()
{
    const int sg = m_group->value();
    // Blocking the system combo stops SystemChanged from running again. Blocking the setting combo
    // stops clear and each addItem from triggering a preview, so the list is rebuilt silently and
    // previewed once at the end.
    const QSignalBlocker blockSystem(m_system);
    // Crystal systems are numbered from 1, as in kFirstGroup, so one is subtracted to get the
    // combo index.
    m_system->setCurrentIndex(TInternationalTable::CrystalSystem(sg) - 1);
    const QSignalBlocker blockSetting(m_setting);
    m_setting->clear();
    for (int st = 1; st <= TInternationalTable::SettingCount(sg); ++st)
        m_setting->addItem(QString::fromStdString(SettingLabel(sg, st)));
    UpdatePreview();
}

bool TFormCrystalBuilder::FindSymbol()
{
    const std::string symbol = m_symbol->text().trimmed().toStdString();
    const THM& table = THM::Instance();
    int sg = 1, st = 1;
    // The axis passed to the search is "b" only while Monoclinic is selected; every other system
    // passes "n". An exact search is tried first and a loose one after it.
    const std::string axis = m_system->currentIndex() == 1 ? "b" : "n";
    if (!table.SearchSGSt(symbol, axis, sg, st) && !table.SearchSGStLoose(symbol, axis, sg, st)) {
        ShowMessage("Space group " + symbol + " not found.", EMsgType::Error);
        return false;
    }
    m_group->setValue(sg);
    // The setting is chosen only after setValue, because a changed group reruns GroupChanged,
    // which clears and refills the setting list. An unchanged group leaves the list as it is.
    m_setting->setCurrentIndex(st - 1);
    return true;
}

void TFormCrystalBuilder::AddAtomRow(const QString& element, double x, double y, double z)
{
    // Without this block, each of the four setItem calls would fire cellChanged, and the
    // half-filled row would preview as an unknown element.
    const QSignalBlocker block(m_atoms);
    const int row = m_atoms->rowCount();
    m_atoms->insertRow(row);
    m_atoms->setItem(row, 0, new QTableWidgetItem(element));
    const double f[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) m_atoms->setItem(row, i + 1, new QTableWidgetItem(QString::number(f[i])));
    UpdatePreview();
}

bool TFormCrystalBuilder::ReadAtoms(TGroup<RAtom>& atoms, QString& error) const
{
    // Atoms are appended to the caller's group. Reading stops at the first bad row, leaving the
    // rows before it already added, and row numbers in messages count from 1.
    for (int row = 0; row < m_atoms->rowCount(); ++row) {
        const QTableWidgetItem* item = m_atoms->item(row, 0);
        const std::string element = item ? item->text().trimmed().toStdString() : "";
        RAtom atom = RAtom::Create(element);
        // The typed text must come back unchanged as the created atom's element, so empty text and
        // any spelling that RAtom::Create does not keep are rejected.
        if (element.empty() || atom.GetElement() != element) {
            error = tr("Unknown element in row %1.").arg(row + 1);
            return false;
        }
        double f[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const QTableWidgetItem* cell = m_atoms->item(row, i + 1);
            // A missing coordinate cell leaves ok false and is reported as an invalid coordinate.
            f[i] = cell ? cell->text().toDouble(&ok) : 0;
            if (!ok) {
                error = tr("Invalid coordinate in row %1.").arg(row + 1);
                return false;
            }
        }
        atom.SetPosition({f[0], f[1], f[2]});
        atoms.Add(atom);
    }
    return true;
}

TCrystal TFormCrystalBuilder::Crystal() const
{
    TCrystal cryst;
    cryst.SetConstants(m_constants[0]->value(), m_constants[1]->value(), m_constants[2]->value(),
                       m_constants[3]->value(), m_constants[4]->value(), m_constants[5]->value());
    // The setting combo's index counts from 0, while settings count from 1.
    cryst.SetSpaceGroup(m_group->value(), m_setting->currentIndex() + 1);
    cryst.m_nA = m_repeat[0]->value();
    cryst.m_nB = m_repeat[1]->value();
    cryst.m_nC = m_repeat[2]->value();
    // A checked box means the boundary copies are kept, so the delete flag is its inverse.
    cryst.m_bDeleteBoundary = !m_boundary->isChecked();
    QString error;
    // A table error is ignored here, so after a bad row m_FracAsym holds only the rows above it.
    // UpdatePreview and Build call ReadAtoms first to catch this case.
    ReadAtoms(cryst.m_FracAsym, error);
    return cryst;
}

QString TFormCrystalBuilder::PreviewText() const { return m_preview->text(); }

void TFormCrystalBuilder::UpdatePreview()
{
    TGroup<RAtom> atoms;
    QString error;
    if (!ReadAtoms(atoms, error)) {
        m_preview->setText(error);
        return;
    }
    TCrystal cryst = Crystal();
    if (!HasValidCell(cryst)) {
        m_preview->setText(tr("The lattice constants do not make a cell."));
        return;
    }
    // Execute expands the crystal in place; the count and formula come from the resulting
    // m_CartSymm.
    TCrystalMaker::Execute(cryst);
    m_preview->setText(tr("%1: %2 atoms %3")
                           .arg(QString::fromStdString(cryst.m_strHM))
                           .arg(cryst.m_CartSymm.GetCount())
                           .arg(QString::fromStdString(Formula(cryst.m_CartSymm))));
}

bool TFormCrystalBuilder::Build()
{
    TGroup<RAtom> atoms;
    QString error;
    if (!ReadAtoms(atoms, error) || atoms.Empty()) {
        // A failed read leaves error set, so its text wins even though atoms is also empty. A
        // successful read of an empty table leaves error empty, which selects the "add atoms"
        // message.
        ShowMessage(atoms.Empty() && error.isEmpty() ? "Add the atoms of the asymmetric unit first."
                                                     : error.toStdString(),
                    EMsgType::Error);
        return false;
    }
    const TCrystal cryst = Crystal();
    if (!HasValidCell(cryst)) {
        ShowMessage("The lattice constants do not make a cell.", EMsgType::Error);
        return false;
    }
    return TEditCrystal::BuildCrystalC(cryst);
}
