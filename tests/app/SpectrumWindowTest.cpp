// The IR, UV-Vis and NMR windows on real outputs: what they draw, what they
// list, and what they export. Screenshots go to the build folder.
#include "analysis/Spectrum.h"
#include "app/FormSpectrumIR.h"
#include "app/FormSpectrumNMR.h"
#include "app/FormSpectrumUV.h"
#include "app/SpectrumChart.h"
#include "model/MainModel.h"
#include "solvers/GaussianOut.h"
#include "solvers/MopacOutput.h"
#include "solvers/OutputText.h"
#include "support/GuiTestHome.h"
#include "support/RecordingInteraction.h"

#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

RGaussianOutput ReadOutput(const std::string& name, TMainModel& model)
{
    std::vector<std::string> lines;
    ReadTextLines(std::string(ZELVANE_SOURCE_DIR) + "/tests/data/gaussian/" + name, lines);
    RGaussianOutput output;
    ReadGaussianOutputLines(lines, name, model, output);
    return output;
}

QLineSeries* Series(TSpectrumChart* chart, int index)
{
    return qobject_cast<QLineSeries*>(chart->Chart()->series().value(index));
}

void Shoot(QWidget& window, const char* name)
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.grab().save(QString(ZELVANE_BINARY_DIR) + "/" + name);
}

} // namespace

class SpectrumWindowTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    void initTestCase() { QVERIFY(StartInHome(m_home)); }

    void irWindowDrawsNormalisedPeaksAndSelectsModes()
    {
        TMainModel model;
        const RGaussianOutput output = ReadOutput("g16_dvb_raman.out", model);
        TFormSpectrumIR window;
        QVERIFY(window.Setup(output.prop, "g16_dvb_raman.out"));
        QCOMPARE(window.windowTitle(), QString("IR Spectrum/Raman (g16_dvb_raman.out)"));
        window.SecondKind()->setCurrentText("Raman");
        // IR curve, IR sticks, Raman curve, Raman sticks.
        QCOMPARE(window.Chart()->Chart()->series().size(), 4);
        // The strongest IR line reaches Y scale 0.5 below the top (reversed axis).
        double lowest = 1;
        for (const QPointF& p : Series(window.Chart(), 1)->points()) lowest = std::min(lowest, p.y());
        QVERIFY(std::abs(lowest - 0.5) < 1e-9);
        Shoot(window, "spectrum_ir.png");

        window.Width()->setText("0");
        window.Redraw();
        QCOMPARE(window.Chart()->Chart()->series().size(), 2); // sticks only

        QSignalSpy selected(&window, &TFormSpectrumIR::ModeSelected);
        emit window.Chart()->Clicked(84.0);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(window.SelectedMode(), 1);

        const QString csv = m_home.filePath("ir.csv"), png = m_home.filePath("ir.png"), svg = m_home.filePath("ir.svg"),
                      jpg = m_home.filePath("ir.jpg");
        window.Width()->setText("20");
        window.Redraw();
        QVERIFY(window.Chart()->ExportCsv(csv.toStdString(), ','));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count('\n'), 1001);
        for (const QString& image : {png, svg, jpg}) {
            QVERIFY(window.Chart()->ExportImage(image.toStdString()));
            QVERIFY(QFileInfo(image).size() > 100);
        }
        QVERIFY(QFileInfo::exists(m_home.filePath("UserPref/zv_irscale.ref")));
    }

    void uvWindowListsStatesAndShowsTransitions()
    {
        TMainModel model;
        const RGaussianOutput output = ReadOutput("g16_dvb_td.out", model);
        TFormSpectrumUV window;
        QVERIFY(window.Setup("g16_dvb_td.out", output.prop));
        QCOMPARE(window.windowTitle(), QString("UV-Vis Spectrum (g16_dvb_td.out)"));
        QCOMPARE(window.YMax()->text(), QString("2"));
        QCOMPARE(window.Peaks()->count(), 6);
        QCOMPARE(window.Peaks()->item(1)->text(), QString("  1   5.335   232.39   0.1707"));
        window.Peaks()->setCurrentRow(2);
        QVERIFY(window.Transitions()->toPlainText().startsWith("Singlet-BU\n  Occ     Vir    Amplitude"));
        // The curve peaks near the strongest state at its oscillator strength.
        double top = 0;
        for (const QPointF& p : Series(window.Chart(), 0)->points()) top = std::max(top, p.y());
        QVERIFY(top > 0.6779 && top < 0.6779 + 0.2);
        Shoot(window, "spectrum_uv.png");
    }

    void nmrWindowShiftsAgainstTheReference()
    {
        TMainModel model;
        const RGaussianOutput output = ReadOutput("g16_dvb_nmr.log", model);
        std::vector<std::string> elements;
        for (int i = 0; i < model.GetAtomCount(); ++i) elements.push_back(model.m_Atoms[i].GetElement());
        TFormSpectrumNMR window;
        QVERIFY(window.Setup("g16_dvb_nmr.log", elements, output.prop.m_nmrShieldings));
        window.Element()->setCurrentText("C");
        QCOMPARE(window.Reference()->count(), 7); // empty entry and six carbon references
        window.Reference()->setCurrentIndex(3);   // TMS B3LYP/6-31G(d)
        QCOMPARE(window.Shielding()->text(), QString("189.6960"));
        // Ten carbons; atoms 1 and 2 share a shielding: the second line is twice as high.
        const auto points = Series(window.Chart(), 0)->points();
        QCOMPARE(points.size(), 30);
        QVERIFY(std::abs(points[1].x() - (189.696 - 114.0880)) < 1e-9);
        QCOMPARE(points[4].y(), 2.0);
        QVERIFY(window.XMin()->text().toDouble() <= points[1].x());
        Shoot(window, "spectrum_nmr.png");

        // Without a curve the CSV holds the lines: position and height.
        const QString csv = m_home.filePath("nmr.csv");
        QVERIFY(window.Chart()->ExportCsv(csv.toStdString(), ','));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = file.readAll().split('\n');
        QCOMPARE(rows.size(), 11); // ten carbons and the final line break
        QVERIFY(rows[1].endsWith(",2.000000"));
    }

    void irWindowShowsMopacModesOnceAPeakIsChosen()
    {
        RMopacResults results;
        QVERIFY(ReadMopacOut(std::string(ZELVANE_SOURCE_DIR) + "/tests/data/mopac/nh3-force.out", results));
        TFormSpectrumIR window;
        QVERIFY(window.Setup(results.ToQMProp(), "nh3-force.out"));
        QCOMPARE(window.windowTitle(), QString("IR Spectrum (nh3-force.out)"));
        QSignalSpy shown(&window, &TFormSpectrumIR::ModeShown);
        {
            ScopedRecording recording;
            window.VectorC();
            window.AnimationC();
            QCOMPARE(recording.messages.size(), size_t(2));
            QCOMPARE(recording.messages[0].text, std::string("Click Peak!"));
            QCOMPARE(shown.count(), 0);
        }
        // A click animates the nearest mode; "Vector" then shows it still.
        emit window.Chart()->Clicked(1180.0);
        QCOMPARE(window.SelectedMode(), 0);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.last(), (QList<QVariant>{0, 1.0, true}));
        window.VectorC();
        QCOMPARE(shown.last(), (QList<QVariant>{0, 1.0, false}));
        window.show();
        window.hide();
        QCOMPARE(shown.last().first().toInt(), -1);
    }

    void everyWindowOffersTheSameExports()
    {
        TFormSpectrumIR ir;
        TFormSpectrumUV uv;
        TFormSpectrumNMR nmr;
        for (QWidget* window : std::initializer_list<QWidget*>{&ir, &uv, &nmr}) {
            QStringList texts;
            for (const QPushButton* button : window->findChildren<QPushButton*>()) texts << button->text();
            for (const char* text : {"Export...", "Open Excel", "Copy Image", "Export Image"})
                QVERIFY2(texts.count(text) == 1, text);
        }
    }
};

QTEST_MAIN(SpectrumWindowTest)
#include "SpectrumWindowTest.moc"
