/*
 * Drives the main window's Select menu on the ethanol sample: plain selection actions, the
 * registered-groups submenu, concatenating groups, loading an index file, and expanding to
 * neighbours through Python. Menu items are found by their exact captions, including & mnemonics,
 * and the selection is read back from the model's m_iMultiSelect as ascending indices. Answers to
 * prompts come from ScopedNaming, and list dialogs are answered by AcceptNextDialog, which must be
 * queued before the action that opens the modal dialog. Registered groups are process-wide, so
 * init empties them before each test.
 */
#include "app/FormMain.h"
#include "app/GroupPickDialog.h"
#include "app/SelectMenuActions.h"
#include "model/RegisteredGroups.h"
#include "support/GuiTestHome.h"
#include "support/NamingInteraction.h"
#include "support/NextDialog.h"

#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Drives the select menu of the main window on the ethanol sample (9 atoms:
// C C O, then six H).
class SelectMenuTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // All windows run against the temporary home.
        QVERIFY(StartInHome(m_home));
    }
    // TRegisteredGroups is static; without this, groups registered by one test would appear in the
    // next test's submenu.
    void init() { TRegisteredGroups::Clear(); }

    void selectsAllNoneInvertedAndTerminalAtoms()
    {
        TFormMain window;
        QVERIFY(window.OpenFile(Sample()));
        QMenu* menu = SelectMenu(window);
        QVERIFY(menu);
        // Indices run 0 to 8. The terminal atoms are the six hydrogens (3 to 8), so inverting them
        // leaves C, C, O.
        Trigger(menu, "Select &All");
        QCOMPARE(Selected(window), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        Trigger(menu, "&Invert Selection");
        QVERIFY(Selected(window).empty());
        Trigger(menu, "Select &Terminal Atoms");
        QCOMPARE(Selected(window), (std::vector<int>{3, 4, 5, 6, 7, 8}));
        Trigger(menu, "&Invert Selection");
        QCOMPARE(Selected(window), (std::vector<int>{0, 1, 2}));
        Trigger(menu, "Select &None");
        QVERIFY(Selected(window).empty());
    }

    void registersRecallsAndDeletesGroupsThroughTheSubmenu()
    {
        TFormMain window;
        QVERIFY(window.OpenFile(Sample()));
        QMenu* menu = SelectMenu(window);
        // The submenu is found by object name. With no groups it holds one disabled placeholder.
        QMenu* groups = window.findChild<QMenu*>("RegisteredGroupsMenu");
        QVERIFY(groups);
        QCOMPARE(Captions(groups), QStringList{"(No registered group)"});
        QVERIFY(!groups->actions().front()->isEnabled());

        // ScopedNaming supplies "heavy" when Register Group asks for a name.
        ScopedNaming user;
        user.values = {"heavy"};
        Trigger(menu, "Select &All");
        Trigger(menu, "&Invert Selection");
        Trigger(menu, "Select &Terminal Atoms");
        Trigger(menu, "&Invert Selection"); // C C O
        Trigger(menu, "&Register Group...");
        // One entry per group with its atom count, a separator that reads as empty text, then the
        // delete item.
        QCOMPARE(Captions(groups), (QStringList{"heavy (3 atoms)", "", "Delete Registered Group..."}));

        Trigger(menu, "Select &None");
        // The group's entry replaces the empty selection with its stored atoms.
        groups->actions().front()->trigger();
        QCOMPARE(Selected(window), (std::vector<int>{0, 1, 2}));

        // The list box: take the one group offered; then answer Yes.
        user.answers = {EMsgResult::Yes};
        // The empty prepare leaves the list's default pick, the only group, then accepts. The Yes
        // queued above answers the confirmation that follows.
        AcceptNextDialog([](QWidget*) {});
        groups->actions().back()->trigger();
        QCOMPARE(TRegisteredGroups::GetCount(), 0);
        QCOMPARE(QString::fromStdString(user.messages.back().text), QString("Deleted heavy"));
        QCOMPARE(Captions(groups), QStringList{"(No registered group)"});
    }

    void concatenatesGroupsInThePickedOrder()
    {
        TFormMain window;
        QVERIFY(window.OpenFile(Sample()));
        // With A = {0, 1} and B = {7, 8} picked as B then A, transposing takes the first atom of
        // each, then the second, giving 7, 0, 8, 1 under the third index, 2.
        TRegisteredGroups::Add("A", {0, 1});
        TRegisteredGroups::Add("B", {7, 8});
        ScopedNaming user;
        user.values = {"BA"};
        AcceptNextDialog([](QWidget* dialog) {
            auto* list = dialog->findChild<QListWidget*>("GroupList");
            list->item(1)->setSelected(true); // B first
            list->item(0)->setSelected(true);
        });
        Trigger(SelectMenu(window), "&Concatenate and Transpose Groups...");
        QCOMPARE(TRegisteredGroups::GetCount(), 3);
        QCOMPARE(TRegisteredGroups::GetIndices(2).ToArray(), (std::vector<int>{7, 0, 8, 1}));
        QCOMPARE(Captions(window.findChild<QMenu*>("RegisteredGroupsMenu")).at(2), QString("BA (4 atoms)"));
    }

    void loadsAnIndexFileIntoTheSubmenu()
    {
        TFormMain window;
        QVERIFY(window.OpenFile(Sample()));
        auto* select = window.findChild<TSelectMenu*>();
        QVERIFY(select);
        QFile file(m_home.filePath("groups.ndx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Index numbers are 1-based: 3 is the oxygen, index 2. Beyond keeps all three numbers in
        // its count, but only 9, index 8, exists in the molecule.
        file.write("[ Oxygen ]\n3\n[ Beyond ]\n9 10 42\n");
        file.close();
        QVERIFY(select->LoadGroupFromNdx(file.fileName()));
        QMenu* groups = select->GroupMenu();
        QCOMPARE(Captions(groups),
                 (QStringList{"Oxygen (1 atoms)", "Beyond (3 atoms)", "", "Delete Registered Group..."}));
        groups->actions().at(1)->trigger(); // only number 9 exists
        QCOMPARE(Selected(window), std::vector<int>{8});
    }

    void expandsToNeighboursWithTheConfiguredPython()
    {
        // QProcess::execute returns the exit code, or a negative value when the program cannot
        // start, so any nonzero result skips the test.
        if (QProcess::execute("/usr/bin/python3", {"-c", "import ase, scipy"}) != 0)
            QSKIP("/usr/bin/python3 lacks ase or scipy");
        TFormMain window;
        QVERIFY(window.OpenFile(Sample()));
        TRegisteredGroups::Add("O", {2});
        auto* select = window.findChild<TSelectMenu*>();
        // A group added directly is not in the submenu until it is rebuilt.
        select->UpdateGroupList();
        select->GroupMenu()->actions().front()->trigger();
        Trigger(SelectMenu(window), "&Expand to Neighbor Atoms");
        std::vector<int> atoms = Selected(window);
        // The seed atom stays first; a carbon (1) and a hydrogen (8) join it. Ethanol is one
        // molecule, so expanding by molecule reaches all 9 atoms.
        QCOMPARE(atoms.front(), 2);
        QVERIFY(std::find(atoms.begin(), atoms.end(), 1) != atoms.end());
        QVERIFY(std::find(atoms.begin(), atoms.end(), 8) != atoms.end());
        Trigger(SelectMenu(window), "Expand to Neighbor &Molecules");
        QCOMPARE(Selected(window).size(), size_t{9});
    }

private:
    static QString Sample() { return QString(ZELVANE_SHARE_DIR) + "/samples/ethanol.xyz"; }
    static QMenu* SelectMenu(TFormMain& window) { return window.findChild<QMenu*>("SelectMenu"); }
    // Triggers the first action whose caption matches exactly. QFAIL only returns from this
    // helper, but the failure is still recorded.
    static void Trigger(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text) {
                action->trigger();
                return;
            }
        QFAIL(qPrintable("no menu item " + text));
    }
    static QStringList Captions(QMenu* menu)
    {
        QStringList captions;
        for (const QAction* action : menu->actions()) captions << action->text();
        return captions;
    }
    // A copy of the model's selection as a sorted vector of indices.
    static std::vector<int> Selected(const TFormMain& window) { return window.Model().m_iMultiSelect.ToArray(); }
    // Once the next modal dialog is up, lets prepare act on it, then accepts it.
    static void AcceptNextDialog(std::function<void(QWidget*)> prepare)
    {
        // prepare is captured by value because the lambda runs later, once the dialog is up.
        OnNextModalDialog([prepare](QDialog* dialog) {
            prepare(dialog);
            dialog->accept();
        });
    }
    // Temporary home shared by all tests; the index file is written into it.
    QTemporaryDir m_home;
};

QTEST_MAIN(SelectMenuTest)
#include "SelectMenuTest.moc"
