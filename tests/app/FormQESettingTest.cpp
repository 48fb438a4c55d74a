#include "app/FormQESetting.h"
#include "support/RecordingInteraction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

class FormQESettingTest : public QObject {
    Q_OBJECT
private slots:
    // Each preset gives the calculation it names, and the preview follows.
    void PresetsSetTheCalculation()
    {
        const struct {
            const char* preset;
            const char* line;
            const char* namelist; // expected, or empty
        } cases[] = {
            {"SCF", "calculation   = 'scf'", ""},          {"relax", "calculation   = 'relax'", "&ions"},
            {"vc-relax", "calculation   = 'vc-relax'", "&cell"}, {"MD", "calculation   = 'md'", "&ions"},
            {"bands", "calculation   = 'scf'", ""},        {"DOS", "calculation   = 'scf'", ""},
            {"Car-Parrinello", "calculation   = 'cp'", "electron_dynamics   = 'damp'"},
        };
        for (const auto& c : cases) {
            TFormQESetting form({});
            form.PresetBox()->setCurrentText(c.preset);
            const QString text = form.Preview()->toPlainText();
            QVERIFY2(text.contains(c.line), c.preset);
            if (*c.namelist) QVERIFY2(text.contains(c.namelist), c.preset);
            if (std::string(c.preset) == "bands") QCOMPARE(form.Param().m_posts.size(), size_t(1));
        }
    }

    // A Car-Parrinello calculation switches to cp.x's ionic dynamics and
    // back; the ionic dynamics pw.x takes would stop cp.x.
    void CalculationChoosesTheProgram()
    {
        TFormQESetting form({});
        form.TaskBox()->setCurrentText("vc-cp");
        QCOMPARE(std::string(form.Param().GetModuleQE()), std::string("cp.x"));
        QString text = form.Preview()->toPlainText();
        QVERIFY(text.contains("ion_dynamics      = 'none',"));
        QVERIFY(text.contains("&cell"));
        QVERIFY(!text.contains("diagonalization"));
        form.TaskBox()->setCurrentText("relax");
        text = form.Preview()->toPlainText();
        QVERIFY(text.contains("ion_dynamics      = 'bfgs',"));
        QVERIFY(!text.contains("emass"));
    }

    void EditsReachTheKeywordAndOkValidates()
    {
        TFormQESetting form({});
        form.CutoffEdit()->setText("45");
        QVERIFY(form.Preview()->toPlainText().contains("ecutwfc       = 45,"));
        bool found = false;
        for (const std::string& line : form.Keyword()) found |= line.find("%ZV_COORD%") != std::string::npos;
        QVERIFY(found);
        // A cut-off that is no number keeps the dialog open with a warning.
        ScopedRecording recording;
        form.CutoffEdit()->setText("abc");
        form.accept();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!recording.messages.empty());
        // The keyword text of a structure opens again in the dialog.
        TFormQESetting again(TFormQESetting(form.Keyword()).Keyword());
        QCOMPARE(again.CutoffEdit()->text(), QString("abc"));
    }
};

QTEST_MAIN(FormQESettingTest)
#include "FormQESettingTest.moc"
