/*
 * Lets the user pick one pseudopotential file per species. The constructor loads every candidate
 * file from the folders and the saved priority list once; FilesOf ranks a species' element's
 * candidates against that list, and FileOf returns the user's pick from m_chosen or else the
 * top-ranked file. Selecting a species row fills the file table through ShowFiles, clicking a file
 * records it through Choose, and Refresh redraws the species table and the combined cut-offs. Only
 * accept writes anything: it saves a new priority list with the picks at its head.
 */
#include "app/FormQEPseudo.h"
#include "model/MainModel.h"
#include "model/Message.h"
#include "solvers/QEOutputFile.h"
#include "solvers/QEParams.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds a read-only table with one column per header, selecting one whole row at a time and
// stretching the last column to the width.
QTableWidget* Table(const QStringList& headers)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Creates one item per text from column 0 on; the callers size the table before filling it.
void SetRow(QTableWidget* table, int row, const QStringList& texts)
{
    for (int column = 0; column < texts.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(texts[column]));
}

// A cut-off the header does not suggest is left blank rather than shown as 0.
QString Cutoff(double ry) { return ry > 0 ? QString::number(ry) : QString(); }

QString Text(const std::string& text) { return QString::fromStdString(text); }

} // namespace

TFormQEPseudo::TFormQEPseudo(const std::vector<std::string>& labels, const std::vector<std::string>& folders,
                             QWidget* parent)
    : QDialog(parent), m_labels(labels), m_all(TQEPseudo::FindAll(folders)), m_priority(TQEPseudo::ReadPriorityList()),
      m_species(Table({tr("Species"), tr("Element"), tr("Pseudopotential")})),
      m_files(Table({tr("File"), tr("Functional"), tr("Type"), tr("ecutwfc [Ry]"), tr("ecutrho [Ry]"), tr("Folder")})),
      m_cutoffs(new QLabel)
{
    setWindowTitle(tr("Quantum ESPRESSO Pseudopotentials"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_species);
    layout->addWidget(new QLabel(tr("Files of the selected species, best first:")));
    layout->addWidget(m_files, 1);
    layout->addWidget(m_cutoffs);
    layout->addWidget(buttons);
    resize(900, 600);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFormQEPseudo::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFormQEPseudo::reject);
    connect(m_species, &QTableWidget::currentCellChanged, this, [this](int row) { ShowFiles(row); });
    connect(m_files, &QTableWidget::cellClicked, this, [this](int row) { Choose(row); });
    connect(m_files, &QTableWidget::cellActivated, this, [this](int row) { Choose(row); });
    // The rows exist before Refresh fills them, and selecting row 0 afterwards fires
    // currentCellChanged, which lists that species' files.
    m_species->setRowCount(static_cast<int>(m_labels.size()));
    Refresh();
    if (!m_labels.empty()) m_species->setCurrentCell(0, 0);
}

std::vector<RQEPseudoInfo> TFormQEPseudo::FilesOf(const std::string& label) const
{
    return TQEPseudo::Ranked(m_all, QEElementOfLabel(label), m_priority);
}

std::string TFormQEPseudo::FileOf(const std::string& label) const
{
    // A pick made in this dialog wins over the ranking; a species with no candidate file gives an
    // empty string.
    const auto chosen = m_chosen.find(label);
    if (chosen != m_chosen.end()) return chosen->second;
    const std::vector<RQEPseudoInfo> files = FilesOf(label);
    return files.empty() ? std::string{} : files.front().file;
}

void TFormQEPseudo::ShowFiles(int speciesRow)
{
    // Emptying the table first means an out-of-range row, such as -1 when no species is current,
    // leaves it blank rather than showing the previous species.
    m_files->setRowCount(0);
    if (speciesRow < 0 || speciesRow >= static_cast<int>(m_labels.size())) return;
    const std::string& label = m_labels[static_cast<size_t>(speciesRow)];
    const std::vector<RQEPseudoInfo> files = FilesOf(label);
    m_files->setRowCount(static_cast<int>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        const RQEPseudoInfo& f = files[i];
        SetRow(m_files, static_cast<int>(i),
               {Text(f.file), Text(f.functional), Text(f.type), Cutoff(f.wfcCutoff), Cutoff(f.rhoCutoff), Text(f.folder)});
        // Highlights the row of the file in force for this species, picked or top-ranked.
        if (f.file == FileOf(label)) m_files->selectRow(static_cast<int>(i));
    }
    m_files->resizeColumnsToContents();
}

void TFormQEPseudo::Choose(int fileRow)
{
    const int speciesRow = m_species->currentRow();
    // Ignores clicks when no species is current or the row has no file item.
    if (speciesRow < 0 || speciesRow >= static_cast<int>(m_labels.size()) || !m_files->item(fileRow, 0)) return;
    // The name in column 0 becomes the species' pick, replacing any earlier one; Refresh then
    // shows it and recomputes the cut-offs.
    m_chosen[m_labels[static_cast<size_t>(speciesRow)]] = m_files->item(fileRow, 0)->text().toStdString();
    Refresh();
}

// The species table and the cut-offs the chosen files need together: pw.x
// takes one cut-off for all, so the largest suggestion counts.
void TFormQEPseudo::Refresh()
{
    // Zero stands for no suggestion, as the label below treats values that are not positive.
    double wfc = 0, rho = 0;
    for (size_t i = 0; i < m_labels.size(); ++i) {
        const std::string& label = m_labels[i];
        const std::string file = FileOf(label);
        SetRow(m_species, static_cast<int>(i),
               {Text(label), Text(QEElementOfLabel(label)), file.empty() ? tr("(none found)") : Text(file)});
        // Only the file in force counts, and a species with none found adds nothing. For example,
        // picks suggesting ecutwfc 40 and 60 Ry give 60.
        for (const RQEPseudoInfo& info : FilesOf(label))
            if (info.file == file) {
                wfc = std::max(wfc, info.wfcCutoff);
                rho = std::max(rho, info.rhoCutoff);
            }
    }
    m_cutoffs->setText(tr("Suggested cut-offs: ecutwfc %1 Ry, ecutrho %2 Ry")
                           .arg(wfc > 0 ? QString::number(wfc) : tr("not given"))
                           .arg(rho > 0 ? QString::number(rho) : tr("not given")));
}

void TFormQEPseudo::accept()
{
    // Chosen files first, in species order, then the earlier list without them.
    std::vector<std::string> list;
    // A file picked for two species is listed once. For example, A picked for Fe and B for O with
    // an earlier list C, A give A, B, C.
    for (const std::string& label : m_labels) {
        const auto chosen = m_chosen.find(label);
        if (chosen != m_chosen.end() && std::find(list.begin(), list.end(), chosen->second) == list.end())
            list.push_back(chosen->second);
    }
    for (const std::string& name : m_priority)
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    // On a write failure the dialog stays open, so the picks are not lost.
    if (!TQEPseudo::SavePriorityList(list)) {
        ShowMessage("ERROR: Cannot write " + std::string(TQEPseudo::kPriorityFile), EMsgType::Error);
        return;
    }
    QDialog::accept();
}

bool EditQEPseudo(const TMainModel& model, QWidget* parent)
{
    const std::vector<std::string> labels = QESpeciesLabels(model);
    // Without species there is nothing to choose, so no dialog opens.
    if (labels.empty()) {
        ShowMessage("ERROR: The structure has no atoms to configure.", EMsgType::Error);
        return false;
    }
    TFormQEPseudo dialog(labels, TQEPseudo::Folders(), parent);
    return dialog.exec() == QDialog::Accepted;
}
