#pragma once
#include "animation/AnimationModel.h"
#include "animation/MdAnalysisInput.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QListWidget;
class QPushButton;
class QScatterSeries;
class QSlider;
class QSpinBox;
class QTimer;
class QVBoxLayout;

// The animation panel: the frames with their values, a slider, stepping and
// playing, a plot of the values whose click jumps to a frame, and the
// commands on the sequence (invert, thin, merge, interpolate, export, MD
// analysis).
// It shows frames in the window's model; shown is called after every change
// of the model, with true when the view should fit the new frame.
class TFrameAnimationPanel : public QWidget {
    Q_OBJECT
public:
    TFrameAnimationPanel(TAnimationModel& anim, TMainModel& model, std::function<void(bool zoom)> shown,
                         QWidget* parent = nullptr);

    // The sequence was replaced: lists, slider and plot anew, frame 1 shown.
    void SequenceChanged();
    // Loads frame i (0-based) into the model, keeping an edit of the shown frame.
    void ShowFrame(int i);
    int CurrentFrame() const { return m_anim.m_iFrame; }

    void First() { ShowFrame(0); }
    void Previous();
    void Next();
    void Last() { ShowFrame(m_anim.GetNframe() - 1); }
    void Play();
    void Pause();
    bool IsPlaying() const;
    // The plot was clicked at this point: the nearest frame is shown.
    void PlotClicked(const QPointF& point);

    // Commands; those that need a value or a file ask for it.
    void InvertC();
    void ThinC(int nSkip);
    bool MergeC(const std::string& file);
    void InterpolateC(double t);
    bool ExportAllC(const std::string& file);
    bool ExportEachC(const std::string& file);
    bool SaveCurrentC(const std::string& file);
    // The frames as an animated GRO file for the MD analysis tool (file empty:
    // the default name); says where it went.
    bool MdAnalysisC(EMdAnalysis kind, const std::string& file);

    QListWidget* FrameList() const { return m_list; }
    QSlider* Slider() const { return m_slider; }
    QLineSeries* PlotSeries() const { return m_series; }
    QScatterSeries* PlotMarker() const { return m_marker; }
    QSpinBox* Speed() const { return m_speed; }
    QCheckBox* Loop() const { return m_loop; }

private:
    QPushButton* Button(const QString& text, const QString& tip, const std::function<void()>& action);
    QWidget* CreateCommands();
    void AskMdAnalysis(EMdAnalysis kind);
    void CreatePlot();
    void Tick();
    void RefreshList();
    void RefreshPlot();
    void Follow(); // list, slider and plot marker onto the current frame
    void ReportError(const std::string& error);

    TAnimationModel& m_anim;
    TMainModel& m_model;
    std::function<void(bool)> m_shown;
    QListWidget* m_list;
    QSlider* m_slider;
    QCheckBox* m_loop;
    QSpinBox* m_speed;
    QPushButton* m_play;
    QTimer* m_timer;
    QVBoxLayout* m_plotArea;
    QChart* m_chart = nullptr; // the plot and its series exist once there were frames
    QChartView* m_chartView = nullptr;
    QLineSeries* m_series = nullptr;
    QScatterSeries* m_marker = nullptr;
    QLabel* m_frameLabel;
    bool m_following = false; // list and slider moved by the program, not the user
};
