/*
 * Runs the slab builder dialog in two steps. Generate turns the Miller, size, cell and repetition
 * fields into an RSlabRequest and asks TSlabBuilderCore for candidate slabs built from the current
 * structure; each candidate is listed with its atom count and formula, and selecting a row shows
 * that model in the 3D view. OK then passes the selected row, the candidates, their stored range
 * values, the total c length and the placement to SetFinalModel, which writes into a copy of the
 * current structure, and TEditCrystal replaces the crystal with that copy. The candidate models
 * and range values stay in the dialog between the two steps.
 */
#include "app/FormSlabBuilder.h"
#include "model/EditCommandPattern.h"
#include "model/EditCrystal.h"
#include "view/ThreeView3D.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFormSlabBuilder::TFormSlabBuilder(QWidget* parent, std::function<void()> fitView)
    : QDialog(parent), m_fitView(std::move(fitView))
{
    setWindowTitle(tr("Slab Builder"));
    auto* form = new QFormLayout;
    auto* miller = new QHBoxLayout;
    // The fields start at the (1 0 0) surface and a size of 2 layers, matching the first entry of
    // the unit box.
    const char* hkl[3] = {"1", "0", "0"};
    for (int i = 0; i < 3; ++i) {
        m_miller[i] = new QLineEdit(hkl[i], this);
        miller->addWidget(m_miller[i]);
    }
    form->addRow(tr("Miller indices (h k l)"), miller);
    auto* size = new QHBoxLayout;
    m_size = new QLineEdit("2", this);
    m_unit = new QComboBox(this);
    m_unit->addItems({tr("layers"), tr("angstrom")});
    size->addWidget(m_size);
    size->addWidget(m_unit);
    form->addRow(tr("Slab size"), size);
    m_cAxis = new QCheckBox(tr("c axis normal to the surface"), this);
    m_convHex = new QCheckBox(tr("Conventional (hexagonal) cell"), this);
    form->addRow(m_cAxis);
    form->addRow(m_convHex);
    auto* super = new QHBoxLayout;
    for (QLineEdit*& s : m_super) {
        s = new QLineEdit("1", this);
        super->addWidget(s);
    }
    form->addRow(tr("Repeat in the plane (a b)"), super);
    auto* generate = new QPushButton(tr("Generate"), this);
    generate->setObjectName("GenerateC");
    // The lambda drops Generate's bool result, which the clicked signal has no use for.
    connect(generate, &QPushButton::clicked, this, [this] { Generate(); });
    form->addRow(generate);
    m_list = new QListWidget(this);
    // clear() and setCurrentRow() both reach this connection, so the view always follows the list,
    // including a null model for row -1.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { ShowCandidate(row); });
    m_view = new TThreeView3D(this);
    m_view->setMinimumSize(320, 240);
    auto* candidates = new QHBoxLayout;
    candidates->addWidget(m_list);
    candidates->addWidget(m_view, 1);
    auto* final = new QFormLayout;
    m_total = new QLineEdit("30", this);
    final->addRow(tr("Total length along c (angstrom)"), m_total);
    m_place = new QComboBox(this);
    m_place->addItems({tr("Centre"), tr("Bottom (vacuum above)"), tr("Top (vacuum below)")});
    final->addRow(tr("Slab position"), m_place);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The dialog closes only when the slab was really applied; on failure it stays open with
        // its candidates.
        if (Apply()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(candidates, 1);
    layout->addLayout(final);
    layout->addWidget(buttons);
}

RSlabRequest TFormSlabBuilder::Request() const
{
    RSlabRequest r;
    // Index 0 is "layers", so the size counts layers; index 1 ("angstrom") makes it a length.
    r.bSlabSizeInNum = m_unit->currentIndex() == 0;
    r.bCAxis = m_cAxis->isChecked();
    r.bConvHex = m_convHex->isChecked();
    r.sSlabSize = m_size->text().toStdString();
    r.sMillerH = m_miller[0]->text().toStdString();
    r.sMillerK = m_miller[1]->text().toStdString();
    r.sMillerL = m_miller[2]->text().toStdString();
    r.sSuperA = m_super[0]->text().toStdString();
    r.sSuperB = m_super[1]->text().toStdString();
    return r;
}

bool TFormSlabBuilder::Generate()
{
    // The view may hold a pointer into m_models, so it is detached before the models are deleted.
    m_view->SetModel(nullptr);
    m_list->clear();
    m_models.DeleteAll();
    m_range.clear();
    int count = 0;
    TGroup<TMainModel> models;
    std::vector<double> range;
    // Results go into locals first, so on failure the dialog keeps the emptied list and no
    // candidates.
    if (!TSlabBuilderCore::GenerateCandidates(Request(), EditCommand::Current(), count, range, models)) return false;
    m_models = std::move(models);
    m_range = std::move(range);
    // Rows are numbered from 1 for display, while row i still indexes m_models[i] directly.
    for (int i = 0; i < m_models.GetCount(); ++i)
        m_list->addItem(tr("Slab %1: %2 atoms, %3").arg(i + 1).arg(m_models[i].GetAtomCount())
                            .arg(QString::fromStdString(m_models[i].GetMolFormula())));
    // Selecting row 0 emits currentRowChanged, which shows the first candidate without a separate
    // call.
    if (m_list->count() > 0) m_list->setCurrentRow(0);
    return true;
}

void TFormSlabBuilder::ShowCandidate(int row)
{
    // Any row outside the candidate range, such as -1 after clear(), shows an empty view instead
    // of indexing m_models.
    m_view->SetModel(row >= 0 && row < m_models.GetCount() ? &m_models[row] : nullptr);
    m_view->FitToWindow();
}

bool TFormSlabBuilder::Apply()
{
    // The final slab is built into a copy of the current structure, so a failing SetFinalModel
    // leaves the real model untouched.
    TMainModel slab = EditCommand::Current();
    if (!TSlabBuilderCore::SetFinalModel(m_list->currentRow(), m_models, m_range, m_total->text().toStdString(),
                                         m_place->currentIndex(), slab))
        return false;
    const bool applied = TEditCrystal::ReplaceCrystalC(slab);
    // The caller's view is refitted only after a successful replace, and only if a callback was
    // given.
    if (applied && m_fitView) m_fitView();
    return applied;
}
