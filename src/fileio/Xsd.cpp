#include "fileio/Xsd.h"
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

// The start tag's name="value" pairs.
std::map<std::string, std::string, std::less<>> AttributesOf(std::string_view tag)
{
    std::map<std::string, std::string, std::less<>> attributes;
    size_t pos = 0;
    while (true) {
        const size_t eq = tag.find("=\"", pos);
        if (eq == std::string_view::npos) break;
        const size_t close = tag.find('"', eq + 2);
        if (close == std::string_view::npos) break;
        size_t nameStart = eq;
        while (nameStart > 0 && tag[nameStart - 1] != ' ' && tag[nameStart - 1] != '\t' && tag[nameStart - 1] != '\n' &&
               tag[nameStart - 1] != '\r')
            --nameStart;
        attributes.emplace(std::string(tag.substr(nameStart, eq - nameStart)),
                           std::string(tag.substr(eq + 2, close - eq - 2)));
        pos = close + 1;
    }
    return attributes;
}

using TAttributes = std::map<std::string, std::string, std::less<>>;

const std::string* Find(const TAttributes& a, std::string_view name)
{
    const auto found = a.find(name);
    return found == a.end() ? nullptr : &found->second;
}

std::optional<std::vector<double>> NumbersOf(std::string_view text, size_t count)
{
    std::vector<double> values;
    size_t pos = 0;
    while (pos <= text.size()) {
        const size_t comma = std::min(text.find(',', pos), text.size());
        const std::optional<double> d = ParseDouble(text.substr(pos, comma - pos));
        if (!d || !std::isfinite(*d)) return std::nullopt;
        values.push_back(*d);
        pos = comma + 1;
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

std::optional<RVector3> VectorOf(std::string_view text)
{
    const auto v = NumbersOf(text, 3);
    if (!v) return std::nullopt;
    return RVector3{(*v)[0], (*v)[1], (*v)[2]};
}

std::optional<int> IdOf(std::string_view text)
{
    const std::optional<long long> n = ParseInt(text);
    if (!n || *n < 0 || *n > 1'000'000'000) return std::nullopt;
    return static_cast<int>(*n);
}

struct RAtomXSD {
    int iID = -1;
    std::string sComponents;
    RVector3 vXYZ;
    double dCharge = 0;
    int iImageOf = -1;
    int iMapping = -1;
};

struct RBondXSD {
    int iID = -1;
    int iConnect1 = -1;
    int iConnect2 = -1;
    EBondType type = BOND_SINGLE;
};

// The translation of a mapping whose rotation part is the identity.
using TTranslations = std::map<int, std::optional<std::array<int, 3>>>;

class TDocument {
public:
    std::vector<RAtomXSD> atoms;
    std::vector<RBondXSD> bonds;
    TTranslations translations;
    std::optional<std::array<RVector3, 3>> cell;

    void Atom(std::string_view tag)
    {
        const TAttributes a = AttributesOf(tag);
        RAtomXSD atom;
        const std::string* id = Find(a, "ID");
        if (!id || !IdOf(*id)) throw RFormatError("Invalid Atom3d ID");
        atom.iID = *IdOf(*id);
        if (const std::string* image = Find(a, "ImageOf")) {
            if (!IdOf(*image)) throw RFormatError("Invalid Atom3d ImageOf");
            atom.iImageOf = *IdOf(*image);
            const std::string* mapping = Find(a, "Mapping");
            atom.iMapping = mapping && IdOf(*mapping) ? *IdOf(*mapping) : -1;
        }
        if (const std::string* xyz = Find(a, "XYZ")) {
            const std::optional<RVector3> v = VectorOf(*xyz);
            if (!v) throw RFormatError("Invalid Atom3d XYZ: " + QuotedLine(tag));
            atom.vXYZ = *v;
        }
        if (const std::string* components = Find(a, "Components"))
            atom.sComponents = components->substr(0, components->find(','));
        if (const std::string* charge = Find(a, "Charge")) {
            const std::optional<double> d = ParseDouble(*charge);
            if (!d || !std::isfinite(*d)) throw RFormatError("Invalid Atom3d Charge: " + QuotedLine(tag));
            atom.dCharge = *d;
        }
        atoms.push_back(std::move(atom));
    }

    void Bond(std::string_view tag)
    {
        const TAttributes a = AttributesOf(tag);
        if (Find(a, "ImageOf")) return; // a copy of a bond listed once more
        RBondXSD bond;
        const std::string* id = Find(a, "ID");
        if (!id || !IdOf(*id)) throw RFormatError("Invalid Bond ID");
        bond.iID = *IdOf(*id);
        const std::string* connects = Find(a, "Connects");
        const size_t comma = connects ? connects->find(',') : std::string::npos;
        const std::optional<int> c1 = connects ? IdOf(std::string_view(*connects).substr(0, comma)) : std::nullopt;
        const std::optional<int> c2 =
            comma != std::string::npos ? IdOf(std::string_view(*connects).substr(comma + 1)) : std::nullopt;
        if (!c1 || !c2) throw RFormatError("Invalid Bond Connects: " + QuotedLine(tag));
        bond.iConnect1 = *c1;
        bond.iConnect2 = *c2;
        if (const std::string* type = Find(a, "Type")) {
            if (*type == "Double") bond.type = BOND_DOUBLE;
            else if (*type == "Triple") bond.type = BOND_TRIPLE;
            else if (*type == "Aromatic" || *type == "Partial double") bond.type = BOND_CONJUGATE;
            else if (*type != "Single") throw RFormatError("Unknown Bond Type: " + QuotedLine(tag));
        }
        bonds.push_back(bond);
    }

    void SpaceGroup(std::string_view tag)
    {
        const TAttributes a = AttributesOf(tag);
        std::array<RVector3, 3> vectors;
        const char* names[3] = {"AVector", "BVector", "CVector"};
        for (int k = 0; k < 3; ++k) {
            const std::string* text = Find(a, names[k]);
            const std::optional<RVector3> v = text ? VectorOf(*text) : std::nullopt;
            if (!v) throw RFormatError(std::string("Invalid SpaceGroup ") + names[k] + ": " + QuotedLine(tag));
            vectors[k] = *v;
        }
        cell = vectors;
    }

    void ImageMapping(std::string_view tag)
    {
        const TAttributes a = AttributesOf(tag);
        const std::string* id = Find(a, "ID");
        const std::string* element = Find(a, "Element");
        const std::optional<std::vector<double>> m = element ? NumbersOf(*element, 12) : std::nullopt;
        if (!id || !IdOf(*id) || !m) throw RFormatError("Invalid ImageMapping Element");
        const std::vector<double>& e = *m;
        std::optional<std::array<int, 3>> trans;
        const bool identity = e[0] == 1 && e[1] == 0 && e[2] == 0 && e[4] == 0 && e[5] == 1 && e[6] == 0 && e[8] == 0 &&
                              e[9] == 0 && e[10] == 1;
        const bool whole = std::abs(e[3]) < 1000 && std::abs(e[7]) < 1000 && std::abs(e[11]) < 1000 &&
                           e[3] == std::floor(e[3]) && e[7] == std::floor(e[7]) && e[11] == std::floor(e[11]);
        if (identity && whole) trans = std::array<int, 3>{int(e[3]), int(e[7]), int(e[11])};
        translations[*IdOf(*id)] = trans;
    }
};


} // namespace

bool TXSD::ReadXSD(const std::string& fName, TMainModel& model)
{
    const std::string text = WholeFile(fName);
    TDocument doc;
    const std::pair<std::string_view, void (TDocument::*)(std::string_view)> kinds[] = {
        {"<Atom3d", &TDocument::Atom},
        {"<Bond", &TDocument::Bond},
        {"<SpaceGroup", &TDocument::SpaceGroup},
        {"<ImageMapping", &TDocument::ImageMapping},
    };
    for (size_t pos = text.find('<'); pos != std::string::npos; pos = text.find('<', pos + 1)) {
        for (const auto& [start, handle] : kinds) {
            if (text.compare(pos, start.size(), start) != 0) continue;
            const size_t after = pos + start.size();
            if (after >= text.size() || (text[after] != ' ' && text[after] != '\t' && text[after] != '\r' &&
                                         text[after] != '\n'))
                continue;
            const size_t end = text.find('>', after);
            (doc.*handle)(std::string_view(text).substr(pos, (end == std::string::npos ? text.size() : end) - pos));
        }
    }

    TMainModel read;
    read.Init();
    RMatrix33 toReal = RMatrix33::Create(1.0);
    if (doc.cell) {
        read.m_Cell.m_bExist = true;
        read.m_Cell.m_vector = *doc.cell;
        read.m_Cell.m_origin = {0, 0, 0};
        toReal = read.m_Cell.GetMatrixFracToAbs();
    }
    std::map<int, int> realIndex;
    std::map<int, const RAtomXSD*> byId;
    for (const RAtomXSD& atom : doc.atoms) {
        byId[atom.iID] = &atom;
        if (atom.iImageOf >= 0) continue;
        RAtom a;
        const std::string symbol = atom.sComponents.empty() ? "X" : atom.sComponents;
        if (!a.SetElement(symbol, false))
            throw RFormatError("Unknown element " + symbol + " of Atom3d " + std::to_string(atom.iID));
        a.SetPosition(toReal * atom.vXYZ);
        a.m_dChargeUser = atom.dCharge;
        realIndex[atom.iID] = read.GetAtomCount();
        read.m_Atoms.Add(a);
    }
    // nullopt: the end is a symmetry copy that no periodic bond can reach.
    const auto endOf = [&](int id, int bondId, const char* which) -> std::optional<RImageEnd> {
        const auto atom = byId.find(id);
        if (atom == byId.end())
            throw RFormatError(std::string("ERROR: Could Not Find ") + which + " (" + std::to_string(id) + ") of Bond " +
                               std::to_string(bondId));
        const RAtomXSD& a = *atom->second;
        const int real = a.iImageOf >= 0 ? a.iImageOf : a.iID;
        const auto index = realIndex.find(real);
        if (index == realIndex.end())
            throw RFormatError(std::string("ERROR: Invalid ") + which + " (" + std::to_string(id) + ") of Bond " +
                               std::to_string(bondId));
        if (a.iImageOf < 0) return RImageEnd{index->second, {0, 0, 0}};
        const auto mapping = doc.translations.find(a.iMapping);
        if (mapping == doc.translations.end() || !mapping->second) return std::nullopt;
        return RImageEnd{index->second, *mapping->second};
    };
    TImageBondList list;
    for (const RBondXSD& bond : doc.bonds) {
        const std::optional<RImageEnd> end1 = endOf(bond.iConnect1, bond.iID, "Atom1");
        const std::optional<RImageEnd> end2 = endOf(bond.iConnect2, bond.iID, "Atom2");
        if (end1 && end2) list.Add(*end1, *end2, bond.type);
    }
    read.m_Bonds = list.Take();
    model = std::move(read);
    return true;
}
