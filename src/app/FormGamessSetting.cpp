/*
 * Builds the GAMESS setting tabs from kPages. Every item of a default TGamessParam gets a labelled
 * control on the page that lists its group, and each control and label is bound under the item's
 * key. Those bindings go into the factory given to InitSets, and each set it makes starts from the
 * initial keyword. SetKeyword loads the working set and the controls. GetKeyword reads the
 * committed set, while the Easy Setup, save and clear buttons act on the working set and the
 * default keyword file.
 */
#include "app/FormGamessSetting.h"
#include "app/DefaultKeywordFile.h"
#include "app/FormGamessEasySetup.h"
#include "app/ParamControls.h"
#include "solvers/GamessParam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pages and the input groups on each.
const std::vector<std::pair<const char*, std::vector<std::string>>> kPages{
    {"Control", {"CONTRL"}},
    {"Basis", {"BASIS", "GUESS"}},
    {"Optimization", {"SYSTEM", "STATPT", "SCF", "ZMAT", "FORCE"}},
    {"Solvent/DFT", {"PCM", "PCMCAV", "DFT", "TDDFT"}},
    {"IRC/MP2", {"IRC", "MP2", ""}},
};

// The control that edits an item: a check box for on/off keys, a memo for
// whole groups, an editable combo for keys with choices, a line otherwise.
std::pair<QWidget*, IParamControl*> MakeControl(const TParamItem& item, bool flag)
{
    // On/off keys are checked first, so a flag key gets a check box even when it has choices.
    if (flag) {
        auto* box = new QCheckBox;
        return {box, ParamControl(box)};
    }
    // Only the key spelled exactly OTHERS gets a memo; keys that merely end in OTHERS fall through
    // to a combo or a line edit below.
    if (item.m_strKey == "OTHERS") {
        auto* memo = new QPlainTextEdit;
        memo->setMaximumHeight(100);
        return {memo, ParamControl(memo)};
    }
    if (!item.m_Choices.empty()) {
        auto* combo = new QComboBox;
        combo->setEditable(true);
        return {combo, ParamControl(combo)};
    }
    auto* edit = new QLineEdit;
    return {edit, ParamControl(edit)};
}

} // namespace

TFormGamessSetting::TFormGamessSetting(QWidget* parent) : TFormSolverSetting(parent)
{
    setWindowTitle("GAMESS Setup");
    const TGamessParam layout;
    TParamBindings bindings;
    for (const auto& [caption, groups] : kPages) {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        // Each page scans all items, so an item whose group appears on no page gets no control and
        // no binding. The empty group listed on the IRC/MP2 page collects the keys that have no
        // group.
        for (int idx = 0; idx < layout.GetNumItems(); ++idx) {
            const TParamItem& item = *layout.GetItem(idx);
            const std::string group = TGamessParam::GroupOfKey(item.m_strKey);
            if (std::find(groups.begin(), groups.end(), group) == groups.end()) continue;
            const bool others = item.m_strKey.ends_with("OTHERS");
            // Keys ending in OTHERS are captioned by their group, with "Other groups" when the
            // group is empty; every other key is shown under its own name.
            const QString text = others ? (group.empty() ? tr("Other groups") : tr("Other $%1 keys").arg(group.c_str()))
                                        : QString::fromStdString(item.m_strKey);
            auto* label = new QLabel(text);
            const auto [widget, control] = MakeControl(item, TGamessParam::IsFlagKey(item.m_strKey));
            // The key becomes both the widget's object name and its m_controls entry, so either
            // can find it.
            widget->setObjectName(QString::fromStdString(item.m_strKey));
            form->addRow(label, widget);
            m_controls.insert(QString::fromStdString(item.m_strKey), widget);
            bindings[item.m_strKey] = {control, ParamLabel(label)};
        }
        auto* scroll = new QScrollArea;
        scroll->setWidget(page);
        scroll->setWidgetResizable(true);
        Tabs()->addTab(scroll, tr(caption));
    }
    auto* buttons = new QHBoxLayout;
    auto* easy = new QPushButton(tr("Easy Setup"));
    auto* saveDefault = new QPushButton(tr("Save as Default Settings"));
    auto* clearDefault = new QPushButton(tr("Clear Default Settings"));
    buttons->addWidget(easy);
    buttons->addWidget(saveDefault);
    buttons->addWidget(clearDefault);
    // The button row becomes the second item of the base dialog's layout, but only when that
    // layout is vertical.
    if (auto* box = qobject_cast<QVBoxLayout*>(this->layout())) box->insertLayout(1, buttons);
    connect(easy, &QPushButton::clicked, this, &TFormGamessSetting::EasySetupC);
    connect(saveDefault, &QPushButton::clicked, this, &TFormGamessSetting::SaveDefaultC);
    connect(clearDefault, &QPushButton::clicked, this, &TFormGamessSetting::ClearDefaultC);

    // The bindings are copied into the factory, so it can still build sets after the constructor
    // returns.
    InitSets([bindings] {
        auto set = std::make_unique<TGamessParam>(bindings);
        set->SetFromKeyword(GetGamessInitialKeyword());
        return set;
    });
}

// The factory given to InitSets makes TGamessParam objects, and this cast relies on that.
TGamessParam& TFormGamessSetting::Param() { return static_cast<TGamessParam&>(Working()); }

void TFormGamessSetting::SetKeyword(const std::vector<std::string>& keyword)
{
    // A keyword that IsGamessKeyword rejects is replaced by the initial keyword rather than
    // loaded.
    Param().SetFromKeyword(IsGamessKeyword(keyword) ? keyword : GetGamessInitialKeyword());
    Param().SetToUI();
}

std::vector<std::string> TFormGamessSetting::GetKeyword()
{
    // The committed set is read, not the working one, so edits that have not been applied are left
    // out.
    return static_cast<TGamessParam&>(Committed()).GetKeyword();
}

void TFormGamessSetting::EasySetupC()
{
    TFormGamessEasySetup easy(Param(), this);
    // The easy dialog writes into the working set only on OK, and the controls are then refreshed
    // from it.
    if (easy.exec() == QDialog::Accepted) Param().SetToUI();
}

void TFormGamessSetting::SaveDefaultC() { SaveDefaultKeywordFile(kGamessDefaultFile, Param().GetKeyword()); }

void TFormGamessSetting::ClearDefaultC()
{
    // When clearing fails, the settings and controls stay as they are; otherwise the built-in
    // defaults are reloaded and shown.
    if (!ClearDefaultKeywordFile(kGamessDefaultFile)) return;
    Param().SetFromKeyword(GetGamessKeywordDefault());
    Param().SetToUI();
}
