/*
 * Builds the solver menus and the result windows fed from calculation outputs. Helpers in the
 * anonymous namespace choose a reader by file kind, show their own error message and return false
 * when reading fails. Result windows are held in QPointer members and reused while alive, or
 * recreated once deleted. The IR window drives ShowMode, which draws displacement arrows on the
 * structure and can animate a vibration with a timer that moves the atoms around saved base
 * positions.
 */
#include "analysis/Vibration.h"
#include "app/FormGamessSetting.h"
#include "app/FormGaussianSetting.h"
#include "app/FormQEPseudo.h"
#include "app/FormQESetting.h"
#include "app/FormQESummary.h"
#include "app/FormMain.h"
#include "app/FormSpectrumIR.h"
#include "app/FormSpectrumNMR.h"
#include "app/FormSpectrumUV.h"
#include "model/Message.h"
#include "solvers/GaussianFormchk.h"
#include "solvers/GamessOutput.h"
#include "solvers/GaussianOut.h"
#include "solvers/MopacOutput.h"
#include "solvers/NWChemOutput.h"
#include "solvers/OutputText.h"
#include "solvers/QEOutputFile.h"
#include "view/ThreeView3D.h"

#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

// These are frames per vibration cycle; at the 50 ms interval used in ShowMode, one cycle lasts 20
// × 50 = 1000 ms.
constexpr int kVibrationSteps = 20;

// All passes over an output; false after a message when it cannot be read.
bool ReadOutput(const std::string& file, TMainModel& model, RGaussianOutput& output)
{
    // The whole file is read into lines first, so an unreadable file and a file without
    // coordinates give different messages.
    std::vector<std::string> lines;
    if (!ReadTextLines(file, lines)) {
        ShowMessage("ERROR: Cannot open " + file, EMsgType::Error);
        return false;
    }
    if (ReadGaussianOutputLines(lines, file, model, output)) return true;
    ShowMessage("Coordinate not found\n" + file, EMsgType::Error);
    return false;
}

bool IsOtherQMOutput(const std::string& file) { return QMOutputParserOf(file) != nullptr; }

// The properties of a Gaussian, GAMESS, NWChem or CNDO/S output; false after a message.
bool ReadQMProp(const std::string& file, TQMProp& prop)
{
    // A file with a registered parser is read by that parser, which supplies its own error text.
    // Anything else is parsed as a log into a throwaway model, and only its properties are kept.
    if (IsOtherQMOutput(file)) {
        std::string error;
        if (ReadQMOutputProp(file, prop, error)) return true;
        ShowMessage(error, EMsgType::Error);
        return false;
    }
    TMainModel model;
    RGaussianOutput output;
    if (!ReadOutput(file, model, output)) return false;
    prop = std::move(output.prop);
    return true;
}

// The vibrations of a Gaussian, GAMESS, NWChem or MOPAC output; false after a message.
bool ReadVibrations(const std::string& file, TQMProp& prop)
{
    // Files IsMopacOutput accepts are converted from their results; all others go through
    // ReadQMProp.
    if (IsMopacOutput(file)) {
        RMopacResults results;
        if (!ReadMopacOut(file, results)) return false;
        prop = results.ToQMProp();
        return true;
    }
    return ReadQMProp(file, prop);
}

// Returns the live window, or creates one parented to parent but shown as its own top-level
// window. Because QPointer becomes null when the window is deleted, a deleted window is recreated
// on the next call.
template <class Window>
Window* Reused(QPointer<Window>& window, QWidget* parent)
{
    if (!window) {
        window = new Window(parent);
        window->setWindowFlag(Qt::Window);
    }
    return window;
}

} // namespace

void TFormMain::CreateSolverMenu()
{
    QMenu* solver = menuBar()->addMenu(tr("S&olver"));
    QMenu* gaussian = solver->addMenu(tr("&Gaussian"));
    gaussian->addAction(tr("&Keyword Setup..."), this, &TFormMain::GaussianKeywordC);
    gaussian->addSeparator();
    gaussian->addAction(tr("&Extracted Log..."), this, &TFormMain::ExtractedLogC);
    gaussian->addAction(tr("&IR Spectrum..."), this, &TFormMain::IrSpectrumC);
    gaussian->addAction(tr("&UV-Vis Spectrum..."), this, &TFormMain::UvVisSpectrumC);
    gaussian->addAction(tr("&NMR..."), this, &TFormMain::NmrSpectrumC);
    gaussian->addSeparator();
    gaussian->addAction(tr("Import &Formatted Checkpoint..."), this, &TFormMain::ImportFchkC);
    gaussian->addAction(tr("Run f&ormchk..."), this, &TFormMain::FormChkC);

    QMenu* gamess = solver->addMenu(tr("GA&MESS"));
    gamess->addAction(tr("&Setup..."), this, [this] {
        TFormGamessSetting dialog(this);
        // The dialog edits the structure's keyword list; only Accept writes it back and marks the
        // structure modified, so the title shows the unsaved mark.
        dialog.SetKeyword(m_model.m_strList1);
        if (dialog.exec() != QDialog::Accepted) return;
        m_model.m_strList1 = dialog.GetKeyword();
        m_model.SetAsModified();
        RefreshTitle();
    });

    QMenu* solid = menuBar()->addMenu(tr("So&lid"));
    QMenu* qe = solid->addMenu(tr("&Quantum ESPRESSO"));
    qe->addAction(tr("&Setup..."), this, [this] {
        // The title is refreshed only when the editor reports a change.
        if (EditQEKeyword(m_model, this)) RefreshTitle();
    });
    qe->addAction(tr("&Configure..."), this, [this] { EditQEPseudo(m_model, this); });
    qe->addAction(tr("Output S&ummary..."), this, &TFormMain::QESummaryC);
}

// The loaded output, or one the user picks.
void TFormMain::QESummaryC()
{
    // The loaded file is used only when it is a recognised output; otherwise a file dialog opens,
    // and Cancel leaves the name empty so nothing is shown.
    std::string file = m_model.GetFilePath();
    if (file.empty() || !IsQEOutput(file))
        file = QFileDialog::getOpenFileName(this, tr("Select pw.x output file"), QString(),
                                            "Output(*.out*);;Output(*.pwout*);;All(*)")
                   .toStdString();
    if (!file.empty()) ShowQESummary(file);
}

void TFormMain::ShowQESummary(const std::string& file)
{
    TFormQESummary* window = Reused(m_qeSummaryWindow, this);
    // A failed Setup leaves the window hidden.
    if (!window->Setup(file)) return;
    window->show();
    window->raise();
}

void TFormMain::GaussianKeywordC()
{
    TFormGaussianSetting dialog(this);
    dialog.SetKeyword(m_model.m_strList1);
    std::vector<int> picked;
    // Only selected indices inside the atom range become scan atoms; e.g. with 5 atoms and the
    // selection {2, -1, 7}, only 2 is passed.
    for (const int atom : m_model.m_iSelectedAtom)
        if (atom >= 0 && atom < m_model.GetAtomCount()) picked.push_back(atom);
    dialog.SetScanAtoms(picked);
    if (dialog.exec() != QDialog::Accepted) return;
    m_model.m_strList1 = dialog.GetKeyword();
    m_model.SetAsModified();
    RefreshTitle();
}

std::string TFormMain::GaussianOutputFile()
{
    const std::string current = m_model.GetFilePath();
    // The current file is used when it is a known output. Otherwise the user picks one, and Cancel
    // returns an empty string that every caller checks.
    if (!current.empty() && (IsGaussianOutput(current) || IsOtherQMOutput(current))) return current;
    return QFileDialog::getOpenFileName(this, tr("Select Gaussian log file"), QString(),
                                        "LogFile(*.log*);;LogFile(*.out*);;All(*)")
        .toStdString();
}

void TFormMain::IrSpectrumC()
{
    // The vibrations of an opened MOPAC job result come without asking for a file.
    if (m_results && !m_results->m_vibrations.empty() &&
        m_results->m_geometry.size() == static_cast<size_t>(m_model.GetAtomCount())) {
        // Stored results are used only when their geometry has exactly as many atoms as the shown
        // structure, so the modes fit it; e.g. 12 geometry entries and 12 atoms.
        ShowIrWindow(m_results->ToQMProp(), m_model.GetFilePath());
        return;
    }
    const std::string file = GaussianOutputFile();
    if (!file.empty()) ShowIrOfFile(file);
}

void TFormMain::ShowIrOfFile(const std::string& file)
{
    TQMProp prop;
    if (ReadVibrations(file, prop)) ShowIrWindow(prop, file);
}

void TFormMain::ShowIrWindow(const TQMProp& prop, const std::string& file)
{
    // Any running vibration is stopped and the arrows cleared before the window may switch to
    // another file's modes.
    ShowMode(-1, 0, false);
    TFormSpectrumIR* window = Reused(m_irWindow, this);
    if (!window->Setup(prop, file)) return;
    // UniqueConnection keeps a reused window from being connected again, which would run ShowMode
    // twice per signal.
    connect(window, &TFormSpectrumIR::ModeShown, this, &TFormMain::ShowMode, Qt::UniqueConnection);
    window->show();
    window->raise();
}

void TFormMain::UvVisSpectrumC()
{
    const std::string file = GaussianOutputFile();
    TQMProp prop;
    if (file.empty() || !ReadQMProp(file, prop)) return;
    TFormSpectrumUV* window = Reused(m_uvWindow, this);
    if (window->Setup(file, prop)) window->show();
}

void TFormMain::NmrSpectrumC()
{
    const std::string file = GaussianOutputFile();
    // The log is parsed into a throwaway model, whose elements in atom order are paired with the
    // shieldings.
    TMainModel model;
    RGaussianOutput output;
    if (file.empty() || !ReadOutput(file, model, output)) return;
    std::vector<std::string> elements;
    for (int i = 0; i < model.GetAtomCount(); ++i) elements.push_back(model.m_Atoms[i].GetElement());
    TFormSpectrumNMR* window = Reused(m_nmrWindow, this);
    if (window->Setup(file, elements, output.prop.m_nmrShieldings)) window->show();
}

void TFormMain::ExtractedLogC()
{
    const std::string file = GaussianOutputFile();
    std::vector<std::string> lines;
    if (file.empty()) return;
    if (!ReadTextLines(file, lines)) {
        ShowMessage("ERROR: Cannot open " + file, EMsgType::Error);
        return;
    }
    std::string text;
    // Only the summary lines extracted from the log are shown, one per text line.
    for (const std::string& line : GaussianSummary(lines)) text += line + "\n";
    auto* report = new QPlainTextEdit(QString::fromStdString(text), this);
    report->setWindowFlag(Qt::Window);
    // Each call makes a new independent report window, which is freed when closed.
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->setReadOnly(true);
    report->setFont(QFont("Monospace"));
    report->setWindowTitle(QString::fromStdString("Extracted Log (" + std::filesystem::path(file).filename().string() + ")"));
    report->resize(900, 600);
    report->show();
}

void TFormMain::ImportFchkC()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Formatted checkpoint"), QString(),
                                                      "Fchk(*.fch*);;All(*)");
    if (!file.isEmpty()) OpenFile(file);
}

void TFormMain::FormChkC()
{
    const QString chk = QFileDialog::getOpenFileName(this, tr("Checkpoint file"), QString(), "Chk(*.chk);;All(*)");
    if (chk.isEmpty()) return;
    std::string error;
    // An empty result path means the conversion failed, and error holds the reason.
    const std::string fch = RunFormChk(chk.toStdString(), error);
    if (fch.empty()) {
        ShowMessage(error, EMsgType::Error);
        return;
    }
    OpenFile(QString::fromStdString(fch));
}

void TFormMain::ShowMode(int mode, double magnitude, bool animate)
{
    // Each call first stops a running animation and puts the atoms back at their base positions,
    // but only if the atom count still matches.
    if (m_vibrationTimer && m_vibrationTimer->isActive()) {
        m_vibrationTimer->stop();
        if (m_vibrationBase.GetCount() == m_model.GetAtomCount()) m_model.SetAtomPositions(m_vibrationBase);
        m_view->ModelChanged();
    }
    std::vector<RVector3>& arrows = m_view->ViewParam().m_atomArrows;
    arrows.clear();
    m_view->ViewParamChanged();
    // Mode -1, or a missing IR window, ends here with the arrows cleared and any animated atoms
    // restored.
    if (mode < 0 || !m_irWindow) return;
    const std::vector<RVibMode>& modes = m_irWindow->Prop().m_modes;
    // The displacements belong to the structure on screen only when the atoms match.
    if (mode >= static_cast<int>(modes.size()) ||
        modes[static_cast<size_t>(mode)].displacement.size() != static_cast<size_t>(m_model.GetAtomCount()))
        return;
    // Each arrow is a displacement scaled by magnitude; e.g. (0.1, 0, 0) with magnitude 2 draws
    // (0.2, 0, 0).
    for (const RVector3& d : modes[static_cast<size_t>(mode)].displacement) arrows.push_back(d * magnitude);
    m_view->ViewParamChanged();
    if (!animate) return;
    // For animation, the scaled arrows become the displacement, and the current positions become
    // the base that the timer moves around and the next call restores.
    m_vibrationDisplacement = arrows;
    m_vibrationBase.DeleteAll();
    for (int i = 0; i < m_model.GetAtomCount(); ++i) m_vibrationBase.Add(m_model.m_Atoms[i].GetPosition());
    // The timer is created once and reused; each tick advances the step modulo 20 and sets
    // positions from the base, the displacement, 0.5 and the phase 2π·step/20, e.g. step 5 gives a
    // phase of π/2.
    if (!m_vibrationTimer) {
        m_vibrationTimer = new QTimer(this);
        connect(m_vibrationTimer, &QTimer::timeout, this, [this] {
            m_vibrationStep = (m_vibrationStep + 1) % kVibrationSteps;
            m_model.SetAtomPositions(VibrationPositions(m_vibrationBase, m_vibrationDisplacement, 0.5,
                                                        2 * std::numbers::pi * m_vibrationStep / kVibrationSteps));
            m_view->ModelChanged();
        });
    }
    // Each animation restarts from step 0 and ticks every 50 ms.
    m_vibrationStep = 0;
    m_vibrationTimer->start(50);
}
