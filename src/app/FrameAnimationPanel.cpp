/*
 * Drives the frame sequence of a TAnimationModel from a Qt panel. The list, slider, plot and play
 * timer all pick a frame through ShowFrame, which loads it into the shared TMainModel and then
 * calls Follow to move every control onto it. Follow and RefreshList set m_following while they
 * move the list or slider, so the change signals those moves emit do not load the frame a second
 * time. Commands that reshape the sequence end in SequenceChanged, which pauses, clamps the
 * current index and rebuilds list, slider and plot. The chart is built the first time a non-empty
 * sequence arrives.
 */
#include "app/FrameAnimationPanel.h"
#include "animation/AnimationExport.h"
#include "animation/TrajReaders.h"
#include "app/Startup.h"
#include "model/Message.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QScatterSeries>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// These are the filters for one-file-per-frame export; Export all offers the same list with XTC
// added.
const QString kFrameFiles = QObject::tr("XYZ File (*.xyz);;SDF File (*.sdf);;Zelvane Model File (*.zvm);;"
                                        "Animated gro File (*.gro)");
// One file holds every frame: also a trajectory format.
const QString kAllFramesFiles = kFrameFiles + QObject::tr(";;GROMACS XTC Trajectory (*.xtc)");

} // namespace

TFrameAnimationPanel::TFrameAnimationPanel(TAnimationModel& anim, TMainModel& model,
                                           std::function<void(bool)> shown, QWidget* parent)
    : QWidget(parent), m_anim(anim), m_model(model), m_shown(std::move(shown)), m_list(new QListWidget(this)),
      m_slider(new QSlider(Qt::Horizontal, this)), m_loop(new QCheckBox(tr("Loop"), this)),
      m_speed(new QSpinBox(this)), m_play(nullptr), m_timer(new QTimer(this)), m_frameLabel(new QLabel(this))
{
    setObjectName("AnimationPanel");
    m_list->setObjectName("FrameList");
    m_slider->setObjectName("FrameSlider");
    m_loop->setChecked(true);
    m_speed->setRange(1, 60);
    m_speed->setValue(10);
    m_speed->setSuffix(tr(" frames/s"));
    m_speed->setToolTip(tr("Playing speed"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(Button("|<", tr("First frame"), [this] { First(); }));
    controls->addWidget(Button("<", tr("Previous frame"), [this] { Previous(); }));
    m_play = Button(tr("Play"), tr("Play / pause"), [this] { IsPlaying() ? Pause() : Play(); });
    controls->addWidget(m_play);
    controls->addWidget(Button(">", tr("Next frame"), [this] { Next(); }));
    controls->addWidget(Button(">|", tr("Last frame"), [this] { Last(); }));
    controls->addWidget(m_loop);
    controls->addWidget(m_speed);
    controls->addWidget(m_frameLabel, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addWidget(CreateCommands());
    auto* right = new QVBoxLayout;
    right->addLayout(controls);
    right->addWidget(m_slider);
    m_plotArea = new QVBoxLayout;
    right->addLayout(m_plotArea, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 3);

    // A list click loads a frame. Row -1, which the list reports while it is cleared, and moves
    // made by the program are ignored.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_following && row >= 0) ShowFrame(row);
    });
    // The slider's value is the 0-based frame index, so it goes straight to ShowFrame unless the
    // program moved it.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_following) ShowFrame(value);
    });
    // The interval is whole milliseconds per frame: 10 frames/s gives 100 ms and 60 gives 16 ms.
    // The spin box minimum of 1 keeps the divisor from being zero.
    connect(m_speed, &QSpinBox::valueChanged, this, [this](int fps) { m_timer->setInterval(1000 / fps); });
    // The first interval is set here because setValue(10) above ran before the connection existed.
    m_timer->setInterval(1000 / m_speed->value());
    connect(m_timer, &QTimer::timeout, this, &TFrameAnimationPanel::Tick);
}

void TFrameAnimationPanel::CreatePlot()
{
    // Made when first needed: a window that never shows frames loads no chart
    // text, which the chart library would otherwise free after the display is gone.
    m_chart = new QChart;
    m_chartView = new QChartView(m_chart, this);
    m_series = new QLineSeries;
    m_marker = new QScatterSeries;
    m_chart->addSeries(m_series);
    m_chart->addSeries(m_marker);
    m_chart->legend()->hide();
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    m_marker->setMarkerSize(9);
    m_marker->setColor(Qt::red);
    auto* axisX = new QValueAxis;
    auto* axisY = new QValueAxis;
    axisX->setTitleText(tr("Frame"));
    axisX->setLabelFormat("%d");
    m_chart->addAxis(axisX, Qt::AlignBottom);
    m_chart->addAxis(axisY, Qt::AlignLeft);
    // The line and the marker share both axes, so the red marker sits on the line at the current
    // frame.
    for (QAbstractSeries* s : {static_cast<QAbstractSeries*>(m_series), static_cast<QAbstractSeries*>(m_marker)}) {
        s->attachAxis(axisX);
        s->attachAxis(axisY);
    }
    m_chartView->setRenderHint(QPainter::Antialiasing);
    m_chartView->setMinimumHeight(140);
    // A click on either series reports a point in chart coordinates, which PlotClicked rounds to a
    // frame.
    connect(m_series, &QLineSeries::clicked, this, &TFrameAnimationPanel::PlotClicked);
    connect(m_marker, &QScatterSeries::clicked, this, &TFrameAnimationPanel::PlotClicked);

    // The chart fills the layout slot reserved below the slider in the constructor.
    m_plotArea->addWidget(m_chartView);
}

QPushButton* TFrameAnimationPanel::Button(const QString& text, const QString& tip, const std::function<void()>& action)
{
    auto* button = new QPushButton(text, this);
    button->setToolTip(tip);
    // Auto-default is off so that pressing Enter does not press these buttons when the panel sits
    // inside a dialog.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

QWidget* TFrameAnimationPanel::CreateCommands()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Button(tr("Invert"), tr("Reverse the order of the frames"), [this] { InvertC(); }), 0, 0);
    grid->addWidget(Button(tr("Thin..."), tr("Keep every n-th frame"), [this] {
                        bool ok = false;
                        // n may run from 2 up to one less than the frame count, never below 2.
                        // With 10 frames that is 2 to 9, starting at 2.
                        const int n = QInputDialog::getInt(this, tr("Thin"), tr("Keep every n-th frame, n ="), 2, 2,
                                                           std::max(2, m_anim.GetNframe() - 1), 1, &ok);
                        if (ok) ThinC(n);
                    }),
                    0, 1);
    grid->addWidget(Button(tr("Merge..."), tr("Append the frames of another trajectory"), [this] {
                        // A cancelled file dialog returns an empty name, which skips the command;
                        // the other dialogs below work the same way.
                        const QString file = QFileDialog::getOpenFileName(this, tr("Merge"));
                        if (!file.isEmpty()) MergeC(file.toStdString());
                    }),
                    1, 0);
    grid->addWidget(Button(tr("Interpolate..."), tr("Selected atoms between two frames"), [this] {
                        bool ok = false;
                        // The default position is halfway past the current frame, for example 3.5
                        // when frame 3 is shown. It is limited to 0 through the last index, with 3
                        // decimals.
                        const double t = QInputDialog::getDouble(this, tr("Interpolate"), tr("Frame position (0-based):"),
                                                                 m_anim.m_iFrame + 0.5, 0,
                                                                 std::max(0, m_anim.GetNframe() - 1), 3, &ok);
                        if (ok) InterpolateC(t);
                    }),
                    1, 1);
    grid->addWidget(Button(tr("Export all..."), tr("All frames as one multi-frame file"), [this] {
                        const QString file =
                            QFileDialog::getSaveFileName(this, tr("Export all frames"), {}, kAllFramesFiles);
                        if (!file.isEmpty()) ExportAllC(file.toStdString());
                    }),
                    2, 0);
    grid->addWidget(Button(tr("Export each..."), tr("One file per frame"), [this] {
                        const QString file = QFileDialog::getSaveFileName(this, tr("Export each frame"), {}, kFrameFiles);
                        if (!file.isEmpty()) ExportEachC(file.toStdString());
                    }),
                    2, 1);
    grid->addWidget(Button(tr("Save current frame..."), tr("The shown frame as a structure file"), [this] {
                        const QString file = QFileDialog::getSaveFileName(this, tr("Save current frame"));
                        if (!file.isEmpty()) SaveCurrentC(file.toStdString());
                    }),
                    3, 0, 1, 2);
    grid->addWidget(Button(tr("MSD..."), tr("Mean square displacement in the MD analysis tool"),
                           [this] { AskMdAnalysis(EMdAnalysis::MSD); }),
                    4, 0);
    grid->addWidget(Button(tr("RDF..."), tr("Radial distribution function in the MD analysis tool"),
                           [this] { AskMdAnalysis(EMdAnalysis::RDF); }),
                    4, 1);
    grid->addWidget(Button(tr("Displacement..."), tr("Displacement of the selected atoms in the MD analysis tool"),
                           [this] { AskMdAnalysis(EMdAnalysis::Displacement); }),
                    5, 0, 1, 2);
    return box;
}

void TFrameAnimationPanel::SequenceChanged()
{
    // Playing stops before the controls are rebuilt for a sequence whose length may have changed.
    Pause();
    // An empty sequence only clears the list and returns before any chart is built.
    if (m_anim.GetNframe() == 0) {
        m_list->clear();
        return;
    }
    if (!m_chart) CreatePlot();
    // The kept index is clamped into the new range: if the sequence shrinks to 5 frames, an index
    // of 7 becomes 4.
    m_anim.m_iFrame = std::clamp(m_anim.m_iFrame, 0, std::max(0, m_anim.GetNframe() - 1));
    // Narrowing the slider's range can move its value and emit valueChanged; m_following keeps
    // that from loading a frame.
    m_following = true;
    m_slider->setRange(0, std::max(0, m_anim.GetNframe() - 1));
    m_following = false;
    RefreshList();
    RefreshPlot();
    Follow();
}

void TFrameAnimationPanel::ShowFrame(int i)
{
    if (m_anim.GetNframe() == 0) return;
    // Out-of-range requests are clamped, so Previous on frame 0 reloads frame 0 and Next on the
    // last frame reloads the last.
    i = std::clamp(i, 0, m_anim.GetNframe() - 1);
    bool zoom = false;
    // The load goes from the current frame to i. On failure, playing stops and the controls stay
    // on the old frame.
    if (!m_anim.UpdateFrameAndLoad(m_anim.m_iFrame, i, m_model, zoom, false)) {
        Pause();
        return;
    }
    // m_shown receives the zoom flag exactly as UpdateFrameAndLoad left it.
    m_shown(zoom);
    Follow();
}

void TFrameAnimationPanel::Previous() { ShowFrame(m_anim.m_iFrame - 1); }

void TFrameAnimationPanel::Next() { ShowFrame(m_anim.m_iFrame + 1); }

void TFrameAnimationPanel::Play()
{
    // A sequence of one frame, or none, has nothing to play.
    if (m_anim.GetNframe() < 2) return;
    // Without Loop, playing from the last frame would stop on the first tick, so it restarts from
    // frame 0. With Loop checked, the next tick wraps by itself.
    if (m_anim.m_iFrame >= m_anim.GetNframe() - 1 && !m_loop->isChecked()) First();
    m_timer->start();
    m_play->setText(tr("Pause"));
}

void TFrameAnimationPanel::Pause()
{
    const bool wasPlaying = m_timer->isActive();
    m_timer->stop();
    // m_play is null in the initializer list until the constructor builds the Play button.
    if (m_play) m_play->setText(tr("Play"));
    // m_shown is called only when the timer was running, so pausing an idle panel leaves the view
    // alone.
    if (wasPlaying) m_shown(false); // what waited for the playing to stop
}

bool TFrameAnimationPanel::IsPlaying() const { return m_timer->isActive(); }

void TFrameAnimationPanel::Tick()
{
    const int last = m_anim.GetNframe() - 1;
    // Each tick advances one frame. At the last frame it wraps to 0 when Loop is checked,
    // otherwise it stops: with 4 frames the ticks show 1, 2, 3, then 0 or a pause.
    if (m_anim.m_iFrame < last) return Next();
    if (m_loop->isChecked()) return First();
    Pause();
}

void TFrameAnimationPanel::PlotClicked(const QPointF& point)
{
    // x is rounded to the nearest index, so a click at 2.6 shows frame 3 (0-based); ShowFrame
    // clamps anything outside the range.
    ShowFrame(static_cast<int>(std::lround(point.x())));
}

void TFrameAnimationPanel::RefreshList()
{
    // Clearing and refilling the list changes its current row, so m_following keeps those signals
    // from loading frames.
    m_following = true;
    m_list->clear();
    QStringList rows;
    rows.reserve(m_anim.GetNframe());
    for (int i = 0; i < m_anim.GetNframe(); ++i)
        rows << QString("%1: %2").arg(i + 1).arg(QString::fromStdString(m_anim.GetValue(i)));
    m_list->addItems(rows);
    m_following = false;
}

void TFrameAnimationPanel::RefreshPlot()
{
    QList<QPointF> points;
    points.reserve(m_anim.GetNframe());
    double low = 0, high = 1;
    for (int i = 0; i < m_anim.GetNframe(); ++i) {
        const double y = m_anim.GetPlotValue(i);
        points.append({static_cast<double>(i), y});
        // The bounds take the first frame's value outright and widen from there, so the starting 0
        // and 1 never enter the range.
        low = i == 0 ? y : std::min(low, y);
        high = i == 0 ? y : std::max(high, y);
    }
    m_series->replace(points);
    // Each side gets 5% padding: values from 10 to 30 give pad 1 and an axis from 9 to 31. Equal
    // values get ±0.5, so the range is never empty.
    const double pad = high > low ? 0.05 * (high - low) : 0.5;
    // The x axis runs from 0 to the last index, but at least to 1, so a single frame still has a
    // width.
    m_chart->axes(Qt::Horizontal).front()->setRange(0, std::max(1, m_anim.GetNframe() - 1));
    m_chart->axes(Qt::Vertical).front()->setRange(low - pad, high + pad);
    // The title reads "Time (ps)" when frame 0 reports a time of 0 or more, and "Value" otherwise.
    const bool times = m_anim.GetTimePs(0) >= 0 && m_anim.GetNframe() > 0;
    m_chart->axes(Qt::Vertical).front()->setTitleText(times ? tr("Time (ps)") : tr("Value"));
}

void TFrameAnimationPanel::Follow()
{
    const int i = m_anim.m_iFrame;
    m_following = true;
    m_slider->setValue(i);
    // The row is set only when it differs, which avoids a needless change signal.
    if (m_list->currentRow() != i) m_list->setCurrentRow(i);
    m_following = false;
    // The marker moves only once the chart exists and i names a frame.
    if (m_marker && i < m_anim.GetNframe()) m_marker->replace(QList<QPointF>{{static_cast<double>(i), m_anim.GetPlotValue(i)}});
    // The label counts from 1: index 4 of 10 frames reads "Frame 5 of 10".
    m_frameLabel->setText(tr("Frame %1 of %2").arg(i + 1).arg(m_anim.GetNframe()));
}

void TFrameAnimationPanel::ReportError(const std::string& error)
{
    // Empty error text shows nothing, so callers pass whatever error text the failed call left.
    if (!error.empty()) ShowMessage(error, EMsgType::Error);
}

void TFrameAnimationPanel::InvertC()
{
    m_anim.Invert();
    // Mirroring the index keeps the same frame shown: with 10 frames, index 2 becomes 7.
    m_anim.m_iFrame = m_anim.GetNframe() - 1 - m_anim.m_iFrame; // the shown frame stays shown
    SequenceChanged();
}

void TFrameAnimationPanel::ThinC(int nSkip)
{
    // When SkipFrames refuses, the sequence and the shown frame stay as they were.
    if (!m_anim.SkipFrames(nSkip)) return;
    m_anim.m_iFrame = 0;
    bool zoom = false;
    // Frame 0 of the thinned sequence is loaded and shown before SequenceChanged rebuilds the
    // controls.
    m_anim.UpdateFrameAndLoad(-1, 0, m_model, zoom, true);
    m_shown(zoom);
    SequenceChanged();
}

bool TFrameAnimationPanel::MergeC(const std::string& file)
{
    TTraj traj;
    const RTrajReadEnd end = ReadTrajectory(file, traj);
    // A failed read reports its error and leaves the sequence untouched. A warning is shown, but
    // the merge still goes on.
    if (!end.Ok()) {
        ReportError(end.error);
        return false;
    }
    if (!end.warning.empty()) ShowMessage(end.warning, EMsgType::Warning);
    TAnimationModel other;
    std::vector<std::string> values;
    // Merged frames are labelled by number, continuing the current count: 5 frames plus 3 merged
    // gives "6", "7", "8".
    for (int i = 0; i < traj.GetNframe(); ++i) values.push_back(std::to_string(m_anim.GetNframe() + i + 1));
    other.SetTrajectory(TrajectoryKind(file), m_model, std::move(traj), std::move(values));
    // When Merge refuses, nothing is refreshed and false is returned.
    if (!m_anim.Merge(other)) return false;
    SequenceChanged();
    return true;
}

void TFrameAnimationPanel::InterpolateC(double t)
{
    // The multi-selection chooses the atoms; with nothing selected, every atom of the model is
    // interpolated.
    std::vector<int> atoms(m_model.m_iMultiSelect.begin(), m_model.m_iMultiSelect.end());
    if (atoms.empty())
        for (int i = 0; i < m_model.GetAtomCount(); ++i) atoms.push_back(i);
    // On failure, the model is neither flagged nor redrawn.
    if (!m_anim.InterpolateSnapshot(atoms, m_model, t)) return;
    m_model.SetAsModified(false);
    m_shown(false);
}

bool TFrameAnimationPanel::ExportAllC(const std::string& file)
{
    std::string error;
    if (SaveAllFrames(file, m_anim, m_model, error)) return true;
    ReportError(error);
    return false;
}

bool TFrameAnimationPanel::ExportEachC(const std::string& file)
{
    std::string error;
    if (SaveFramesSeparately(file, m_anim, m_model, error)) return true;
    ReportError(error);
    return false;
}

void TFrameAnimationPanel::AskMdAnalysis(EMdAnalysis kind)
{
    // Refused before asking for a file, so nothing is asked in vain.
    if (!MdAnalysisApplies(kind, m_anim, m_model)) return;
    // The dialog proposes the name from AnimatedGroName; cancelling asks nothing further.
    const QString file = QFileDialog::getSaveFileName(this, tr("Save animated gro file"),
                                                      QString::fromStdString(AnimatedGroName(m_anim, m_model)),
                                                      tr("Animated gro File (*.gro)"));
    if (!file.isEmpty()) MdAnalysisC(kind, file.toStdString());
}

bool TFrameAnimationPanel::MdAnalysisC(EMdAnalysis kind, const std::string& file)
{
    const std::optional<RMdAnalysisInput> input = CalcMdAnalysis(kind, m_anim, m_model, file);
    // An empty result shows no report and returns false.
    if (input) ShowMessage(MdAnalysisReport(*input), EMsgType::Information);
    return input.has_value();
}

bool TFrameAnimationPanel::SaveCurrentC(const std::string& file)
{
    // The save works on a copy of the window's model, so SaveStructure never touches the model
    // being shown.
    TMainModel frame = m_model;
    return SaveStructure(file, frame);
}
