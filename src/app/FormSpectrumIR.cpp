/*
 * Draws vibrational spectra for one TQMProp copy: the IR curve and at most one second kind (Raman,
 * VCD rotational strength or depolarisation), each Lorentzian-broadened from scaled mode
 * frequencies and shown in cm⁻¹, eV or nm. Every control change calls Redraw, which clears the
 * chart and rebuilds all curves and sticks from the stored properties and current settings.
 * Clicking the chart picks the nearest mode and announces it through ModeSelected and ModeShown.
 * The Vector and Animation buttons resend that selection, and hiding the window sends mode -1.
 */
#include "app/FormSpectrumIR.h"
#include "analysis/SpectrumReference.h"
#include "app/FormTextEditor.h"
#include "app/SpectrumChart.h"
#include "jobs/Env.h"
#include "model/Message.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// Maps the second combo's texts to intensity kinds. The blank first entry matches none, so only IR
// is drawn.
const std::pair<const char*, EVibIntensity> kSecondKinds[] = {
    {"Raman", VIB_RAMAN}, {"VCD Rot", VIB_ROT_STR}, {"Depol(P)", VIB_DEPOLAR_P}, {"Depol(U)", VIB_DEPOLAR_U}};

} // namespace

TFormSpectrumIR::TFormSpectrumIR(QWidget* parent)
    : QWidget(parent), m_chart(new TSpectrumChart), m_ir(new QCheckBox(tr("IR"))), m_second(new QComboBox),
      m_scaling(new QComboBox), m_width(new QLineEdit("20")), m_xMin(new QLineEdit("0")),
      m_xMax(new QLineEdit("4200")), m_unit(new QComboBox), m_interval(new QComboBox),
      m_xReverse(new QCheckBox(tr("Reverse"))), m_yScale(new QLineEdit("0.5")), m_yReverse(new QCheckBox(tr("Reverse"))),
      m_peak(new QLabel), m_magnitude(new QLineEdit("1"))
{
    m_ir->setChecked(true);
    m_second->addItems({"", "Raman", "VCD Rot", "Depol(P)", "Depol(U)"});
    m_scaling->setEditable(true);
    // Filled before the signals are connected below, so building the list triggers no Redraw.
    FillScalings();
    m_unit->addItems({"1/cm", "eV", "nm"});
    m_interval->addItems({"Equal", "Two-step"});
    m_xReverse->setChecked(true);
    m_yReverse->setChecked(true);

    auto* controls = new QFormLayout;
    controls->addRow(m_ir, m_second);
    auto* editScaling = new QPushButton(tr("Edit"));
    auto* scalingRow = new QHBoxLayout;
    scalingRow->addWidget(m_scaling, 1);
    scalingRow->addWidget(editScaling);
    controls->addRow(tr("Freq. Scaling"), scalingRow);
    controls->addRow(tr("Broadening"), m_width);
    controls->addRow(tr("X min"), m_xMin);
    controls->addRow(tr("X max"), m_xMax);
    controls->addRow(tr("X unit"), m_unit);
    controls->addRow(tr("X interval"), m_interval);
    controls->addRow(QString(), m_xReverse);
    controls->addRow(tr("Y Scale"), m_yScale);
    controls->addRow(QString(), m_yReverse);
    controls->addRow(tr("Peak"), m_peak);
    auto* vector = new QPushButton(tr("Vector"));
    auto* animation = new QPushButton(tr("Animation"));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_magnitude);
    modeRow->addWidget(vector);
    modeRow->addWidget(animation);
    controls->addRow(tr("Magnitude"), modeRow);
    controls->addRow(m_chart->CreateExportButtons("spectrum"));
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(m_chart, 1);
    resize(1000, 600);

    // Line edits redraw only on editingFinished, so a half-typed number is not plotted.
    for (QLineEdit* edit : {m_width, m_xMin, m_xMax, m_yScale}) connect(edit, &QLineEdit::editingFinished, this, &TFormSpectrumIR::Redraw);
    for (QComboBox* combo : {m_second, m_scaling, m_unit, m_interval})
        connect(combo, &QComboBox::currentTextChanged, this, &TFormSpectrumIR::Redraw);
    for (QCheckBox* box : {m_ir, m_xReverse, m_yReverse}) connect(box, &QCheckBox::toggled, this, &TFormSpectrumIR::Redraw);
    connect(m_chart, &TSpectrumChart::Clicked, this, &TFormSpectrumIR::SelectNear);
    connect(editScaling, &QPushButton::clicked, this, &TFormSpectrumIR::EditScalingC);
    connect(vector, &QPushButton::clicked, this, &TFormSpectrumIR::VectorC);
    connect(animation, &QPushButton::clicked, this, &TFormSpectrumIR::AnimationC);
}

bool TFormSpectrumIR::Setup(const TQMProp& prop, const std::string& fileName)
{
    if (!prop.HasVibrations()) {
        ShowMessage("IR/Raman data not found.", EMsgType::Error);
        return false;
    }
    m_prop = prop;
    // A new property set has its own mode list, so any old selection is dropped.
    m_selected = -1;
    m_peak->clear();
    setWindowTitle(QString::fromStdString(IrWindowTitle(prop, std::filesystem::path(fileName).filename().string())));
    Redraw();
    return true;
}

void TFormSpectrumIR::FillScalings()
{
    // The blocker keeps clear() and addItem() from firing Redraw once per entry.
    const QSignalBlocker block(m_scaling);
    const QString current = m_scaling->currentText();
    m_scaling->clear();
    m_scaling->addItem("1.000");
    for (const RIrScale& s : ReadIrScales(TEnv::GetUserPrefPath()))
        m_scaling->addItem(QString::number(s.factor, 'f', 3) + "  " + QString::fromStdString(s.label));
    // The box is editable, so a typed factor not in the file survives the reload.
    if (!current.isEmpty()) m_scaling->setCurrentText(current);
}

void TFormSpectrumIR::EditScalingC()
{
    const std::string folder = TEnv::GetUserPrefPath();
    // Makes sure the file exists before the editor opens it.
    EnsureIrScaleFile(folder);
    TFormTextEditor editor(folder + kIrScaleFile, this);
    // The list is reread only when the editor was accepted.
    if (editor.exec() == QDialog::Accepted) FillScalings();
}

double TFormSpectrumIR::Magnitude() const { return NumberIn(m_magnitude, 1.0); }

void TFormSpectrumIR::VectorC()
{
    if (m_selected < 0) {
        ShowMessage("Click Peak!", EMsgType::Information);
        return;
    }
    emit ModeShown(m_selected, Magnitude(), false);
}

void TFormSpectrumIR::AnimationC()
{
    if (m_selected < 0) {
        ShowMessage("Click Peak!", EMsgType::Information);
        return;
    }
    emit ModeShown(m_selected, Magnitude(), true);
}

void TFormSpectrumIR::hideEvent(QHideEvent* event)
{
    // Mode -1 tells listeners to stop showing displacements when the window is hidden or closed.
    emit ModeShown(-1, 0, false);
    QWidget::hideEvent(event);
}

double TFormSpectrumIR::Scale() const
{
    bool ok = false;
    const double s = m_scaling->currentText().section(' ', 0, 0).toDouble(&ok);
    // Unparsable or non-positive text falls back to 1.0, leaving the frequencies unscaled.
    return ok && s > 0 ? s : 1.0;
}

double TFormSpectrumIR::ToAxis(double wavenumber) const
{
    switch (m_unit->currentIndex()) {
    // Unit index 1 is eV: 1613 cm⁻¹ / 8065 gives 0.2.
    case 1: return wavenumber / 8065;
    // Unit index 2 is nm: 2000 cm⁻¹ becomes 1e7 / 2000 = 5000 nm. A zero or negative wavenumber
    // maps to 0 to avoid dividing by it.
    case 2: return wavenumber > 0 ? 1e7 / wavenumber : 0;
    // The two-step interval applies only to the cm⁻¹ axis.
    default: return m_interval->currentIndex() == 1 ? TwoStepX(wavenumber) : wavenumber;
    }
}

void TFormSpectrumIR::Redraw()
{
    m_chart->Clear();
    const double scale = Scale();
    const double width = NumberIn(m_width, 20);
    const double xMin = NumberIn(m_xMin, 0), xMax = NumberIn(m_xMax, 4200);
    const double yScale = NumberIn(m_yScale, 0.5);
    const bool down = m_yReverse->isChecked();
    std::vector<EVibIntensity> kinds;
    if (m_ir->isChecked()) kinds.push_back(VIB_IR);
    for (const auto& [name, kind] : kSecondKinds)
        if (m_second->currentText() == name) kinds.push_back(kind);
    for (const EVibIntensity kind : kinds) {
        const auto lines = VibrationalLines(m_prop, kind, scale);
        if (lines.empty()) continue;
        // VCD rotational strengths can be negative, so that kind is normalised over its full span
        // and drawn around 0.5.
        const bool signedKind = kind == VIB_ROT_STR;
        double top = 0, bottom = 0;
        for (const RSpectrumLine& l : lines) {
            top = std::max(top, l.intensity);
            bottom = std::min(bottom, l.intensity);
        }
        // Signed example: top 30, bottom -10 gives norm 40, and with yScale 0.5 the line of 30
        // sits at 0.5 + 0.375 = 0.875. Unsigned example: the strongest line reaches yScale, or 1 -
        // yScale when reversed.
        const double norm = signedKind ? top - bottom : top;
        // All-zero intensities give norm 0 and the kind is skipped, which avoids a division by
        // zero.
        if (norm <= 0) continue;
        // Normalised to the strongest line; transmittance style when reversed.
        const auto place = [&](double v) {
            const double value = v / norm * yScale;
            if (signedKind) return 0.5 + value;
            return down ? 1 - value : value;
        };
        // The curve is computed in cm⁻¹ between the smaller and larger limit, so swapped X min and
        // X max still work. Conversion to the display unit follows.
        RCurve curve = LorentzianCurve(lines, std::min(xMin, xMax), std::max(xMin, xMax), width);
        for (float& x : curve.x) x = static_cast<float>(ToAxis(x));
        for (float& y : curve.y) y = static_cast<float>(place(y));
        const QString name = kind == VIB_IR ? "IR" : m_second->currentText();
        if (!curve.x.empty()) m_chart->AddCurve(curve.x, curve.y, name);
        std::vector<RSpectrumLine> sticks;
        // Sticks are given as heights above this baseline: 0.5 for signed kinds, 1 for reversed
        // (hanging) lines, 0 otherwise.
        const double base = signedKind ? 0.5 : down ? 1 : 0;
        for (const RSpectrumLine& l : lines) sticks.push_back({ToAxis(l.x), place(l.intensity) - base});
        m_chart->AddSticks(sticks, base, name + " " + tr("lines"));
    }
    const double a = ToAxis(xMin), b = ToAxis(xMax);
    const QString unit = m_unit->currentText();
    // Nanometres run opposite to wavenumbers, so for nm the Reverse box's meaning is inverted to
    // keep the same visual direction.
    m_chart->SetAxes(a, b, 0, 1, m_xReverse->isChecked() == (m_unit->currentIndex() != 2), unit, tr("Intensity"));
}

void TFormSpectrumIR::SelectNear(double x)
{
    int best = -1;
    double distance = 0;
    for (size_t k = 0; k < m_prop.m_modes.size(); ++k) {
        // The click position is in display units, so each mode's scaled frequency is converted the
        // same way before comparing.
        const double d = std::abs(ToAxis(Scale() * m_prop.m_modes[k].freq) - x);
        // Strict < keeps the first of equally near modes. With no modes best stays -1 and nothing
        // changes.
        if (best < 0 || d < distance) {
            best = static_cast<int>(k);
            distance = d;
        }
    }
    if (best < 0) return;
    m_selected = best;
    const EXUnit unit = m_unit->currentIndex() == 1 ? EXUnit::ElectronVolt
                        : m_unit->currentIndex() == 2 ? EXUnit::Nanometre
                                                      : EXUnit::Wavenumber;
    m_peak->setText(QString("%1: %2 %3")
                        .arg(best + 1)
                        .arg(QString::fromStdString(PeakPositionText(m_prop.m_modes[static_cast<size_t>(best)].freq,
                                                                     Scale(), unit)))
                        .arg(m_unit->currentText()));
    emit ModeSelected(best);
    // A click both selects the mode and starts its animation at the current magnitude.
    emit ModeShown(best, Magnitude(), true);
}
