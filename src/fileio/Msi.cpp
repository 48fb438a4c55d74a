#include "fileio/Msi.h"
#include "fileio/FileReader.h"
#include "fileio/ImageBonds.h"
#include "fileio/TextRecords.h"
#include "model/AtomParam.h"
#include "model/NumberText.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace {

// Deeper nesting than any writer produces means a broken file.
constexpr int kMaxDepth = 64;

struct RToken {
    enum EKind { Open, Close, Word, Quoted, End } kind = End;
    std::string text;
    int line = 0;
};

// Words, quoted strings (a backslash before a line break continues them) and
// parentheses; "#" starts a comment outside strings.
class TTokenizer {
public:
    explicit TTokenizer(std::string text) : m_text(std::move(text)) {}

    RToken Next()
    {
        SkipBlanks();
        RToken t;
        t.line = m_line;
        if (m_pos >= m_text.size()) return t;
        const char c = m_text[m_pos];
        if (c == '(' || c == ')') {
            ++m_pos;
            t.kind = c == '(' ? RToken::Open : RToken::Close;
            return t;
        }
        if (c == '"') return Quoted(t);
        t.kind = RToken::Word;
        while (m_pos < m_text.size() && !IsBlank(m_text[m_pos]) && m_text[m_pos] != '(' && m_text[m_pos] != ')' &&
               m_text[m_pos] != '"')
            t.text += m_text[m_pos++];
        return t;
    }

private:
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    void SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n') ++m_line;
            if (c == '#') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
                continue;
            }
            if (!IsBlank(c)) return;
            ++m_pos;
        }
    }

    RToken Quoted(RToken& t)
    {
        t.kind = RToken::Quoted;
        ++m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            char c = m_text[m_pos++];
            if (c == '\n') ++m_line;
            if (c == '\\' && m_pos < m_text.size()) {
                c = m_text[m_pos++];
                if (c == '\r' && m_pos < m_text.size() && m_text[m_pos] == '\n') c = m_text[m_pos++];
                if (c == '\n') {
                    ++m_line;
                    continue;
                }
            }
            t.text += c;
        }
        if (m_pos >= m_text.size()) t.kind = RToken::End; // unterminated
        ++m_pos;
        return t;
    }

    std::string m_text;
    size_t m_pos = 0;
    int m_line = 1;
};

// An attribute's value: one word or string, or the words of a "(...)" list.
struct RAttribute {
    std::string name;
    std::vector<std::string> values;
    int line = 0;
};

struct RObject {
    std::string id;
    std::string kind; // "Model", "Atom", "Bond", ...
    int line = 0;
    std::vector<RAttribute> attributes;
    const RAttribute* Find(std::string_view name) const
    {
        for (const RAttribute& a : attributes)
            if (a.name == name) return &a;
        return nullptr;
    }
};

class TParser {
public:
    TParser(std::string text, std::string file) : m_tokens(std::move(text)), m_file(std::move(file)) {}

    // Every object of the file in file order, nested ones after their parent.
    std::vector<RObject> Objects()
    {
        std::vector<RObject> objects;
        for (RToken t = Next(); t.kind != RToken::End; t = Next()) {
            if (t.kind != RToken::Open) Fail(t.line);
            ParseObject(objects, 0);
        }
        return objects;
    }

private:
    [[noreturn]] void Fail(int line) const
    {
        throw RFormatError("Invalid Line in " + m_file + " (line " + std::to_string(line) + ")");
    }

    // After "(": an object "n Kind children...)".
    void ParseObject(std::vector<RObject>& objects, int depth)
    {
        if (depth > kMaxDepth) Fail(0);
        const RToken id = Next();
        const RToken kind = Next();
        if (id.kind != RToken::Word || kind.kind != RToken::Word) Fail(id.line);
        const size_t index = objects.size();
        objects.push_back({id.text, kind.text, id.line, {}});
        for (RToken t = Next(); t.kind != RToken::Close; t = Next()) {
            if (t.kind != RToken::Open) Fail(t.line);
            const RToken head = Next();
            if (head.kind == RToken::Word && head.text == "A") {
                RAttribute attribute = ParseAttribute(head.line);
                objects[index].attributes.push_back(std::move(attribute));
            } else {
                m_pushed = head;
                ParseObject(objects, depth + 1);
            }
        }
    }

    RToken Next()
    {
        if (m_pushed) {
            RToken t = std::move(*m_pushed);
            m_pushed.reset();
            return t;
        }
        return m_tokens.Next();
    }

    // After "(A": type letter, name, value, ")".
    RAttribute ParseAttribute(int line)
    {
        RAttribute a;
        a.line = line;
        const RToken type = Next();
        const RToken name = Next();
        if (type.kind != RToken::Word || (name.kind != RToken::Word && name.kind != RToken::Quoted)) Fail(line);
        a.name = name.text;
        RToken value = Next();
        if (value.kind == RToken::Open) {
            // Nested lists are flattened; only the flat ones are ever read.
            int depth = 1;
            for (value = Next(); depth > 0; value = Next()) {
                if (value.kind == RToken::End || depth > kMaxDepth) Fail(value.line);
                if (value.kind == RToken::Open) ++depth;
                else if (value.kind == RToken::Close) --depth;
                else a.values.push_back(value.text);
            }
        } else if (value.kind == RToken::Word || value.kind == RToken::Quoted) {
            a.values.push_back(value.text);
            value = Next();
        }
        if (value.kind != RToken::Close) Fail(value.line);
        return a;
    }

    TTokenizer m_tokens;
    std::string m_file;
    std::optional<RToken> m_pushed;
};

struct RAtomMSI {
    int iID = -1;
    std::string sElem;
    RVector3 vXYZ;
    double dCharge = 0;
    int iPerParent = -1;
    std::array<int, 3> iPerTrans{0, 0, 0};
};

struct RBondMSI {
    int iID = -1;
    int iAtom1 = -1;
    int iAtom2 = -1;
    EBondType type = BOND_SINGLE;
};

std::string LineSuffix(int line) { return " (line " + std::to_string(line) + ")"; }

std::optional<int> IdOf(const std::string& text)
{
    const std::optional<long long> n = ParseInt(text);
    if (!n || *n < 0 || *n > 1'000'000'000) return std::nullopt;
    return static_cast<int>(*n);
}

int IdValue(const RAttribute& a, const std::string& error)
{
    const std::optional<int> id = a.values.size() == 1 ? IdOf(a.values[0]) : std::nullopt;
    if (!id) throw RFormatError(error + LineSuffix(a.line));
    return *id;
}

double NumberValue(const RAttribute& a, const std::string& error)
{
    const std::optional<double> d = a.values.size() == 1 ? ParseDouble(a.values[0]) : std::nullopt;
    if (!d || !std::isfinite(*d)) throw RFormatError(error + LineSuffix(a.line));
    return *d;
}

RVector3 VectorValue(const RAttribute& a, const std::string& error)
{
    if (a.values.size() != 3) throw RFormatError(error + LineSuffix(a.line));
    std::array<double, 3> v{};
    for (int k = 0; k < 3; ++k) {
        const std::optional<double> d = ParseDouble(a.values[k]);
        if (!d || !std::isfinite(*d)) throw RFormatError(error + LineSuffix(a.line));
        v[k] = *d;
    }
    return {v[0], v[1], v[2]};
}

// The symbol is the last word of "6 C"; hydrogen is often written "0 H".
std::string SymbolOfAcl(const RAttribute& a)
{
    if (a.values.size() != 1) throw RFormatError("Invalid Atom ACL" + LineSuffix(a.line));
    const std::vector<std::string_view> words = SplitTokens(a.values[0]);
    if (words.empty() || TAtomParam::GetIndexFromElement(std::string(words.back())) < 0)
        throw RFormatError("Invalid Atom ACL" + LineSuffix(a.line));
    return std::string(words.back());
}

RAtomMSI AtomOf(const RObject& o)
{
    RAtomMSI atom;
    const std::optional<int> id = IdOf(o.id);
    if (!id) throw RFormatError("Invalid Atom ID " + o.id + LineSuffix(o.line));
    atom.iID = *id;
    for (const RAttribute& a : o.attributes) {
        if (a.name == "ACL") atom.sElem = SymbolOfAcl(a);
        else if (a.name == "Charge") atom.dCharge = NumberValue(a, "Invalid Atom Charge");
        else if (a.name == "XYZ") atom.vXYZ = VectorValue(a, "Invalid Atom XYZ");
        else if (a.name == "PerParent") atom.iPerParent = IdValue(a, "Invalid Atom PerParent");
        else if (a.name == "PerTrans") {
            const RVector3 t = VectorValue(a, "Invalid Atom PerTrans");
            for (const double d : {t.x, t.y, t.z})
                if (d != std::floor(d) || std::abs(d) > 1000) throw RFormatError("Invalid Atom PerTrans" + LineSuffix(a.line));
            atom.iPerTrans = {static_cast<int>(t.x), static_cast<int>(t.y), static_cast<int>(t.z)};
        }
    }
    return atom;
}

// "Order" (1.5 aromatic) is the more precise of the two; "Type" codes the
// multiple bonds by their order.
EBondType BondTypeOf(const RObject& o)
{
    const RAttribute* order = o.Find("Order");
    const RAttribute* type = o.Find("Type");
    double value = 1;
    if (order) value = NumberValue(*order, "Invalid Bond Order");
    else if (type) value = NumberValue(*type, "Invalid Bond Type");
    if (value == 1.5) return BOND_CONJUGATE;
    if (value == 2) return BOND_DOUBLE;
    if (value == 3) return BOND_TRIPLE;
    return BOND_SINGLE;
}

RBondMSI BondOf(const RObject& o)
{
    RBondMSI bond;
    const std::optional<int> id = IdOf(o.id);
    if (!id) throw RFormatError("Invalid Bond ID " + o.id + LineSuffix(o.line));
    bond.iID = *id;
    for (const RAttribute& a : o.attributes) {
        if (a.name == "Atom1") bond.iAtom1 = IdValue(a, "Invalid Bond Atom1");
        else if (a.name == "Atom2") bond.iAtom2 = IdValue(a, "Invalid Bond Atom2");
    }
    bond.type = BondTypeOf(o);
    return bond;
}


} // namespace

bool TMSI::ReadMSI(const std::string& fName, TMainModel& model)
{
    TParser parser(WholeFile(fName), fName);
    const std::vector<RObject> objects = parser.Objects();

    TMainModel read;
    read.Init();
    std::vector<RAtomMSI> atoms;
    std::vector<RBondMSI> bonds;
    bool periodic = false;
    std::array<std::optional<RVector3>, 3> cell;
    for (const RObject& o : objects) {
        if (o.kind == "Atom") atoms.push_back(AtomOf(o));
        else if (o.kind == "Bond") bonds.push_back(BondOf(o));
        else if (o.kind == "Model") {
            for (const RAttribute& a : o.attributes) {
                if (a.name == "PeriodicType") periodic = a.values.size() == 1 && a.values[0] == "100";
                for (int k = 0; k < 3; ++k)
                    if (a.name == std::string(1, char('A' + k)) + "3")
                        cell[k] = VectorValue(a, "Invalid Cell Length " + a.name);
            }
        }
    }
    if (periodic) {
        for (int k = 0; k < 3; ++k)
            if (!cell[k]) throw RFormatError("Invalid Cell Length " + std::string(1, char('A' + k)) + "3");
        read.m_Cell.m_bExist = true;
        read.m_Cell.m_vector = {*cell[0], *cell[1], *cell[2]};
        read.m_Cell.m_origin = {0, 0, 0};
    }

    // Real atoms first, in file order; images only carry their bonds.
    std::map<int, int> realIndex;
    std::map<int, const RAtomMSI*> byId;
    for (const RAtomMSI& atom : atoms) {
        byId[atom.iID] = &atom;
        if (atom.iPerParent >= 0) continue;
        RAtom a;
        if (atom.sElem.empty() || !a.SetElement(atom.sElem, false))
            throw RFormatError("Invalid Atom ACL (Atom " + std::to_string(atom.iID) + ")");
        a.SetPosition(atom.vXYZ);
        a.m_dChargeUser = atom.dCharge;
        realIndex[atom.iID] = read.GetAtomCount();
        read.m_Atoms.Add(a);
    }
    // An image of an image, or of nothing, cannot be placed.
    const auto realOf = [&](const RAtomMSI& a) {
        if (a.iPerParent < 0) return realIndex.at(a.iID);
        const auto index = realIndex.find(a.iPerParent);
        if (index != realIndex.end()) return index->second;
        throw RFormatError(std::string(byId.count(a.iPerParent) ? "ERROR: Invalid Parent Atom ID ("
                                                                 : "ERROR: Could Not Find Parent Atom ID (") +
                           std::to_string(a.iPerParent) + ") of Atom " + std::to_string(a.iID));
    };
    for (const RAtomMSI& atom : atoms) (void)realOf(atom);
    const auto endOf = [&](int id, int bondId, const char* which) {
        const auto atom = byId.find(id);
        if (atom == byId.end())
            throw RFormatError(std::string("ERROR: Could Not Find ") + which + " (" + std::to_string(id) + ") of Bond " +
                               std::to_string(bondId));
        const RAtomMSI& a = *atom->second;
        return RImageEnd{realOf(a), a.iPerParent >= 0 ? a.iPerTrans : std::array<int, 3>{0, 0, 0}};
    };
    TImageBondList list;
    for (const RBondMSI& bond : bonds) {
        if (bond.iAtom1 < 0)
            throw RFormatError("ERROR: Invalid Atom1 (" + std::to_string(bond.iAtom1) + ") of Bond " +
                               std::to_string(bond.iID));
        if (bond.iAtom2 < 0)
            throw RFormatError("ERROR: Invalid Atom2 (" + std::to_string(bond.iAtom2) + ") of Bond " +
                               std::to_string(bond.iID));
        list.Add(endOf(bond.iAtom1, bond.iID, "Atom1"), endOf(bond.iAtom2, bond.iID, "Atom2"), bond.type);
    }
    read.m_Bonds = list.Take();
    model = std::move(read);
    return true;
}
