#pragma once
#include "jobs/RemoteSolver.h"
#include "solvers/ParamControl.h"
#include "solvers/ParamItem.h"

#include <concepts>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Free named text blocks saved after the items.
using TParamDict = std::map<std::string, std::string>;

// A set-up dialog's control and label for one item.
struct RParamBinding {
    IParamControl* control = nullptr;
    IParamLabel* label = nullptr;
};
// The bindings of a dialog's items, by key.
using TParamBindings = std::map<std::string, RParamBinding>;

// The keyword set behind a solver set-up dialog: an ordered list of items,
// declared once in a fixed order, whose values go to and from the dialog's
// controls and a plain-text settings file.
//
// Keys of SOLVER_QE sets are kept in upper case and looked up in upper case;
// other sets' keys are case-sensitive. Programming errors (unknown key, bad
// index, unbound control) are shown as messages and the operation returns
// its neutral result, leaving the set unchanged.
class TParamCommon {
public:
    explicit TParamCommon(std::string trueText = "TRUE", std::string falseText = "FALSE");
    virtual ~TParamCommon() = default;
    TParamCommon(const TParamCommon&) = delete;
    TParamCommon& operator=(const TParamCommon&) = delete;

    // Each solver's set implements these with the base operations below plus
    // its own fields.
    virtual void AssignChild(const TParamCommon& other) = 0;
    virtual bool MatchChild(const TParamCommon& other) const = 0;
    virtual bool SaveChild(const std::string& fileName) const = 0;
    virtual bool LoadChild(const std::string& fileName) = 0;
    virtual void LoadSLChild(const std::vector<std::string>& lines, bool ask) = 0;

    // Items (with their control references), the dictionary and IgnoreKeys.
    void Assign(const TParamCommon& other);
    // Same number of items, each with the same key and value.
    bool Match(const TParamCommon& other) const;

    const std::string& TrueText() const { return m_strTrue; }
    const std::string& FalseText() const { return m_strFalse; }
    // Settings-file extension without the dot ("gauset").
    const std::string& FileTag() const { return m_strFileTag; }
    void SetFileTag(std::string tag) { m_strFileTag = std::move(tag); }
    // Written before every key of the settings file, and required there.
    const std::string& KeyPrefix() const { return m_strKeyPrefix; }
    void SetKeyPrefix(std::string prefix) { m_strKeyPrefix = std::move(prefix); }
    // Set before the first Add: it decides how keys are stored.
    ERemoteSolver Solver() const { return m_solver; }
    void SetSolver(ERemoteSolver solver) { m_solver = solver; }
    TParamDict& Dict() { return m_Dict; }
    const TParamDict& Dict() const { return m_Dict; }
    // Keys that loading skips, in any case.
    std::vector<std::string>& IgnoreKeys() { return m_IgnoreKeys; }
    const std::vector<std::string>& IgnoreKeys() const { return m_IgnoreKeys; }

    // A bad key is reported and the item added all the same. With a list
    // combo, a non-empty default must be one of the choices.
    void Add(const std::string& key, const std::string& defaultValue, const std::vector<std::string>& choices = {},
             const std::string& hint = "", uint8_t dependency = kParamPortable, IParamLabel* label = nullptr,
             IParamControl* control = nullptr);
    // A check-box item: its default is TrueText or FalseText.
    void Add(const std::string& key, std::same_as<bool> auto defaultValue, const std::string& hint = "",
             uint8_t dependency = kParamPortable, IParamLabel* label = nullptr, IParamControl* control = nullptr)
    {
        Add(key, BoolText(defaultValue), {}, hint, dependency, label, control);
    }
    void SetRealKeyOfPreviouslyAddedItem(const std::string& realKey);

    // Exact match; -1 when absent.
    int KeyToIdx(std::string_view key) const;
    int CompToIdx(const IParamControl* control) const;
    int GetNumItems() const { return static_cast<int>(m_Items.size()); }
    // nullptr after "ERROR: Invalid idx" outside 0..GetNumItems()-1.
    const TParamItem* GetItem(int idx) const;
    bool HasKey(std::string_view key) const;

    std::string GetValStr(std::string_view key) const;
    bool GetValBool(std::string_view key) const;
    // Empty or not an integer: fallback.
    int GetValInt(std::string_view key, int fallback) const;
    // Empty or not a number: fallback. "." is the decimal separator.
    double GetValFlt(std::string_view key, double fallback) const;
    // Position of the value among the choices; -1 when absent.
    int GetValIndex(std::string_view key) const;
    std::vector<std::string> GetValSL(std::string_view key) const;
    // Lines joined by ",".
    std::string GetValStrCSV(std::string_view key) const;
    std::string GetDefaultValStr(std::string_view key) const;
    // The solver keyword of the item: its real key, or its key.
    std::string GetRealKey(std::string_view key) const;
    bool IsDependOnSystemOrMachine(std::string_view key) const;

    // With pushToUI the bound control shows the new value at once. False
    // after a message when the key is unknown.
    bool SetVal(std::string_view key, const std::string& value, bool pushToUI = false);
    bool SetVal(std::string_view key, std::same_as<bool> auto value, bool pushToUI = false)
    {
        return SetVal(key, BoolText(value), pushToUI);
    }
    bool SetVal(std::string_view key, int value, bool pushToUI = false);
    bool SetVal(std::string_view key, const std::vector<std::string>& lines, bool pushToUI = false);
    // Option bits 0 to 7 (kParamOptionCommaLines).
    void SetOption(std::string_view key, int bit);
    bool ContainsOption(std::string_view key, int bit) const;

    void SetDefault(std::string_view key);
    // Every value and every choice list back to its default.
    void SetDefaultAll();
    // Only the portable items' values, then every choice list.
    void SetDefaultIndep();
    void SetDefaultChoice();

    // Every occurrence in every value.
    void ReplaceValue(std::string_view oldText, std::string_view newText);
    bool FindStrAll(std::string_view text) const;
    // Keys whose values differ from the item at the same place of other;
    // numbers compare as numbers. False after a message when the sets have
    // different numbers of items.
    bool FindParamDiff(const TParamCommon& other, std::vector<std::string>& keys) const;

    // Binds the controls: fills combo boxes with the choices, installs
    // handler where a control has none yet, and sets the hints.
    void InitUI(const IParamControl::ChangeHandler& handler);
    void SetToUI();
    void SetToUIEach(int idx);
    // Takes the state of control into its item, leaving the controls alone.
    void SetFromUI(const IParamControl* control);
    // Whether a control shows something other than its item's value.
    bool IsUpdated() const;
    // Each label greyed out exactly when its control is.
    void EnableLabel();
    // Whether the item's control is there and enabled.
    bool CheckEnabled(std::string_view key) const;
    // Enables or disables the item's control and its label.
    void ChangeEnabled(std::string_view key, bool enabled);

    // The settings-file lines of the items.
    std::vector<std::string> SaveStr() const;
    // The items, then dict's blocks; atomic. False after a message when the
    // file cannot be written.
    bool Save(const std::string& fileName, const TParamDict* dict = nullptr) const;
    // Asks whether to load the items that depend on the system and machine.
    // False after a message, leaving the set unchanged, when the file cannot
    // be read.
    bool Load(const std::string& fileName);
    bool LoadNoAsk(const std::string& fileName);
    // With ask, the user may decline the system- and machine-dependent
    // items; they then keep their values.
    void LoadSL(const std::vector<std::string>& lines, bool ask);

    // jobIndex: 0-based job the set belongs to, or below 0 for none.
    void Initialize_IsValid(int jobIndex = -1);
    void AddMsg_IsValid(const std::string& message);
    // The text of the interface language is taken.
    void AddMsg_IsValid(const std::string& japanese, const std::string& english);
    // True when no message was added; otherwise shows them all in one warning.
    bool Finalize_IsValid();
    bool HasMessages() const { return m_bHasMessages; }
    const std::string& Messages() const { return m_strMessages; }
    int JobIndex() const { return m_nJobIndex; }
    // Each adds a message naming the item (its label's caption, or its key)
    // when the value is wrong and its control is enabled.
    void CheckIntValValid(std::string_view key);
    void CheckFltValValid(std::string_view key);
    void CheckFltValGreaterThanZero(std::string_view key);
    void CheckFltValGreaterEqualZero(std::string_view key);
    void CheckIntValGreaterThanZero(std::string_view key);
    void CheckIntValGreaterEqualZero(std::string_view key);

protected:
    // Copies the texts, file tag, key prefix and solver of other.
    void AssignSettings(const TParamCommon& other);

private:
    std::string BoolText(bool b) const { return b ? m_strTrue : m_strFalse; }
    std::string StoredKey(std::string_view key) const;
    int LookUp(std::string_view key) const;
    // -1 after "ERROR: Invalid key <key> (<operation>)".
    int IdxForGet(std::string_view key, std::string_view operation) const;
    // -1 after "ERROR: Invalid key (<key>) (<operation>)".
    int IdxForSet(std::string_view key, std::string_view operation) const;
    bool IsIgnored(std::string_view key) const;
    bool LoadFile(const std::string& fileName, bool ask);
    // A value read from the file; fromOneLine: from a "key = value" line.
    void StoreLoaded(const std::string& key, const std::string& value, bool withEnvironment, bool fromOneLine);
    std::string UIValue(const TParamItem& item) const;
    std::string DisplayName(const TParamItem& item) const;
    void CheckValue(std::string_view key, std::string_view operation, bool (*valid)(std::string_view),
                    const std::string& complaint);

    std::string m_strTrue;
    std::string m_strFalse;
    std::string m_strFileTag;
    std::string m_strKeyPrefix;
    ERemoteSolver m_solver = ERemoteSolver::SOLVER_OTHER;
    std::vector<TParamItem> m_Items;
    TParamDict m_Dict;
    std::vector<std::string> m_IgnoreKeys;
    bool m_bHasMessages = false;
    std::string m_strMessages;
    int m_nJobIndex = -1;
};
