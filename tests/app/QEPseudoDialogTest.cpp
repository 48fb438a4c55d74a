// The pseudopotential species dialog on a folder of small UPF headers: what
// it lists and ranks, the cut-offs it suggests, and the priority list it
// leaves behind.
#include "app/FormQEPseudo.h"
#include "jobs/Env.h"
#include "solvers/QEPseudo.h"
#include "support/GuiTestHome.h"

#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds the smallest UPF text the tests need: a PP_HEADER whose element, pseudo type, functional
// and two suggested cut-offs are attributes, each on its own line. The values are strings, so they
// appear exactly as passed; for example Upf("Si", "NC", "PBE", "30", "120") gives wfc_cutoff="30"
// and rho_cutoff="120".
std::string Upf(const char* element, const char* type, const char* functional, const char* wfc, const char* rho)
{
    return std::string("<UPF version=\"2.0.1\">\n<PP_HEADER\nelement=\"") + element + "\"\npseudo_type=\"" + type +
           "\"\nfunctional=\"" + functional + "\"\nwfc_cutoff=\"" + wfc + "\"\nrho_cutoff=\"" + rho + "\"\n/>\n";
}

// Scans the rows top-down and returns the first whose column-0 text equals first, or -1 when none
// does. Rows with no item in column 0 are skipped, not dereferenced.
int RowOf(const QTableWidget* table, const QString& first)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0) && table->item(row, 0)->text() == first) return row;
    return -1;
}

} // namespace

// Each run has two temporary folders: m_home becomes the user's home through StartInHome, and
// m_pseudo is the one folder the dialog is told to search.
class QEPseudoDialogTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    // Filled once in initTestCase and shared by every test; only the priority list is reset
    // between tests.
    QTemporaryDir m_pseudo;

    // QVERIFY inside this void helper only returns from Write on failure, so the calling test
    // records the failure but keeps running.
    void Write(const QString& name, const std::string& text)
    {
        QFile file(m_pseudo.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.c_str());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(StartInHome(m_home));
        // Two Si files of different types let the ranking between them show; O gets a single file,
        // with its functional padded by spaces.
        Write("Si.pbe-n-kjpaw.UPF", Upf("Si", "PAW", "PBE", "44", "175"));
        Write("Si.pbe-nc.UPF", Upf("Si", "NC", "PBE", "30", "120"));
        Write("O.pbe-rrkjus.UPF", Upf("O", "US", " PBE  ", "47", "323"));
        // A file with no UPF header in the same folder; Si's file list must still hold exactly two
        // rows.
        Write("readme.txt", "not a pseudopotential\n");
    }

    // Runs before every test and deletes the saved priority list from the user preference folder,
    // so each test starts from the default ranking and not from the list the second test writes.
    void init() { QFile::remove(QString::fromStdString(TEnv::GetUserPrefPath() + TQEPseudo::kPriorityFile)); }

    void listsEachSpeciesWithItsBestFileAndTheCutoffsTheyNeed()
    {
        // The label Fe1 must show as element Fe in column 1, and with no Fe file in the folder its
        // file column reads "(none found)".
        TFormQEPseudo dialog({"Si", "O", "Fe1"}, {m_pseudo.path().toStdString()});
        const QTableWidget* species = dialog.Species();
        QCOMPARE(species->rowCount(), 3);
        // With no priority list, the norm-conserving Si file outranks the PAW one.
        QCOMPARE(species->item(0, 2)->text(), QString("Si.pbe-nc.UPF")); // norm-conserving ranks first
        QCOMPARE(species->item(1, 2)->text(), QString("O.pbe-rrkjus.UPF"));
        QCOMPARE(species->item(2, 1)->text(), QString("Fe"));
        QCOMPARE(species->item(2, 2)->text(), QString("(none found)"));
        // The largest suggestion of the files in use: O's.
        QCOMPARE(dialog.Cutoffs()->text(), QString("Suggested cut-offs: ecutwfc 47 Ry, ecutrho 323 Ry"));

        // Si is selected first: both its files, best first, with their headers.
        const QTableWidget* files = dialog.Files();
        // The file table follows the selected species, Si at first. Its columns are file (0),
        // functional (1), type (2) and wavefunction cut-off (3).
        QCOMPARE(files->rowCount(), 2);
        QCOMPARE(files->item(0, 0)->text(), QString("Si.pbe-nc.UPF"));
        QCOMPARE(files->item(1, 2)->text(), QString("PAW"));
        QCOMPARE(files->item(1, 1)->text(), QString("PBE"));
        QCOMPARE(files->item(1, 3)->text(), QString("44"));

        // A species without files shows none.
        dialog.Species()->setCurrentCell(2, 0);
        // Moving the current species cell refreshes the file table at once, and Fe has no files.
        QCOMPARE(files->rowCount(), 0);
    }

    void aChosenFileHeadsThePriorityListOnOkOnly()
    {
        // Seeds a saved list in which the Si NC file outranks the PAW file, so a change can only
        // come from the dialog.
        QVERIFY(TQEPseudo::SavePriorityList({"O.pbe-rrkjus.UPF", "Si.pbe-nc.UPF"}));
        {
            TFormQEPseudo dialog({"Si", "O"}, {m_pseudo.path().toStdString()});
            const int paw = RowOf(dialog.Files(), "Si.pbe-n-kjpaw.UPF");
            QVERIFY(paw >= 0);
            // Emitting cellClicked stands in for a click on the PAW row. It immediately makes that
            // file Si's choice and updates the species table's file column.
            emit dialog.Files()->cellClicked(paw, 0);
            QVERIFY(dialog.FileOf("Si") == "Si.pbe-n-kjpaw.UPF");
            QCOMPARE(dialog.Species()->item(0, 2)->text(), QString("Si.pbe-n-kjpaw.UPF"));
            // Rejecting the dialog and leaving the block destroys it before the list is read back.
            dialog.reject();
        }
        // The rejected choice left the saved list exactly as it was seeded.
        QVERIFY(TQEPseudo::ReadPriorityList() == (std::vector<std::string>{"O.pbe-rrkjus.UPF", "Si.pbe-nc.UPF"}));

        TFormQEPseudo dialog({"Si", "O"}, {m_pseudo.path().toStdString()});
        emit dialog.Files()->cellClicked(RowOf(dialog.Files(), "Si.pbe-n-kjpaw.UPF"), 0);
        // Accepting writes the list: the chosen file first, then the earlier entries in their old
        // order without duplicates.
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The choice first; the earlier entries keep their order behind it.
        QVERIFY(TQEPseudo::ReadPriorityList() ==
                (std::vector<std::string>{"Si.pbe-n-kjpaw.UPF", "O.pbe-rrkjus.UPF", "Si.pbe-nc.UPF"}));
        // Ranking Si again with the saved list now puts PAW first, overriding the NC-first default
        // seen in the first test.
        const auto ranked = TQEPseudo::Ranked(TQEPseudo::FindAll({m_pseudo.path().toStdString()}), "Si",
                                              TQEPseudo::ReadPriorityList());
        QVERIFY(ranked.front().file == "Si.pbe-n-kjpaw.UPF");
    }
};

QTEST_MAIN(QEPseudoDialogTest)
#include "QEPseudoDialogTest.moc"
