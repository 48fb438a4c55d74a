/*
 * The UV-Vis window keeps its own copy of the excitation data. Setup fills the peak list and the Y
 * max edit from that copy, then draws. Redraw rebuilds the whole chart from the copy and the
 * current edit texts, and it runs again whenever any edit finishes. Picking a row in the peak list
 * shows that excitation's transition text below the list.
 */
#include "app/FormSpectrumUV.h"
#include "analysis/Spectrum.h"
#include "app/SpectrumChart.h"
#include "model/Message.h"

#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include <filesystem>

// Each edit starts with the same number that Redraw passes to NumberIn as its second argument: 20,
// 100, 300 and 10. Y max starts empty until Setup fills it.
TFormSpectrumUV::TFormSpectrumUV(QWidget* parent)
    : QWidget(parent), m_chart(new TSpectrumChart), m_width(new QLineEdit("20")), m_xMin(new QLineEdit("100")),
      m_xMax(new QLineEdit("300")), m_yMax(new QLineEdit), m_states(new QLineEdit("10")), m_peaks(new QListWidget),
      m_transitions(new QPlainTextEdit)
{
    // Qt uses the TypeWriter style hint to find a fixed-pitch font when no family named
    // "Monospace" is installed.
    QFont fixed("Monospace");
    fixed.setStyleHint(QFont::TypeWriter);
    m_peaks->setFont(fixed);
    m_transitions->setFont(fixed);
    m_transitions->setReadOnly(true);
    auto* controls = new QFormLayout;
    controls->addRow(tr("Broadening"), m_width);
    controls->addRow(tr("X min"), m_xMin);
    controls->addRow(tr("X max"), m_xMax);
    controls->addRow(tr("Y max"), m_yMax);
    controls->addRow(tr("Peaks"), m_states);
    controls->addRow(m_peaks);
    controls->addRow(m_transitions);
    controls->addRow(m_chart->CreateExportButtons("uvvis"));
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_chart, 1);
    resize(1000, 600);
    // editingFinished fires on Return or loss of focus, so the chart is not redrawn on every
    // keystroke.
    for (QLineEdit* edit : {m_width, m_xMin, m_xMax, m_yMax, m_states})
        connect(edit, &QLineEdit::editingFinished, this, &TFormSpectrumUV::Redraw);
    // The bounds check also covers the -1 row that QListWidget reports when the list is cleared or
    // has no current item.
    connect(m_peaks, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row 0 is the header.
        if (row >= 1 && row <= static_cast<int>(m_prop.m_excitations.size()))
            m_transitions->setPlainText(QString::fromStdString(m_prop.m_excitations[static_cast<size_t>(row - 1)].transitions));
    });
}

bool TFormSpectrumUV::Setup(const std::string& fileName, const TQMProp& prop)
{
    // The window's earlier data stays as it was when the new store has no excited states.
    if (prop.m_excitations.empty()) {
        ShowMessage("not available!", EMsgType::Error);
        return false;
    }
    m_prop = prop;
    setWindowTitle(QString::fromStdString("UV-Vis Spectrum (" + std::filesystem::path(fileName).filename().string() + ")"));
    // Only X max is reset here. X min, the broadening and the peak count keep whatever the user
    // typed.
    m_xMax->setText("300");
    m_yMax->setText(QString::number(UvVisAutoYMax(prop.m_excitations)));
    m_peaks->clear();
    for (const std::string& line : UvVisPeakList(prop.m_excitations)) m_peaks->addItem(QString::fromStdString(line));
    // The peak list was just rebuilt with no row selected, so any old transition text would belong
    // to no row.
    m_transitions->clear();
    Redraw();
    return true;
}

void TFormSpectrumUV::Redraw()
{
    // The chart is cleared and rebuilt in full each time, so repeated calls never stack curves.
    m_chart->Clear();
    const double xMin = NumberIn(m_xMin, 100), xMax = NumberIn(m_xMax, 300);
    // The Peaks edit's value is truncated to an int and passed as the count, for example 10 for
    // "10".
    const auto lines = ExcitationLines(m_prop.m_excitations, static_cast<int>(NumberIn(m_states, 10)));
    const RCurve curve = GaussianCurve(lines, xMin, xMax, NumberIn(m_width, 20));
    // An empty curve is skipped, but the sticks are still added and the axes still set.
    if (!curve.x.empty()) m_chart->AddCurve(curve.x, curve.y, tr("Absorbance"));
    m_chart->AddSticks(lines, 0, tr("Oscillator strength"));
    // The Y axis always starts at 0. An empty or unreadable Y max gives NumberIn's fallback of 2.
    m_chart->SetAxes(xMin, xMax, 0, NumberIn(m_yMax, 2), false, tr("Wavelength (nm)"), tr("f"));
}
