/*
 * Maps every setting between TSettings and its INI file through one field table, VisitFields,
 * which TIniReader walks to fill fields and TIniWriter walks to store them, so a key added to the
 * table is both read and written. The visitor overload is chosen by the field's type: plain values
 * use one key, flag arrays and string lists use numbered keys, and view presets are found by
 * scanning the section for keys that end in a marker. TSettingsFile keeps the parsed file beside
 * the values. Load sets the path and both of them; Save writes the values back into that same file
 * object and saves it, touching only the table's keys.
 */
#include "jobs/Settings.h"

#include "model/AtomicFile.h"

#include <algorithm>

namespace {

// The one table of settings: section, key and field, walked both to read and
// to store. Lists and flag arrays take the key as a prefix to indices 0, 1, ...
template <class Settings, class Visit>
void VisitFields(Settings& s, Visit&& v)
{
    // Settings is deduced as const or not, so the same table serves the reader, which changes
    // fields, and the writer and TableKeysOf, which only look at them.
    auto& file = s.m_file;
    v("File", "Save As XYZ", file.m_saveAsXyz);
    v("File", "Use Balloon For SMILES", file.m_useBalloonForSmiles);
    v("File", "Proj Loc", file.m_projLoc);
    v("File", "Max Recent Files", file.m_maxRecentFiles);
    v("File", "Saved Path Save Dlg", file.m_savedPathSaveDlg);
    v("File", "1-2 Bond For Mol Save", file.m_oneTwoBondForMolSave);
    v("File", "Expand CIF With Pymatgen", file.m_expandCifWithPymatgen);
    v("File", "Version", file.m_version);

    auto& edit = s.m_edit;
    v("Edit", "Keep ZMatrix Connectivity", edit.m_keepZMatrixConnectivity);
    v("Edit", "Mark Pasted Atom", edit.m_markPastedAtom);
    v("Edit", "Bond Factor", edit.m_bondFactor);
    v("Edit", "Z-Matrix Limit", edit.m_zMatrixLimit);
    v("Edit", "Bond Limit", edit.m_bondLimit);
    v("Edit", "Change Seed Every Time", edit.m_changeSeedEveryTime);
    v("Edit", "Sort Fragment", edit.m_sortFragment);
    v("Edit", "Show Old Fragment", edit.m_showOldFragment);
    v("Edit", "Show Label Toolbar", edit.m_showLabelToolbar);
    v("Edit", "Show Context Menu", edit.m_showContextMenu);
    v("Edit", "Keep Fragment Charge", edit.m_keepFragmentCharge);
    // The trailing blank is part of the prefix, so the entries are "Bond Exception 0", "Bond
    // Exception 1" and so on.
    v("Edit", "Bond Exception ", edit.m_bondExceptions);

    auto& view = s.m_view;
    v("View", "Selected View Preset", view.m_selectedViewPreset);
    v("View", "Num View Preset", view.m_numViewPreset);
    v("View", "Num View Preset Orig", view.m_numViewPresetOrig);
    v("View", "Main Width", view.m_mainWidth);
    v("View", "Main Height", view.m_mainHeight);
    v("View", "Show Coord Area", view.m_showCoordArea);
    v("View", "Proj Tree Width", view.m_projTreeWidth);
    v("View", "Recent Proj Width", view.m_recentProjWidth);
    v("View", "Proj Area Width", view.m_projAreaWidth);
    v("View", "Coor Area Width", view.m_coorAreaWidth);
    v("View", "Recent Proj Height", view.m_recentProjHeight);
    v("View", "Work Dir Height", view.m_workDirHeight);
    v("View", "Show Coord Opt", view.m_showCoordOpt);
    v("View", "Show Coord Name", view.m_showCoordName);
    v("View", "Show Coord Charge", view.m_showCoordCharge);
    v("View", "Atom List Limit", view.m_atomListLimit);
    v("View", "Atom List Anim Limit", view.m_atomListAnimLimit);
    v("View", "Time Hint Msec", view.m_timeHintMsec);
    v("View", "Size Hint", view.m_sizeHint);
    // For a preset named Dark this marker matches the key "Dark Name", and its other values sit
    // under keys such as "Dark RGB Back".
    v("View", " Name", view.m_presets); // each preset is found by its "<name> Name" key

    auto& calc = s.m_calculation;
    v("Calculation", "ToolbarSolver", calc.m_toolbarSolver);
    v("Calculation", "Mopac Run With JM", calc.m_mopacRunWithJM);
    v("Calculation", "Run With JM", calc.m_runWithJM);
    v("Calculation", "Max Number of Jobs", calc.m_maxNumberOfJobs);
    v("Calculation", "Max Cores JM", calc.m_jmMaxCores);
    v("Calculation", "JM Access Word", calc.m_jmAccessWord);
    v("Calculation", "JM Idle Seconds", calc.m_jmIdleSeconds);
    v("Calculation", "File Transfer Attempts", calc.m_fileTransferAttempts);
    v("Calculation", "GAMESS CPU Number", calc.m_gamessCpuNumber);
    v("Calculation", "Gaussian nproc", calc.m_gaussianNproc);
    v("Calculation", "NWChem MPI", calc.m_nwchemMpi);
    v("Calculation", "NWChem CPU Number", calc.m_nwchemCpuNumber);
    v("Calculation", "Gromacs Num Threads", calc.m_gromacsNumThreads);
    v("Calculation", "Gromacs Num Procs", calc.m_gromacsNumProcs);
    v("Calculation", "Gromacs Detail Parallel", calc.m_gromacsDetailParallel);
    v("Calculation", "Gromacs Num Thread-MPI", calc.m_gromacsNumThreadMpi);
    v("Calculation", "Gromacs Num OpenMP", calc.m_gromacsNumOpenMp);
    v("Calculation", "Lammps Num Procs", calc.m_lammpsNumProcs);
    v("Calculation", "Modylas Num Procs", calc.m_modylasNumProcs);
    v("Calculation", "LAMMPS MPI Comm", calc.m_lammpsMpiComm);
    v("Calculation", "LAMMPS MPI Opt", calc.m_lammpsMpiOpt);
    v("Calculation", "QE MPI Comm", calc.m_qeMpiComm);
    v("Calculation", "QE MPI Opt", calc.m_qeMpiOpt);
    v("Calculation", "QE Pseudo Dir", calc.m_qePseudoDir);
    v("Calculation", "QE RISM Mol Dir", calc.m_qeRismMolDir);
    v("Calculation", "QE Number CPU", calc.m_qeNumberCpu);
    v("Calculation", "QE Default Suffix", calc.m_qeDefaultSuffix);
    v("Calculation", "OpenMX Default Suffix", calc.m_openmxDefaultSuffix);
    v("Calculation", "OpenMX Num Threads", calc.m_openmxNumThreads);
    v("Calculation", "OpenMX Num Procs", calc.m_openmxNumProcs);
    v("Calculation", "AkaiKKR Num Threads", calc.m_akaikkrNumThreads);
    v("Calculation", "DFTB Param Dir", calc.m_dftbParamDir);
    v("Calculation", "Use Gnuplot", calc.m_useGnuplot);
    v("Calculation", "Attach Prefix Remote Dir", calc.m_attachPrefixRemoteDir);
    v("Calculation", "Sleep After Run", calc.m_sleepAfterRun);
    v("Calculation", "Sleep Time After Run", calc.m_sleepTimeAfterRun);
    v("Calculation", "Spglib Tol", calc.m_spglibTol);
    v("Calculation", "Min Natom Warn Spglib", calc.m_minNatomWarnSpglib);
    v("Calculation", "Mod Charge Amb", calc.m_modChargeAmb);
    v("Calculation", "Run Cygwin NW LMP QE", calc.m_runCygwinNwLmpQe);
    v("Calculation", "Gro Post Double", calc.m_groPostDouble);

    v("MD", "Monomer Folder", s.m_md.m_monomerFolder);
    v("MD", "Polymer Folder", s.m_md.m_polymerFolder);
    v("MD", "Water Model", s.m_md.m_waterModel);
    v("MD", "Force Field", s.m_md.m_forceField);
    v("MD", "Packmol Tolerance", s.m_md.m_packmolTolerance);

    auto& env = s.m_environment;
    v("Environment", "Language", env.m_language);
    v("Environment", "Timeout", env.m_timeoutSeconds);
    v("Environment", "Use Legacy Unzip", env.m_useLegacyUnzip);
    v("Environment", "Use Legacy Xyz", env.m_useLegacyXyz);
    v("Environment", "Write Lattice XYZ", env.m_writeLatticeXyz);
    v("Environment", "Select Atom by Distance", env.m_selectAtomByDistance);
    v("Environment", "Write ResSeq XYZ", env.m_writeResSeqXyz);
    v("Environment", "Modify Mol Auto", env.m_modifyMolAuto);
    v("Environment", "Keep Proj Area Open File", env.m_keepProjAreaOpenFile);
    v("Environment", "Use Ext Cube Viewer", env.m_useExtCubeViewer);
    v("Environment", "Save Path Save Dlg", env.m_savePathSaveDlg);
    v("Environment", "LinuxEnv", env.m_linuxEnv);
    // With the trailing blank, the 19 flags sit under "FlagHideMsg 0" to "FlagHideMsg 18".
    v("Environment", "FlagHideMsg ", env.m_hideMessage);

    auto& remote = s.m_remoteJob;
    v("Remote Job", "Send Local Fchk", remote.m_sendLocalFchk);
    v("Remote Job", "Delete Remote Chk", remote.m_deleteRemoteChk);
    v("Remote Job", "Delete Remote Chk Recv", remote.m_deleteRemoteChkRecv);
    v("Remote Job", "Generate Remote Fchk", remote.m_generateRemoteFchk);

    auto& path = s.m_programPath;
    v("Program Path", "Editor", path.m_editor);
    v("Program Path", "Jmol", path.m_jmol);
    v("Program Path", "Mercury", path.m_mercury);
    v("Program Path", "Povray", path.m_povray);
    v("Program Path", "OpenSCAD", path.m_openScad);
    v("Program Path", "VMD", path.m_vmd);
    v("Program Path", "Mopac1", path.m_mopac1);
    v("Program Path", "Mopac2", path.m_mopac2);
    v("Program Path", "Mopac3", path.m_mopac3);
    v("Program Path", "GAMESS1", path.m_gamess1);
    v("Program Path", "GAMESS2", path.m_gamess2);
    v("Program Path", "Gaussian", path.m_gaussian);
    v("Program Path", "NWChem", path.m_nwchem);
    v("Program Path", "Cygwin", path.m_cygwin);
    v("Program Path", "LAMMPS", path.m_lammps);
    v("Program Path", "MPICH2", path.m_mpich2);
    v("Program Path", "Quantum ESPRESSO", path.m_quantumEspresso);
    v("Program Path", "FDMNES", path.m_fdmnes);
    v("Program Path", "CubeViewer", path.m_cubeViewer);
    v("Program Path", "Python", path.m_python);
    v("Program Path", "Open Babel", path.m_openBabel);
    v("Program Path", "GROMACS", path.m_gromacs);
    v("Program Path", "Packmol", path.m_packmol);
    v("Program Path", "Turbomole", path.m_turbomole);
    v("Program Path", "DCDFTBMD", path.m_dcdftbmd);
    v("Program Path", "Towhee", path.m_towhee);
    v("Program Path", "OpenMX", path.m_openmx);
    v("Program Path", "AkaiKKR", path.m_akaikkr);
    v("Program Path", "Phonopy", path.m_phonopy);
    v("Program Path", "QE NEB", path.m_qeNeb);

    // Each list is stored as UsedFile0, UsedFile1, ... and is read back only up to the first gap.
    v("File History", "UsedFile", s.m_fileHistory.m_usedFiles);
    v("File History", "UsedProj", s.m_fileHistory.m_usedProjects);
}

// IndexedKey("UsedFile", 2) gives "UsedFile2". No separator is added, so any blank must already be
// in the prefix.
std::string IndexedKey(std::string_view prefix, size_t index)
{
    return std::string(prefix) + std::to_string(index);
}

// PresetKey("Default", "RGB Back") gives "Default RGB Back".
std::string PresetKey(std::string_view preset, std::string_view key)
{
    return std::string(preset) + " " + std::string(key);
}

// Compares with SameIniName, the INI file's own rule for key names, rather than with ==.
bool ContainsIniName(const std::vector<std::string>& names, std::string_view name)
{
    return std::ranges::any_of(names, [&](const std::string& n) { return SameIniName(n, name); });
}

// Builds a default TSettings and walks the table with a visitor that only records keys. The result
// is every key the table gives this section, including list prefixes and the preset marker.
std::vector<std::string> TableKeysOf(std::string_view section)
{
    std::vector<std::string> keys;
    const TSettings defaults;
    VisitFields(defaults, [&](std::string_view s, std::string_view key, const auto&) {
        if (s == section) keys.emplace_back(key);
    });
    return keys;
}

// Table keys that happen to end in the marker ("Show Coord Name") are no presets.
std::vector<std::string> PresetNamesIn(const TIniFile& ini, std::string_view section, std::string_view marker)
{
    const std::vector<std::string> tableKeys = TableKeysOf(section);
    std::vector<std::string> names;
    for (const std::string& key : ini.ReadSection(section)) {
        // A key no longer than the marker would give an empty name, so it is skipped.
        if (key.size() <= marker.size() || ContainsIniName(tableKeys, key)) continue;
        // For "Dark Name" and the marker " Name", nameLength is 4 and the name is "Dark". "Dark
        // RGB Back" does not end in the marker and adds nothing.
        const size_t nameLength = key.size() - marker.size();
        if (SameIniName(std::string_view(key).substr(nameLength), marker))
            names.push_back(key.substr(0, nameLength));
    }
    return names;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

class TIniReader {
public:
    // Holds only a reference, so the INI file must outlive the reader, as it does in FromIni.
    explicit TIniReader(const TIniFile& ini) : m_ini(ini) {}

    // Each reader passes the field's current value, its default, as the fallback, so a missing key
    // leaves the field as it was.
    void operator()(std::string_view section, std::string_view key, bool& value) const
    {
        value = m_ini.ReadBool(section, key, value);
    }
    void operator()(std::string_view section, std::string_view key, int& value) const
    {
        value = m_ini.ReadInteger(section, key, value);
    }
    void operator()(std::string_view section, std::string_view key, double& value) const
    {
        value = m_ini.ReadFloat(section, key, value);
    }
    void operator()(std::string_view section, std::string_view key, std::string& value) const
    {
        value = m_ini.ReadString(section, key, value);
    }
    template <size_t N>
    void operator()(std::string_view section, std::string_view prefix, std::array<bool, N>& flags) const
    {
        for (size_t i = 0; i < N; ++i) flags[i] = m_ini.ReadBool(section, IndexedKey(prefix, i), flags[i]);
    }
    // Up to the first missing index.
    void operator()(std::string_view section, std::string_view prefix, std::vector<std::string>& list) const
    {
        // The old list is dropped first. With "UsedFile0", "UsedFile1" and "UsedFile3" present,
        // only the first two are read.
        list.clear();
        for (size_t i = 0; m_ini.ValueExists(section, IndexedKey(prefix, i)); ++i)
            list.push_back(m_ini.ReadString(section, IndexedKey(prefix, i), ""));
    }
    void operator()(std::string_view section, std::string_view marker, std::vector<RViewPreset>& presets) const
    {
        presets.clear();
        // Presets come in the order the section's keys are listed. Only keys named in
        // kViewPresetKeys are read; any other key is left in the file untouched.
        for (const std::string& name : PresetNamesIn(m_ini, section, marker)) {
            // The name comes from the key itself, so a stored "Name" value, when present, lands in
            // m_values like any other key.
            RViewPreset& preset = presets.emplace_back(RViewPreset{name, {}});
            for (std::string_view key : kViewPresetKeys)
                if (m_ini.ValueExists(section, PresetKey(name, key)))
                    preset.m_values[std::string(key)] = m_ini.ReadString(section, PresetKey(name, key), "");
        }
    }

private:
    const TIniFile& m_ini;
};

class TIniWriter {
public:
    // Holds a reference, so every write goes straight into the caller's INI object.
    explicit TIniWriter(TIniFile& ini) : m_ini(ini) {}

    void operator()(std::string_view section, std::string_view key, bool value) const
    {
        m_ini.WriteBool(section, key, value);
    }
    void operator()(std::string_view section, std::string_view key, int value) const
    {
        m_ini.WriteInteger(section, key, value);
    }
    void operator()(std::string_view section, std::string_view key, double value) const
    {
        m_ini.WriteFloat(section, key, value);
    }
    void operator()(std::string_view section, std::string_view key, const std::string& value) const
    {
        m_ini.WriteString(section, key, value);
    }
    template <size_t N>
    void operator()(std::string_view section, std::string_view prefix, const std::array<bool, N>& flags) const
    {
        for (size_t i = 0; i < N; ++i) m_ini.WriteBool(section, IndexedKey(prefix, i), flags[i]);
    }
    // Old entries beyond the new end go, or they would be read back.
    void operator()(std::string_view section, std::string_view prefix, const std::vector<std::string>& list) const
    {
        for (size_t i = 0; i < list.size(); ++i) m_ini.WriteString(section, IndexedKey(prefix, i), list[i]);
        // For a list shrunk from five entries to three, indices 0 to 2 are written and 3 and 4 are
        // deleted. The loop stops at the first missing index, 5.
        for (size_t i = list.size(); m_ini.ValueExists(section, IndexedKey(prefix, i)); ++i)
            m_ini.DeleteKey(section, IndexedKey(prefix, i));
    }
    // Presets in the file but no longer in the list lose their keys. A preset
    // always gets its Name key: that is how it is found again.
    void operator()(std::string_view section, std::string_view marker,
                    const std::vector<RViewPreset>& presets) const
    {
        // Names already in the file come first and are read before anything is written; new
        // presets from the list are appended after them.
        std::vector<std::string> names = PresetNamesIn(m_ini, section, marker);
        for (const RViewPreset& preset : presets)
            if (!ContainsIniName(names, preset.m_name)) names.push_back(preset.m_name);
        for (const std::string& name : names) {
            // The file's name is matched to a list entry by SameIniName. No match means the preset
            // is no longer in the list.
            const auto found = std::ranges::find_if(
                presets, [&](const RViewPreset& p) { return SameIniName(p.m_name, name); });
            // A name found only in the file keeps an empty map, so every preset key of it is
            // deleted.
            std::map<std::string, std::string> values;
            if (found != presets.end()) {
                values = found->m_values;
                // The Name key is added only when m_values has none, so a stored Name value is
                // kept.
                values.try_emplace("Name", found->m_name);
            }
            // A known key missing from the map is deleted, so an old value cannot outlive its
            // removal from m_values.
            for (std::string_view key : kViewPresetKeys) {
                const auto value = values.find(std::string(key));
                if (value != values.end()) m_ini.WriteString(section, PresetKey(name, key), value->second);
                else m_ini.DeleteKey(section, PresetKey(name, key));
            }
        }
    }

private:
    TIniFile& m_ini;
};

// A settings file holds text; control bytes mean it is something else, and
// then a save starts from a clean file instead of keeping the garbage.
bool LooksLikeText(std::string_view bytes)
{
    // Rejects control bytes other than tab, CR and LF, and also DEL. Bytes from 0x80 up pass, so
    // UTF-8 text is accepted, and an empty file counts as text.
    return std::ranges::none_of(bytes, [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7f;
    });
}

} // namespace

TSettings TSettings::FromIni(const TIniFile& ini)
{
    TSettings settings;
    // Starts from the defaults of a fresh TSettings, so any field the file lacks keeps its
    // default.
    VisitFields(settings, TIniReader(ini));
    // Older files point MOPAC at the install folder; its programs now live in %BINDIR%.
    RProgramPathSettings& path = settings.m_programPath;
    // Only these three paths are rewritten. Because ToIni writes them back, the next Save stores
    // the new form.
    for (std::string* mopac : {&path.m_mopac1, &path.m_mopac2, &path.m_mopac3})
        ReplaceAll(*mopac, "%ZELVANEDIR%\\bin", "%BINDIR%");
    return settings;
}

void TSettings::ToIni(TIniFile& ini) const
{
    // Writes into the caller's INI object in memory; nothing reaches disk until that object is
    // saved.
    VisitFields(*this, TIniWriter(ini));
}

bool TSettingsFile::Load(const std::string& path)
{
    // The path is kept even when reading fails, so a later Save creates or replaces the file
    // there.
    m_path = path;
    std::string bytes;
    const bool usable = ReadWholeFile(path, bytes) && LooksLikeText(bytes);
    // An unreadable or non-text file leaves an empty INI. The next Save then writes a fresh file
    // holding only the table's keys instead of patching the bad one.
    m_ini = usable ? TIniFile::Parse(bytes) : TIniFile();
    // Values are rebuilt from m_ini either way, so after a failed load they are all defaults.
    m_values = TSettings::FromIni(m_ini);
    return usable;
}

bool TSettingsFile::Save()
{
    // Values go into the INI kept from Load, so keys outside the table that were already in the
    // file are saved along with them.
    m_values.ToIni(m_ini);
    return m_ini.Save(m_path);
}
