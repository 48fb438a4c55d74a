/*
 * Qt tests that drive the main window. Each slot opens fixtures through TFormMain::OpenFile, then
 * works the TFrameAnimationPanel through stepping, the slider, plot clicks, playback and its
 * command methods. They check that the frame list, slider, plot marker, loaded model and
 * coordinate table stay on the same frame. initTestCase starts the application once in a temporary
 * home, and each slot then builds its own window. ScopedRecording captures the messages shown to
 * the user, so refusals can be compared as text.
 */
#include "app/FormMain.h"
#include "app/FrameAnimationPanel.h"
#include "app/Startup.h"
#include "support/GuiTestHome.h"
#include "support/RecordingInteraction.h"

#include <QChartView>
#include <QCheckBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QDockWidget>
#include <QLineSeries>
#include <QListWidget>
#include <QScatterSeries>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString Fixture(const QString& relative) { return QString(ZELVANE_TEST_DATA_DIR) + "/" + relative; }

} // namespace

class AnimationPanelTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all slots, so every window and every file written lives under m_home.
    void initTestCase() { QVERIFY(StartInHome(m_home)); }

    void stepsPlaysAndFollowsThePlot()
    {
        TFormMain window;
        window.resize(1200, 900);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A trajectory opened by itself finds its structure beside it.
        QVERIFY(window.OpenFile(Fixture("traj/alanine_vsite_solvated.xtc")));
        TFrameAnimationPanel* panel = window.AnimationPanel();
        QVERIFY(panel->isVisible());
        // The list labels count frames from 1 and carry the time, while the slider counts from 0.
        // So 21 frames give a slider maximum of 20.
        QCOMPARE(panel->FrameList()->count(), 21);
        QCOMPARE(panel->FrameList()->item(20)->text(), QString("21: 40.000 ps"));
        QCOMPARE(panel->PlotSeries()->count(), 21);
        QCOMPARE(panel->Slider()->maximum(), 20);
        // The first atom's x is kept so the test can show that Next really reloads the model.
        const double x0 = window.Model().m_Atoms[0].GetPosition().x;

        panel->Next();
        QCOMPARE(panel->CurrentFrame(), 1);
        QCOMPARE(panel->Slider()->value(), 1);
        QCOMPARE(panel->FrameList()->currentRow(), 1);
        // The plot marker's x is the frame index.
        QCOMPARE(panel->PlotMarker()->at(0).x(), 1.0);
        QVERIFY(window.Model().m_Atoms[0].GetPosition().x != x0);

        panel->Last();
        // Last loads frame 20, whose first atom has x = 20.33, the value the coordinate table
        // shows later.
        QCOMPARE(window.Model().m_Atoms[0].GetPosition().x, 20.33);
        panel->Slider()->setValue(5); // the user drags the slider
        QCOMPARE(panel->CurrentFrame(), 5);
        // The click at x = 11.8, well off the curve in y, lands on frame 12 and moves the marker
        // there.
        panel->PlotClicked(QPointF(11.8, -3)); // a click on the plot near frame 12
        QCOMPARE(panel->CurrentFrame(), 12);
        QCOMPARE(panel->PlotMarker()->at(0).x(), 12.0);

        // With looping off, playback has to stop on its own. The wait polls for up to 5000 ms for
        // that to happen.
        panel->Loop()->setChecked(false);
        panel->Speed()->setValue(60);
        panel->Play();
        QTRY_VERIFY_WITH_TIMEOUT(!panel->IsPlaying(), 5000); // runs to the last frame and stops
        QCOMPARE(panel->CurrentFrame(), 20);
        QCOMPARE(window.CoordinateList()->item(0, 2)->text(), QString("20.330000"));

        panel->First();
        // A screenshot always goes into the test home. A second copy goes to the path in
        // ZELVANE_SCREENSHOT when that variable is set.
        const QString shot = m_home.filePath("animation-panel.png");
        QVERIFY(window.grab().save(shot));
        qInfo() << "screenshot:" << shot;
        if (qEnvironmentVariableIsSet("ZELVANE_SCREENSHOT")) window.grab().save(qEnvironmentVariable("ZELVANE_SCREENSHOT"));
    }

    void commandsChangeTheSequence()
    {
        TFormMain window;
        QVERIFY(window.OpenFile(Fixture("xyz/orca_mep_trj.xyz")));
        TFrameAnimationPanel* panel = window.AnimationPanel();
        QCOMPARE(panel->FrameList()->count(), 10);
        // Thinning by 3 leaves four of the ten frames, and inverting keeps that count.
        panel->ThinC(3);
        QCOMPARE(panel->FrameList()->count(), 4);
        panel->InvertC();
        QCOMPARE(panel->FrameList()->count(), 4);
        ScopedRecording recorder;
        QVERIFY(!panel->MergeC(Fixture("traj/spc2-traj.xtc").toStdString())); // frames of a model per frame
        QCOMPARE(QString::fromStdString(recorder.messages.back().text),
                 QString("This feature is not currently supported for current format."));
        const QString all = m_home.filePath("all.gro");
        // Reopening the exported GRO shows four frames, so the thinned sequence is what gets
        // exported.
        QVERIFY(panel->ExportAllC(all.toStdString()));
        QVERIFY(panel->SaveCurrentC(m_home.filePath("current.xyz").toStdString()));
        QVERIFY(QFile::exists(m_home.filePath("current.xyz")));
        QVERIFY(window.OpenFile(all));
        QCOMPARE(window.AnimationPanel()->FrameList()->count(), 4);

        // A single-frame structure hides the animation dock.
        QVERIFY(window.OpenFile(Fixture("traj/alanine_vsite_solvated.gro")));
        QVERIFY(!window.findChild<QDockWidget*>("AnimationDock")->isVisible());
    }

    void handsTheTrajectoryToTheAnalysisTool()
    {
        TFormMain window;
        QVERIFY(window.OpenFile(Fixture("traj/spc2-traj.xtc")));
        TFrameAnimationPanel* panel = window.AnimationPanel();
        const int frames = panel->FrameList()->count();
        QVERIFY(frames > 1);
        ScopedRecording recorder;
        const std::string file = m_home.filePath("spc2_ani.gro").toStdString();
        // With no atoms selected, the call is refused with a message and no file is written.
        QVERIFY(!panel->MdAnalysisC(EMdAnalysis::Displacement, file)); // nothing selected
        QCOMPARE(QString::fromStdString(recorder.messages.back().text),
                 QString("Select a group of atoms on the main window."));
        QVERIFY(!QFile::exists(QString::fromStdString(file)));
        QVERIFY(panel->MdAnalysisC(EMdAnalysis::RDF, file));
        QCOMPARE(QString::fromStdString(recorder.messages.back().text),
                 QString::fromStdString("The trajectory was written to " + file +
                                        "; the MD analysis tool takes it as anim_gro."));
        // The trajectory written for the RDF run reopens with the original frame count.
        QVERIFY(window.OpenFile(QString::fromStdString(file)));
        QCOMPARE(window.AnimationPanel()->FrameList()->count(), frames);
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(AnimationPanelTest)
#include "AnimationPanelTest.moc"
