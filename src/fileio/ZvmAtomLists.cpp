#include "fileio/ZvmAtomLists.h"
#include "fileio/ZvmFields.h"
#include "model/Allocator.h"
#include "model/Model.h"

#include <array>

namespace {

using RAttributes = IZVXMLSubtree::RAttributes;

void ReadAtomAttribute(RAtom& atom, std::string_view name, const std::string& value)
{
    if (name == "ParameterIndex") atom.m_iParam = XmlToInt32(value);
    else if (name == "Visible") atom.m_visible = XmlToBool(value);
    else if (name == "Replicated") atom.m_replicated = XmlToBool(value);
    else if (name == "Occupancy") atom.m_occupancy = XmlToDouble(value);
    else if (name == "BackBone") atom.m_iBackBone = static_cast<int8_t>(XmlToInt(value));
    else if (name == "FormalCharge") atom.m_iFormalCharge = static_cast<int8_t>(XmlToInt(value));
    else if (name == "Name") atom.m_name = value;
    else if (name == "Residue") atom.m_residue = value;
    else if (name == "ResidueSeq") atom.m_residueSeq = XmlToInt32(value);
    else if (name == "AlternateLocation") atom.m_altLoc = value;
    else if (name == "Chain") atom.m_chain = value;
    else if (name == "OptimizeFlagX") atom.m_lopt1 = value;
    else if (name == "OptimizeFlagY") atom.m_lopt2 = value;
    else if (name == "OptimizeFlagZ") atom.m_lopt3 = value;
}

RVector3 ReadPosition(RAttributes attributes)
{
    RVector3 v;
    for (const auto& [name, value] : attributes) {
        if (name == "x") v.x = XmlToDouble(value);
        else if (name == "y") v.y = XmlToDouble(value);
        else if (name == "z") v.z = XmlToDouble(value);
    }
    return v;
}

// The 0-based index of a 1-based ID; -1 unless it addresses one of count items.
int IndexOf(long long id, size_t count)
{
    return id >= 1 && static_cast<unsigned long long>(id) <= count ? static_cast<int>(id - 1) : -1;
}

} // namespace

// Atoms in the order of the file with their IDs; placed once their number is known.
class TZvmAtomLists::TAtomsSink : public IZVXMLSubtree {
public:
    void Start(int depth, std::string_view name, RAttributes attributes) override
    {
        if (depth == 1) {
            if (m_blocks.empty() || m_blocks.back().size() == kBlockAtoms) m_blocks.emplace_back().reserve(kBlockAtoms);
            RAtom& atom = m_blocks.back().emplace_back();
            long long& id = m_ids.emplace_back(0);
            for (const auto& [attribute, value] : attributes) {
                if (attribute == "ID") id = XmlToInt(value);
                else ReadAtomAttribute(atom, attribute, value);
            }
            m_bPositionRead = false;
        } else if (depth == 2 && !m_bPositionRead && name == "Position") {
            m_blocks.back().back().SetPosition(ReadPosition(attributes));
            m_bPositionRead = true;
        }
    }

    // Each block is freed once its atoms have moved, so the list never
    // exists twice.
    void MoveInto(std::vector<RAtom>& atoms)
    {
        const size_t count = m_ids.size();
        bool bInOrder = true;
        for (size_t i = 0; i < count && bInOrder; ++i) bInOrder = m_ids[i] == static_cast<long long>(i + 1);
        ReturnFreedMemory(); // the file's text, freed by now
        atoms.clear();
        atoms.reserve(count);
        AdviseHugePages(atoms.data(), count * sizeof(RAtom));
        if (!bInOrder) atoms.resize(count);
        size_t i = 0;
        for (size_t b = 0; b < m_blocks.size(); ++b) {
            for (RAtom& atom : m_blocks[b]) {
                if (bInOrder) atoms.push_back(std::move(atom));
                else if (const int at = IndexOf(m_ids[i], count); at >= 0) atoms[static_cast<size_t>(at)] = std::move(atom);
                ++i;
            }
            std::vector<RAtom>().swap(m_blocks[b]);
            if (b % kBlocksPerReturn == kBlocksPerReturn - 1) ReturnFreedMemory();
        }
        m_blocks = {};
        m_ids = {};
    }

private:
    // Read into blocks, not one array, so that growing never copies.
    static constexpr size_t kBlockAtoms = 4096;
    static constexpr size_t kBlocksPerReturn = 16; // about 24 MB
    std::vector<std::vector<RAtom>> m_blocks;
    std::vector<long long> m_ids;
    bool m_bPositionRead = false;
};

// Bonds as written; which of them name existing atoms is known at the end.
class TZvmAtomLists::TBondsSink : public IZVXMLSubtree {
public:
    void Start(int depth, std::string_view, RAttributes attributes) override
    {
        if (depth != 1) return;
        RRead& bond = m_bonds.emplace_back();
        for (const auto& [name, value] : attributes) {
            if (name == "Atom1") bond.id1 = XmlToInt(value);
            else if (name == "Atom2") bond.id2 = XmlToInt(value);
            else if (name == "Type") bond.type = static_cast<EBondType>(IndexOfName(kZvmBondTypeNames, value));
            else if (name == "PBC_X") bond.image[0] = XmlToInt32(value);
            else if (name == "PBC_Y") bond.image[1] = XmlToInt32(value);
            else if (name == "PBC_Z") bond.image[2] = XmlToInt32(value);
        }
    }

    // A bond to an atom that is not there would be followed by every later use.
    void MoveInto(TGroup<RBond>& bonds, size_t atomCount)
    {
        for (const RRead& read : m_bonds) {
            const int a1 = IndexOf(read.id1, atomCount);
            const int a2 = IndexOf(read.id2, atomCount);
            if (a1 >= 0 && a2 >= 0)
                bonds.Add(RBond::Create(a1, a2, read.type, read.image[0], read.image[1], read.image[2]));
        }
        m_bonds = {};
    }

private:
    struct RRead {
        long long id1 = 0;
        long long id2 = 0;
        EBondType type = BOND_UNKNOWN;
        std::array<int, 3> image{};
    };
    std::vector<RRead> m_bonds;
};

TZvmAtomLists::TZvmAtomLists()
    : m_atoms(std::make_unique<TAtomsSink>()), m_bonds(std::make_unique<TBondsSink>())
{
}

TZvmAtomLists::~TZvmAtomLists() = default;

IZVXMLSubtree* TZvmAtomLists::SinkFor(std::string_view name)
{
    const auto first = [this](bool& bSeen, IZVXMLSubtree* sink) -> IZVXMLSubtree* {
        if (bSeen) return &m_skip; // the tree reader never looked at a second one
        bSeen = true;
        return sink;
    };
    if (name == "Atoms") return first(m_bAtomsSeen, m_atoms.get());
    if (name == "Bonds") return first(m_bBondsSeen, m_bonds.get());
    return nullptr;
}

void TZvmAtomLists::MoveInto(TModel& model)
{
    if (m_bAtomsSeen) m_atoms->MoveInto(model.m_Atoms.Items());
    m_bonds->MoveInto(model.m_Bonds, static_cast<size_t>(model.GetAtomCount()));
}
