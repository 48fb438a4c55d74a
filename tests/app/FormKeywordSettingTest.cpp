/*
 * Checks the generic keyword dialog against an NWChem parameter set: each row writes into the set
 * as it changes, and the preview is rebuilt from the keyword callback. Accept runs the validity
 * callback and stays open when it fails.
 */
#include "app/FormKeywordSetting.h"
#include "solvers/NWChemParam.h"
#include "support/RecordingInteraction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

class FormKeywordSettingTest : public QObject {
    Q_OBJECT
private slots:
    // The rows edit the set and the keyword text follows; OK refuses what the
    // set's check refuses.
    void RowsEditTheSetAndThePreviewFollows()
    {
        ScopedRecording rec;
        TNWChemParam param;
        param.SetFromKeyword(GetNWChemKeywordDefault());
        // The two lambdas supply the preview text and the OK check; both read param, which the
        // rows write, so they see each edit at once.
        TFormKeywordSetting form(
            "NWChem Setup", param, [&param] { return param.GetKeyword(); }, [&param] { return param.IsValid(); });
        auto* theory = qobject_cast<QComboBox*>(form.Row("THEORY"));
        auto* charge = qobject_cast<QLineEdit*>(form.Row("CHARGE"));
        auto* others = qobject_cast<QPlainTextEdit*>(form.Row("OTHERS"));
        QVERIFY(theory && charge && others);
        QVERIFY(theory->isEditable());
        QVERIFY(form.Preview()->toPlainText().contains("task dft optimize"));

        theory->setCurrentText("scf");
        // The padded " 1 " is stored trimmed, as "1".
        charge->setText(" 1 ");
        others->setPlainText("driver\n  maxiter 50\nend");
        QCOMPARE(param.GetValStr("THEORY"), std::string("scf"));
        QCOMPARE(param.GetValStr("CHARGE"), std::string("1"));
        const QString text = form.Preview()->toPlainText();
        QVERIFY(text.contains("task scf optimize"));
        QVERIFY(text.contains("charge 1\n"));
        QVERIFY(text.contains("driver\n  maxiter 50\nend\n"));

        // "one" is no integer, so IsValid fails, the result stays Rejected and a warning is
        // recorded.
        charge->setText("one");
        form.accept();
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!rec.messages.empty());
        charge->setText("-1");
        form.accept();
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(FormKeywordSettingTest)
#include "FormKeywordSettingTest.moc"
