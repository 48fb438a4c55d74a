/*
 * Turns the Easy Setup choices into a full Gaussian keyword set. The constructor registers each
 * choice item with its list and default. UpdateRawParam first checks the scan atoms and asks about
 * the RESP level, and only then writes the raw set in three passes: calculation type, property,
 * and last the scan. Because the scan pass runs last, it overrides CALCTYPE, POP and TEXT2 from
 * the earlier passes. Follow-up jobs that read the checkpoint "temp" are built by TLinkedJobs and
 * stored as TEXT2, and GaussianScanLine / GaussianScanLineOf build the modredundant scan line.
 */
#include "solvers/GaussianEasyParam.h"
#include "fileio/TextRecords.h"
#include "model/Message.h"
#include "model/NumberText.h"
#include "solvers/OutputText.h"

#include <algorithm>

namespace {

// Indexed by atom count minus two: two atoms give 'B', three 'A', four 'D'.
const char* const kKinds = "BAD";

std::vector<std::string> Values(std::initializer_list<const char*> items) { return {items.begin(), items.end()}; }

// Only the value strings become the item's choice list; the captions are left for the dialog.
std::vector<std::string> ValuesOf(const std::vector<TGaussianEasyParam::RChoice>& choices)
{
    std::vector<std::string> values;
    for (const auto& c : choices) values.emplace_back(c.value);
    return values;
}

// Link 0 with the checkpoint "temp" first and any other checkpoint line dropped.
std::vector<std::string> WithTempCheckpoint(const std::vector<std::string>& link0)
{
    std::vector<std::string> lines{"%chk=temp"};
    // The match is case-insensitive and anywhere in the line, so "%Chk=old" is dropped as well;
    // repeated calls therefore keep exactly one checkpoint line.
    for (const std::string& line : link0)
        if (LowerCase(line).find("%chk") == std::string::npos) lines.push_back(line);
    return lines;
}

// Joins with one blank, whatever trailing blank the left side has.
std::string Then(const std::string& route, const std::string& more)
{
    std::string left = route;
    while (!left.empty() && left.back() == ' ') left.pop_back();
    // Example: Then("#p HF geom=check ", "opt") gives "#p HF geom=check opt". The trailing blank
    // appears when SCRF is empty.
    return left + " " + more;
}

// Collects "--Link1--" follow-up jobs that share one Link 0 block and one method/basis route
// prefix; Text holds the jobs in the order they were added.
class TLinkedJobs {
public:
    TLinkedJobs(const TGaussianParam& raw, const std::string& method, const std::string& basis)
    {
        // The processor count leads Link 0 when set. Raw LINK0 lines are copied only up to the
        // first empty line.
        const std::string nproc = Trimmed(raw.GetValStr("NPROC"));
        if (!nproc.empty()) m_link0.push_back("%nprocshared=" + nproc);
        for (const std::string& line : raw.GetValSL("LINK0")) {
            if (line.empty()) break;
            m_link0.push_back(line);
        }
        // B3LYP-D3 is written as B3LYP with the gd3 dispersion keyword. Other methods get "/basis"
        // only when DoNeedBasis says so and a basis is given. Example: HF, 6-31G* and PRINT "p"
        // give the route "#p HF/6-31G*".
        const std::string withBasis = method == "B3LYP-D3" ? "B3LYP/" + basis + " empiricaldispersion=gd3"
                                      : TGaussianParam::DoNeedBasis(method) && !basis.empty() ? method + "/" + basis
                                                                                             : method;
        m_route = "#" + raw.GetValStr("PRINT") + " " + withBasis;
    }
    const std::string& Route() const { return m_route; }

    // A job that reads everything else from the checkpoint.
    void AddAllCheck(const std::string& route) { Head(route); }
    // A job with its own title and charge/multiplicity line.
    void Add(const std::string& route, const std::string& title, int charge, int multiplicity)
    {
        // The job layout is route, blank, title, blank, "charge multiplicity", blank; the blank
        // lines end each section of a Gaussian job.
        Head(route);
        m_text.push_back(title);
        m_text.emplace_back();
        m_text.push_back(std::to_string(charge) + " " + std::to_string(multiplicity));
        m_text.emplace_back();
    }
    const std::vector<std::string>& Text() const { return m_text; }

private:
    std::vector<std::string> m_link0;
    std::string m_route;
    std::vector<std::string> m_text;

    // Every job opens with the Link1 separator, followed by the shared Link 0 lines, its route and
    // a blank line.
    void Head(const std::string& route)
    {
        m_text.push_back("--Link1--");
        m_text.insert(m_text.end(), m_link0.begin(), m_link0.end());
        m_text.push_back(route);
        m_text.emplace_back();
    }
};

} // namespace

const std::vector<TGaussianEasyParam::RChoice>& TGaussianEasyParam::CalcTypes()
{
    // Built once on first call. The order is the dialog order, and the value strings are what
    // UpdateRawParam compares against.
    static const std::vector<RChoice> types{
        {"OPT", "Optimize"}, {"ENERGY", "Energy"}, {"OPTTS", "Optimize(TS)"}, {"OPTTD", "Optimize(TDDFT)"},
        {"IRC", "IRC"}, {"ReorgCation", "Reorg.(Cation)"}, {"ReorgAnion", "Reorg.(Anion)"},
        {"ChargeCoupling", "ChargeCoupling"}};
    return types;
}

const std::vector<TGaussianEasyParam::RChoice>& TGaussianEasyParam::Properties()
{
    static const std::vector<RChoice> properties{{"NONE", "None"}, {"IR", "IR"}, {"IRRaman", "IR&&Raman"},
                                                 {"TD", "TDDFT"},  {"NMR", "NMR"}, {"RESP", "RESP/ESP"}};
    return properties;
}

const std::vector<std::string>& TGaussianEasyParam::ScanTypes()
{
    static const std::vector<std::string> types{"Bond", "Angle", "Dihedral"};
    return types;
}

TGaussianEasyParam::TGaussianEasyParam(int nproc, TGaussianParam::TBindings bindings)
    : TParamCommon("TRUE", "FALSE"), m_bindings(std::move(bindings))
{
    SetSolver(ERemoteSolver::SOLVER_G16);
    SetFileTag("gaueasyset");
    // Each item takes its label and control from the bindings when its key is there, and an empty
    // binding otherwise.
    const auto add = [this](const std::string& key, const std::string& value, std::vector<std::string> choices = {}) {
        const auto bound = m_bindings.find(key);
        const TGaussianParam::RBinding binding = bound == m_bindings.end() ? TGaussianParam::RBinding{} : bound->second;
        TParamCommon::Add(key, value, choices, "", kParamPortable, binding.label, binding.control);
    };
    add("CALCTYPE", "OPT", ValuesOf(CalcTypes()));
    add("PROPERTY", "NONE", ValuesOf(Properties()));
    // The default processor count is the caller's.
    add("NPROC", std::to_string(nproc));
    add("HAMILT", "B3LYP", Values({"B3LYP", "B3LYP-D3", "HF", "M062X", "wB97XD", "cam-B3LYP", "MP2", "PM6", "PM7"}));
    add("BASIS", "6-31G*", Values({"STO-3G", "3-21G", "6-31G", "6-31G*", "6-31+G*", "6-31G**", "6-311G*",
                                   "6-311+G**", "cc-pVDZ", "cc-pVTZ", "aug-cc-pVDZ", "LANL2DZ", "SDD"}));
    add("SCRF", "");
    add("CHARGE", "0");
    add("MULTIPLICITY", "1");
    add("FR", "Forward", Values({"Forward", "Reverse"}));
    // The scan starts switched off, stored as the set's false text.
    add("SCAN", FalseText());
    add("SCANTYPE", "Bond", ScanTypes());
    add("STEP", "0.1");
    add("NSTEP", "10");
}

bool TGaussianEasyParam::UpdateRawParam(TGaussianParam& raw, const std::vector<int>& scanAtoms) const
{
    const std::string calc = GetValStr("CALCTYPE");
    const std::string property = GetValStr("PROPERTY");
    const std::string method = GetValStr("HAMILT");
    const std::string basis = GetValStr("BASIS");
    const int charge = GetValInt("CHARGE", 0);
    const int multiplicity = GetValInt("MULTIPLICITY", 1);
    // Stays empty when no scan is requested, and that alone decides whether the scan pass runs at
    // the end.
    std::string scanLine;
    if (GetValBool("SCAN")) {
        const auto kind = std::find(ScanTypes().begin(), ScanTypes().end(), GetValStr("SCANTYPE"));
        // The atom count needed is the scan type's index plus two: Bond 2, Angle 3, Dihedral 4.
        const size_t needed = static_cast<size_t>(kind - ScanTypes().begin()) + 2;
        // Every check and the RESP question come before the first raw.SetVal, so a false return
        // leaves raw unchanged.
        if (kind == ScanTypes().end() || scanAtoms.size() != needed) {
            ShowMessage("Select " + std::to_string(kind == ScanTypes().end() ? 2 : needed) +
                            " atoms for the scan.", EMsgType::Error);
            return false;
        }
        std::vector<int> oneBased;
        // The selection is 0-based, while Gaussian atom numbers are 1-based.
        for (int atom : scanAtoms) oneBased.push_back(atom + 1);
        scanLine = GaussianScanLine(oneBased, GetValInt("NSTEP", 10), Trimmed(GetValStr("STEP")));
    }
    // A property applies only to OPT, OPTTS or ENERGY, and TDDFT only to OPT or ENERGY. For
    // example, OPTTS with TD skips the property pass entirely.
    const bool appliesProperty = calc != "OPTTD" && calc != "IRC" && calc != "ReorgCation" && calc != "ReorgAnion" &&
                                 calc != "ChargeCoupling" && (property != "TD" || calc == "OPT" || calc == "ENERGY");
    // The default answer is No, so only an explicit Yes continues past a non-HF/6-31G* RESP run.
    if (appliesProperty && property == "RESP" && (method != "HF" || basis != "6-31G*") &&
        TMessage::Show("RESP charges are usually calculated at the HF/6-31G* level.\nAre you sure you want to continue?",
                       EMsgType::Confirmation, EMsgButtons::YesNo, EMsgResult::No) != EMsgResult::Yes)
        return false;

    for (const char* key : {"NPROC", "BASIS", "CHARGE", "MULTIPLICITY", "SCRF"}) raw.SetVal(key, GetValStr(key));
    // HAMILTO gets the base method, and the D3 part becomes the separate DISPERSION value.
    raw.SetVal("HAMILTO", method == "B3LYP-D3" ? std::string("B3LYP") : method);
    raw.SetVal("DISPERSION", std::string(method == "B3LYP-D3" ? "gd3" : ""));
    const auto clear = [&raw](std::initializer_list<const char*> keys) {
        for (const char* key : keys) raw.SetVal(key, std::string());
    };
    const auto flags = [&raw](std::initializer_list<std::pair<const char*, bool>> values) {
        for (const auto& [key, on] : values) raw.SetVal(key, on);
    };
    // Makes the first job write checkpoint "temp", which the linked jobs read back.
    const auto setTemp = [&raw] { raw.SetVal("LINK0", WithTempCheckpoint(raw.GetValSL("LINK0"))); };

    // ENERGY clears CALCTYPE, so only a single-point job remains.
    if (calc == "OPT") raw.SetVal("CALCTYPE", std::string("opt"));
    else if (calc == "ENERGY") raw.SetVal("CALCTYPE", std::string());
    else if (calc == "OPTTS") raw.SetVal("CALCTYPE", std::string("opt=(ts,noeigentest,calcfc)"));
    else if (calc == "OPTTD") {
        raw.SetVal("CALCTYPE", std::string("opt"));
        raw.SetVal("TD", std::string("td"));
        raw.SetVal("POP", std::string("full"));
        flags({{"GFPRINT", true}});
    } else if (calc == "IRC") {
        raw.SetVal("CALCTYPE", std::string(GetValStr("FR") == "Forward" ? "irc=(forward,maxpoint=20,stepsize=5,calcfc)"
                                                                          : "irc=(reverse,maxpoint=20,stepsize=5,calcfc)"));
        clear({"FREQ", "TD", "NMR", "POP", "TEXT2"});
    } else if (calc == "ReorgCation" || calc == "ReorgAnion") {
        raw.SetVal("CALCTYPE", std::string("opt"));
        clear({"FREQ", "TD", "NMR", "POP"});
        flags({{"GFPRINT", false}, {"NOSYMM", false}});
        // setTemp runs before TLinkedJobs is built, so each linked job's Link 0 also carries
        // "%chk=temp".
        setTemp();
        const bool cation = calc == "ReorgCation";
        const std::string ion = cation ? "Cation" : "Anion";
        // Example: a neutral charge 0 and multiplicity 1 give the cation 1 and 2, or the anion -1
        // and 2.
        const int ionCharge = charge + (cation ? 1 : -1);
        TLinkedJobs jobs(raw, method, basis);
        // geom=check takes each job's geometry from the checkpoint written by the job before it.
        const std::string route = Then(jobs.Route(), "geom=check " + GetValStr("SCRF"));
        // The three jobs, in order: ion at the neutral geometry, ion optimised, then neutral at
        // the ion geometry.
        jobs.Add(route, ion + " energy//Neutral Geometry", ionCharge, multiplicity + 1);
        jobs.Add(Then(route, "opt"), ion + " optimization", ionCharge, multiplicity + 1);
        jobs.Add(route, "Neutral energy//" + ion + " Geometry", charge, multiplicity);
        raw.SetVal("TEXT2", jobs.Text());
    } else if (calc == "ChargeCoupling") {
        raw.SetVal("CALCTYPE", std::string());
        flags({{"NOSYMM", true}, {"GFINPUT", false}, {"GFPRINT", false}});
        TLinkedJobs jobs(raw, method, basis);
        // One extra job that reads geometry and guess from the checkpoint; NOSYMM is set on the
        // first job.
        jobs.AddAllCheck(Then(jobs.Route(), "geom=allcheck guess=read nosymm iop(3/33=1,5/33=3)"));
        raw.SetVal("TEXT2", jobs.Text());
    }

    if (appliesProperty) {
        // Calling this again after other passes still leaves a single checkpoint line.
        setTemp();
        // The property job after an optimisation reads its geometry from the checkpoint.
        const auto linkedJob = [&](const std::string& words) {
            // Moves the property into a second job that reuses the checkpoint. FREQ, TD, NMR and
            // POP are cleared from the first job, so that job only runs the calculation type.
            TLinkedJobs jobs(raw, method, basis);
            jobs.AddAllCheck(Then(jobs.Route(), words + " guess=read geom=allcheck pop=full gfprint"));
            raw.SetVal("TEXT2", jobs.Text());
            clear({"FREQ", "TD", "NMR", "POP"});
            flags({{"GFPRINT", false}, {"NOSYMM", false}});
        };
        const auto fullPopulation = [&] {
            raw.SetVal("POP", std::string("full"));
            flags({{"GFPRINT", true}, {"NOSYMM", false}});
        };
        if (property == "NONE" || property == "IR" || property == "IRRaman") {
            // NONE clears FREQ, IR gives "freq" and IRRaman gives "freq=raman".
            raw.SetVal("FREQ", std::string(property == "NONE" ? "" : property == "IR" ? "freq" : "freq=raman"));
            clear({"TD", "NMR", "TEXT2"});
            fullPopulation();
        } else if (property == "TD" && calc == "ENERGY") {
            // TDDFT on an energy run is a single job with td and no calculation keyword.
            clear({"CALCTYPE", "FREQ", "NMR", "TEXT2"});
            raw.SetVal("TD", std::string("td=(nstates=10)"));
            fullPopulation();
        } else if (property == "TD") {
            linkedJob("td=(nstates=10)");
        } else if (property == "NMR" && (calc == "OPT" || calc == "OPTTS")) {
            // NMR after an optimisation runs as a linked job on the optimised geometry.
            linkedJob("nmr");
        } else if (property == "NMR") {
            clear({"FREQ", "TD", "TEXT2"});
            // NMR with ENERGY stays in the single job.
            raw.SetVal("NMR", std::string("nmr"));
            fullPopulation();
        } else if (property == "RESP") {
            // RESP sets a tight SCF, pop=mk with its iop options, and the ESP output file name,
            // with its %ZV_PREFIX% placeholder, as TEXT2.
            raw.SetVal("PRINT", std::string("p"));
            raw.SetVal("SCF", std::string("scf=tight"));
            clear({"FREQ", "TD", "NMR"});
            raw.SetVal("TEXT2", std::vector<std::string>{"%ZV_PREFIX%.esp"});
            raw.SetVal("OTHERS", std::string("iop(6/41=10,6/42=17,6/50=1)"));
            raw.SetVal("POP", std::string("mk"));
            flags({{"GFPRINT", true}, {"NOSYMM", false}});
        }
    }

    if (!scanLine.empty()) {
        // This pass runs last, so its TEXT2 replaces any linked-job or property text written
        // above.
        raw.SetVal("CALCTYPE", std::string("opt=modredundant"));
        raw.SetVal("POP", std::string());
        flags({{"NOSYMM", true}});
        raw.SetVal("TEXT2", std::vector<std::string>{scanLine});
    }
    return true;
}

std::string GaussianScanLine(const std::vector<int>& atoms, int steps, const std::string& stepSize)
{
    // Example: atoms {1,2,3}, 10 steps and "0.1" give "A 1 2 3 S 10 0.1"; a step of "1" becomes
    // "1.". Counts outside 2–4 are clamped only to pick the letter, and all atoms are still
    // written.
    const size_t kind = std::clamp<size_t>(atoms.size(), 2, 4) - 2;
    std::string line(1, kKinds[kind]);
    for (int atom : atoms) line += " " + std::to_string(atom);
    const std::string size = stepSize.find('.') == std::string::npos ? stepSize + "." : stepSize;
    return line + " S " + std::to_string(steps) + " " + size;
}

std::optional<std::string> GaussianScanLineOf(const std::string& definition)
{
    std::vector<std::string> fields;
    size_t start = 0;
    // Splits on every ':'. Exactly nine fields are required.
    for (size_t colon; (colon = definition.find(':', start)) != std::string::npos; start = colon + 1)
        fields.push_back(Trimmed(definition.substr(start, colon - start)));
    fields.push_back(Trimmed(definition.substr(start)));
    if (fields.size() != 9) return std::nullopt;
    // Example: "a:b:2:10:0.1:0:1:2:5" gives three atoms (0,1,2 become 1,2,3) and "A 1 2 3 S 10
    // 0.1"; the last field is not read for an angle.
    const size_t count = fields[2] == "1" ? 2 : fields[2] == "2" ? 3 : 4;
    const std::optional<long long> steps = ParseInt(fields[3]);
    // The step count must parse as an integer, and the step size is passed on as text.
    if (!steps || fields[4].empty()) return std::nullopt;
    std::vector<int> atoms;
    for (size_t k = 0; k < count; ++k) {
        const std::optional<long long> atom = ParseInt(fields[5 + k]);
        // Negative atom indices reject the whole definition.
        if (!atom || *atom < 0) return std::nullopt;
        atoms.push_back(static_cast<int>(*atom) + 1);
    }
    return GaussianScanLine(atoms, static_cast<int>(*steps), fields[4]);
}
