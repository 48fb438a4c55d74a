/*
 * A dialog that previews a supercell of the current structure and applies it. Each change to a
 * count or to the bond checkbox copies the current structure afresh into m_preview, repeats it,
 * optionally rebuilds its bonds, and shows its atom and bond counts in a 3D view. OK applies the
 * preview through ReplaceCrystalC and then calls the fitView callback, and it closes the dialog
 * only when the replacement succeeded.
 */
#include "app/FormSupercell.h"
#include "model/EditCommandPattern.h"
#include "model/EditCrystal.h"
#include "model/Message.h"
#include "view/ThreeView3D.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads a repetition count. For example "3" gives 3, while "1", "0", "-2", empty text or "x" all
// give 1.
int CountOf(const QLineEdit* edit)
{
    bool ok = false;
    const int n = edit->text().trimmed().toInt(&ok);
    return ok && n >= 2 ? n : 1;
}

} // namespace

TFormSupercell::TFormSupercell(QWidget* parent, std::function<void()> fitView)
    : QDialog(parent), m_fitView(std::move(fitView))
{
    setWindowTitle(tr("Supercell"));
    auto* form = new QFormLayout;
    const char* labels[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        m_counts[i] = new QLineEdit("1", this);
        m_counts[i]->setObjectName(QString("count_") + labels[i]);
        form->addRow(tr("Repeat along %1").arg(labels[i]), m_counts[i]);
        // textChanged fires on every keystroke, so the preview follows the text as it is typed.
        connect(m_counts[i], &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    }
    m_regenerate = new QCheckBox(tr("Regenerate bonds"), this);
    form->addRow(m_regenerate);
    connect(m_regenerate, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
    m_summary = new QLabel(this);
    m_view = new TThreeView3D(this);
    m_view->setMinimumSize(320, 240);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A failed Apply keeps the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Apply()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_summary);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
    // The first preview is built while the counts are all 1.
    UpdatePreview();
}

QString TFormSupercell::PreviewText() const { return m_summary->text(); }

void TFormSupercell::UpdatePreview()
{
    // The view is detached before m_preview is overwritten, so it never shows the object while it
    // is being replaced.
    m_view->SetModel(nullptr);
    // Starting from a fresh copy each time keeps repeats from compounding. Changing a from 2 to 3
    // gives 3 copies, not 6.
    m_preview = EditCommand::Current();
    // A structure without a cell is shown unchanged, and Apply will refuse it.
    if (!m_preview.m_Cell.m_bExist) {
        m_summary->setText(tr("The structure has no cell."));
        m_view->SetModel(&m_preview);
        return;
    }
    m_preview.Supercell(CountOf(m_counts[0]), CountOf(m_counts[1]), CountOf(m_counts[2]));
    // Bonds are perceived again only when the box is checked; otherwise they come from Supercell
    // as it leaves them.
    if (m_regenerate->isChecked()) m_preview.ConnectBondsAll();
    m_summary->setText(tr("%1 atoms, %2 bonds").arg(m_preview.GetAtomCount()).arg(m_preview.GetBondCount()));
    m_view->SetModel(&m_preview);
    m_view->FitToWindow();
}

bool TFormSupercell::Apply()
{
    // The same no-cell case as the preview, checked again at the moment OK is pressed.
    if (!m_preview.m_Cell.m_bExist) {
        ShowMessage("Invalid supercell parameters.", EMsgType::Error);
        return false;
    }
    const bool applied = TEditCrystal::ReplaceCrystalC(m_preview);
    // The view is fitted only after a successful replacement, and only when a callback was given.
    if (applied && m_fitView) m_fitView();
    return applied;
}
