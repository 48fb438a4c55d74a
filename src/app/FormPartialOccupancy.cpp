/*
 * A dialog that turns the partially occupied sites of the current structure into a set of ordered
 * structure files. At construction it copies the cell, a file name (falling back to "structure")
 * and the site positions from the current model. It lists one row per site and species.
 * RequestOrError turns the repeat counts, table and limit into an ROccupancyRequest or an error
 * text. UpdateEstimate reruns it on each spin box or cell change and shows either the estimate or
 * the error. Generate checks the cell, sites and total valence, asks before large runs, then
 * writes the files.
 */
#include "app/FormPartialOccupancy.h"
#include "model/EditCommandPattern.h"
#include "model/Message.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Above this many structures the user is asked first.
constexpr double kWarnAbove = 1000;

// The column order matches the header labels set in the constructor.
enum EColumn { SiteColumn, ElementColumn, OccupancyColumn, ValenceColumn };

} // namespace

TFormPartialOccupancy::TFormPartialOccupancy(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Partial Occupancy Structures"));
    const TMainModel& model = EditCommand::Current();
    // These are copied once; later edits of the open structure are not seen by this dialog.
    m_cell = model.m_Cell;
    m_name = model.GetFileNameNoExt().empty() ? "structure" : model.GetFileNameNoExt();
    auto* form = new QFormLayout;
    const char* axes[3] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        m_repeat[i] = new QSpinBox(this);
        // Each repeat count is from 1 to 20 cells along its axis.
        m_repeat[i]->setRange(1, 20);
        form->addRow(tr("Repeat along %1").arg(axes[i]), m_repeat[i]);
        connect(m_repeat[i], &QSpinBox::valueChanged, this, [this] { UpdateEstimate(); });
    }
    m_table = new QTableWidget(0, 4, this);
    m_table->setHorizontalHeaderLabels({tr("Site"), tr("Element"), tr("Occupancy"), tr("Valence")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    const std::vector<RPartialSite> sites = TPartialOccupancy::SitesOf(model);
    // m_places[s] is the position of the site shown as number s + 1 in the Site column.
    for (const RPartialSite& site : sites) m_places.push_back(site.frac);
    const QSignalBlocker filling(m_table);
    for (size_t s = 0; s < sites.size(); ++s)
        for (const RPartialSpecies& k : sites[s].species) {
            const int row = m_table->rowCount();
            m_table->insertRow(row);
            // Site numbers are 1-based text, and RequestOrError reads them back as an index. Site
            // and element are fixed; occupancy and valence stay editable, with valence starting at
            // 0.
            auto* site = new QTableWidgetItem(QString::number(s + 1));
            site->setFlags(site->flags() & ~Qt::ItemIsEditable);
            m_table->setItem(row, SiteColumn, site);
            auto* element = new QTableWidgetItem(QString::fromStdString(k.element));
            element->setFlags(element->flags() & ~Qt::ItemIsEditable);
            m_table->setItem(row, ElementColumn, element);
            m_table->setItem(row, OccupancyColumn, new QTableWidgetItem(QString::number(k.occupancy)));
            m_table->setItem(row, ValenceColumn, new QTableWidgetItem("0"));
        }
    // This is connected only after the rows are filled. The first estimate is computed at the end
    // of the constructor, once m_estimate exists.
    connect(m_table, &QTableWidget::cellChanged, this, [this] { UpdateEstimate(); });
    m_total = new QLineEdit("0", this);
    form->addRow(tr("Total valence"), m_total);
    m_limit = new QLineEdit(this);
    // Left empty, no limit is set.
    m_limit->setPlaceholderText(tr("all"));
    form->addRow(tr("Limit number of structures"), m_limit);
    m_kind = new QComboBox(this);
    // Index 1 (_POSCAR) is passed to GenerateFiles as true, and index 0 (.cif) as false.
    m_kind->addItems({".cif", "_POSCAR"});
    form->addRow(tr("Files"), m_kind);
    m_estimate = new QLabel(this);
    auto* generate = new QPushButton(tr("Generate..."), this);
    generate->setObjectName("GenerateC");
    connect(generate, &QPushButton::clicked, this, [this] { Generate(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_estimate);
    layout->addWidget(generate);
    UpdateEstimate();
}

QString TFormPartialOccupancy::EstimateText() const { return m_estimate->text(); }

std::optional<ROccupancyRequest> TFormPartialOccupancy::RequestOrError(std::string& error) const
{
    ROccupancyRequest r;
    r.na = m_repeat[0]->value();
    r.nb = m_repeat[1]->value();
    r.nc = m_repeat[2]->value();
    r.sites.resize(m_places.size());
    for (size_t s = 0; s < m_places.size(); ++s) r.sites[s].frac = m_places[s];
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem* site = m_table->item(row, SiteColumn);
        const QTableWidgetItem* occupancy = m_table->item(row, OccupancyColumn);
        const QTableWidgetItem* element = m_table->item(row, ElementColumn);
        bool ok = false;
        const double value = occupancy ? occupancy->text().toDouble(&ok) : 0;
        // A missing site item gives an out-of-range index. Unreadable text makes toUInt return 0,
        // and 0 - 1 wraps to the largest size_t, so both cases fail the check below.
        const size_t index = site ? site->text().toUInt() - 1 : r.sites.size();
        // Any bad row stops the whole request, and the row number in the message is 1-based.
        if (!ok || value < 0 || index >= r.sites.size() || !element) {
            error = "ERROR: Invalid occupancy in row " + std::to_string(row + 1) + ".";
            return std::nullopt;
        }
        r.sites[index].species.push_back({element->text().toStdString(), value});
    }
    const QString limit = m_limit->text().trimmed();
    if (!limit.isEmpty()) {
        bool ok = false;
        // A non-number or a value below 1 is an error, so "0" and "abc" both fail.
        r.limit = limit.toLongLong(&ok);
        if (!ok || r.limit < 1) {
            error = "Invalid limit number of structures";
            return std::nullopt;
        }
    }
    return r;
}

std::optional<ROccupancyRequest> TFormPartialOccupancy::Request() const
{
    std::string error;
    std::optional<ROccupancyRequest> r = RequestOrError(error);
    if (!r) ShowMessage(error, EMsgType::Error);
    return r;
}

void TFormPartialOccupancy::UpdateEstimate()
{
    std::string error;
    const std::optional<ROccupancyRequest> r = RequestOrError(error);
    if (!r) {
        // Errors show in the label rather than in a message box, since this runs on every edit.
        m_estimate->setText(QString::fromStdString(error));
        return;
    }
    // The estimate is formatted with six significant digits: 1234567 shows as 1.23457e+06.
    m_estimate->setText(tr("About %1 structures (before removing translated copies)")
                            .arg(TPartialOccupancy::EstimateCount(*r), 0, 'g', 6));
}

bool TFormPartialOccupancy::Generate(const QString& givenFolder)
{
    if (!m_cell.m_bExist) {
        ShowMessage("ERROR: A periodic structure is required.", EMsgType::Error);
        return false;
    }
    // Request shows its own error, so this returns false without another message.
    const std::optional<ROccupancyRequest> request = Request();
    if (!request) return false;
    const std::string sites = TPartialOccupancy::CheckSites(request->sites);
    if (!sites.empty()) {
        ShowMessage(sites, EMsgType::Error);
        return false;
    }
    std::vector<std::pair<std::string, double>> valences;
    // Valence cells are not checked, so text that is not a number counts as 0.
    for (int row = 0; row < m_table->rowCount(); ++row)
        valences.emplace_back(m_table->item(row, ElementColumn)->text().toStdString(),
                              m_table->item(row, ValenceColumn)->text().toDouble());
    bool ok = false;
    const double wanted = m_total->text().toDouble(&ok);
    const double total = TPartialOccupancy::TotalValence(*request, valences);
    // The total must match the typed value within 1e-6, and an unreadable total always fails.
    if (!ok || std::abs(total - wanted) > 1e-6) {
        ShowMessage("ERROR: The structures have a total valence of " + QString::number(total).toStdString() +
                        ", not " + m_total->text().toStdString() + ".",
                    EMsgType::Error);
        return false;
    }
    // The warning uses the estimate capped by the limit. An estimate of 5000 with a limit of 200
    // gives 200, so no question is asked. A limit of 0 or less leaves the estimate alone.
    const double count = std::min(TPartialOccupancy::EstimateCount(*request),
                                  request->limit > 0 ? double(request->limit) : 1e300);
    // The question defaults to No, and any answer but Yes stops here.
    if (count > kWarnAbove &&
        TMessage::Show("WARNING: More than " + std::to_string(static_cast<long long>(kWarnAbove)) +
                           " structures will be generated. Do you want to proceed ?",
                       EMsgType::Warning, EMsgButtons::YesNo, EMsgResult::No) != EMsgResult::Yes)
        return false;
    QString folder = givenFolder;
    // A given folder skips the folder dialog, and cancelling that dialog returns false.
    if (folder.isEmpty()) folder = QFileDialog::getExistingDirectory(this, tr("Select output folder"));
    if (folder.isEmpty()) return false;
    return TPartialOccupancy::GenerateFiles(*request, m_cell, folder.toStdString(), m_name, m_kind->currentIndex() == 1);
}
