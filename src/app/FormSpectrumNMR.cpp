/*
 * Draws an NMR stick spectrum from parallel element and shielding lists. Setup stores the lists
 * and fills the element box with "All" and each element once. Changing the element refills the
 * reference box from the user reference file and redraws. Choosing a reference copies its
 * shielding into the Shielding box, which turns the plot from absolute shieldings into shifts.
 * Redraw asks NmrLines for lines merged within the degeneracy tolerance, with stick height
 * counting the merged nuclei, and writes the computed axis range back into the X min and X max
 * boxes.
 */
#include "app/FormSpectrumNMR.h"
#include "analysis/Spectrum.h"
#include "analysis/SpectrumReference.h"
#include "app/SpectrumChart.h"
#include "jobs/Env.h"
#include "model/Message.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>

#include <algorithm>
#include <filesystem>
#include <set>

TFormSpectrumNMR::TFormSpectrumNMR(QWidget* parent)
    : QWidget(parent), m_chart(new TSpectrumChart), m_element(new QComboBox), m_reference(new QComboBox),
      m_shielding(new QLineEdit), m_tolerance(new QLineEdit("0.05")), m_xMin(new QLineEdit("0")),
      m_xMax(new QLineEdit("1000"))
{
    auto* controls = new QFormLayout;
    controls->addRow(tr("Element"), m_element);
    controls->addRow(tr("Reference"), m_reference);
    controls->addRow(tr("Shielding"), m_shielding);
    controls->addRow(tr("Degeneracy Tolerance"), m_tolerance);
    controls->addRow(tr("X min"), m_xMin);
    controls->addRow(tr("X max"), m_xMax);
    controls->addRow(m_chart->CreateExportButtons("nmr"));
    auto* panel = new QWidget;
    panel->setLayout(controls);
    panel->setMaximumWidth(420);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(m_chart, 1);
    resize(1000, 600);
    connect(m_element, &QComboBox::currentTextChanged, this, [this] {
        FillReferences();
        Redraw();
    });
    // The file is reread on each change. Item k maps to refs[k - 1] because item 0 is the blank
    // entry, and 4 decimals are kept although the list shows 3.
    connect(m_reference, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto refs = ReadNmrReferences(TEnv::GetUserPrefPath(), m_element->currentText().toStdString());
        if (index > 0 && index <= static_cast<int>(refs.size()))
            m_shielding->setText(QString::number(refs[static_cast<size_t>(index - 1)].shielding, 'f', 4));
        else if (index == 0) m_shielding->clear();
        Redraw();
    });
    for (QLineEdit* edit : {m_shielding, m_tolerance}) connect(edit, &QLineEdit::editingFinished, this, &TFormSpectrumNMR::Redraw);
}

bool TFormSpectrumNMR::Setup(const std::string& fileName, const std::vector<std::string>& elements,
                             const std::vector<double>& shieldings)
{
    if (shieldings.empty()) {
        ShowMessage("not available!", EMsgType::Error);
        return false;
    }
    m_elements = elements;
    m_shieldings = shieldings;
    setWindowTitle(QString::fromStdString("NMR (" + std::filesystem::path(fileName).filename().string() + ")"));
    // Blocked so that refilling the element box does not call FillReferences and Redraw once per
    // item; both run once below.
    const QSignalBlocker block(m_element);
    m_element->clear();
    m_element->addItem("All");
    std::set<std::string> seen;
    // Only indices present in both lists count, and the set keeps the first-seen order of the
    // elements while dropping repeats.
    for (size_t i = 0; i < elements.size() && i < shieldings.size(); ++i)
        if (seen.insert(elements[i]).second) m_element->addItem(QString::fromStdString(elements[i]));
    FillReferences();
    Redraw();
    return true;
}

void TFormSpectrumNMR::FillReferences()
{
    const QSignalBlocker block(m_reference);
    m_reference->clear();
    m_reference->addItem("");
    // "All" mixes elements, so it gets only the blank entry and no reference list.
    if (m_element->currentText() == "All") return;
    for (const RNmrReference& r : ReadNmrReferences(TEnv::GetUserPrefPath(), m_element->currentText().toStdString()))
        m_reference->addItem(QString::number(r.shielding, 'f', 3) + "  " + QString::fromStdString(r.description));
}

void TFormSpectrumNMR::Redraw()
{
    m_chart->Clear();
    bool ok = false;
    // A blank or unparsable shielding gives no reference, and the lines stay absolute shieldings.
    const double reference = m_shielding->text().toDouble(&ok);
    const std::optional<double> ref = ok ? std::optional<double>(reference) : std::nullopt;
    const auto lines = NmrLines(m_elements, m_shieldings, m_element->currentText().toStdString(), ref,
                                m_tolerance->text().toDouble());
    if (lines.empty()) return;
    std::vector<RSpectrumLine> sticks;
    double low = lines.front().value, high = low;
    // Starting at 1 keeps the y range at least 0 to 2 even when every line has height 1 or less.
    int tallest = 1;
    for (const RNmrLine& l : lines) {
        sticks.push_back({l.value, static_cast<double>(l.height)});
        low = std::min(low, l.value);
        high = std::max(high, l.value);
        tallest = std::max(tallest, l.height);
    }
    const RNmrAxis axis = NmrAxis(low, high);
    // The X boxes display the range chosen by NmrAxis rather than set it.
    m_xMin->setText(QString::number(axis.min, 'f', 1));
    m_xMax->setText(QString::number(axis.max, 'f', 1));
    m_chart->AddSticks(sticks, 0, ref ? tr("Shift") : tr("Shielding"));
    // Chemical shifts read right to left, as on a spectrometer.
    m_chart->SetAxes(axis.min, axis.max, 0, tallest + 1, true, ref ? "Shift(ppm)" : "Shielding(ppm)",
                     tr("Degeneracy"));
    // Labels are printed as whole numbers, since heights are counts of nuclei.
    m_chart->SetYTicks(tallest + 2, "%.0f");
}
