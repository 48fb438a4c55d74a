/*
 * Tests the shared solver-settings dialog through a small subclass that binds one control of each
 * kind to a parameter set. The form keeps a working set, which the controls edit live, and a
 * committed set, which changes only when OK passes IsValid; cancel puts the committed values back
 * into the controls and the working set. The file buttons save and load the set through
 * overridable file-name prompts, and Ctrl+] and Ctrl+[ step through the enabled tab pages.
 */
#include "app/FormSolverSetting.h"
#include "app/ParamControls.h"
#include "solvers/ParamCommon2.h"
#include "support/RecordingInteraction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// One control of each kind on three pages, with a disabled page between the
// second and the third; the file dialogs answer with fileName.
class TSampleSolverForm : public TFormSolverSetting {
public:
    // The controls are created without a parent and given to AddPage, whose layouts reparent them
    // onto the tab pages.
    QLabel* titleLabel = new QLabel("&Title:");
    QLineEdit* title = new QLineEdit;
    QCheckBox* opt = new QCheckBox("Optimize");
    QLineEdit* nproc = new QLineEdit;
    QComboBox* basis = new QComboBox;
    QComboBox* method = new QComboBox;
    QPlainTextEdit* geom = new QPlainTextEdit;
    // Both file prompts return fileName, so an empty name acts as a cancel; filters records each
    // filter the form asked for.
    QString fileName;
    QStringList filters;

    TSampleSolverForm()
    {
        basis->setEditable(true);
        // After InitSets the combo holds exactly the three listed methods, so this leftover item
        // is replaced by the bound list.
        method->addItem("stale entry");
        AddPage("General", {titleLabel, title, opt, nproc});
        AddPage("Method", {basis, method});
        AddPage("Advanced", {});
        // The third page is disabled, so the bracket keys must skip index 2.
        Tabs()->setTabEnabled(2, false);
        AddPage("Geometry", {geom});
        // InitSets takes a factory for the set; each Add binds a value to its control and, for
        // Title, its label, and the controls then show the defaults.
        InitSets([this] {
            auto set = std::make_unique<TParamCommon2>();
            set->SetSolver(ERemoteSolver::SOLVER_G16);
            // The file tag sets the save and load filter, "(*.gauset)" as checked below.
            set->SetFileTag("gauset");
            set->Add("Title", "water", {}, "", kParamPortable, ParamLabel(titleLabel), ParamControl(title));
            set->Add("Opt", true, "", kParamPortable, nullptr, ParamControl(opt));
            set->Add("NProc", "4", {}, "", 1, nullptr, ParamControl(nproc));
            set->Add("Basis", "6-31G", {"STO-3G", "6-31G"}, "basis set", kParamPortable, nullptr, ParamControl(basis));
            set->Add("Method", "HF", {"HF", "B3LYP", "MP2"}, "", kParamPortable, nullptr, ParamControl(method));
            // The default is stored with CRLF; the text edit shows it as "C\nO".
            set->Add("Geom", "C\r\nO", {}, "", kParamPortable, nullptr, ParamControl(geom));
            return set;
        });
    }

protected:
    // Only NProc is checked; zero or a non-number fails, and Finalize_IsValid shows the warning
    // listing it.
    bool IsValid(TParamCommon& set) override
    {
        set.Initialize_IsValid();
        set.CheckIntValGreaterThanZero("NProc");
        return set.Finalize_IsValid();
    }
    QString AskLoadFileName(const QString& filter) override
    {
        filters << filter;
        return fileName;
    }
    QString AskSaveFileName(const QString& filter) override
    {
        filters << filter;
        return fileName;
    }

private:
    void AddPage(const QString& caption, const QList<QWidget*>& widgets)
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        for (QWidget* w : widgets) layout->addWidget(w);
        Tabs()->addTab(page, caption);
    }
};

std::string Str(const QString& s) { return s.toStdString(); }

} // namespace

class FormSolverSettingTest : public QObject {
    Q_OBJECT
private slots:
    void theWidgetsShowTheSetOnceBound()
    {
        TSampleSolverForm form;
        QCOMPARE(form.title->text(), QString("water"));
        QVERIFY(form.opt->isChecked());
        QCOMPARE(form.basis->count(), 2);
        QCOMPARE(form.basis->currentText(), QString("6-31G"));
        QCOMPARE(form.basis->toolTip(), QString("basis set"));
        QCOMPARE(form.method->count(), 3);
        QCOMPARE(form.method->currentText(), QString("HF"));
        QCOMPARE(form.geom->toPlainText(), QString("C\nO"));
        QVERIFY(!form.Working().IsUpdated());
        // An editable combo and a fixed-list combo are bound as different control kinds.
        QCOMPARE(ParamControl(form.basis)->Kind(), EParamControlKind::EditableCombo);
        QCOMPARE(ParamControl(form.method)->Kind(), EParamControlKind::ListCombo);
        // The label caption drops the & mnemonic marker.
        QCOMPARE(ParamLabel(form.titleLabel)->Caption(), std::string("Title:"));
    }

    void theUsersEditsReachTheWorkingSetOnly()
    {
        TSampleSolverForm form;
        TParamCommon& set = form.Working();
        // keyClicks appends to the existing text, giving "water dimer".
        QTest::keyClicks(form.title, " dimer");
        form.opt->click();
        form.method->setCurrentIndex(2);
        form.basis->lineEdit()->selectAll();
        QTest::keyClicks(form.basis->lineEdit(), "def2-SVP");
        form.geom->setPlainText("H\nH\n");
        QCOMPARE(set.GetValStr("Title"), std::string("water dimer"));
        // A cleared checkbox is stored as "FALSE".
        QCOMPARE(set.GetValStr("Opt"), std::string("FALSE"));
        QCOMPARE(set.GetValStr("Method"), std::string("MP2"));
        QCOMPARE(set.GetValStr("Basis"), std::string("def2-SVP"));
        // The trailing newline adds no empty last entry.
        QCOMPARE(set.GetValSL("Geom"), (std::vector<std::string>{"H", "H"}));
        // User edits change values without setting the updated flag, and the committed set still
        // holds "water".
        QVERIFY(!set.IsUpdated());
        QCOMPARE(form.Committed().GetValStr("Title"), std::string("water"));

        // SetVal with true pushes the value into the bound control as well; for the editable basis
        // combo, a value missing from its list is shown as typed.
        set.SetVal("Method", "B3LYP", true);
        set.SetVal("Basis", "cc-pVTZ", true);
        QCOMPARE(form.method->currentText(), QString("B3LYP"));
        QCOMPARE(form.basis->currentText(), QString("cc-pVTZ"));
        QCOMPARE(set.GetValStr("Method"), std::string("B3LYP"));
        // Showing a value the list lacks clears the combo, and is no edit.
        set.SetVal("Method", "CCSD", true);
        QCOMPARE(form.method->currentIndex(), -1);
        QCOMPARE(set.GetValStr("Method"), std::string("CCSD"));
    }

    void okCommitsAValidSetAndCancelThrowsTheEditsAway()
    {
        TSampleSolverForm form;
        QTest::keyClicks(form.title, "!");
        // reject throws the edit away in both the control and the working set.
        form.reject();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(form.title->text(), QString("water"));
        QCOMPARE(form.Working().GetValStr("Title"), std::string("water"));

        QTest::keyClicks(form.title, "?");
        form.nproc->selectAll();
        // NProc becomes 0, which fails the check: one warning, the dialog stays open and the
        // committed title is unchanged.
        QTest::keyClicks(form.nproc, "0");
        {
            ScopedRecording user;
            form.accept();
            QCOMPARE(int(user.messages.size()), 1);
            QCOMPARE(user.messages[0].text, std::string("WARNING:\n-NProc must be greater than zero.\n"));
        }
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QCOMPARE(form.Committed().GetValStr("Title"), std::string("water"));

        // Appending 8 to the "0" gives "08", which is read as 8.
        QTest::keyClicks(form.nproc, "8");
        form.accept();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.Committed().GetValStr("Title"), std::string("water?"));
        QCOMPARE(form.Committed().GetValInt("NProc", 0), 8);
    }

    void savesAndLoadsThroughTheButtons()
    {
        QTemporaryDir dir;
        TSampleSolverForm form;
        form.fileName = dir.filePath("a.gauset");
        QTest::keyClicks(form.title, " saved");
        form.method->setCurrentIndex(1);
        // The buttons are found by object name.
        auto* save = form.findChild<QPushButton*>("SaveSettingButton");
        auto* load = form.findChild<QPushButton*>("LoadSettingButton");
        QVERIFY(save && load);
        {
            ScopedRecording user;
            save->click();
            QCOMPARE(int(user.messages.size()), 1);
            QCOMPARE(user.messages[0].text, Str(form.fileName) + " has been successfully saved.");
        }
        // Saving asked for one filter, built from the file tag.
        QCOMPARE(form.filters, QStringList{"Gaussian Setting File (*.gauset)"});
        QVERIFY(QFile::exists(form.fileName));

        form.title->clear();
        QTest::keyClicks(form.title, "other");
        form.method->setCurrentIndex(0);
        form.geom->setPlainText("X");
        ScopedRecording user;
        user.answers = {EMsgResult::Yes};
        // Load asks first; the queued Yes lets it replace the edited title, method and geometry
        // with the saved values.
        load->click();
        QCOMPARE(form.title->text(), QString("water saved"));
        QCOMPARE(form.method->currentText(), QString("B3LYP"));
        QCOMPARE(form.geom->toPlainText(), QString("C\nO"));
        QCOMPARE(form.Working().GetValStr("Title"), std::string("water saved"));

        // With an empty name, load and save both do nothing and record nothing, so the count stays
        // at the one load question.
        form.fileName.clear(); // the user cancels
        load->click();
        save->click();
        QCOMPARE(int(user.messages.size()), 1);
    }

    void ctrlBracketsStepThroughTheEnabledPagesAndWrap()
    {
        TSampleSolverForm form;
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTabWidget* tabs = form.Tabs();
        const auto press = [&form](Qt::Key key) { QTest::keyClick(&form, key, Qt::ControlModifier); };
        QCOMPARE(tabs->currentIndex(), 0);
        // From page 1 the next enabled page is 3, skipping disabled 2; from 3 it wraps to 0, and
        // going back from 0 wraps to 3.
        press(Qt::Key_BracketRight);
        QCOMPARE(tabs->currentIndex(), 1);
        press(Qt::Key_BracketRight);
        QCOMPARE(tabs->currentIndex(), 3);
        press(Qt::Key_BracketRight);
        QCOMPARE(tabs->currentIndex(), 0);
        press(Qt::Key_BracketLeft);
        QCOMPARE(tabs->currentIndex(), 3);
        press(Qt::Key_BracketLeft);
        QCOMPARE(tabs->currentIndex(), 1);
    }
};

QTEST_MAIN(FormSolverSettingTest)
#include "FormSolverSettingTest.moc"
