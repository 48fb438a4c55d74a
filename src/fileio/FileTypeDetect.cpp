#include "fileio/FileTypeDetect.h"
#include "fileio/FileExtension.h"
#include "fileio/FileFormats.h"
#include "model/DebugLog.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <string_view>
#include <vector>

namespace {

bool IsNumberedName(std::string_view name, std::string_view prefix)
{
    if (name.substr(0, prefix.size()) != prefix) return false;
    name.remove_prefix(prefix.size());
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Some programs name their files without an extension; these names count as one.
std::string EffectiveExtension(const std::string& fileName)
{
    const std::string name = BaseName(fileName);
    const std::string upper = ToUpperAscii(name);
    const std::string ext = LowerExtension(fileName);
    // VASP names its files POSCAR and CONTCAR; copies keep the word ("Al2O3_POSCAR-unitcell", "POSCAR.vasp").
    if (ext == "vasp" || ((upper.find("POSCAR") != std::string::npos || upper.find("CONTCAR") != std::string::npos) &&
                          (ext.empty() || upper.ends_with("POSCAR") || upper.ends_with("CONTCAR"))))
        return "poscar";
    if (IsNumberedName(name, "towhee_input")) return "towhee_input";
    if (name == "towhee_initial" || IsNumberedName(name, "towhee_final")) return "towhee_initial";
    return LowerExtension(fileName);
}

std::string FirstAccepting(const std::vector<RNamedContentTest>& tests, const std::string& file)
{
    for (const RNamedContentTest& test : tests)
        if (test.accepts && test.accepts(file)) return test.name;
    return {};
}

int CountOr(const TContentCounter& counter, const std::string& file, int unknown)
{
    return counter ? counter(file) : unknown;
}

struct RNameRule {
    std::string_view ext;
    EFtype type;
    bool bThreeChar = false;
};

// Kinds the extension alone decides, first match first.
constexpr RNameRule kNameRules[] = {
    {"mop", FTYPE_MOPAC_IN},
    {"arc", FTYPE_MOPAC_ARC},
    {"mgf", FTYPE_MOPAC_MGF, true},
    {"cnd", FTYPE_CNDOS_IN},
    {"lst", FTYPE_CNDOS_OUT},
    {"gms", FTYPE_GAMESS_IN},
    {"inp", FTYPE_GAMESS_IN},
    {"trj", FTYPE_GAMESS_MD},
    {"gjf", FTYPE_GAUSSIAN_IN},
    {"com", FTYPE_GAUSSIAN_IN},
    {"fch", FTYPE_GAUSSIAN_FCHK, true},
    {"nw", FTYPE_NWCHEM_IN},
    {"smi", FTYPE_SMASH_IN},
    {"gro", FTYPE_GRO},
    {"data", FTYPE_LAMMPS_DATA},
    {"pwin", FTYPE_QE_IN},
    {"pwout", FTYPE_QE_OUT},
    {"mxin", FTYPE_OPENMX_IN},
    {"mxin#", FTYPE_OPENMX_IN},
    {"dat#", FTYPE_OPENMX_IN},
    {"mxout", FTYPE_OPENMX_OUT},
    {"fdmnes", FTYPE_FDMNES_IN},
    {"aki", FTYPE_AKAIKKR_IN},
    {"dci", FTYPE_DCDFTB_IN},
    {"zvy", FTYPE_PARTS},
    {"pdb", FTYPE_PDB},
    {"ent", FTYPE_PDB},
    {"car", FTYPE_CAR},
    {"msi", FTYPE_MSI},
    {"xsd", FTYPE_XSD},
    {"bgf", FTYPE_BIOGRAPH},
    {"cif", FTYPE_CIF},
    {"poscar", FTYPE_POSCAR},
    {"towhee_input", FTYPE_TOWHEE_INPUT},
    {"towhee_initial", FTYPE_TOWHEE_INITIAL},
    {"mld", FTYPE_MOLDA},
    {"gld", FTYPE_MOLDA},
    {"txy", FTYPE_XYZ},
    {"cub", FTYPE_CUBE, true},
    {"pun", FTYPE_CUBE, true},
    {"zvo", FTYPE_MOL2},
    {"zpo", FTYPE_MOL2},
    {"sdf", FTYPE_SDF, true},
    {"sd", FTYPE_SDF},
    {"axsf", FTYPE_AXSF},
};

// Output files of programs without a kind of their own fall back to FTYPE_OUT.
const std::map<std::string_view, EFtype> kOutputKinds{
    {"gamessdrc", FTYPE_GAMESS_DRC}, {"grrmlog", FTYPE_GRRM_LOG}, {"nwchem", FTYPE_NWCHEM_OUT},
    {"gaussian", FTYPE_GAUSSIAN_OUT}, {"gamess", FTYPE_GAMESS_OUT}, {"mopac", FTYPE_MOPAC_OUT},
};

EFtype OutputKind(const std::string& program)
{
    const auto found = kOutputKinds.find(program);
    return found == kOutputKinds.end() ? FTYPE_OUT : found->second;
}

} // namespace

EFtype DetermineFileType(const std::string& fileName)
{
    const std::string ext = EffectiveExtension(fileName);
    const std::string ext3 = ext.substr(0, 3);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return FTYPE_ALL;

    const RContentTests& tests = FileFormats().contentTests;
    const bool isOutput = ext3 == "out" || ext3 == "log";
    const std::string output = isOutput ? FirstAccepting(tests.solverOutputs, fileName) : "";
    const std::string input = (ext == "in" || ext == "dat") ? FirstAccepting(tests.solverInputs, fileName) : "";
    const bool akaiKkrInput = ext.empty() && tests.akaiKkrInput && tests.akaiKkrInput(fileName);
    for (const std::string& program : {output, input, std::string(akaiKkrInput ? "akaikkr" : "")})
        if (!program.empty()) TDebugLog::Write("File type: " + program);

    if (ext == "dat" && input != "openmx") return FTYPE_MOPAC_IN;
    if (isOutput && output != "quantumespresso" && output != "openmx" && output != "akaikkr") return OutputKind(output);
    if (ext == "in" && input != "quantumespresso" && input != "openmx")
        return input == "qe_neb" ? FTYPE_QE_NEB_IN : FTYPE_ALL;

    for (const RNameRule& rule : kNameRules)
        if (rule.bThreeChar ? ext3 == rule.ext : ext == rule.ext) return rule.type;

    // No extension below is one of the rules above, so the two lists need no interleaving.
    if (input == "quantumespresso") return FTYPE_QE_IN;
    if (output == "quantumespresso") return FTYPE_QE_OUT;
    if (input == "openmx") return FTYPE_OPENMX_IN;
    if (output == "openmx") return FTYPE_OPENMX_OUT;
    if (akaiKkrInput) return FTYPE_AKAIKKR_IN;
    if (output == "akaikkr") return FTYPE_AKAIKKR_OUT;
    if (ext == "zvm") return CountOr(tests.modelFrames, fileName, 1) >= 2 ? FTYPE_MODEL_ANIM : FTYPE_MODEL;
    if (ext == "mol" || ext == "mdl" || ext == "molx")
        return tests.qeSolventMolecule && tests.qeSolventMolecule(fileName) ? FTYPE_QE_MOL : FTYPE_MOL;
    if (ext == "mol2") return CountOr(tests.mol2Molecules, fileName, 1) >= 2 ? FTYPE_MOL2_ANIM : FTYPE_MOL2;
    if (ext == "xyz" || ext == "extxyz" || ext == "md") {
        const int frames = CountOr(tests.xyzFrames, fileName, 1);
        return frames > 1 ? FTYPE_XYZ_ANIM : frames == 1 ? FTYPE_XYZ : FTYPE_ALL;
    }
    return FTYPE_ALL;
}
