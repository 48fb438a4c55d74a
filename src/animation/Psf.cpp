/*
 * Reads a PSF topology into a TMainModel. It scans for the !NATOM header and builds one atom per
 * line from its segment, residue, name, charge and mass. It then scans for !NBOND and pairs the
 * listed atom numbers into single bonds. All parsing fills a local model that replaces the
 * caller's only on success, so a failure leaves model as it was and sets error with the file and
 * line number.
 */
#include "animation/Psf.h"
#include "fileio/Gro.h"
#include "fileio/TextRecords.h"
#include "model/MainModel.h"
#include "model/NumberText.h"

#include <cmath>
#include <fstream>

namespace {

// The element whose mass is nearest, when it is within half a mass unit;
// else the name decides.
std::string ElementByMass(double mass, const std::string& name, const std::string& residue)
{
    int best = 0;
    double bestDiff = 0.5;
    // A mass at or below 0.5, such as 0 for an unknown mass, skips the search, so the name and
    // residue decide.
    for (int n = 1; n <= 103 && mass > 0.5; ++n) {
        const RAtom atom = RAtom::Create(n);
        if (atom.m_iParam < 0) continue;
        const double diff = std::abs(atom.GetMass() - mass);
        if (diff < bestDiff) {
            bestDiff = diff;
            best = n;
        }
    }
    return best > 0 ? RAtom::Create(best).GetElement() : TGro::ElementOf(name, residue);
}

} // namespace

bool ReadPsf(const std::string& file, TMainModel& model, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "ERROR: Cannot read " + file;
        return false;
    }
    std::string line;
    long long lineNumber = 0;
    auto next = [&] {
        if (!std::getline(in, line)) return false;
        ++lineNumber;
        return true;
    };
    auto fail = [&](const std::string& why) {
        error = "ERROR: " + file + " line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    if (!next() || !line.starts_with("PSF")) return fail("not a PSF file (no \"PSF\" in the first line).");
    TMainModel read;
    try {
        while (next() && line.find("!NATOM") == std::string::npos) {
        }
        if (in.eof()) return fail("no !NATOM section.");
        // The count is the first token of the !NATOM line; a line with no tokens makes at() throw
        // out_of_range, reported as a missing count.
        const long long natoms = IntegerOf(SplitTokens(line).at(0), line);
        if (natoms <= 0 || natoms > 100'000'000) return fail("invalid atom count.");
        for (long long i = 0; i < natoms; ++i) {
            if (!next()) return fail("the atom section ends early.");
            // id segid resid resname name type charge mass ...
            const std::vector<std::string_view> t = SplitTokens(line);
            if (t.size() < 8) return fail("not an atom line " + QuotedLine(line));
            const std::string residue(t[3]), name(t[4]);
            RAtom atom = RAtom::Create(ElementByMass(NumberOf(t[7], line), name, residue));
            // An element the table lacks falls back to "X".
            if (atom.m_iParam < 0) atom = RAtom::Create("X");
            atom.m_name = name;
            atom.m_residue = residue;
            atom.m_residueSeq = static_cast<int32_t>(ParseInt(t[2]).value_or(1));
            atom.m_chain = std::string(t[1]);
            atom.m_dChargeUser = NumberOf(t[6], line);
            read.m_Atoms.Add(std::move(atom));
        }
        while (next() && line.find("!NBOND") == std::string::npos) {
        }
        if (!in.eof()) {
            const long long nbonds = IntegerOf(SplitTokens(line).at(0), line);
            std::vector<int> ends;
            // Bond lines hold several atom numbers each; reading stops once 2 * nbonds numbers are
            // in, at a line with no tokens, or at the end of the file.
            while (static_cast<long long>(ends.size()) < 2 * nbonds && next()) {
                const std::vector<std::string_view> t = SplitTokens(line);
                if (t.empty()) break;
                for (const std::string_view v : t) ends.push_back(AtomIndexOf(v, read.GetAtomCount(), line));
            }
            // Numbers are paired in order; an odd count leaves the last one without a bond, e.g. 5
            // numbers give 2 bonds.
            for (size_t k = 0; k + 1 < ends.size(); k += 2)
                read.m_Bonds.Add(RBond::Create(ends[k], ends[k + 1], BOND_SINGLE));
        }
    } catch (const RFormatError& e) {
        return fail(e.what());
    } catch (const std::out_of_range&) {
        return fail("a count is missing.");
    }
    read.m_bPDB = true;
    read.m_sample = "PSF";
    read.m_bHasChargeUser = true;
    model = std::move(read);
    return true;
}
