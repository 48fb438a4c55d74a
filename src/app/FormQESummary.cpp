/*
 * Shows a parsed pw.x output as a fixed-width report, a table of ionic steps, and a chart of one
 * history picked from a combo box. Setup from a file parses it with TQEPwout and hands the result
 * to the second Setup, which fills the report and table, builds the list of histories that have
 * values, and plots the first. Changing the combo box replots through Plot, which indexes into
 * m_histories, so that list and the box's entries must stay in the same order.
 */
#include "app/FormQESummary.h"
#include "app/SpectrumChart.h"
#include "model/Message.h"
#include "solvers/QEPwout.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>

namespace {

// Turns each recorded energy text into a number, one per ionic step.
std::vector<double> StepEnergies(const TQEPwout& out)
{
    std::vector<double> values;
    for (const std::string& text : out.slEnergy) values.push_back(TQEPwout::EnergyOf(text));
    return values;
}

// SCF accuracy spans many decades: its logarithm is what shows convergence.
std::vector<double> Log10OfPositive(const std::vector<double>& values)
{
    std::vector<double> logs;
    for (const double v : values)
        if (v > 0) logs.push_back(std::log10(v));
    return logs;
}

QTableWidgetItem* Cell(const std::vector<double>& values, size_t row, int decimals)
{
    // A column shorter than the table leaves its cell blank.
    auto* item = new QTableWidgetItem(row < values.size() ? QString::number(values[row], 'f', decimals) : QString());
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TFormQESummary::TFormQESummary(QWidget* parent)
    : QWidget(parent), m_report(new QPlainTextEdit), m_steps(new QTableWidget), m_quantity(new QComboBox),
      m_chart(new TSpectrumChart)
{
    // The family name alone may not exist; the TypeWriter hint lets Qt fall back to a fixed-width
    // font.
    QFont fixed("Monospace");
    fixed.setStyleHint(QFont::TypeWriter);
    m_report->setFont(fixed);
    m_report->setReadOnly(true);
    m_report->setMaximumHeight(170); // the report is a few lines; the table gets the height
    m_steps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_steps->verticalHeader()->hide();
    auto* left = new QVBoxLayout;
    left->addWidget(m_report);
    left->addWidget(m_steps, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_quantity);
    right->addWidget(m_chart, 1);
    right->addWidget(m_chart->CreateExportButtons("qe_summary"));
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    resize(1200, 650);
    connect(m_quantity, &QComboBox::currentIndexChanged, this, &TFormQESummary::Plot);
}

bool TFormQESummary::Setup(const std::string& file)
{
    TQEPwout out;
    if (!out.Create(file)) {
        // The first parser error is shown when there is one, otherwise a general message.
        ShowMessage((out.m_errors.empty() ? "ERROR: " + file + " is not an output of Quantum ESPRESSO."
                                          : out.m_errors.front() + " in " + file),
                    EMsgType::Error);
        return false;
    }
    Setup(out, file);
    return true;
}

void TFormQESummary::Setup(const TQEPwout& out, const std::string& file)
{
    setWindowTitle(tr("pw.x Summary (%1)").arg(QString::fromStdString(std::filesystem::path(file).filename().string())));
    m_report->setPlainText(QString::fromStdString(out.ShowSummary()));
    FillSteps(out);
    const QString step = tr("Ionic step"), iteration = tr("SCF iteration");
    const std::vector<RHistory> all{
        {tr("Total energy per step"), step, tr("Energy (Ry)"), StepEnergies(out)},
        {tr("Total force per step"), step, tr("Force (Ry/bohr)"), out.m_totalForce},
        {tr("Pressure per step"), step, tr("Pressure (kbar)"), out.m_pressureKbar},
        {tr("Fermi energy per step"), step, tr("Energy (eV)"), out.m_fermiEnergy},
        {tr("Temperature per MD step"), step, tr("Temperature (K)"), out.m_temperature},
        {tr("Total energy per SCF iteration"), iteration, tr("Energy (Ry)"), out.m_totalEnergies},
        {tr("SCF accuracy per iteration"), iteration, tr("log10(accuracy / Ry)"), Log10OfPositive(out.m_scfAccuracy)},
        {tr("Total magnetization per iteration"), iteration, tr("Magnetization (Bohr mag/cell)"), out.m_totalMag},
        {tr("Absolute magnetization per iteration"), iteration, tr("Magnetization (Bohr mag/cell)"), out.m_absMag},
    };
    m_histories.clear();
    // Histories with no values are left out, so the combo box lists only what this output holds,
    // in the order above, and each plotted history has at least one value.
    std::copy_if(all.begin(), all.end(), std::back_inserter(m_histories), [](const RHistory& h) { return !h.values.empty(); });
    // Clearing and refilling the box would fire Plot on each change; the blocker keeps it quiet
    // until the single call below, which passes -1 to leave the chart empty when nothing is left.
    const QSignalBlocker quiet(m_quantity);
    m_quantity->clear();
    for (const RHistory& history : m_histories) m_quantity->addItem(history.name);
    Plot(m_histories.empty() ? -1 : 0);
}

void TFormQESummary::FillSteps(const TQEPwout& out)
{
    const std::vector<double> energies = StepEnergies(out);
    // The table is as long as the longest of energies, forces and pressures; Fermi energies past
    // that length are not listed.
    const size_t rows = std::max({energies.size(), out.m_totalForce.size(), out.m_pressureKbar.size()});
    // clear removes the headers too, so they are set again.
    m_steps->clear();
    m_steps->setColumnCount(5);
    m_steps->setHorizontalHeaderLabels(
        {tr("Step"), tr("Energy (Ry)"), tr("Total force (Ry/bohr)"), tr("Pressure (kbar)"), tr("Fermi energy (eV)")});
    m_steps->setRowCount(static_cast<int>(rows));
    for (size_t row = 0; row < rows; ++row) {
        const int r = static_cast<int>(row);
        m_steps->setItem(r, 0, new QTableWidgetItem(QString::number(row + 1)));
        m_steps->setItem(r, 1, Cell(energies, row, 8));
        m_steps->setItem(r, 2, Cell(out.m_totalForce, row, 6));
        m_steps->setItem(r, 3, Cell(out.m_pressureKbar, row, 2));
        m_steps->setItem(r, 4, Cell(out.m_fermiEnergy, row, 4));
    }
    m_steps->resizeColumnsToContents();
}

void TFormQESummary::Plot(int index)
{
    m_chart->Clear();
    // After clearing, an index outside the list leaves the chart empty.
    if (index < 0 || index >= static_cast<int>(m_histories.size())) return;
    const RHistory& history = m_histories[static_cast<size_t>(index)];
    std::vector<float> x, y;
    for (size_t i = 0; i < history.values.size(); ++i) {
        // Points are numbered from 1, matching the Step column of the table.
        x.push_back(static_cast<float>(i + 1));
        y.push_back(static_cast<float>(history.values[i]));
    }
    m_chart->AddCurve(x, y, history.name);
    const auto [low, high] = std::minmax_element(history.values.begin(), history.values.end());
    // A flat history still gets a visible band around its value.
    const double margin = std::max((*high - *low) * 0.05, std::max(std::abs(*high) * 1e-6, 1e-9));
    // The x axis spans at least 1 to 2, so a single step still has width.
    m_chart->SetAxes(1, std::max<double>(2, static_cast<double>(x.size())), *low - margin, *high + margin, false,
                     history.xTitle, history.yTitle);
    m_chart->SetYTicks(6, "%.6g");
    m_chart->SetTitle(history.name);
}
